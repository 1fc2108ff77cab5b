/*
 * Seeds the preference store in one pass: Awake calls SetUp, which leaves at once when "FirstTime"
 * is above zero. Time keys receive text stamps of the setup moment, some moved forward by hours,
 * while counters receive integers and the two sound keys "On".
 */
#include "game/shell/PrefSetUpManager.h"

#include "platform/store/store.h"

namespace redline {

using rl::PlayerPrefs;

void PrefSetUpManager::Awake() {
    SetUp();
}

void PrefSetUpManager::SetUp() {
    if (PlayerPrefs::GetInt("FirstTime") > 0) return;
    // "FirstTime" goes first, so an interrupted setup is not repeated on the next launch.
    PlayerPrefs::SetInt("FirstTime", 1);
    PlayerPrefs::SetInt("Level", 1);

    nextTime = rl::DateTime::Now();
    // One formatted text is shared, so the keys written from it hold exactly the same moment.
    const std::string now = rl::FormatStamp(nextTime);
    PlayerPrefs::SetString("videoDiamondTime", now);
    PlayerPrefs::SetString("videoMovesTime", now);

    PlayerPrefs::SetInt("CurrentLive", 5);
    PlayerPrefs::SetInt("DiamondVideo", 1);
    PlayerPrefs::SetInt("videoMoves", 1);

    for (const char* key : {"RateTime", "CurrentLiveTime", "FreeLootNextTime", "DailyReward",
                            "TrainingNextTime", "FreePowerNextTime", "FreeCoinsNextTime", "FreeGemsNextTime",
                            "DailyChallengeNextTime", "CarSessionEnd"})
        PlayerPrefs::SetString(key, now);

    struct Later {
        const char* key;
        int hours;
    };
    // Zero hours stores the present moment; 24, 48 and 72 put Bonus2, Bonus3 and Bonus4 one, two
    // and three days ahead. The clock is read again for each key.
    for (Later l : {Later{"Bonus1NextTime", 0}, Later{"RentGun", 0}, Later{"Bonus2NextTime", 24},
                    Later{"CarSession", 8}, Later{"Bonus3NextTime", 48}, Later{"Bonus4NextTime", 72}})
        PlayerPrefs::SetString(l.key, rl::FormatStamp(rl::DateTime::Now().AddHours(l.hours)));

    PlayerPrefs::SetInt("CurrentLives", 4);
    for (const char* key : {"NoOfFreeLoot", "NoOfDailyLoot", "NoOfTraining", "FreeRewardCoins",
                            "FreeRewardPower", "FreeRewardGems", "DailyChallenge"})
        PlayerPrefs::SetInt(key, 0);

    PlayerPrefs::SetString("Sound", "On");
    PlayerPrefs::SetString("Music", "On");
}

}  // namespace redline

#pragma once
// The player's profile: static accessors over the key-value store. No state of its
// own and no caching, so every reader sees the same value.
#include <cstdint>
#include <string>
#include <string_view>

namespace redline {

class GameData {
public:
    static int GetCoins();
    static void SetCoins(int coins);
    // Adds (or, negative, takes) coins, saturating at the 32-bit limits whatever the save holds.
    static int AddCoins(long long delta);
    // The same for coins earned from `source` (race, double, daily, video, share, channel, signin)
    // and spent on an item (car, engine, booster, bonus; `id` its car or level), logged as the
    // events coins_earned and coins_spent in the frame that writes the balance.
    static int EarnCoins(long long amount, std::string_view source);
    static int SpendCoins(long long amount, std::string_view item, int id);

    static int GetLevel();  // a stored 0 reads as 1
    static void SetLevel(int no);

    static int Getcar();
    static void Setcar(int carval);

    static bool IsCarUnlock(int carval);  // cars below 2 are always unlocked
    static void UnlockCar(int carval);

    static int GetBoosterupgrade(int carno);
    static void SetBoosterupgrade(int carno, int bostercount);
    static int Getengineupgrade(int carno);
    static void Setengineupgrade(int carno, int bostercount);

    static int GeteBonusupgrade();  // a stored 0 reads as 1
    static void SetBonusupgrade(int bonusval);

    static std::string GetYourname();
    static void SetYourname(const std::string& name);

    static bool IsNameSet();
    static void SetNmeprofile(const std::string& val);
    static bool IsNeverRate();
    static void SetNeverRate();
    static bool IsRated();
    static void SetIsRated();

    static bool IsLevelUnlock(int levelNo);  // levels below 2 are always unlocked
    static void UnlockLevel(int levelNo);

    static int GetVideoUnlock(int val);
    static void SetVideoUnlock(int val, int videocount);

    // A text flag is set only by the exact text "true".
    static bool IsFlagSet(const std::string& key);
    // Per-item keys: the prefix followed directly by the decimal number.
    static std::string ItemKey(const char* prefix, int number);
};

// a + b clamped to the 32-bit range.
std::int32_t SaturatingAdd(std::int32_t a, long long b);

}  // namespace redline

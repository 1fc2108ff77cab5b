/*
 * Keeps the player's progress as entries in PlayerPrefs: coins, level, cars, upgrades and yes/no
 * flags. Getters read the store and setters write it on each call, with no copy held here, so the
 * key strings are the save format and renaming one loses the value saved under it. Entries per car
 * or level get their key from ItemKey, and flags are stored as the text "true". EarnCoins and
 * SpendCoins both change the balance through AddCoins, then log an analytics event.
 */
#include "game/shell/GameData.h"

#include <algorithm>
#include <limits>

#include "platform/sdk/services/analytics.h"
#include "platform/store/store.h"

namespace redline {

using rl::PlayerPrefs;

// Stops at the ends of the 32-bit range instead of wrapping: 2147483600 plus 100 gives 2147483647.
std::int32_t SaturatingAdd(std::int32_t a, long long b) {
    constexpr long long lo = std::numeric_limits<std::int32_t>::min();
    constexpr long long hi = std::numeric_limits<std::int32_t>::max();
    // The span hi - lo reaches from one end of the range to the other, so cutting `b` to it never
    // changes the final result.
    b = std::clamp(b, lo - hi, hi - lo);  // keeps the sum below from overflowing
    return static_cast<std::int32_t>(std::clamp(static_cast<long long>(a) + b, lo, hi));
}

// Joins without a separator: "IsCarUnlock" and 3 give "IsCarUnlock3".
std::string GameData::ItemKey(const char* prefix, int number) {
    return prefix + std::to_string(number);
}
bool GameData::IsFlagSet(const std::string& key) {
    // Only the exact text "true" counts; "True" or "1" reads as not set.
    return PlayerPrefs::GetString(key) == "true";
}

int GameData::GetCoins() {
    return PlayerPrefs::GetInt("Coins");
}
void GameData::SetCoins(int coins) {
    PlayerPrefs::SetInt("Coins", coins);
}
// A negative delta takes coins away. The result has no floor at zero, only that of the integer
// range.
int GameData::AddCoins(long long delta) {
    int coins = SaturatingAdd(GetCoins(), delta);
    SetCoins(coins);
    return coins;
}

int GameData::EarnCoins(long long amount, std::string_view source) {
    // The balance is stored first, so the event reports the new one.
    const int balance = AddCoins(amount);
    rl::sdk::analytics::Analytics::LogEvent("coins_earned", {{"source", std::string(source)},
                                                             {"amount", std::int64_t{amount}},
                                                             {"balance", std::int64_t{balance}}});
    return balance;
}

// Takes a positive amount and doesn't compare it with the balance: spending 500 out of 300 leaves
// -200, so the caller must check first.
int GameData::SpendCoins(long long amount, std::string_view item, int id) {
    const int balance = AddCoins(-amount);
    rl::sdk::analytics::Analytics::LogEvent("coins_spent", {{"item", std::string(item)},
                                                            {"id", std::int64_t{id}},
                                                            {"amount", std::int64_t{amount}},
                                                            {"balance", std::int64_t{balance}}});
    return balance;
}

int GameData::GetLevel() {
    int level = PlayerPrefs::GetInt("Level");
    // Levels count from 1, so a stored 0 reads as level 1, even after SetLevel(0).
    return level == 0 ? 1 : level;
}
void GameData::SetLevel(int no) {
    PlayerPrefs::SetInt("Level", no);
}

int GameData::Getcar() {
    return PlayerPrefs::GetInt("car");
}
void GameData::Setcar(int carval) {
    PlayerPrefs::SetInt("car", carval);
}

bool GameData::IsCarUnlock(int carval) {
    // Cars 0 and 1 are open from the start and never consult the store.
    return carval < 2 || IsFlagSet(ItemKey("IsCarUnlock", carval));
}
void GameData::UnlockCar(int carval) {
    PlayerPrefs::SetString(ItemKey("IsCarUnlock", carval), "true");
}

// Upgrade counts are kept per car, since the car's number is part of the key.
int GameData::GetBoosterupgrade(int carno) {
    return PlayerPrefs::GetInt(ItemKey("Boosterupgrade", carno));
}
void GameData::SetBoosterupgrade(int carno, int bostercount) {
    PlayerPrefs::SetInt(ItemKey("Boosterupgrade", carno), bostercount);
}
int GameData::Getengineupgrade(int carno) {
    return PlayerPrefs::GetInt(ItemKey("engineupgrade", carno));
}
void GameData::Setengineupgrade(int carno, int bostercount) {
    PlayerPrefs::SetInt(ItemKey("engineupgrade", carno), bostercount);
}

int GameData::GeteBonusupgrade() {
    int bonus = PlayerPrefs::GetInt("Bonusupgrade");
    // A stored 0 reads as 1, so callers never receive 0.
    return bonus == 0 ? 1 : bonus;
}
void GameData::SetBonusupgrade(int bonusval) {
    PlayerPrefs::SetInt("Bonusupgrade", bonusval);
}

std::string GameData::GetYourname() {
    return PlayerPrefs::GetString("Name");
}
void GameData::SetYourname(const std::string& name) {
    PlayerPrefs::SetString("Name", name);
}

bool GameData::IsNameSet() {
    // The key doesn't match the method's name, but SetNmeprofile writes the same one, so the two
    // must change together.
    return IsFlagSet("IscolorHealpshown");
}
// Stores the text as given; anything other than "true" makes IsNameSet false.
void GameData::SetNmeprofile(const std::string& val) {
    PlayerPrefs::SetString("IscolorHealpshown", val);
}
bool GameData::IsNeverRate() {
    return IsFlagSet("IsNeverRate");
}
// Goes one way: no method here clears this flag again.
void GameData::SetNeverRate() {
    PlayerPrefs::SetString("IsNeverRate", "true");
}
bool GameData::IsRated() {
    return IsFlagSet("IsRated");
}
void GameData::SetIsRated() {
    PlayerPrefs::SetString("IsRated", "true");
}

bool GameData::IsLevelUnlock(int levelNo) {
    // Levels below 2 need no entry; the others open once UnlockLevel has written theirs.
    return levelNo < 2 || IsFlagSet(ItemKey("IsLevelUnlock", levelNo));
}
void GameData::UnlockLevel(int levelNo) {
    PlayerPrefs::SetString(ItemKey("IsLevelUnlock", levelNo), "true");
}

// A count rather than a flag; the caller decides which number is enough.
int GameData::GetVideoUnlock(int val) {
    return PlayerPrefs::GetInt(ItemKey("UnlockVideo", val));
}
void GameData::SetVideoUnlock(int val, int videocount) {
    PlayerPrefs::SetInt(ItemKey("UnlockVideo", val), videocount);
}

}  // namespace redline

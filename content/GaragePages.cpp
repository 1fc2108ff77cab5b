/*
 * Builds the menu side of the game: the start page's upgrades, name badge and daily reward, the
 * car selection with its turntable, the store page, the corner buttons and the rating dialog. The
 * builders create the objects in code and store the ones needed later in fields of GameManager,
 * Menu and DailyReward. Presses travel back to those components through references that are
 * checked at the time of the press. The Menu has to exist before the builders that take it, and
 * the daily rewards are read from a JSON file and passed in as a list of days.
 */
#include "content/GaragePages.h"

#include <nlohmann/json.hpp>

#include <cmath>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>

#include "content/CarBuilder.h"
#include "content/Palette.h"
#include "content/SceneParts.h"
#include "game/garage/DailyReward.h"
#include "game/garage/Menu.h"
#include "game/garage/RotateCar.h"
#include "game/race/GameManager.h"
#include "game/race/RearWheelDrive.h"
#include "game/race/VehicleCamera.h"
#include "game/shell/GameData.h"
#include "game/shell/SubTimer.h"
#include "hub/JAllCalls.h"
#include "platform/audio/audio_clip.h"
#include "platform/audio/audio_source.h"
#include "platform/core/engine.h"
#include "platform/core/gameobject.h"
#include "platform/core/log.h"
#include "platform/render/camera.h"
#include "platform/render/mesh_renderer.h"
#include "platform/render/ui_pictures.h"
#include "platform/ui/button.h"
#include "platform/ui/image.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/text.h"

namespace redline {
namespace {

using parts::Ui;
using rl::Color;
using namespace palette;
using rl::GameObject;
using rl::Vec2;
using rl::Vec3;
namespace pic = rl::ui_pictures;

constexpr Vec2 kCentre{0.5f, 0.5f};

// Puts the anchor last with the centre as its default, since most pieces here are placed from the
// middle of their parent.
rl::Image* Img(GameObject* parent, const std::string& name, Vec2 size, Vec2 pos, Color color,
               const char* picture, Vec2 anchor = kCentre) {
    return parts::Img(parent, name, anchor, size, pos, color, picture);
}

rl::Text* Txt(GameObject* parent, const std::string& name, Vec2 size, Vec2 pos, int px,
              const std::string& text, Color color = kBody, rl::TextAlign align = rl::TextAlign::MiddleCenter,
              Vec2 anchor = kCentre) {
    rl::Text* t = parts::Txt(parent, name, anchor, size, pos, px, text, align);
    t->color = color;
    return t;
}

// A control named after its operation: a coloured pill with a caption.
GameObject* Control(GameObject* parent, const std::string& name, const std::string& caption, Vec2 size,
                    Vec2 pos, Color color, std::function<void()> action, Vec2 anchor = kCentre, int px = 26) {
    // The image gives the button a face to press, and the caption is a child of the same size. An
    // empty caption adds no text object.
    GameObject* g = Ui(parent, name, anchor, size, pos);
    auto* face = g->AddComponent<rl::Image>();
    face->color = color;
    face->picture = rl::Picture::Named(pic::kPill);
    g->AddComponent<rl::Button>()->AddListener(std::move(action));
    if (!caption.empty()) Txt(g, name + "Caption", size, {}, px, caption);
    return g;
}

// A full-screen page: a shade that takes the presses that miss the page's controls, and a panel.
GameObject* Page(GameObject* root, const std::string& name, Vec2 panel, const std::string& title) {
    // The zero size is replaced at once by Stretch, so the page follows its parent's size.
    // Controls that callers add afterwards come after the shade and the panel and so lie over
    // them.
    GameObject* page = Ui(root, name, kCentre, {0, 0}, {});
    page->GetComponent<rl::RectTransform>()->Stretch();
    page->AddComponent<rl::Image>()->color = kShade;
    Img(page, name + "Panel", panel, {}, kPanel, pic::kPanel);
    Txt(page, name + "Title", {panel.x, 64}, {0, panel.y / 2 - 46}, 40, title, kGold);
    return page;
}

// Turns a method without arguments into a button action. It holds a checked reference instead of a
// bare pointer, so a press after the target is destroyed does nothing. Methods that take a number,
// such as Carselect and OnRate, need a lambda of their own.
template <class T>
std::function<void()> On(T& target, void (T::*op)()) {
    rl::Ref<T> ref(&target);
    return [ref, op] {
        if (T* t = ref.alive()) (t->*op)();
    };
}

// The sign's text size is 0.6 of the coin's, cut to a whole number: a coin of 64 gets a sign of
// 38.
void CoinMark(GameObject* parent, const std::string& name, Vec2 pos, float size = 30) {
    Img(parent, name, {size, size}, pos, kCoin, pic::kCircle);
    Txt(parent, name + "Sign", {size, size}, pos, static_cast<int>(size * 0.6f), "$",
        {0.45f, 0.3f, 0.02f, 1});
}

// ---- the upgrade panel

// One row of the upgrade panel, with the names of its pieces.
struct Row {
    const char* title;
    const char* key;  // "booster": the row's images are booster + image0, image1
    const char* level;
    const char* price;
    const char* buyGroup;
    const char* buy;
    const char* video;
    const char* max;
    int videoIndex;  // its entry in upgradeVideo
    Color accent;
    void (GameManager::*buyOp)();
    void (GameManager::*videoOp)();
    // From here on the members point at fields of the GameManager, which UpgradeRow fills with the
    // finished pieces. They are used only while the row is built, so the table of rows can be a
    // local.
    std::vector<rl::Ref<rl::Image>>* images;
    rl::Ref<rl::GameObject>* maxObj;
    rl::Ref<rl::GameObject>* buyObj;
    rl::Ref<rl::Text>* priceText;
    rl::Ref<rl::Text>* levelText;
    rl::Ref<rl::Text>* nextText;  // what the row's next step changes
};

// Builds one row and writes its pieces through the pointers in r. The key starts most object
// names, which keeps them different from row to row. The manager's upgradeVideo list must already
// have an entry for the row's videoIndex.
void UpgradeRow(GameObject* panel, GameManager& gm, const Row& r, float y) {
    const std::string k = r.key;
    GameObject* row = Ui(panel, k + "Row", kCentre, {420, 104}, {0, y});
    // The row's pictures, tinted grey while the row cannot be bought.
    rl::Image* back = Img(row, k + "image0", {420, 104}, {}, kRow, pic::kRounded);
    rl::Image* icon = Img(row, k + "image1", {54, 54}, {-174, 10}, r.accent, pic::kCircle);
    r.images->assign({back, icon});
    // Booster and bonus both begin with B, so the bonus row shows a dollar sign and the others the
    // first letter of their title.
    Txt(row, k + "Initial", {54, 54}, {-174, 10}, 24, k == "bonus" ? "$" : std::string(1, r.title[0]),
        {0.05f, 0.06f, 0.1f, 1});
    Txt(row, k + "Title", {136, 34}, {-72, 28}, 22, r.title, kBody, rl::TextAlign::MiddleLeft);
    *r.levelText = Txt(row, r.level, {136, 28}, {-72, 0}, 19, "", kMuted, rl::TextAlign::MiddleLeft);
    CoinMark(row, k + "Coin", {12, 12}, 24);
    *r.priceText = Txt(row, r.price, {76, 34}, {66, 12}, 21, "", kGold, rl::TextAlign::MiddleLeft);
    *r.nextText = Txt(row, k + "next", {392, 24}, {0, -33}, 16, "", kBody, rl::TextAlign::MiddleLeft);
    // The buy button, the watch-video button and the maximum mark share the row's right end.
    const Vec2 end{1, 0.5f}, size{96, 52}, at{-56, 12};
    GameObject* buy = Ui(row, r.buyGroup, end, size, at);
    Control(buy, r.buy, "UP", size, {}, kGreen, On(gm, r.buyOp));
    *r.buyObj = buy;
    GameObject* video = Ui(row, "upgradeVideo" + std::to_string(r.videoIndex), end, size, at);
    Control(video, r.video, "FREE", size, {}, kPurple, On(gm, r.videoOp), kCentre, 22);
    gm.upgradeVideo.at(static_cast<std::size_t>(r.videoIndex)) = video;
    GameObject* max = Ui(row, r.max, end, size, at);
    Img(max, k + "MaxBadge", size, {}, kAmber, pic::kPill);
    Txt(max, k + "MaxText", size, {}, 24, "MAX", {0.1f, 0.05f, 0, 1});
    // The three groups take the same spot, so code that shows one of them has to hide the other
    // two. Here only the maximum mark starts hidden.
    max->SetActive(false);
    *r.maxObj = max;
}

void UpgradePanel(GameObject* page, GameManager& gm) {
    // Under the name badge, at the left; its top keeps clear of the badge at every screen height.
    GameObject* panel = Ui(page, "UpgradePanel", {0, 1}, {456, 440}, {258, -363});
    Img(panel, "UpgradePanelBack", {456, 440}, {}, kPanel, pic::kPanel);
    Txt(panel, "UpgradeTitle", {400, 44}, {0, 188}, 30, "UPGRADES", kGold);
    // The current car's figures, measured at its levels.
    gm.carstatstext = Txt(panel, "carstatstext", {436, 26}, {0, 154}, 15, "", kBody);
    // This has to come before the rows, because UpgradeRow writes entries 1 to 3 with at(), which
    // throws when the entry does not exist.
    gm.upgradeVideo.assign(4, nullptr);  // entry 0 is not used
    auto& b = gm.upgradebars;
    const Row rows[3] = {
        {"BOOSTER",
         "booster",
         "carboosterpersentage",
         "carboosterprices",
         "buyboosterbtn",
         "UpgradeBoost",
         "UpgradeBoostVideo",
         "maxbooster",
         1,
         {0.3f, 0.85f, 1.0f, 1},
         &GameManager::UpgradeBoost,
         &GameManager::UpgradeBoostVideo,
         &b.boosterimage,
         &b.maxbooster,
         &b.buyboosterbtn,
         &gm.carboosterprices,
         &gm.carboosterpersentage,
         &gm.boosternext},
        {"ENGINE",
         "engine",
         "carenginepersentage",
         "carengineprices",
         "buyenginebtn",
         "Upgradeengine",
         "UpgradeengineVideo",
         "maxengine",
         2,
         {1.0f, 0.45f, 0.25f, 1},
         &GameManager::Upgradeengine,
         &GameManager::UpgradeengineVideo,
         &b.engineimage,
         &b.maxengine,
         &b.buyenginebtn,
         &gm.carengineprices,
         &gm.carenginepersentage,
         &gm.enginenext},
        {"BONUS", "bonus", "bonuspersantage", "bonusprice", "buybonusbtn", "UpgradeBonus",
         "UpgradeBonusVideo", "maxbonus", 3, kCoin, &GameManager::UpgradeBonus,
         &GameManager::UpgradeBonusVideo, &b.bonusimage, &b.maxbonus, &b.buybonusbtn, &gm.bonusprice,
         &gm.bonuspersantage, &gm.bonusnext},
    };
    // The rows' centres come out at 80, -32 and -144; with rows 104 high that leaves 8 between
    // them.
    for (int i = 0; i < 3; ++i) UpgradeRow(panel, gm, rows[i], 80 - 112.0f * static_cast<float>(i));
}

// ---- the daily reward

int NextLockedCar(int carCount) {
    // Car 1 is never offered, so the search starts at 2 and takes the lowest locked number. With
    // cars 2 and 3 unlocked out of five it gives 4.
    for (int n = 2; n <= carCount; ++n)
        if (!GameData::IsCarUnlock(n)) return n;
    // Zero means that no car is left to give; callers then fall back to coins.
    return 0;
}

// One holder carries both the countdown (SubTimer) and the DailyReward component, and the panel
// under it holds one card per day. The cards' buttons, locks and marks go into the component's
// lists. The panel is hidden by a scale of zero, not by being inactive.
void DailyPanel(GameObject* page, const RaceContent& content, const std::vector<DayReward>& days) {
    GameObject* holder = Ui(page, "DailyReward", kCentre, {0, 0}, {});
    holder->GetComponent<rl::RectTransform>()->Stretch();
    auto* timer = holder->AddComponent<SubTimer>();
    timer->prefString = "DailyReward";
    timer->hoursToGo = 24;
    timer->minuteToGo = 0;
    timer->secondsToGo = 0;
    timer->shouldContinuToNextTime = false;
    timer->updateDelay = 1;
    timer->dicKeyType = "DailyRewardTime";
    // The list takes a copy of dicKeyType, so the key type has to be set before this line, and a
    // later change to it would have to be made in both.
    timer->keys = {timer->dicKeyType};
    timer->useTextSystem = true;
    timer->text = "{0}";
    timer->emptyText = "CLAIM TODAY'S REWARD";  // the panel's line while a claim is open
    auto* reward = holder->AddComponent<DailyReward>();
    // On the start screen, outside the panel: the wait for the next reward.
    reward->nextRewardText = Txt(holder, "nextrewardtext", {320, 30}, {-180, -100}, 20, "", kMuted,
                                 rl::TextAlign::MiddleCenter, {1, 0.5f});

    GameObject* panel = Ui(holder, "panel", kCentre, {0, 0}, {});
    panel->GetComponent<rl::RectTransform>()->Stretch();
    panel->transform().localScale = {0, 0, 0};  // in view only once the countdown has run out
    panel->AddComponent<rl::Image>()->color = kShade;
    auto* chime = panel->AddComponent<rl::AudioSource>();
    chime->clip = rl::AudioClips::Get("PickUp");
    chime->playOnAwake = false;
    reward->panel = panel;
    Img(panel, "DailyBox", {900, 440}, {}, kPanel, pic::kPanel);
    Txt(panel, "DailyTitle", {800, 60}, {0, 170}, 42, "DAILY REWARD", kGold);
    timer->timeTextUI = Txt(panel, "timeTextUI", {800, 36}, {0, -190}, 22, "", kMuted);

    // The lists are indexed by the day's own number, so they have one entry more than there are
    // days and entry 0 stays null. Code that walks them from 0 must expect that.
    reward->claimButton.assign(DailyReward::kDays + 1, nullptr);
    reward->lockButton.assign(DailyReward::kDays + 1, nullptr);
    reward->todaySymbol.assign(DailyReward::kDays + 1, nullptr);
    reward->shine.assign(DailyReward::kDays + 1, nullptr);
    rl::Ref<DailyReward> self(reward);
    const int carCount = content.CarCount();
    for (int d = 1; d <= DailyReward::kDays; ++d) {
        // A list shorter than the cycle gives a default DayReward for the days it lacks instead of
        // reading past its end.
        const DayReward day =
            d - 1 < static_cast<int>(days.size()) ? days[static_cast<std::size_t>(d - 1)] : DayReward{};
        const std::string n = std::to_string(d);
        // Cards 190 wide stand 210 apart, at -315, -105, 105 and 315 for days 1 to 4. The starting
        // value centres four cards, so another number of days needs a new one.
        const float x = -315 + 210.0f * static_cast<float>(d - 1);
        GameObject* card = Ui(panel, "DayCard" + n, kCentre, {190, 270}, {x, -10});
        Img(card, "DayCardBack" + n, {190, 270}, {}, kRow, pic::kRounded);
        Txt(card, "DayTitle" + n, {180, 40}, {0, 100}, 28, "DAY " + n, kBody);
        // This settles only what the card shows, as things stand when the panel is built: a car
        // day shows its coins if every car is already unlocked.
        const bool car = day.nextCar && NextLockedCar(carCount) > 0;
        if (car) {
            Img(card, "DayCar" + n, {120, 60}, {0, 30}, {0.86f, 0.12f, 0.1f, 1}, pic::kRounded);
            Txt(card, "DayReward" + n, {180, 36}, {0, -30}, 26, "NEW CAR", kGold);
        } else {
            CoinMark(card, "DayCoin" + n, {0, 30}, 64);
            Txt(card, "DayReward" + n, {180, 36}, {0, -30}, 30, std::to_string(day.coins), kGold);
        }
        GameObject* claim =
            Control(card, "claimButton" + n, "CLAIM", {150, 54}, {0, -92}, kGreen, [self, day, carCount] {
                DailyReward* r = self.alive();
                if (!r) return;
                // The car is looked up again at the press, since cars may have been unlocked after
                // the card was made. If none is left, the day pays its coins, which is why a car
                // day can carry an amount as well. The day and the car count are captured by value
                // because they are locals of the builder.
                const int next = day.nextCar ? NextLockedCar(carCount) : 0;
                if (next > 0)
                    r->OnUnlockCarReward(next);
                else
                    r->OnClaimReward(day.coins);
            });
        reward->claimButton[static_cast<std::size_t>(d)] = claim->GetComponent<rl::Button>();
        rl::Image* glow = Img(claim, "shine" + n, {190, 90}, {}, {1, 0.9f, 0.4f, 0.35f}, pic::kGlow);
        glow->gameObject().SetActive(false);
        reward->shine[static_cast<std::size_t>(d)] = &glow->gameObject();
        GameObject* today = Ui(card, "todaySymbol" + n, kCentre, {120, 36}, {0, 142});
        Img(today, "TodayBadge" + n, {120, 36}, {}, kAmber, pic::kPill);
        Txt(today, "TodayText" + n, {120, 36}, {}, 20, "TODAY", {0.1f, 0.05f, 0, 1});
        today->SetActive(false);
        reward->todaySymbol[static_cast<std::size_t>(d)] = today;
        // The lock lies over the whole card and takes its presses.
        GameObject* lock = Ui(card, "lockButton" + n, kCentre, {190, 270}, {});
        lock->AddComponent<rl::Image>()->color = {0.02f, 0.02f, 0.04f, 0.62f};
        // Over the claim button, a plate of its own: its caption does not show through the veil.
        Img(lock, "LockPlate" + n, {150, 54}, {0, -92}, {0.07f, 0.08f, 0.11f, 1}, pic::kPill);
        Txt(lock, "LockText" + n, {180, 40}, {0, -92}, 22, "LOCKED", kMuted);
        // Unlike the glow and the TODAY mark, the lock is left in view, so a card starts out
        // locked until its lock is hidden.
        reward->lockButton[static_cast<std::size_t>(d)] = lock;
    }
}

void ProfileBadge(GameObject* page, GameManager& gm) {
    // The badge's lower edge lies at -139 (-112 less half of 54), four units over the upgrade
    // panel's top at -143 (-363 plus half of 440). Moving or resizing either one means checking
    // the other.
    GameObject* badge = Ui(page, "ProfileBadge", {0, 1}, {300, 54}, {170, -112});
    Img(badge, "ProfileBack", {300, 54}, {}, kHudPanel, pic::kPill);
    gm.textyourname =
        Txt(badge, "textyourname", {180, 40}, {-40, 0}, 24, "DRIVER", kBody, rl::TextAlign::MiddleLeft);
    Control(badge, "ChangeName", "EDIT", {90, 42}, {96, 0}, kSlate, On(gm, &GameManager::ChangeName), kCentre,
            20);
}

// ---- the car selection's turntable

// While the car selection shows, the main camera looks at the turntable instead of following the
// player's car; the race controller points it at the car again when it rebuilds the car.
class GarageView : public rl::Component {
public:
    Vec3 eye{3.6f, 1.75f, 6.4f};  // from the turntable's centre
    Vec3 look{0, 0.55f, 0};

    // Placing the camera on enabling gives the right view at once; repeating it in LateUpdate
    // holds the view against anything that moved the camera during the frame's updates.
    void OnEnable() override { Place(); }
    void LateUpdate() override { Place(); }

private:
    void Place() {
        rl::Camera* cam = rl::Camera::main();
        if (!cam) return;
        // The follow component drives the same camera and would pull it back to the player's car,
        // so it is switched off on every pass. Nothing in this class switches it on again.
        if (auto* follow = cam->gameObject().GetComponent<VehicleCamera>()) follow->SetEnabled(false);
        const Vec3 at = transform().position();
        const Vec3 from = at + eye;
        // The offsets are added in world axes, so the view would not turn with the table. With the
        // default values d is (-3.6, -1.2, -6.4), which gives a yaw of about -150.6 degrees and a
        // pitch of about 9.3. The pitch is negated because a positive angle looks down.
        const Vec3 d = (at + look) - from;
        const float yaw = std::atan2(d.x, d.z) * rl::kRad2Deg;
        const float pitch = -std::atan2(d.y, std::sqrt(d.x * d.x + d.z * d.z)) * rl::kRad2Deg;
        cam->transform().SetPosition(from);
        cam->transform().SetRotation(rl::Quat::Euler(pitch, yaw, 0));
    }
};

GameObject* Turntable(Menu& menu, const RaceContent& content) {
    // The turntable, the car selection's second object.
    GameObject* table = GameObject::Create("carselectionobject1");
    table->transform().localPosition = {0, 0.1f, -16};  // on the road behind the start, facing away from it
    table->AddComponent<GarageView>();
    auto* disc = parts::Mesh(table, "TurntableDisc", rl::MeshRenderer::Shape::Sphere, {0.16f, 0.17f, 0.2f, 1},
                             {6.4f, 0.12f, 6.4f}, {0, 0, 0});
    disc->shininess = 0.4f;
    parts::Mesh(table, "TurntableRim", rl::MeshRenderer::Shape::Blob, {1, 0.8f, 0.25f, 0.5f}, {7.2f, 1, 7.2f},
                {0, 0.02f, 0});
    // Indexed by car number, so entry 0 stays null and the last entry is the car count.
    menu.cars.assign(static_cast<std::size_t>(content.CarCount()) + 1, nullptr);
    for (int n = 1; n <= content.CarCount(); ++n) {
        GameObject* car = BuildShowCar(content.Car(n), "cars" + std::to_string(n));
        car->transform().SetParent(&table->transform(), false);
        car->transform().localPosition = {0, 0.06f, 0};
        car->transform().localRotation = rl::Quat::Euler(0, 68, 0);  // its front quarter to the camera
        car->AddComponent<RotateCar>();
        // All the cars stand on the same spot, so they start hidden and only one should be shown
        // at a time.
        car->SetActive(false);
        menu.cars[static_cast<std::size_t>(n)] = car;
    }
    // While the table is inactive its GarageView does not run, which leaves the camera to the race
    // until the car selection opens.
    table->SetActive(false);
    return table;
}

}  // namespace

// Returns no value on success and the error's text on failure. The days are gathered in a local
// list and moved to out only at the end, so a failed parse leaves out as it was.
std::optional<std::string> ParseDayRewards(const std::string& text, std::vector<DayReward>& out) {
    // With exceptions turned off here, broken JSON comes back as a discarded value, which the next
    // line tests together with the type.
    const nlohmann::json j = nlohmann::json::parse(text, nullptr, false);
    if (j.is_discarded() || !j.is_object()) return std::string("not a JSON object");
    std::vector<DayReward> days;
    try {
        // A missing "days" key throws, as does a day that is not an object or coins of the wrong
        // type; the handler below turns each into an error text. Missing coins count as 0.
        for (const auto& d : j.at("days")) {
            DayReward day;
            day.coins = d.value("coins", 0);
            if (d.contains("car")) {
                // The faulty day has not been stored yet, so the size plus one is its number
                // counted from 1: with two days stored the message says "day 3".
                if (d.at("car") != "next")
                    return "day " + std::to_string(days.size() + 1) + ": car is \"next\"";
                day.nextCar = true;
            }
            if (day.coins < 0 || day.coins > 1000000)
                return "day " + std::to_string(days.size() + 1) + ": coins run from 0 to 1000000";
            days.push_back(day);
        }
    } catch (const std::exception& e) {
        return std::string(e.what());
    }
    // Too few and too many days both fail, so a success always delivers exactly kDays entries.
    if (days.size() != DailyReward::kDays)
        return "the cycle has " + std::to_string(DailyReward::kDays) + " days";
    out = std::move(days);
    return std::nullopt;
}

// Callers get a full cycle whether or not the file can be used, so they have no error to handle; a
// failure shows only in the log.
std::vector<DayReward> LoadDayRewards(const std::string& dir) {
    const std::string path = dir + "/DailyReward.json";
    std::ifstream in(path, std::ios::binary);
    std::vector<DayReward> days;
    std::optional<std::string> err;
    if (!in)
        err = "cannot read " + path;
    else
        err = ParseDayRewards(std::string(std::istreambuf_iterator<char>(in), {}), days);
    if (err) {
        rl::Debug::LogError("daily reward " + path + ": " + *err + "; 100 coins a day stand in");
        days.assign(DailyReward::kDays, DayReward{100, false});
    }
    return days;
}

// Makes the component on an object of its own with none of its page or button fields set; the
// builders that take a Menu fill those in.
Menu* BuildMenu() {
    return GameObject::Create("Menu")->AddComponent<Menu>();
}

void BuildStartMenu(GameManager& gm, const RaceContent& content, const std::vector<DayReward>& days) {
    // Everything here hangs on the tap-to-play page, so the manager must have it before this call;
    // without it nothing is built.
    GameObject* page = gm.taptoplaypage.get();
    if (!page) return;
    UpgradePanel(page, gm);
    Control(page, "OncarSelection", "GARAGE", {260, 84}, {-180, 70}, kBlue,
            On(gm, &GameManager::OncarSelection), {1, 0.5f}, 34);
    Control(
        page, "ButtonMoreGames", "MORE GAMES", {260, 64}, {-180, -30}, kSlate,
        [] {
            // The menu is looked up at the press, so this page can be built without being handed
            // one, and the button does nothing while there is no menu.
            if (Menu* m = Menu::instance.alive()) m->ButtonMoreGames();
        },
        {1, 0.5f}, 24);
    // The game services' screens; a player who is not signed in is signed in first.
    Control(
        page, "ShowLeaderboard", "LEADERBOARD", {260, 64}, {-180, -150}, kSlate,
        [] { rl::JAllCalls::ShowLeaderboard(); }, {1, 0.5f}, 24);
    Control(
        page, "ShowAchivements", "ACHIEVEMENTS", {260, 64}, {-180, -226}, kSlate,
        [] { rl::JAllCalls::ShowAchivements(); }, {1, 0.5f}, 24);
    ProfileBadge(page, gm);
    // Added after the page's other controls, so that its full-screen shade and its cards lie over
    // them when the panel opens.
    DailyPanel(page, content, days);
}

// Builds the selection page and its turntable and leaves both hidden. The same page is stored in
// the manager and in the menu, while the price, the buy button, the lock and the cars belong to
// the menu alone.
void BuildCarSelection(GameObject* root, GameManager& gm, Menu& menu, const RaceContent& content) {
    GameObject* page = Ui(root, "carselectionpage", kCentre, {0, 0}, {});
    page->GetComponent<rl::RectTransform>()->Stretch();
    // The top of the page stands lower under the network banner while it shows.
    GameObject* top = Ui(page, "GarageBannerArea", kCentre, {0, 0}, {});
    top->GetComponent<rl::RectTransform>()->Stretch();
    gm.listRectBannerArea.push_back(top->GetComponent<rl::RectTransform>());
    Txt(top, "GarageTitle", {600, 60}, {0, -46}, 44, "GARAGE", kGold, rl::TextAlign::MiddleCenter, {0.5f, 1});
    Txt(top, "GarageHint", {700, 30}, {0, -86}, 20, "drag the car to turn it", kMuted,
        rl::TextAlign::MiddleCenter, {0.5f, 1});
    // The shown car's figures at its levels (a car not yet bought at its first), under the lock.
    gm.selectedcarstats = Txt(top, "selectedcarstats", {760, 32}, {0, -176}, 22, "", kBody,
                              rl::TextAlign::MiddleCenter, {0.5f, 1});
    // The car buttons along the bottom edge.
    GameObject* strip = Ui(page, "CarButtons", {0.5f, 0}, {1000, 90}, {0, 70});
    const int count = content.CarCount();
    const float step = 150;
    for (int n = 1; n <= count; ++n) {
        // Centres the row for any count: five cars stand at -300, -150, 0, 150 and 300. The strip
        // is 1000 wide, which holds six buttons of 136 at this step; a seventh would reach past
        // its ends.
        const float x = (static_cast<float>(n) - (static_cast<float>(count) + 1) / 2) * step;
        rl::Ref<Menu> ref(&menu);
        Control(strip, "Carselect" + std::to_string(n), "CAR " + std::to_string(n), {136, 70}, {x, 0}, kSlate,
                [ref, n] {
                    if (Menu* m = ref.alive()) m->Carselect(n);
                });
    }
    // Shown while the car is not bought: its price and the buy button, and the lock over the car.
    GameObject* buy = Ui(page, "buybuttons0", {1, 0.5f}, {300, 190}, {-190, -10});
    Img(buy, "BuyPanel", {300, 190}, {}, kPanel, pic::kPanel);
    Txt(buy, "PriceLabel", {260, 34}, {0, 60}, 22, "PRICE", kMuted);
    CoinMark(buy, "PriceCoin", {-70, 18}, 36);
    menu.carcoispricestext =
        Txt(buy, "carcoispricestext", {170, 44}, {30, 18}, 34, "", kGold, rl::TextAlign::MiddleLeft);
    Control(buy, "BuyCar", "BUY", {220, 64}, {0, -50}, kGreen, On(menu, &Menu::BuyCar), kCentre, 30);
    // This hangs on the banner area, so it moves down with the title, while the buy panel is tied
    // to the page's right side and stays put.
    GameObject* lock = Ui(top, "buybuttons1", {0.5f, 1}, {260, 50}, {0, -130});
    Img(lock, "LockedBadge", {260, 50}, {}, {0.6f, 0.12f, 0.1f, 0.9f}, pic::kPill);
    Txt(lock, "LockedText", {260, 50}, {}, 24, "NOT YET YOURS", kBody);
    menu.buybuttons = {buy, lock};
    page->SetActive(false);
    gm.carselectionpage = page;
    // The order counts: the page is entry 0 and the turntable entry 1.
    menu.carselectionobject = {page, Turntable(menu, content)};
}

void BuildStorePage(GameObject* root, Menu& menu) {
    GameObject* page = Page(root, "storepage", {680, 430}, "STORE");
    Txt(page, "StoreLine", {600, 40}, {0, 92}, 26, "Coins for free, whenever you like", kBody);
    CoinMark(page, "StoreCoin", {0, 20}, 80);
    Control(
        page, "ShowFreeCredit", "FREE COINS", {340, 80}, {0, -72}, kGreen,
        [] { rl::JAllCalls::ShowFreeCredit(); }, kCentre, 32);
    Txt(page, "StoreHint", {600, 30}, {0, -134}, 19, "watch a video, share the game or sign in", kMuted);
    // The page's close is the back button: one back button shows at a time.
    Control(page, "BackButton", "X", {64, 64}, {300, 175}, kSlate, On(menu, &Menu::BackButton), kCentre, 30);
    page->SetActive(false);
    menu.storepage = page;
}

// The store button is added only if the coin bar is already under root, so the bar has to be built
// first. The settings and back buttons do not depend on it.
void BuildMenuButtons(GameObject* root, Menu& menu) {
    // The coin bar's store button, beside the coins (the bar slides away with it as a race starts).
    if (rl::Transform* slide = root->transform().Find("currencybar/CoinBarSlide"))
        Control(&slide->gameObject(), "OnStore", "+", {46, 46}, {-256, -44}, kGreen, On(menu, &Menu::OnStore),
                {1, 1}, 34);
    GameObject* settings = Ui(root, "settingsbutton", {1, 1}, {170, 52}, {-105, -112});
    Control(settings, "Onsettings", "SETTINGS", {170, 52}, {}, kSlate, On(menu, &Menu::Onsettings), kCentre,
            22);
    GameObject* back = Ui(root, "backbutton", {1, 1}, {170, 52}, {-105, -112});
    Control(back, "BackButton", "BACK", {170, 52}, {}, kAmber, On(menu, &Menu::BackButton), kCentre, 22);
    // Back and settings share one place in the corner, so one of them has to be hidden whenever
    // the other shows; the settings button is the one in view at first.
    back->SetActive(false);
    menu.settingsbutton = settings;
    menu.backbutton = back;
}

void BuildRateDialog(GameObject* root, GameManager& gm) {
    GameObject* page = Page(root, "ratepopup", {640, 360}, "ENJOYING REDLINE?");
    Txt(page, "RateLine", {560, 36}, {0, 70}, 24, "Give it five stars in the store", kBody);
    // Emptied first so that building the dialog again does not leave the old stars in front of the
    // new ones, which would shift the indices.
    gm.ratestars.clear();
    for (int i = 0; i < 5; ++i) {
        const std::string n = std::to_string(i);
        rl::Ref<GameManager> ref(&gm);
        GameObject* star =
            Ui(page, "OnRate" + n, kCentre, {84, 84}, {-200 + 100.0f * static_cast<float>(i), -10});
        // The nearly clear image is there to take the press over the full 84 by 84 square; the
        // visible star is a smaller child of 76.
        star->AddComponent<rl::Image>()->color = {1, 1, 1, 0.001f};
        star->AddComponent<rl::Button>()->AddListener([ref, i] {
            // The index runs from 0 to 4, so the fifth star sends 4. The pictures are stored in
            // the same order, so ratestars[i] is the star that sends i.
            if (GameManager* g = ref.alive()) g->OnRate(i);
        });
        gm.ratestars.push_back(
            Img(star, "ratestars" + n, {76, 76}, {}, {0.35f, 0.37f, 0.42f, 1}, pic::kStar));
    }
    Control(page, "Clouserate", "NOT NOW", {220, 56}, {0, -120}, kSlate, On(gm, &GameManager::Clouserate),
            kCentre, 22);
    page->SetActive(false);
    gm.ratepopup = page;
}

}  // namespace redline

/*
 * Sets up a race scene and steps it frame by frame. Start mends the saved level and car numbers,
 * puts the track and a copy of the car template in place and leaves the race waiting. TapToPlay
 * raises taptoplay and starts the countdown, which raises startGame at its end; Update tests these
 * two flags in turn, so each stage unlocks more of the loop. A gear change writes the current
 * gear, the knob's path and the car's torque, and later frames read them to move the knob, judge
 * overspeed and draw the dial.
 */
#include "game/race/GameManager.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "game/garage/Menu.h"
#include "game/race/Autoshift.h"
#include "game/race/AutoshiftOnOff.h"
#include "game/race/LevelManiger.h"
#include "game/race/RearWheelDrive.h"
#include "game/race/VehicleCamera.h"
#include "game/shell/GameData.h"
#include "game/shell/ImageColor.h"
#include "game/shell/PageTween.h"
#include "game/shell/SoundEffects.h"
#include "hub/JAllCalls.h"
#include "platform/audio/vibration.h"
#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/core/random.h"
#include "platform/core/time.h"
#include "platform/core/trace.h"
#include "platform/physics/rigidbody.h"
#include "platform/render/color_effect.h"
#include "platform/sdk/services/analytics.h"
#include "platform/store/store.h"
#include "platform/tween/tween.h"
#include "platform/ui/image.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/slider.h"
#include "platform/ui/text.h"

namespace redline {

namespace {

constexpr rl::Color kReadoutGreen{0.45f, 1.0f, 0.55f, 1};
constexpr rl::Color kReadoutRed{1.0f, 0.22f, 0.16f, 1};
constexpr rl::Color kFlashGreen{0.3f, 1.0f, 0.4f, 0.85f};
constexpr rl::Color kFlashRed{1.0f, 0.25f, 0.2f, 0.85f};

// An empty reference is skipped, so callers can pass optional pages and effects without checking
// them.
void Show(const rl::Ref<rl::GameObject>& obj, bool on) {
    if (rl::GameObject* g = obj.get()) g->SetActive(on);
}

float Now() {
    return static_cast<float>(rl::Time::time());
}

// The two overloads let NumbersText print int and float lists through one template.
double Number(int v) {
    return v;
}
double Number(float v) {
    return rl::Tween::Decimal(v);
}

// "0,70,120": a list as the trace writes it.
template <class T>
std::string NumbersText(const std::vector<T>& values) {
    std::string out;
    for (const T& v : values) {
        if (!out.empty()) out += ',';
        out += rl::Tween::NumberText(Number(v));
    }
    return out;
}

}  // namespace

// A UI object answers in anchored coordinates, another object in world ones. Two points can only
// be compared or blended when both objects are of the same kind.
rl::Vec3 PointOf(const rl::GameObject& obj) {
    if (auto* rt = obj.GetComponent<rl::RectTransform>())
        return {rt->anchoredPosition.x, rt->anchoredPosition.y, 0};
    return obj.transform().position();
}

void PlaceAt(rl::GameObject& obj, rl::Vec3 p) {
    if (auto* rt = obj.GetComponent<rl::RectTransform>())
        rt->anchoredPosition = {p.x, p.y};
    else
        obj.transform().SetPosition(p);
}

// A comma goes in wherever the digits still to come are a multiple of three: 1234567 gets one with
// 6 left and one with 3 left, giving 1,234,567. The sign is taken off first so that it is not
// counted as a digit.
std::string GroupDigits(long long value) {
    std::string digits = std::to_string(value < 0 ? -value : value);
    std::string out;
    for (std::size_t i = 0; i < digits.size(); ++i) {
        if (i > 0 && (digits.size() - i) % 3 == 0) out += ',';
        out += digits[i];
    }
    return value < 0 ? "-" + out : out;
}

// Works in whole hundredths: 83.456 s becomes 8345, which splits into 1 minute, 23 seconds and 45,
// "1:23.45". The 1e-6 keeps a time that floating point holds just under a hundredth from losing it
// to the floor. Zero and negative times read 0:00.00.
std::string RaceTimeText(double seconds) {
    const long long hundredths = seconds > 0 ? static_cast<long long>(std::floor(seconds * 100 + 1e-6)) : 0;
    char buf[40];
    std::snprintf(buf, sizeof buf, "%lld:%02lld.%02lld", hundredths / 6000, hundredths / 100 % 60,
                  hundredths % 100);
    return buf;
}

// The tolerance stops a rounding error in the clock from costing a whole extra frame. `due` is
// captured by value because the condition is tested long after this call has returned.
rl::WaitUntil ClockReaches(double due) {
    return rl::WaitUntil([due] { return rl::Time::time() >= due - 1e-6; });
}

void GameManager::Awake() {
    // StartTheGame returns a routine that has to be handed to StartCoroutine, hence the wrapper;
    // the methods below are registered directly.
    Method("StartTheGame", [this] { StartCoroutine(StartTheGame()); });
    Method("TapToPlay", &GameManager::TapToPlay);
    Method("UpgradeCurrency", &GameManager::UpgradeCurrency);
    Method("ButtonResetCar", &GameManager::ButtonResetCar);
    Method("OnChangegear", &GameManager::OnChangegear);
    Method("OnClick", &GameManager::OnClick);
    Method("OnBckClick", &GameManager::OnBckClick);
    RegisterOutcomeMethods();
    RegisterGarageMethods();
}

void GameManager::OnDestroy() {
    // A newer scene's manager may already have taken `instance` over. Clearing it or the callbacks
    // then would cut the new manager off.
    if (instance.get() == this) {
        instance.reset();
        rl::JAllCalls::onVideoReward = nullptr;
        rl::JAllCalls::onErrorLoadingRate = nullptr;
    }
}

// ---- set-up

void GameManager::Start() {
    // The device's screen-sleep control has no desktop counterpart; a desktop never dims mid-race.
    instance = this;
    // The callbacks look the manager up when they fire instead of capturing `this`, since an ad
    // can answer after this scene has gone.
    rl::JAllCalls::onVideoReward = [] {
        if (GameManager* gm = instance.alive()) gm->VideoCallBack();
    };
    rl::JAllCalls::onErrorLoadingRate = [] {
        if (GameManager* gm = instance.alive()) gm->ErrorLoadingRate();
    };
    if (rl::ColorEffect* fx = camcolour.get()) sceneSaturation_ = fx->saturation;
    // Autoshift as the player's setting has it, not as a console call or the A key left it.
    Autoshift::SetEnabled(AutoshiftOnOff::Setting());
    // The override is stored before SetLevels reads the level, so it also replaces the player's
    // saved level.
    if (levelno >= 1) GameData::SetLevel(levelno);
    Show(taptoplaypage, true);
    rl::JAllCalls::ShowAdvanceAd();
    UpgradeCurrency();
    // Order matters here: SetLevels finds currentlevel, from which Setdistance takes the start and
    // finish points.
    SetLevels();
    Setcar();
    Setaicars();
    Setdistance();
    ShowNameopoup();
    Setname();
    CheckUpgrade();
    if (showRate && !GameData::IsNeverRate()) ShoweRate();
    // The counter is static and outlives the scene: the first load finds 0 and asks for no banner,
    // later loads do.
    if (bannerAdCounting >= 1) ShowBanner();
    bannerAdCounting += 1;
}

// Entry 0 is unused, so a list of 4 entries accepts levels 1 to 3 and turns 4 into 1. The result
// is 1 even for an empty list, so callers still check the size before indexing.
int GameManager::ValidLevel(int level) const {
    const bool inside = level >= 1 && static_cast<std::size_t>(level) < levels.size();
    return inside ? level : 1;
}

// Unlike ValidLevel, an empty list accepts a positive number as it is, so a scene without car
// templates does not reset the player's saved car.
int GameManager::ValidCar(int car) const {
    if (car <= 0) return 1;
    return cars.empty() || static_cast<std::size_t>(car) < cars.size() ? car : 1;
}

void GameManager::SetLevels() {
    int level = GameData::GetLevel();
    if (ValidLevel(level) != level) {
        GameData::SetLevel(1);
        level = 1;
    }
    if (static_cast<std::size_t>(level) >= levels.size()) return;  // a scene without levels
    if (rl::GameObject* track = levels[static_cast<std::size_t>(level)].get()) {
        track->SetActive(true);
        currentlevel = track->GetComponent<LevelManiger>();
    }
    if (rl::Text* t = levelnotext.get()) t->SetText("LEVEL " + std::to_string(level));
}

void GameManager::Setcar() {
    const int saved = GameData::Getcar();
    if (ValidCar(saved) != saved) GameData::Setcar(1);
    const int car = GameData::Getcar();
    if (RearWheelDrive* old = playerCar.get()) {
        // Must come before playerCar is replaced below, because the erase finds the old car by
        // comparing with it.
        std::erase(allcars, playerCar);
        Destroy(&old->gameObject());
    }
    for (auto& t : cars)
        if (RearWheelDrive* tpl = t.get()) tpl->gameObject().SetActive(false);
    if (static_cast<std::size_t>(car) >= cars.size() || !cars[static_cast<std::size_t>(car)]) return;
    // A car template's object carries its template's name, so the copy is made by that name.
    rl::GameObject* copy =
        rl::Engine::Current()->Instantiate(cars[static_cast<std::size_t>(car)]->gameObject().name);
    if (!copy) return;
    // The fallback place, this object's own position; a carpos in the scene overrides it below.
    copy->transform().localPosition = transform().position();
    copy->transform().localRotation = rl::Quat::identity();
    currentcarno = car;
    // The templates were all switched off above, so the copy is switched on explicitly.
    copy->SetActive(true);
    if (rl::GameObject* p = carpos.get()) copy->transform().SetPosition(p->transform().position());
    RearWheelDrive* drive = copy->GetComponent<RearWheelDrive>();
    currentCar = drive;
    playerCar = drive;
    idleSteps = 0;  // a new car stands from now
    // The car's own body and drive; its levels tune the gears and the booster (SetUpgradesToCar).
    if (drive && CarsData) drive->ApplyPhysics(CarsData->Car(car));
    ChangeCarSpeed();  // the engaged gear's torque: a new car in neutral does not drive off
    CheckUpgrade();
    if (VehicleCamera* cam = camecontroller.get()) {
        cam->target = copy;
        cam->cameraSwitchView = VehicleCamera::ViewsOn(*copy);
        cam->SetEnabled(true);
    }
}

void GameManager::Setdistance() {
    LevelManiger* level = currentlevel.get();
    if (!level) return;
    startpoint = level->startpoint;
    finishedpoint = level->finishpoint;
    if (startpoint && finishedpoint)
        totaldist = rl::Distance(startpoint->transform().position(), finishedpoint->transform().position());
}

// Derives the tuning from the saved car's stored upgrade levels. With six fireValue entries, 0 to
// 4 are replaced and 5 stays. currentCarSpeed is not refreshed here, so new gear speeds reach the
// car's torque at the next change of gear.
void GameManager::SetUpgradesToCar() {
    if (!CarsData) {
        rl::Debug::LogError("no car tuning data: the gear speeds stay as they are");
        return;
    }
    const int car = ValidCar(GameData::Getcar());
    const CarTuning tuning =
        CarsData->Tune(car, GameData::Getengineupgrade(car), GameData::GetBoosterupgrade(car),
                       static_cast<int>(gearSpeed.size()));
    gearSpeed = tuning.gearSpeed;
    // The top gear has no overspeed: its entry keeps the scene's value.
    for (std::size_t k = 0; k + 1 < fireValue.size() && k < tuning.fireValue.size(); ++k)
        fireValue[k] = tuning.fireValue[k];
    maxboosterval = tuning.maxboosterval;
    zonedrag = tuning.zoneDrag;
    proGearbox = tuning.pro;
    rl::Trace::Emit("tuning", {{"car", car},
                               {"engine", tuning.engine},
                               {"booster", tuning.booster},
                               {"gearSpeed", NumbersText(gearSpeed)},
                               {"fireValue", NumbersText(fireValue)},
                               {"maxboosterval", maxboosterval},
                               {"mass", tuning.physics.mass},
                               {"drag", tuning.physics.drag},
                               {"grip", tuning.physics.grip},
                               {"torque", tuning.physics.torque}});
}

// With a zone drag of 5, a meter at 0.6 leaves 5 x 0.4 = 2. The clamp keeps a meter outside 0 to 1
// from turning the drag negative or raising it above the tuning's value.
float GameManager::ZoneDrag() const {
    const float d = zonedrag * (1 - std::clamp(bostmeter, 0.0f, 1.0f));
    return d == 0 ? 1.0f : d;
}

void GameManager::CloseCurrencyBar() {
    Menu* menu = Menu::instance.alive();
    if (PageTween* bar = menu ? menu->currencybar.get() : nullptr) bar->DeTweenPage();
}

// ---- start

void GameManager::TapToPlay() {
    CloseCurrencyBar();
    Show(taptoplaypage, false);
    // While this is false, Update hides the opponents again whenever the object tree changes, so
    // it has to be raised along with showing them.
    taptoplay = true;
    ShowOpponents(true);
    for (auto& g : gamecontant) Show(g, true);
    allcars.push_back(playerCar);
    goAt_ = finishAt_ = -1;
    handling = handling::Current();  // fixed for the race from its tap on
    rl::sdk::analytics::Analytics::LogEvent("race_start",
                                            {{"level", std::int64_t{GameData::GetLevel()}},
                                             {"car", std::int64_t{GameData::Getcar()}},
                                             {"handling", std::string(handling::Name(handling))},
                                             {"autoshift", Autoshift::enabled()}});
    StartCoroutine(StartTheGame());
    StartSkill();
}

// Shows 3 at once, then 2 and 1 at the next two one-second marks. The third mark is GO, so the
// race starts three seconds after the routine does.
rl::Routine GameManager::StartTheGame() {
    int counter = 3;
    if (rl::Text* t = textStartCounter.get()) {
        t->SetText(std::to_string(counter));
        t->gameObject().SetActive(true);
    }
    double due = rl::Time::time();
    for (;;) {
        due += 1;
        co_await ClockReaches(due);
        counter -= 1;
        // Looked up afresh after each wait, since the label may have gone while the routine was
        // suspended.
        rl::Text* t = textStartCounter.get();
        if (counter <= 0) {
            // The flag and both clocks are set before OnRaceStart, so whatever it runs already
            // sees a started race.
            startGame = true;
            goTime = goAt_ = rl::Time::time();
            if (t) t->SetText("");
            OnRaceStart();
            co_return;
        }
        if (t) t->SetText(std::to_string(counter));
    }
}

// ---- the race loop

void GameManager::Update() {
    FollowBanner();
    // The garage's figures wait for their measurements one frame each (none during a race).
    measuresLeft_ = 1;
    if (figuresPending_ && !taptoplay) {
        // Cleared before the calls rather than after them, so a request raised while they run is
        // kept for the next frame.
        figuresPending_ = false;
        ShowCarStats();
        if (selectedShown_ > 0) ShowSelectedCarStats(selectedShown_);
    }
    if (!taptoplay) {
        // The opponents wait out of view; the parts their cars add as they start (the wheels)
        // with them.
        if (rl::Object::treeVersion() != opponentsHiddenAt_) {
            ShowOpponents(false);
            // Read after the hiding, so that any change the hiding itself makes to the tree does
            // not trigger another pass next frame.
            opponentsHiddenAt_ = rl::Object::treeVersion();
        }
        return;
    }
    // Runs from the tap on, countdown included, so the knob also follows a gear chosen before GO.
    MoveKnob();
    if (currentGear != 0)
        if (rl::Text* t = shifthint.get(); t && t->gameObject().activeSelf()) {
            t->SetText("");
            t->gameObject().SetActive(false);
        }
    // The hand goes away once the engaged gear reaches the one it points to.
    if (currentGear >= healpgear) Show(healphand, false);
    if (!startGame) return;
    RearWheelDrive* car = currentCar.get();
    // The bar grows with the reciprocal of curentdis, not linearly: with totaldist 500 it reads
    // 0.1 at 500, 0.2 at 250 and 1 at 50. The test for zero below also keeps the division valid.
    if (car && !car->finishpoint)
        if (rl::Slider* bar = distancebvar.get())
            // A car standing on the finish point has the whole run behind it.
            bar->SetValue(car->curentdis > 0 ? totaldist / car->curentdis / 10 : bar->maxValue());
    // Cheap to repeat each frame, because ShowHealp returns at once when the hand already stands
    // for that gear.
    if (currentGear == 0) ShowHealp(1);
    setAiSlider();
    if (car) car->RampPower();
    rl::Rigidbody* body = car ? car->rigid.get() : nullptr;
    const float m = body ? body->velocity().Length() : 0.0f;
    Overspeed(m);
    Speedometer(m);
    UpdateSkill(m);
}

// The race clock counts fixed steps, so it does not depend on the frame rate: 1000 steps are 20 s
// in RaceSeconds. It stops counting when a result page is up.
void GameManager::FixedUpdate() {
    if (!startGame)
        ++idleSteps;
    else if (!ispagethare)
        ++raceSteps;
}

// Walks the knob along listCurrentMove, moving on by at most one path point per frame. The last
// point stays the target, so the knob eases into it and rests there.
void GameManager::MoveKnob() {
    rl::GameObject* knob = gearPoint.get();
    rl::GameObject* target = moveTo.get();
    if (!knob || !target) return;
    const rl::Vec3 at = PointOf(*knob);
    rl::Vec3 to = PointOf(*target);
    if (rl::Distance(at, to) < kKnobSnap && currentM < static_cast<int>(listCurrentMove.size()) - 1) {
        currentM += 1;
        moveTo = listCurrentMove[static_cast<std::size_t>(currentM)];
        target = moveTo.get();
        if (!target) return;
        to = PointOf(*target);
    }
    // At 25 per second a 0.016 s frame covers 0.4 of the remaining way. The cap makes a frame
    // longer than 0.04 s land on the point instead of overshooting it.
    const float t = std::min(1.0f, kKnobRate * static_cast<float>(rl::Time::deltaTime()));
    PlaceAt(*knob, rl::Lerp(at, to, t));
}

void GameManager::SetOverspeedShown(bool on) {
    Show(imageFire, on);
    Show(imageFire2, on);
    if (rl::Text* t = carspeedtext.get()) t->color = on ? kReadoutRed : kReadoutGreen;
    redZoneSeen_ |= on;
    // Called every frame of the race, so the trace is written only when the state flips.
    // redZoneSeen_ above, by contrast, stays set once raised.
    if (on != overspeedShown_) {
        overspeedShown_ = on;
        rl::Trace::Emit("overspeed", {{"gear", currentGear}, {"on", on}});
    }
}

void GameManager::Overspeed(float m) {
    // In Classic, neutral and the top gear have no red zone.
    const bool redZoneGear = currentGear >= 1 && currentGear <= 4;
    // Pro: the engine on its limiter; Classic: past the gear's top speed.
    const bool over = handling == Handling::Pro
                          ? proGearbox.InRedZone(currentGear, m)
                          : redZoneGear && static_cast<std::size_t>(currentGear) < fireValue.size() &&
                                m > fireValue[static_cast<std::size_t>(currentGear)];
    if (over) {
        // Zero means no overspeed is being timed, so only the first frame over the limit takes the
        // time. A stamp of 12.0 lets the car be wrecked once the clock passes 17.0; dropping below
        // the limit or changing gear resets it, so the five seconds must be unbroken in one gear.
        if (overspeedtime == 0) overspeedtime = Now();
        RearWheelDrive* car = currentCar.get();
        if (Now() > overspeedtime + kOverspeedSeconds && !destroy && car && !car->finishpoint) DestroyCar();
        SetOverspeedShown(true);
        // Points the hand at the next gear up, the way out of the red.
        ShowHealp(currentGear + 1);
        return;
    }
    SetOverspeedShown(false);
    overspeedtime = 0;
}

void GameManager::Speedometer(float m) {
    if (currentGear == 0) {
        NeutralSpeedometer(m);
        return;
    }
    if (currentGear < 1 || currentGear > 5 || static_cast<std::size_t>(currentGear) >= gearSpeed.size())
        return;
    const float max = static_cast<float>(gearSpeed[static_cast<std::size_t>(currentGear)]);
    // reducedValue is what makes the dial bounce. With max 120 and a steady 12.5 m/s the raw
    // figure is 125, over the limit, and showmeterneedle might pick a reduction of 30. The next
    // frame reads 95, and the reduction then falls by 1 a frame until 25 frames later it is 5, the
    // dial is back at 120 and the bounce repeats.
    const float v = m * 10 - reducedValue;
    rl::Text* readout = carspeedtext.get();
    if (v >= max) {
        if (currentGear == 5) return;  // the top gear has no limiter: needle and readout hold
        showmeterneedle(reducedValue, max);
        if (readout) readout->SetText(std::to_string(static_cast<long long>(max)));
        return;
    }
    reducedValue = reducedValue > 0 ? reducedValue - 1 : 0;
    // The full scale is 180 degrees, turned negatively: 95 of 120 gives -142.5.
    if (rl::GameObject* needle = meterneedle.get())
        needle->transform().localRotation = rl::Quat::Euler(0, 0, max > 0 ? -180 * v / max : 0);
    if (readout) readout->SetText(GroupDigits(std::lround(v)));
}

// In neutral no gear's scale applies: once the dial has read a speed (a missed shift, a continue),
// it goes on reading the car's speed, the needle on the top gear's scale, the whole of the dial.
void GameManager::NeutralSpeedometer(float m) {
    rl::Text* readout = carspeedtext.get();
    if (!readout || readout->text().empty()) return;  // standing at the start: nothing to read yet
    if (destroy || !readout->gameObject().activeInHierarchy()) return;  // a wreck, a page over the race
    // Drops what is left of a limiter bounce, so the next gear's dial does not start out lowered
    // by it.
    reducedValue = 0;
    const float v = m * 10;
    readout->SetText(GroupDigits(std::lround(v)));
    // A missing top gear counts as 0 and rests the needle. Otherwise 150 on a top speed of 300
    // gives -90 degrees, and speeds beyond the top hold at -180.
    const float top = gearSpeed.size() > 5 ? static_cast<float>(gearSpeed[5]) : 0.0f;
    if (rl::GameObject* needle = meterneedle.get())
        needle->transform().localRotation =
            rl::Quat::Euler(0, 0, top > 0 ? -180 * std::min(v, top) / top : 0);
}

// Acts at most once every 0.1 s; calls in between leave the needle and the reduction alone.
// `reduced` is a reference to the caller's reducedValue, so the 10 to 30 percent of maxValue
// picked here lowers the dial on the following frames, while the needle jitters just short of the
// end of its scale.
void GameManager::showmeterneedle(float& reduced, float maxValue) {
    if (Now() < lastTime + 0.1f) return;
    lastTime = Now();
    reduced = rl::Random::Range(0.1f, 0.3f) * maxValue;
    if (rl::GameObject* needle = meterneedle.get())
        needle->transform().localRotation =
            rl::Quat::Euler(0, 0, -static_cast<float>(rl::Random::Range(165, 175)));
    Handlevibrate();
}

float GameManager::ShownSpeed() const {
    RearWheelDrive* car = currentCar.get();
    rl::Rigidbody* body = car ? car->rigid.get() : nullptr;
    return body ? body->velocity().Length() * 10 : 0.0f;
}

// ---- gears

void GameManager::ChangeGearTo(int gear) {
    // The sound plays and lastgear is updated even when the request is turned down just below, as
    // for the gear already engaged.
    OnChangegear();
    lastgear = currentGear;
    if (gear == currentGear) return;
    // A gear needs an entry in both lists: one gives the knob its path, the other the car its
    // torque.
    if (gear < 0 || gear >= static_cast<int>(gearContent.size()) ||
        gear >= static_cast<int>(gearSpeed.size()))
        return;
    currentM = 0;
    const GearContent& from = gearContent[static_cast<std::size_t>(currentGear)];
    const GearContent& to = gearContent[static_cast<std::size_t>(gear)];
    // The knob leaves through the old gear's start point, crosses to the new gear's and ends in
    // its slot. currentM is back at 0 to match the new path.
    listCurrentMove = {from.startPoint, to.startPoint, to.gearPoint};
    moveTo = listCurrentMove.front();
    const int previous = currentGear;
    currentGear = gear;
    currentCarSpeed = gearSpeed[static_cast<std::size_t>(gear)];
    if (RearWheelDrive* car = playerCar.get()) car->maxTorque = static_cast<float>(currentCarSpeed);
    rl::Trace::Emit("gear", {{"gear", gear}, {"from", previous}});
    OnGearChanged(previous, gear);
    // Each gear gets its own full overspeed allowance; time spent in the red of the previous one
    // does not carry over.
    overspeedtime = 0;
    Handlevibrate();
    // From 1 to 3 counts as a missed shift, since 3 > 1 + 1, while downshifts of several gears
    // pass. The wrong gear has been fully engaged by now, so OnGearChanged runs for it and again
    // for neutral. The nested call sets lastgear to the wrong gear, and 0 cannot exceed it by more
    // than one, so the recursion ends there.
    if (gear > lastgear + 1) {  // more than one gear up at once: back to neutral
        ChangeGearTo(0);
        Handlevibrate();
        ShowShiftHint();
    }
}

void GameManager::ShowShiftHint() {
    if (rl::Text* t = shifthint.get()) {
        t->SetText(kShiftHint);
        t->gameObject().SetActive(true);
    }
    // The ring goes to gear 1 even where it has pointed there before.
    healpgear = 0;
    // In neutral with healpgear at 1, Update's check does not hide the hand again.
    ShowHealp(1);
}

void GameManager::ChangeCarSpeed() {
    if (RearWheelDrive* car = currentCar.get()) car->maxTorque = static_cast<float>(currentCarSpeed);
}

void GameManager::ShowHealp(int gearto) {
    // Returning here also means that a hand hidden since it was last placed is not brought back
    // for the same gear; resetting healpgear first forces it to show.
    if (gearto == healpgear) return;
    if (gearto < 0 || static_cast<std::size_t>(gearto) >= gearContent.size()) return;
    rl::GameObject* hand = healphand.get();
    rl::GameObject* point = gearContent[static_cast<std::size_t>(gearto)].healpPoint.get();
    if (hand && point) PlaceAt(*hand, PointOf(*point));
    healpgear = gearto;
    Show(healphand, true);
}

// Can be called repeatedly: cars already listed are not added twice. Inactive objects are passed
// over, which keeps out the car templates that Setcar switched off.
void GameManager::SetAllcars() {
    rl::Engine* engine = rl::Engine::Current();
    if (!engine) return;
    for (auto& o : engine->objects()) {
        if (o->IsDestroyed() || !o->activeInHierarchy()) continue;
        if (RearWheelDrive* car = o->GetComponent<RearWheelDrive>())
            if (std::find(allcars.begin(), allcars.end(), rl::Ref<RearWheelDrive>(car)) == allcars.end())
                allcars.push_back(car);
    }
}

// Sets the car upright where it stands along z, so its progress is kept, and moves it sideways to
// the start point's x when the level has one. The 0.5 lift gives it room to settle on its wheels.
void GameManager::ButtonResetCar() {
    RearWheelDrive* car = playerCar.get();
    if (!car) return;
    rl::Transform& t = car->transform();
    const rl::Vec3 p = t.position();
    LevelManiger* level = currentlevel.get();
    const float x = level && level->startpoint ? level->startpoint->transform().position().x : p.x;
    t.SetRotation(rl::Quat::identity());
    t.SetPosition({x, p.y + 0.5f, p.z});
}

// ---- coins, banner, feedback

void GameManager::UpgradeCurrency() {
    if (rl::Text* t = coinstext.get()) t->SetText(std::to_string(GameData::GetCoins()));
    // coinsval picks the flash: "-" is red, "+" is green, and with anything else only the number
    // is refreshed.
    StartCoroutine(coinflash(coinsval));
}

// `val` is taken by value because the routine goes on after its caller has returned and needs its
// own copy.
rl::Routine GameManager::coinflash(std::string val) {
    rl::Image* flash = coinsbarflash.get();
    if (!flash || (val != "-" && val != "+")) co_return;
    SetImageColor(*flash, val == "-" ? kFlashRed : kFlashGreen);
    rl::Trace::Emit("flash", {{"sign", val}});
    co_await rl::WaitForSeconds(0.1);
    // The image is fetched again after each wait, as it may have been destroyed in the meantime.
    if (rl::Image* f = coinsbarflash.get()) f->gameObject().SetActive(true);
    co_await rl::WaitForSeconds(0.3);
    if (rl::Image* f = coinsbarflash.get()) f->gameObject().SetActive(false);
}

// The banner's area makes room for the banner while one is on the screen: it comes a moment after
// it is asked for (when its ad has loaded), or not at all.
void GameManager::ShowBanner() {
    rl::JAllCalls::ShowBanner();
    FollowBanner();
}

void GameManager::HideBanner() {
    rl::JAllCalls::HideBanner();
    FollowBanner();
}

void GameManager::FollowBanner() {
    const bool visible = rl::JAllCalls::BannerVisible();
    // Acts only on a change, which lets Update poll it every frame and catch a banner that appears
    // some time after ShowBanner asked for it.
    if (visible == bannerRoom_) return;
    bannerRoom_ = visible;
    UpdateRectPos(visible);
}

void GameManager::UpdateRectPos(bool toVal) {
    for (auto& r : listRectBannerArea)
        if (rl::RectTransform* rt = r.get()) rt->anchoredPosition = {0, toVal ? bannerOffset : 0};
}

void GameManager::Handlevibrate() {
    // Only the exact stored text "On" vibrates; other values keep the device still.
    if (rl::PlayerPrefs::GetString("vibrate") == "On") rl::Vibration::Vibrate();
}

void GameManager::OnChangegear() {
    PlaySoundEffect("GearChange");
}
void GameManager::OnClick() {
    PlaySoundEffect("ButtonClick");
}
void GameManager::OnBckClick() {
    PlaySoundEffect("BackClick");
}

}  // namespace redline

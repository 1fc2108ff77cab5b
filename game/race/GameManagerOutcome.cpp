// The race controller's outcome: the boost after the finish, the reward and the level-complete
// page, the wreck with its grey fade, the save-me page and the continue, the lost race, the
// buttons of the result pages, the restart from the pause page and the rewarded-video dispatch.
#include <cmath>
#include <limits>
#include <utility>

#include "game/race/Achievements.h"
#include "game/race/CarAiController.h"
#include "game/race/CheckBost.h"
#include "game/race/GameManager.h"
#include "game/race/RearWheelDrive.h"
#include "game/race/VehicleCamera.h"
#include "game/shell/GameData.h"
#include "game/shell/SoundEffects.h"
#include "hub/JAllCalls.h"
#include "platform/core/engine.h"
#include "platform/core/random.h"
#include "platform/core/time.h"
#include "platform/core/trace.h"
#include "platform/physics/rigidbody.h"
#include "platform/render/color_effect.h"
#include "platform/sdk/services/analytics.h"
#include "platform/ui/image.h"
#include "platform/ui/slider.h"
#include "platform/ui/text.h"
#include "services/JFirebaseManager.h"

namespace redline {

namespace {

// The next level, as the analytics service hears of it.
void AdvanceLevel() {
    GameData::SetLevel(GameData::GetLevel() + 1);
    if (rl::JFirebaseManager* f = rl::JFirebaseManager::instance.alive())
        f->AnalyticEventLevelUp(GameData::GetLevel());
    if (GameData::GetLevel() >= 5) Unlock(Achievement::Level5);
}

constexpr float kSlowMotion = 0.4f;
constexpr float kPlacement = 0.45f;  // both placement values of the result pages' ad requests
constexpr int kDrainSteps = 40;

void Show(const rl::Ref<rl::GameObject>& obj, bool on) {
    if (rl::GameObject* g = obj.get()) g->SetActive(on);
}

bool Shown(const rl::Ref<rl::GameObject>& obj) {
    rl::GameObject* g = obj.get();
    return g && g->activeSelf();
}

rl::Rigidbody* BodyOf(const rl::Ref<RearWheelDrive>& car) {
    RearWheelDrive* c = car.get();
    return c ? c->rigid.get() : nullptr;
}

void LoadRaceScene() {
    if (rl::Engine* e = rl::Engine::Current()) e->LoadScene("InGames");
}

}  // namespace

void GameManager::RegisterOutcomeMethods() {
    Method("ShowSaveMe", &GameManager::ShowSaveMe);
    Method("TweenLevelcom", &GameManager::TweenLevelcom);
    Method("SetScore", &GameManager::SetScore);
    Method("Claim2x", &GameManager::Claim2x);
    Method("NextButton", &GameManager::NextButton);
    Method("Retry", &GameManager::Retry);
    Method("RetryOnPause", &GameManager::RetryOnPause);
    Method("ButtonSaveMe", &GameManager::ButtonSaveMe);
    Method("NoThanks", &GameManager::NoThanks);
}

void GameManager::ShowHud(bool on) {
    for (auto& g : gamecontant) Show(g, on);
}

void GameManager::SetSaturationValue(float value) {
    if (rl::ColorEffect* fx = camcolour.get()) fx->saturation = value;
}

void GameManager::EmitResult(const char* page) {
    rl::Text* reason = faildbytext.get();
    const bool complete = std::string_view(page) == "complete";
    rl::Trace::Emit("result", {{"page", page}, {"reason", !complete && reason ? reason->text() : ""}});
    const RearWheelDrive* car = currentCar.get();
    const int rank = car ? car->rank : 0;
    const char* result = complete ? (rank == 1 ? "win" : "lose") : destroy ? "wreck" : "lose";
    const double end = finishAt_ >= 0 ? finishAt_ : rl::Time::time();
    rl::sdk::analytics::Analytics::LogEvent(
        "race_end", {{"level", std::int64_t{GameData::GetLevel()}},
                     {"result", std::string(result)},
                     {"rank", std::int64_t{rank}},
                     {"time", goAt_ >= 0 ? std::round((end - goAt_) * 1000) / 1000 : 0.0},
                     {"zone", std::int64_t{rewardval}}});
    ShowShiftReport(page);
}

// ---- finish, boost, reward

void GameManager::ChangecamOnBost() {
    VehicleCamera* cam = camecontroller.get();
    if (!cam) return;
    cam->smooth = 0.3f;
    cam->distance = 10;
    cam->height = 1;
    cam->Angle = 20;
    cam->Angley = 0;
}

void GameManager::ShowBoster() {
    if (finishAt_ < 0) finishAt_ = rl::Time::time();
    OnPlayerFinish();
    ChangecamOnBost();
    ShowHud(false);
    // A race already lost (the grey fade is on its way to the failed page) gets no boost.
    if (Shown(levelfailpage) || lost_) return;
    rl::Time::SetTimeScale(kSlowMotion);
    Show(bostpage, true);
}

void GameManager::AplyBost() {
    rl::Time::SetTimeScale(1);
    Show(bostpage, false);
    const float meter = setbost ? setbost->bostval : 0.0f;
    bostmeter = meter;
    bostval = meter * maxboosterval;
    RearWheelDrive* car = playerCar.get();
    if (!car) return;
    car->onbost = true;
    car->bostval += BoostGrowth(bostval);
    rl::Trace::Emit("boost", {{"meter", meter}, {"bostval", bostval}, {"factor", car->bostval}});
    const rl::Slider* slider = setbost ? setbost->gameObject().GetComponent<rl::Slider>() : nullptr;
    if (slider && meter >= slider->maxValue() - 1e-3f) Unlock(Achievement::FullBoost);
}

void GameManager::ShowLevelComplet() {
    if (lost_) return;
    Invoke("TweenLevelcom", 1);
    ShowRank();
    ShowHud(false);
    Invoke("SetScore", 0.9);
}

void GameManager::TweenLevelcom() {
    if (ispagethare || lost_) return;
    ispagethare = true;
    Show(levelcompletpage, true);
    rl::JAllCalls::ShowAdAt(rl::eJAdsPage::levelCom, kPlacement, kPlacement);
    rl::JAllCalls::ShowExitPage2();
    if (rl::Rigidbody* body = BodyOf(playerCar)) body->constraints = rl::RigidbodyConstraints::FreezeAll;
    for (auto& b : nextandclaimbtn) Show(b, true);
    if (GameData::GetLevel() >= 3) showRate = true;
    EmitResult("complete");
    Unlock(Achievement::FirstWin);
    if (!redZoneSeen_) Unlock(Achievement::CleanRace);
}

void GameManager::SetScore() {
    if (setscore || lost_) return;
    setscore = true;
    score = rl::Random::Range(100, 140);
    const long long s = static_cast<long long>(score) * GameData::GetLevel();
    if (rl::Text* t = scorevaltext.get()) t->SetText(std::to_string(s));
    curretval = static_cast<float>(rewardval) / 10.0f;
    const double r = static_cast<double>(s) * curretval + static_cast<double>(s) * 2;
    // The coin bonus: R x (1 + N / 100) at bonus level N, the fraction dropped. Worked in whole
    // numbers (R is S x (zone + 20) / 10), so that 1741.5 x 1.01 pays 1758, not 1757.
    const int bonusLevel = ValidBonus(GameData::GeteBonusupgrade());
    // (A zone's value is at most 10,000 in the level data; the clamp keeps the product in range.)
    const long long zone = std::clamp<long long>(rewardval, -10000, 10000);
    const long long paid = s * (zone + 20) * (100 + bonusLevel);  // thousandths of a coin
    constexpr long long kMax = std::numeric_limits<int>::max();
    currentReward = static_cast<int>(std::clamp(paid / 1000, -kMax, kMax));
    // The page shows the coins paid, written as the coin bar writes the balance.
    if (rl::Text* t = rewardvaltext.get()) t->SetText(std::to_string(currentReward));
    GameData::EarnCoins(currentReward, "race");
    coinsval = "+";
    UpgradeCurrency();
    rl::Trace::Emit("score", {{"score", score},
                              {"S", s},
                              {"R", r},
                              {"reward", currentReward},
                              {"bonus", BonusMultiplier(bonusLevel)}});
    if (rl::JFirebaseManager* f = rl::JFirebaseManager::instance.alive())
        f->AnalyticEventScore(currentReward);
    // The best-player board keeps the best payout.
    rl::JAllCalls::SubmitScore(currentReward);
}

// ---- result buttons

void GameManager::Claim2x() {
    rewardvideo = "claim2x";
    rl::JAllCalls::ShowRewardedVideo();
}

void GameManager::NextButton() {
    AdvanceLevel();
    rl::JAllCalls::HideAll();
    LoadRaceScene();
}

void GameManager::Retry() {
    OnClick();
    rl::JAllCalls::HideAll();
    rl::Time::SetTimeScale(1);
    LoadRaceScene();
}

void GameManager::RetryOnPause() {
    OnClick();
    rl::JAllCalls::HideAll();
    rl::Time::SetTimeScale(1);
    Show(pausepage, false);
    ResetRaceForRestart();
    UpgradeCurrency();
    SetLevels();
    Setcar();
    Setname();
    Setaicars();
    Setdistance();
    CheckUpgrade();
    TapToPlay();
}

// A restart runs the set-up again on this controller; what the first race left behind would
// otherwise hold the new one: a wreck stops every car's wheels, a shown result page or a paid
// score keeps the new results away, the finish counter ranks the new finishers past the rows, a
// running countdown or fade would run twice.
void GameManager::ResetRaceForRestart() {
    if (destroy || fading_ || lost_) SetSaturationValue(sceneSaturation_);
    StopAllCoroutines();
    CancelInvoke();
    taptoplay = false;
    startGame = false;
    goTime = -1;
    destroy = false;
    ispagethare = false;
    setscore = false;
    fading_ = false;
    lost_ = false;
    curentrank = 0;
    bostval = 0;
    rewardval = 0;
    overspeedtime = 0;
    redZoneSeen_ = false;
    if (currentGear != 0) ChangeGearTo(0);
    lastgear = 0;
    ResetSkill();
    if (rl::Text* hint = shifthint.get()) {
        hint->SetText("");
        hint->gameObject().SetActive(false);
    }
    for (rl::Ref<rl::GameObject>* page : {&bostpage, &levelcompletpage, &saveme, &levelfailpage})
        Show(*page, false);
    for (auto& b : nextandclaimbtn) Show(b, false);
    if (CheckBost* meter = setbost.get()) {
        meter->bostval = 0;
        if (auto* slider = meter->gameObject().GetComponent<rl::Slider>()) slider->SetValueWithoutNotify(0);
    }
    FreezeAiCars(false);
}

// ---- wreck and continue

void GameManager::FreezeAiCars(bool frozen) {
    if (frozen) frozenAi_.clear();
    for (std::size_t i = 0; i < currentaicar.size(); ++i) {
        CarAiController* ai = currentaicar[i].get();
        RearWheelDrive* car = ai ? ai->currentCar.get() : nullptr;
        if (!car) car = ai ? ai->gameObject().GetComponent<RearWheelDrive>() : nullptr;
        rl::Rigidbody* body = car ? car->rigid.get() : nullptr;
        if (!body) continue;
        if (frozen) {
            frozenAi_.emplace_back(body, body->constraints);
            body->constraints = rl::RigidbodyConstraints::FreezeAll;
        }
    }
    if (frozen) return;
    // Each car gets back the locks it had: one held at its reward zone stays held.
    for (auto& [ref, constraints] : frozenAi_)
        if (rl::Rigidbody* body = ref.get()) body->constraints = constraints;
    frozenAi_.clear();
}

void GameManager::DestroyCar() {
    RearWheelDrive* car = playerCar.get();
    if (!car || lost_) return;
    rl::Transform& t = car->transform();
    const rl::Vec3 at = t.position();
    if (rl::GameObject* p = lastpos.get()) p->transform().SetPosition(at);
    destroy = true;
    savepoint = false;
    saveMeRun_ += 1;
    // The colour to come back to, should a continue arrive before the fade has begun.
    if (rl::ColorEffect* fx = camcolour.get()) currentval = fx->saturation;
    if (rl::Rigidbody* body = car->rigid.get()) {
        body->constraints = rl::RigidbodyConstraints::None;
        // The car stops where its engine blew: a wreck that slid on would cross the finish line and
        // win the race it has just lost.
        body->SetVelocity({0, body->velocity().y, 0});
    }
    t.SetPosition(at + rl::Vec3{0, 2, 0});
    t.SetRotation(rl::Quat::Euler(12, 80, 90));
    rl::Engine* engine = rl::Engine::Current();
    if (rl::GameObject* tpl = explogeneffect.get(); tpl && engine)
        if (rl::GameObject* fx = engine->Instantiate(tpl->name)) {
            fx->transform().localPosition = at;
            fx->SetActive(true);
            Destroy(fx, 0.5);
        }
    ChangeGearTo(0);
    recordingSpoiled = true;  // a wrecked run is nobody's best
    PlaySoundEffect("BlowUp");
    Invoke("ShowSaveMe", 0.5);
    car->torque = 0;
    car->maxTorque = 0;
    FreezeAiCars(true);
    rl::Trace::Emit("wreck", {});
}

void GameManager::ShowSaveMe() {
    if (rl::ColorEffect* fx = camcolour.get()) currentval = fx->saturation;
    ShowHud(false);
    StartCoroutine(SetSaturation());
}

rl::Routine GameManager::SetSaturation() {
    // The fade of a wreck belongs to that wreck: a continue during it ends it, colour restored.
    const bool wreck = destroy;
    const int run = saveMeRun_;
    auto over = [this, wreck, run] { return wreck && run != saveMeRun_; };
    fading_ = true;
    for (;;) {
        if (over()) co_return;
        rl::ColorEffect* fx = camcolour.get();
        if (!fx) break;
        fx->saturation -= 0.02f;
        if (fx->saturation <= -1) break;
        co_await rl::NextFrame{};
    }
    if (over()) co_return;
    SetSaturationValue(-1);
    rl::Trace::Emit("saturation", {{"value", -1.0}});
    co_await rl::WaitForSeconds(2);
    if (over()) co_return;
    fading_ = false;
    if (destroy) {
        // A race lost while the wreck faded keeps its failed page: no save-me over it.
        if (ispagethare) co_return;
        StartCoroutine(Savemefillbar());
        StartCoroutine(Savemecounter());
        Show(saveme, true);
        co_return;
    }
    if (ispagethare) co_return;
    ispagethare = true;
    Show(levelfailpage, true);
    rl::JAllCalls::ShowAdAt(rl::eJAdsPage::levelFail, kPlacement, kPlacement);
    rl::JAllCalls::ShowCSmallBanner();
    EmitResult("failed");
}

rl::Routine GameManager::Savemecounter() {
    const int run = saveMeRun_;
    // The page opens without a figure, whatever an earlier wreck's counter came to.
    if (rl::Text* t = savemecountertext.get()) t->SetText("");
    const double start = rl::Time::time();
    double due = start;
    for (const char* figure : {"3", "2", "1", "0"}) {
        due += 1;
        co_await ClockReaches(due);
        if (run != saveMeRun_) co_return;
        if (rl::Text* t = savemecountertext.get()) t->SetText(figure);
    }
}

rl::Routine GameManager::Savemefillbar() {
    const int run = saveMeRun_;
    if (rl::Image* bar = savemefillbar.get()) bar->SetFillAmount(1);
    const double start = rl::Time::time();
    for (int i = 0; i < kDrainSteps; ++i) {
        if (rl::Image* bar = savemefillbar.get())
            bar->SetFillAmount(bar->fillAmount() - static_cast<float>(i) / 30);
        co_await ClockReaches(start + 0.4 * (i + 1));
        // A continue ends this wreck's bar; the next wreck drains a bar of its own.
        if (run != saveMeRun_) co_return;
        rl::Image* bar = savemefillbar.get();
        if (bar && bar->fillAmount() <= 0 && !savepoint) FailWreck();
    }
    co_await rl::WaitForSeconds(0.1);
}

void GameManager::FailWreck() {
    Show(saveme, false);
    if (rl::Text* t = faildbytext.get()) t->SetText("Your car crash");
    levelfail();
}

void GameManager::NoThanks() {
    // Only while the page waits for the player's answer.
    if (!destroy || savepoint || !Shown(saveme)) return;
    saveMeRun_ += 1;  // the wait is over: this wreck's bar and counter stop
    FailWreck();
}

void GameManager::ButtonSaveMe() {
    rewardvideo = "saveme";
    rl::JAllCalls::ShowRewardedVideo();
}

void GameManager::OnClickSaveme() {
    PlaySoundEffect("PickUp");
}

void GameManager::ContinueatSave() {
    OnClickSaveme();
    savepoint = true;
    destroy = false;
    saveMeRun_ += 1;  // this wreck's sequence ends here
    CancelInvoke("ShowSaveMe");
    fading_ = false;
    SetSaturationValue(currentval);
    RearWheelDrive* car = playerCar.get();
    if (car) {
        if (rl::Rigidbody* body = car->rigid.get()) {
            body->constraints = rl::RigidbodyConstraints::FreezePositionX |
                                rl::RigidbodyConstraints::FreezeRotationY |
                                rl::RigidbodyConstraints::FreezeRotationZ;
            // The wreck's tumble would throw the car over again: it starts again from standstill.
            body->SetVelocity(rl::Vec3::zero());
            body->SetAngularVelocity(rl::Vec3::zero());
        }
        const rl::Vec3 p = lastpos ? lastpos->transform().position() : car->transform().position();
        car->transform().SetPosition({0, p.y, p.z});
        car->transform().SetRotation(rl::Quat::identity());
    }
    Show(saveme, false);
    ShowHud(true);
    FreezeAiCars(false);
    Setname();
    ShowShiftHint();  // the car stands in neutral
    rl::Trace::Emit("continue", {});
    rl::sdk::analytics::Analytics::LogEvent("continue", {{"source", std::string("video")}});
}

// ---- lost

void GameManager::ShowFailedPage() {
    ispagethare = true;
    lost_ = true;
    Show(levelfailpage, true);
    rl::JAllCalls::ShowAdAt(rl::eJAdsPage::levelFail, kPlacement, kPlacement);
    rl::JAllCalls::ShowExitPage2();
    EmitResult("failed");
}

void GameManager::levelfail() {
    OnClick();
    if (rl::ColorEffect* fx = camcolour.get()) currentval = fx->saturation;
    RearWheelDrive* car = playerCar.get();
    if (ispagethare || (car && (car->finishpoint || car->rank == 1))) return;
    if (destroy) {
        ShowFailedPage();
        return;
    }
    if (fading_ || lost_) return;  // one fade for a race, however many cars reach their zones
    lost_ = true;
    ShowHud(false);
    StartCoroutine(SetSaturation());
}

// ---- rewarded videos

void GameManager::VideoCallBack() {
    rl::Trace::Emit("videocallback", {{"key", rewardvideo}});
    // A key is spent by the reward it pays: a later video that another screen asked for (the free
    // coins, a console call) pays only what that screen offers, never this reward again.
    if (rewardvideo == "saveme") {
        // Only a wrecked car can be saved, and only while the race is not decided: a second video
        // for the same wreck, or one that ends after the failed page showed, gives nothing.
        if (destroy && !ispagethare) {
            rewardvideo.clear();
            ContinueatSave();
        }
    } else if (rewardvideo == "claim2x") {
        if (claimed_ || !setscore) return;  // one double reward per race, once it is known
        claimed_ = true;
        rewardvideo.clear();
        GameData::EarnCoins(currentReward, "double");
        AdvanceLevel();
        coinsval = "+";
        UpgradeCurrency();
        rl::JAllCalls::HideAll();
        LoadRaceScene();
    } else if (rewardvideo == "UpgradeBoost" || rewardvideo == "Upgradeengine" ||
               rewardvideo == "UpgradeBonus") {
        const std::string key = std::exchange(rewardvideo, {});
        VideoUpgrade(key);
    }
}

}  // namespace redline

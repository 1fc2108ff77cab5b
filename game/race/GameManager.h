#pragma once
// The race scene's controller: the set-up when "InGames" loads, tap-to-play and the 3-2-1
// countdown, the per-frame race loop (gear knob, help hand, progress, power ramps, overspeed,
// speedometer), gear shifting, the coin display and the banner area, the tuning derivation of
// the player's car, the upgrade panel, the profile name and the rate prompt. One per load of the
// scene, reached through `instance`.
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "game/race/CarData.h"
#include "game/race/CarDyno.h"
#include "game/race/GearContent.h"
#include "game/race/GhostRun.h"
#include "game/race/Handling.h"
#include "game/race/ProEngine.h"
#include "game/race/ShiftCoach.h"
#include "platform/core/component.h"
#include "platform/core/gameobject.h"
#include "platform/core/object.h"
#include "platform/core/routine.h"
#include "platform/ui/color.h"

namespace rl {
class ColorEffect;
class Rigidbody;
enum class RigidbodyConstraints : std::uint32_t;
class Image;
class InputField;
class RectTransform;
class Slider;
class Text;
}  // namespace rl

namespace redline {

class CarAiController;
class CheckBost;
class LevelManiger;
class GhostCar;
class Names;
class PageTween;
class RearWheelDrive;
class SpeedChart;
class VehicleCamera;

class GameManager : public rl::Component {
public:
    static constexpr int kGears = 6;               // 0 neutral .. 5 top gear
    static constexpr float kOverspeedSeconds = 5;  // red zone held this long wrecks the car
    static constexpr float kKnobSnap = 0.1f;       // units: the knob has reached a path point
    static constexpr float kKnobRate = 25;         // knob interpolation per second

    static inline rl::Ref<GameManager> instance;

    // Level.
    std::vector<rl::Ref<rl::GameObject>> levels;  // by level number; entry 0 unused
    rl::Ref<rl::Text> levelnotext;
    int levelno = 0;  // start-level override when 1 or more
    rl::Ref<LevelManiger> currentlevel;
    static inline rl::Ref<rl::GameObject> startpoint;
    static inline rl::Ref<rl::GameObject> finishedpoint;
    float totaldist = 0;

    // Cars.
    std::vector<rl::Ref<RearWheelDrive>> cars;  // templates by car number; entry 0 unused
    rl::Ref<rl::GameObject> carpos;
    rl::Ref<RearWheelDrive> currentCar;
    rl::Ref<RearWheelDrive> playerCar;
    int currentcarno = 0;
    std::vector<rl::Ref<RearWheelDrive>> allcars;
    rl::Ref<VehicleCamera> camecontroller;
    std::shared_ptr<const CarData> CarsData;
    float maxboosterval = 0;
    float zonedrag = 5;  // drag each reward zone adds with an empty boost meter (the tuning's)

    // Start.
    rl::Ref<rl::GameObject> taptoplaypage;
    std::vector<rl::Ref<rl::GameObject>> gamecontant;  // the race HUD
    rl::Ref<rl::Text> textStartCounter;
    bool taptoplay = false;
    bool startGame = false;
    double goTime = -1;  // game clock at GO, the end of the countdown; below 0 before it

    // Gears and the gear gate.
    std::vector<int> gearSpeed;    // per gear: top speed on the dial, and the gear's torque
    std::vector<float> fireValue;  // per gear: overspeed limit in m/s
    std::vector<GearContent> gearContent;
    rl::Ref<rl::GameObject> gearPoint;  // the knob
    rl::Ref<rl::GameObject> moveTo;
    std::vector<rl::Ref<rl::GameObject>> listCurrentMove;
    int currentM = 0;
    int currentGear = 0;
    int lastgear = 0;
    int currentCarSpeed = 0;
    rl::Ref<rl::GameObject> healphand;
    int healpgear = 0;
    // Over the gate while the car stands in neutral after a missed shift or a continue: what to do.
    rl::Ref<rl::Text> shifthint;
    static constexpr const char* kShiftHint = "MISSED SHIFT \u2014 TAP 1";

    // Speedometer and red zone.
    rl::Ref<rl::GameObject> meterneedle;
    rl::Ref<rl::Text> carspeedtext;
    float reducedValue = 0;
    float lastTime = 0;
    float overspeedtime = 0;
    rl::Ref<rl::GameObject> imageFire;
    rl::Ref<rl::GameObject> imageFire2;
    rl::Ref<rl::Slider> distancebvar;
    bool destroy = false;

    // Coins and banner.
    rl::Ref<rl::Text> coinstext;
    rl::Ref<rl::Image> coinsbarflash;
    std::string coinsval;
    std::vector<rl::Ref<rl::RectTransform>> listRectBannerArea;
    float bannerOffset = 0;
    static inline int bannerAdCounting = 0;

    // Shared with the ranking and the outcome: the finish counter, the boost, the reward.
    int curentrank = 0;
    float bostval = 0;
    float bostmeter = 0;  // the boost meter's fill when the boost fired, 0..1
    int rewardval = 0;
    rl::Ref<rl::Text> faildbytext;

    // AI opponents and ranking (GameManagerAi.cpp).
    std::vector<rl::Ref<CarAiController>> allaicars;  // the AI car templates
    std::vector<int> aivalu;                          // AI cars per level, by level number
    std::vector<float> aipower;                       // the AI cars' torque factor, by level number
    int aicarval = 0;
    std::vector<int> carno;  // template picks, appended at every set-up
    std::vector<rl::Ref<CarAiController>> aicar;
    std::vector<rl::Ref<CarAiController>> currentaicar;
    std::vector<rl::Ref<rl::GameObject>> aicarpos;
    std::vector<rl::Ref<rl::GameObject>> aitrackpos;
    std::vector<rl::Ref<rl::Slider>> aicarsslider;
    int names = 0;
    std::shared_ptr<Names> ainames;
    std::vector<rl::Ref<rl::Text>> ranknames;  // row r shows rank r; row 0 unused
    std::vector<rl::Ref<rl::Text>> textTimetaken;
    float reachtime = 0;

    // The outcome (GameManagerOutcome.cpp).
    rl::Ref<rl::GameObject> bostpage;
    rl::Ref<CheckBost> setbost;
    rl::Ref<rl::GameObject> levelcompletpage;
    std::vector<rl::Ref<rl::GameObject>> nextandclaimbtn;
    bool ispagethare = false;
    bool setscore = false;
    int score = 0;
    rl::Ref<rl::Text> scorevaltext;
    rl::Ref<rl::Text> rewardvaltext;
    float curretval = 0;
    int currentReward = 0;
    rl::Ref<rl::GameObject> explogeneffect;
    rl::Ref<rl::GameObject> lastpos;
    rl::Ref<rl::GameObject> saveme;
    rl::Ref<rl::Image> savemefillbar;
    rl::Ref<rl::Text> savemecountertext;
    static inline bool savepoint = false;
    rl::Ref<rl::GameObject> levelfailpage;
    rl::Ref<rl::ColorEffect> camcolour;
    static inline float currentval = 0;
    std::string rewardvideo;
    rl::Ref<rl::GameObject> pausepage;  // the pause page of the garage menu

    // The upgrade panel (GameManagerGarage.cpp).
    struct UpGrade {
        std::vector<rl::Ref<rl::Image>> boosterimage;  // tinted grey when not for coins or at the maximum
        rl::Ref<rl::GameObject> maxbooster;            // shown at the maximum level
        rl::Ref<rl::GameObject> buyboosterbtn;         // buy with coins
        std::vector<rl::Ref<rl::Image>> engineimage;
        rl::Ref<rl::GameObject> maxengine;
        rl::Ref<rl::GameObject> buyenginebtn;
        std::vector<rl::Ref<rl::Image>> bonusimage;
        rl::Ref<rl::GameObject> maxbonus;
        rl::Ref<rl::GameObject> buybonusbtn;
    };
    UpGrade upgradebars;
    std::vector<rl::Ref<rl::GameObject>> upgradeVideo;  // watch-video buttons: 1 booster, 2 engine, 3 bonus
    rl::Ref<rl::Text> carboosterprices, carengineprices, bonusprice;
    rl::Ref<rl::Text> carboosterpersentage, carenginepersentage, bonuspersantage;
    rl::Ref<rl::GameObject> carselectionpage;  // the garage's car selection
    // The shown car's figures (top speed, 0 - 100 km/h, boost) and what each row's next step
    // changes; the figures come from `carfigures`, shared by every load of the scene.
    std::shared_ptr<CarFigures> carfigures;
    rl::Ref<rl::Text> carstatstext;  // the current car's figures, on the upgrade panel
    rl::Ref<rl::Text> boosternext, enginenext, bonusnext;
    rl::Ref<rl::Text> selectedcarstats;  // the figures of the car shown in the car selection
    bool figuresPending_ = false;        // figures not shown yet for want of a measurement
    int measuresLeft_ = 1;               // measurements this frame may still make
    bool statsShown_ = false;            // the current car's figures are traced for this refresh
    int selectedShown_ = 0;              // the car whose figures the car selection waits for

    // The handling and the shifting's feedback (GameManagerSkill.cpp): the handling of this race
    // (the one in force at the tap, fixed for the race), the player's Pro gearbox (from the tuning),
    // the Pro opponents' skill and strength by level, the race's clock and its shift report.
    Handling handling = Handling::Classic;
    ProGearbox proGearbox;
    std::vector<float> aiskill;     // Pro: the share of their best shift point the AI cars shift at
    std::vector<float> aiproPower;  // Pro: the AI cars' torque over a stock starter car's
    int raceSteps = 0;              // fixed steps since the start signal, until a result page
    double startTime = -1;          // game clock at the start signal; -1 before it
    ShiftReport shiftReport;
    DriveModel driveModel;                // the player's drive, as the shift coach weighs it
    rl::Ref<rl::Text> shiftcue;           // the cue over the gear gate
    rl::Ref<rl::GameObject> shiftlight;   // lights the next gear's slot in the green window
    rl::Ref<rl::GameObject> finishpanel;  // the time at the finish line, the best and the difference
    rl::Ref<rl::Text> finishtime, besttime, bestdiff;
    rl::Ref<rl::GameObject> shiftreport;  // the shift report beside the result pages
    std::vector<rl::Ref<rl::Text>> reportrows;
    rl::Ref<rl::Text> reporttotal, reporttime;
    rl::Ref<SpeedChart> speedchart;
    // What the rev counter shows: the engine speed as a fraction of the rev limit (Classic: the
    // share of the gear's top speed the dial shows), and the engaged gear's green window (empty in
    // neutral and in the top gear).
    float EngineFraction() const;
    ShiftWindow GearWindow() const;
    bool InShiftWindow() const;
    // The race's seconds so far, by its fixed steps.
    double RaceSeconds() const { return raceSteps * 0.02; }

    // Best times and the ghost (GameManagerGhost.cpp): the best finish time of this level and
    // handling, the ghost of that run (replayed and checked at the tap) and its car in the scene.
    static inline bool ghostsOn = true;  // `call ghost on|off`
    int bestMs = 0;                      // of this level and handling; 0 when there is none
    std::shared_ptr<const GhostRun> ghost;
    rl::Ref<GhostCar> ghostcar;
    // The drive recorded for this race's ghost; spoiled by a wreck.
    GhostRecord recording;
    bool recordingSpoiled = false;
    int idleSteps = 0;  // fixed steps the player's car stood before the start signal

    // The profile name and the rate prompt (GameManagerProfile.cpp).
    rl::Ref<PageTween> namenpage;
    rl::Ref<rl::InputField> profilename;  // the name page's field
    rl::Ref<rl::Text> nameerrortext;
    rl::Ref<rl::Text> textyourname;  // the saved name on the start screen
    std::string reg;                 // the forbidden characters' pattern, built at each save
    std::string username;
    rl::Ref<rl::GameObject> ratepopup;
    std::vector<rl::Ref<rl::Image>> ratestars;  // the rate dialog's five stars
    static inline bool showRate = false;        // the rate prompt is due; for the run of the game

    void Setaicars();
    // The AI cars drawn or not: the start screen shows the player's car alone (its buttons stand
    // where the opponents' lanes run); they come into view with the tap.
    void ShowOpponents(bool on);
    void setAiSlider();
    void ShowRank();
    // The time column of the rank rows shown: each car's own race time, from GO to its finish
    // line, or "--:--" while it is still short of the line. Run by ShowRank and at every finish.
    void ShowRankTimes();

    void ShowBoster();
    void AplyBost();
    void ShowLevelComplet();
    void TweenLevelcom();
    void SetScore();
    void Claim2x();
    void NextButton();
    void Retry();
    void RetryOnPause();
    void DestroyCar();
    void ShowSaveMe();
    rl::Routine SetSaturation();
    rl::Routine Savemefillbar();
    rl::Routine Savemecounter();
    void ButtonSaveMe();
    // The save-me page's "NO THANKS": the wait ends at once and the level fails, as when the bar
    // runs out.
    void NoThanks();
    void ContinueatSave();
    void OnClickSaveme();
    void levelfail();
    void VideoCallBack();
    void ChangecamOnBost();
    // Names the player's car: the profile name when one of more than 4 characters is set, else "You".
    void Setname();

    void Awake() override;
    void Start() override;        // the set-up step
    void Update() override;       // the race loop
    void FixedUpdate() override;  // the race's clock
    void OnDestroy() override;

    void SetLevels();
    void Setcar();
    void Setdistance();
    void TapToPlay();
    rl::Routine StartTheGame();
    void ChangeGearTo(int gear);
    void ShowHealp(int gearto);
    // The car is in neutral by no choice of the player's (a shift that skipped a gear, a continue):
    // the hint over the gate and the hint ring on gear 1, until a gear is engaged.
    void ShowShiftHint();
    void showmeterneedle(float& reducedValue, float maxValue);
    void ChangeCarSpeed();
    void SetAllcars();
    void ButtonResetCar();
    void UpgradeCurrency();
    rl::Routine coinflash(std::string val);
    void ShowBanner();
    void HideBanner();
    void UpdateRectPos(bool toVal);
    void Handlevibrate();
    void OnChangegear();
    void OnClick();
    void OnBckClick();
    void SetUpgradesToCar();
    // The drag a reward zone adds: the tuning's zone drag times the part of the boost meter left
    // empty; a full meter still brakes by 1.
    float ZoneDrag() const;

    // The speed the dial shows before the limiter's bounce: the car's speed in m/s x 10.
    float ShownSpeed() const;
    // A level or car number as the lists hold it: outside them (a damaged save) it is 1.
    int ValidLevel(int level) const;
    int ValidCar(int car) const;

    // The garage's coin bar leaves as the race starts.
    void CloseCurrencyBar();

    // Upgrades (GameManagerGarage.cpp).
    static constexpr int kBonusMax = 100;
    // The nearest bonus level there is (1 to 100), and the coins of the next bonus level from it.
    static int ValidBonus(int level);
    static long long BonusPrice(int level);
    // The coin bonus paid on a race's reward at bonus level `level`: 1 + level / 100.
    static double BonusMultiplier(int level);
    void CheckUpgrade();
    void UpgradeBoost();
    void Upgradeengine();
    void UpgradeBonus();
    void UpgradeBoostVideo();
    void UpgradeengineVideo();
    void UpgradeBonusVideo();
    void OnClickUpgrade();
    void OncarSelection();
    void OnClaimDailyReward();
    // The figures of the current car and its rows' next steps, on the upgrade panel.
    void ShowCarStats();
    // The figures of `car` at its stored levels, in the car selection.
    void ShowSelectedCarStats(int car);
    // A car's figures at its levels if they are known, or measured now while this frame has not
    // measured any yet (one measurement costs a few milliseconds); else nullptr, and they are
    // shown a frame later.
    const CarStats* Figures(int car, int engine, int booster);

    // Profile name and rate prompt (GameManagerProfile.cpp).
    void ShowNameopoup();
    void ChangeName();
    void ClouseProfile();
    void savename();
    void ShoweRate();
    void ErrorLoadingRate();
    void OnRate(int val);
    void Clouserate();

private:
    void MoveKnob();
    void RegisterGarageMethods();
    // The upgrade rows' helpers (GameManagerGarage.cpp).
    const rl::Ref<rl::GameObject>& UpgradeVideoButton(int row) const;
    int EngineRecords() const;
    int BoosterRecords() const;
    // The upgrade cases of the rewarded-video callback: one level more for nothing.
    void VideoUpgrade(const std::string& key);
    // Stored engine, booster and bonus levels outside their lists become the nearest valid ones.
    void MendUpgradeLevels(int car);
    // Greys a row's images, or gives them back the colours they were made with.
    void TintRow(const std::vector<rl::Ref<rl::Image>>& images, bool grey);
    std::vector<std::pair<rl::Ref<rl::Image>, rl::Color>> rowColours_;
    // Outcome helpers (GameManagerOutcome.cpp).
    void RegisterOutcomeMethods();
    void ShowHud(bool on);
    void SetSaturationValue(float value);
    void ShowFailedPage();
    void FailWreck();  // the save-me wait is over without a continue: the level fails
    void FreezeAiCars(bool frozen);
    void ResetRaceForRestart();
    void EmitResult(const char* page);
    // Lane copies of the level track made for the AI cars, by lane point; reused by later set-ups.
    std::vector<rl::Ref<rl::GameObject>> laneCopies_;
    int laneLevel_ = 0;
    bool fading_ = false;   // the grey fade is running
    bool lost_ = false;     // the race is lost: the failed page is shown or on its way
    bool claimed_ = false;  // the double reward has been paid
    double goAt_ = -1;      // game clock at GO, and when the player's car crossed the line
    double finishAt_ = -1;
    // Each wreck owns its save-me sequence (fade, page, counter, draining bar): the sequence ends
    // when this number moves on, which a continue and the next wreck do.
    int saveMeRun_ = 0;
    float sceneSaturation_ = 0;  // the colour effect's value as the scene set it up
    // AI bodies frozen while the wreck is shown, with the locks they had before.
    std::vector<std::pair<rl::Ref<rl::Rigidbody>, rl::RigidbodyConstraints>> frozenAi_;
    void Overspeed(float m);
    void Speedometer(float m);
    void NeutralSpeedometer(float m);
    // The shifting's feedback (GameManagerSkill.cpp).
    void StartSkill();   // at the tap: the handling, the drives, the report, the ghost
    void OnRaceStart();  // at the start signal
    void OnGearChanged(int from, int to);
    void UpdateSkill(float speed);  // each frame of the race
    void ShowCue(const std::string& text, Cue cue);
    void JudgeLaunch(double seconds);
    void OnPlayerFinish();
    void ShowShiftReport(const char* page);
    void ResetSkill();
    DriveModel MakeDriveModel() const;
    bool finishSeen_ = false;
    double gear1At_ = -1;        // game clock when gear 1 was last engaged from neutral
    double cueUntil_ = -1;       // the cue label hides then (game clock)
    double nextSample_ = 0;      // race seconds of the chart's next sample
    double limiterSeconds_ = 0;  // on the limiter in the engaged gear
    // Best times and the ghost (GameManagerGhost.cpp).
    void LoadGhost();
    void RecordStep(const RearWheelDrive& car);
    void KeepBest(int ms);
    std::string BestKey() const;
    std::string GhostKey() const;
    void SetOverspeedShown(bool on);
    bool overspeedShown_ = false;
    void FollowBanner();
    bool bannerRoom_ = false;              // the banner's area stands lower: a banner is on the screen
    std::uint64_t opponentsHiddenAt_ = 0;  // the object tree as the opponents were last hidden
    bool redZoneSeen_ = false;             // the needle was in the red in this race
};

// Positions on the gear gate: UI points are placed by their rect transforms.
rl::Vec3 PointOf(const rl::GameObject& obj);
void PlaceAt(rl::GameObject& obj, rl::Vec3 p);
// A whole number with group separators: 12,450.
std::string GroupDigits(long long value);
// A race time as the results show it: "m:ss.hh" (0:21.48), hundredths cut, not rounded.
std::string RaceTimeText(double seconds);
// Waits until the game clock reaches `due`. A run of waits counted from one start keeps to its
// schedule: each wait ends on the first frame at or after its time, without adding the part-frame
// the previous one overran (the countdowns of the start and of the save-me page).
rl::WaitUntil ClockReaches(double due);

}  // namespace redline

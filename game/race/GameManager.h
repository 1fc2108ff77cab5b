#pragma once
// The race scene's controller: the set-up when "InGames" loads, tap-to-play and the 3-2-1
// countdown, the per-frame race loop (gear knob, help hand, progress, power ramps, overspeed,
// speedometer), gear shifting, the coin display and the banner area, and the tuning
// derivation of the player's car. One per load of the scene, reached through `instance`.
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "game/race/CarData.h"
#include "game/race/GearContent.h"
#include "platform/core/component.h"
#include "platform/core/gameobject.h"
#include "platform/core/object.h"
#include "platform/core/routine.h"

namespace rl {
class Image;
class RectTransform;
class Slider;
class Text;
}  // namespace rl

namespace redline {

class LevelManiger;
class RearWheelDrive;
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

    // Start.
    rl::Ref<rl::GameObject> taptoplaypage;
    std::vector<rl::Ref<rl::GameObject>> gamecontant;  // the race HUD
    rl::Ref<rl::Text> textStartCounter;
    bool taptoplay = false;
    bool startGame = false;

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
    int rewardval = 0;
    rl::Ref<rl::Text> faildbytext;

    void Awake() override;
    void Start() override;   // the set-up step
    void Update() override;  // the race loop
    void OnDestroy() override;

    void SetLevels();
    void Setcar();
    void Setdistance();
    void TapToPlay();
    rl::Routine StartTheGame();
    void ChangeGearTo(int gear);
    void ShowHealp(int gearto);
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

    // The speed the dial shows before the limiter's bounce: the car's speed in m/s x 10.
    float ShownSpeed() const;
    // A level or car number as the lists hold it: outside them (a damaged save) it is 1.
    int ValidLevel(int level) const;
    int ValidCar(int car) const;

    // ---- Stand-ins for members that the AI, outcome, upgrade, profile and garage work
    // supplies. Each only traces `stub` {call}; CheckUpgrade also keeps the tuning right.
    void Setaicars() { Stand("Setaicars"); }
    void setAiSlider() { Stand("setAiSlider"); }
    void DestroyCar() { Stand("DestroyCar"); }
    void ShowBoster() { Stand("ShowBoster"); }
    void AplyBost() { Stand("AplyBost"); }
    void ShowLevelComplet() { Stand("ShowLevelComplet"); }
    void levelfail() { Stand("levelfail"); }
    void ShowNameopoup() { Stand("ShowNameopoup"); }
    void ShoweRate() { Stand("ShoweRate"); }
    void CloseCurrencyBar() { Stand("DeTweenPage"); }
    void CheckUpgrade();

private:
    // Traces a stand-in call; one called on every frame is traced on the first frame of a run.
    void Stand(std::string_view call);
    std::map<std::string, std::int64_t, std::less<>> standFrames_;

    void MoveKnob();
    void Overspeed(float m);
    void Speedometer(float m);
    void SetOverspeedShown(bool on);
    bool overspeedShown_ = false;
};

// Positions on the gear gate: UI points are placed by their rect transforms.
rl::Vec3 PointOf(const rl::GameObject& obj);
void PlaceAt(rl::GameObject& obj, rl::Vec3 p);
// A whole number with group separators: 12,450.
std::string GroupDigits(long long value);

}  // namespace redline

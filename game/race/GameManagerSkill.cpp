// The race controller's handling and shifting feedback: the handling fixed at the tap, the Pro
// drive of the player's and the AI cars, the cue of every shift and of the launch, the time each
// one lost, the finish time against the best, and the shift report beside the result pages.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <utility>

#include "game/race/CarAiController.h"
#include "game/race/GameManager.h"
#include "game/race/RearWheelDrive.h"
#include "game/race/SpeedChart.h"
#include "game/shell/GameData.h"
#include "game/shell/SoundEffects.h"
#include "platform/core/time.h"
#include "platform/core/trace.h"
#include "platform/physics/rigidbody.h"
#include "platform/physics/wheel_collider.h"
#include "platform/ui/text.h"

namespace redline {

namespace {

constexpr double kCueSeconds = 0.9;     // a cue stays over the gate this long
constexpr double kSampleSeconds = 0.1;  // the chart's speed samples
constexpr float kLimiter = 0.995f;      // the engine is on its limiter from here
constexpr std::size_t kReportRows = 7;

// Indexed by a Cue cast to int, so the order must follow the enum. OnPlayerFinish borrows the
// first and last entries for a better and a worse time.
const rl::Color kCueColours[4] = {
    {0.3f, 1.0f, 0.45f, 1},   // PERFECT
    {0.75f, 1.0f, 0.3f, 1},   // GOOD
    {1.0f, 0.75f, 0.2f, 1},   // EARLY
    {1.0f, 0.35f, 0.25f, 1},  // LATE
};

const char* CueSound(Cue cue) {
    switch (cue) {
        case Cue::Perfect:
            return "CuePerfect";
        case Cue::Good:
            return "CueGood";
        case Cue::Early:
            return "CueEarly";
        case Cue::Late:
            return "CueLate";
    }
    // Reached only by a value outside the four cues, so the function still returns a sound name.
    return "CueGood";
}

float Now() {
    return static_cast<float>(rl::Time::time());
}

// An empty reference is skipped, so a scene without the object still runs; SetText below does the
// same.
void Show(const rl::Ref<rl::GameObject>& obj, bool on) {
    if (rl::GameObject* g = obj.get()) g->SetActive(on);
}

void SetText(const rl::Ref<rl::Text>& text, const std::string& value) {
    if (rl::Text* t = text.get()) t->SetText(value);
}

// To a thousandth, as the trace writes it.
double Thousandths(double v) {
    return std::round(v * 1000) / 1000;
}

// A time in seconds, or null when there is none.
rl::TraceField SecondsField(std::string key, bool known, double seconds) {
    return known ? rl::TraceField(std::move(key), seconds) : rl::TraceField(std::move(key), nullptr);
}

std::string Seconds(int ms) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.2f s", ms / 1000.0);
    return buf;
}

}  // namespace

// StartSkill stores the result, and OnGearChanged judges against that stored copy instead of
// building a new model at each shift. Without CarsData the model uses a default CarPhysics.
DriveModel GameManager::MakeDriveModel() const {
    DriveModel d;
    d.handling = handling;
    d.gearSpeed = gearSpeed;
    d.pro = proGearbox;
    const CarPhysics physics = CarsData ? CarsData->Car(currentcarno) : CarPhysics{};
    d.mass = physics.mass;
    d.drag = physics.drag;
    d.grip = physics.grip;
    d.classicTorque = 5 * physics.torque;  // the player's power ramp at its top
    if (RearWheelDrive* car = playerCar.get()) {
        int all = 0, driven = 0;
        for (auto& ref : car->wheels)
            if (rl::WheelCollider* w = ref.get()) {
                ++all;
                // A wheel behind the car's origin, in the car's own space, counts as driven. The
                // radius is overwritten on each pass, so the last live wheel sets it.
                if (car->transform().InverseTransformPoint(w->transform().position()).z < 0) ++driven;
                d.radius = w->radius;
            }
        // With no live wheel the model keeps its default counts. If none sits behind the origin,
        // one is still counted as driven, so the number is never zero here.
        if (all > 0) {
            d.wheels = all;
            d.drivenWheels = std::max(1, driven);
        }
    }
    return d;
}

// A missing car or body reads as standing still. Pro asks the gearbox for the fraction; Classic
// divides the dial's speed by the gear's top speed, and neutral or a gear outside the table reads
// as idle.
float GameManager::EngineFraction() const {
    RearWheelDrive* car = playerCar.get();
    rl::Rigidbody* body = car ? car->rigid.get() : nullptr;
    const float m = body ? body->velocity().Length() : 0.0f;
    if (handling == Handling::Pro) return proGearbox.Fraction(currentGear, m);
    if (currentGear < 1 || static_cast<std::size_t>(currentGear) >= gearSpeed.size())
        return proGearbox.engine.idle;
    // The table is on the dial's scale, ten times the body's speed: a top of 120, a speed of 9 and
    // a reducedValue of 0 give 90 / 120 = 0.75. A top of zero gives 0, which the clamp lifts to
    // idle.
    const float max = static_cast<float>(gearSpeed[static_cast<std::size_t>(currentGear)]);
    // The dial's reading, with the limiter's bounce.
    const float shown = max > 0 ? (m * 10 - reducedValue) / max : 0.0f;
    return std::clamp(shown, proGearbox.engine.idle, 1.0f);
}

ShiftWindow GameManager::GearWindow() const {
    // Neutral and the last gear get an empty window, which InShiftWindow rejects by its test of
    // hi. The gears between share one fixed window in Classic and have their own in Pro.
    if (currentGear < 1 || currentGear + 1 >= kGears) return {};
    if (handling == Handling::Pro) return proGearbox.Window(currentGear);
    return {0.85f, 0.97f, 0.93f, 0.97f, 0.95f};
}

bool GameManager::InShiftWindow() const {
    const ShiftWindow w = GearWindow();
    const float f = EngineFraction();
    return w.hi > 0 && f >= w.lo && f <= w.hi;
}

void GameManager::ResetSkill() {
    shiftReport = {};
    raceSteps = 0;
    // A negative time means "not yet": no start here, first gear not engaged in gear1At_, no cue
    // showing in cueUntil_.
    startTime = -1;
    finishSeen_ = false;
    gear1At_ = -1;
    cueUntil_ = -1;
    nextSample_ = 0;
    limiterSeconds_ = 0;
    recording = {};
    recordingSpoiled = false;
    Show(finishpanel, false);
    Show(shiftreport, false);
    if (rl::Text* t = shiftcue.get()) t->gameObject().SetActive(false);
}

void GameManager::StartSkill() {
    // Has to come first, because it empties the report and the recording that the rest of this
    // method and the race then fill.
    ResetSkill();
    driveModel = MakeDriveModel();
    const bool pro = handling == Handling::Pro;
    if (RearWheelDrive* car = playerCar.get()) {
        car->proMode = pro;
        car->pro = proGearbox;
        car->proGear = currentGear;
        // The callback reaches the manager through a reference checked on each step, not through a
        // bare this, so a step that comes after the manager is gone does nothing.
        rl::Ref<GameManager> self(this);
        car->onRaceStep = [self](const RearWheelDrive& d) {
            if (GameManager* g = self.get()) g->RecordStep(d);
        };
    }
    // The opponents run the same engine as a stock starter car, by their level's strength, and
    // shift at their level's share of each gear's best point.
    const int level = ValidLevel(GameData::GetLevel());
    // A level past the end of its list takes the fallback: level 4 with three entries leaves the
    // torque multiplied by 1 and the skill at 0.9.
    const auto byLevel = [level](const std::vector<float>& list, float fallback) {
        return static_cast<std::size_t>(level) < list.size() ? list[static_cast<std::size_t>(level)]
                                                             : fallback;
    };
    ProGearbox aiBox;
    if (pro && CarsData) {
        aiBox = CarsData->Tune(1, 1, 1, kGears).pro;
        aiBox.torque *= byLevel(aiproPower, 1);
    }
    for (auto& ref : currentaicar) {
        CarAiController* ai = ref.get();
        RearWheelDrive* drive = ai ? ai->currentCar.get() : nullptr;
        if (!drive) continue;
        drive->proMode = pro;
        // In Classic only the mode flag is written; the opponent's Pro gearbox, gear and skill
        // stay as they were.
        if (!pro) continue;
        drive->pro = aiBox;
        drive->proGear = 1;  // engaged for the start
        ai->proSkill = byLevel(aiskill, 0.9f);
    }
    recording.handling = handling;
    recording.level = level;
    recording.car = currentcarno;
    if (CarsData) {
        recording.engine = CarsData->ValidEngine(GameData::Getengineupgrade(currentcarno));
        recording.booster = CarsData->ValidBooster(GameData::GetBoosterupgrade(currentcarno));
    }
    if (RearWheelDrive* car = playerCar.get()) recording.start = car->transform().position();
    LoadGhost();
}

void GameManager::OnRaceStart() {
    startTime = rl::Time::time();
    recording.idle = std::min(idleSteps, GhostRecord::kMaxIdle);
    // First gear can go in before or after the start, so the launch is judged by whichever event
    // comes second: here if the gear is already in, otherwise in OnGearChanged. Engaged at 12.0
    // with the start at 12.3 gives -0.3 s.
    if (currentGear >= 1 && gear1At_ >= 0) JudgeLaunch(gear1At_ - startTime);
}

void GameManager::JudgeLaunch(double seconds) {
    LaunchRecord& l = shiftReport.launch;
    l.made = true;
    l.cue = LaunchCue(seconds);
    l.ms = static_cast<int>(std::lround(seconds * 1000));
    // A gear engaged ahead of the start costs no time: -300 ms records a loss of 0, while 180 ms
    // records 180.
    l.lostMs = std::max(0, l.ms);
    rl::Trace::Emit("launch", {{"cue", CueName(l.cue)}, {"ms", l.ms}});
    ShowCue(std::string(CueName(l.cue)) + " LAUNCH", l.cue);
}

void GameManager::ShowCue(const std::string& text, Cue cue) {
    if (rl::Text* t = shiftcue.get()) {
        t->SetText(text);
        t->color = kCueColours[static_cast<int>(cue)];
        t->gameObject().SetActive(true);
    }
    // Each cue moves the deadline, so a shift made while the last cue is up replaces its text and
    // gets the full time. UpdateSkill hides the label once the deadline passes.
    cueUntil_ = Now() + kCueSeconds;
    PlaySoundEffect(CueSound(cue));
}

void GameManager::OnGearChanged(int from, int to) {
    // Set ahead of the early returns, so the drive follows the gear even when the change is not
    // judged.
    if (RearWheelDrive* car = playerCar.get()) car->proGear = to;
    // Taken and zeroed on each change, judged or not, so limiter time gathered in one gear is not
    // charged to a later one.
    const double limiter = std::exchange(limiterSeconds_, 0.0);
    if (!taptoplay || finishSeen_ || destroy) return;
    if (from == 0 && to == 1) {
        // Noted before the start too, for OnRaceStart to use. The launch's made flag keeps a later
        // return from neutral to first from being judged as a second launch.
        gear1At_ = rl::Time::time();
        if (startGame && !shiftReport.launch.made) JudgeLaunch(gear1At_ - startTime);
        return;
    }
    // Only a step up by one gear during the race is judged: 2 to 3 goes on, while 3 to 2, 2 to 4
    // and a drop to neutral stop here.
    if (to != from + 1 || from < 1 || !startGame) return;
    RearWheelDrive* car = playerCar.get();
    rl::Rigidbody* body = car ? car->rigid.get() : nullptr;
    const float m = body ? body->velocity().Length() : 0.0f;
    ShiftRecord s;
    s.gear = to;
    s.cue = driveModel.Judge(from, m);
    s.judged = driveModel.Judged(from, m);
    s.lostMs = static_cast<int>(std::lround(driveModel.LostSeconds(from, m, limiter) * 1000));
    s.time = static_cast<float>(RaceSeconds());
    s.speed = m * 10;
    shiftReport.shifts.push_back(s);
    // Pro traces engine speed and Classic the bare share: a judged value of 0.9 with a revLimit of
    // 8000 is written as 7200 rpm.
    if (handling == Handling::Pro)
        rl::Trace::Emit("shift", {{"gear", to},
                                  {"cue", CueName(s.cue)},
                                  {"rpm", std::lround(s.judged * proGearbox.engine.revLimit)},
                                  {"lost_ms", s.lostMs}});
    else
        rl::Trace::Emit("shift", {{"gear", to},
                                  {"cue", CueName(s.cue)},
                                  {"fraction", Thousandths(s.judged)},
                                  {"lost_ms", s.lostMs}});
    ShowCue(CueName(s.cue), s.cue);
}

void GameManager::UpdateSkill(float m) {
    // Runs ahead of the finish check below, so a cue still on screen at the line is taken down in
    // time.
    if (cueUntil_ >= 0 && Now() >= cueUntil_) {
        cueUntil_ = -1;
        if (rl::Text* t = shiftcue.get()) t->gameObject().SetActive(false);
    }
    if (finishSeen_ || destroy) return;
    if (handling == Handling::Pro && currentGear >= 1 && EngineFraction() >= kLimiter)
        limiterSeconds_ += rl::Time::deltaTime();
    // A long frame can pass several sample times, and each gets the current speed, which keeps the
    // spacing even: moving from 0.28 s to 0.45 s adds points at 0.3 and 0.4.
    while (RaceSeconds() >= nextSample_) {
        shiftReport.speed.emplace_back(static_cast<float>(nextSample_), m * 10);
        nextSample_ += kSampleSeconds;
    }
}

void GameManager::OnPlayerFinish() {
    RearWheelDrive* car = playerCar.get();
    if (finishSeen_ || !car || !startGame) return;
    // Makes the finish count once, and stops the sampling, limiter timing and shift judging, so
    // the point added below stays the last of the speed curve.
    finishSeen_ = true;
    // The time is counted in race steps of 20 ms, not read from the frame clock: 612 steps make
    // 12240 ms, shown as "12.24 s".
    const int ms = car->raceSteps() * 20;
    if (rl::Rigidbody* body = car->rigid.get())
        shiftReport.speed.emplace_back(static_cast<float>(ms / 1000.0), body->velocity().Length() * 10);
    // Copied before KeepBest is called, since the texts and the trace compare with the best that
    // stood before this run. Zero means there was none.
    const int before = bestMs;
    SetText(finishtime, Seconds(ms));
    if (before > 0) {
        SetText(besttime, "BEST " + Seconds(before));
        // Negative when this run was faster: 12240 against 12500 shows "-0.26 s".
        const int diff = ms - before;
        char buf[32];
        std::snprintf(buf, sizeof buf, "%+.2f s", diff / 1000.0);
        SetText(bestdiff, buf);
        if (rl::Text* t = bestdiff.get())
            t->color = diff <= 0 ? kCueColours[0] : kCueColours[3];  // a tie is no loss
    } else {
        SetText(besttime, "FIRST RUN");
        SetText(bestdiff, "");
    }
    // A race already lost (the failed page is up or on its way) keeps no best time or ghost, and
    // shows no finish panel over that page; its time is still traced.
    if (!lost_ && (before == 0 || ms < before)) {
        if (before > 0) SetText(besttime, "NEW BEST  (was " + Seconds(before) + ")");
        if (!recordingSpoiled) KeepBest(ms);
    }
    if (!lost_) Show(finishpanel, true);
    rl::Trace::Emit("finishtime", {{"time", ms / 1000.0},
                                   SecondsField("best", before > 0, before / 1000.0),
                                   SecondsField("diff", before > 0, (ms - before) / 1000.0)});
}

void GameManager::ShowShiftReport(const char* page) {
    Show(finishpanel, false);
    const std::vector<std::string> lines = shiftReport.Lines();
    // Rows without a line are cleared, so no text from an earlier report stays. With seven rows
    // and nine lines, six lines are shown and the last row reads "...".
    for (std::size_t i = 0; i < reportrows.size(); ++i) {
        std::string line;
        if (i < lines.size())
            line = i + 1 == reportrows.size() && lines.size() > kReportRows ? "..." : lines[i];
        SetText(reportrows[i], line);
    }
    const int lost = shiftReport.TotalLostMs();
    SetText(reporttotal, "LOST " + LostText(lost));
    RearWheelDrive* car = playerCar.get();
    // A car that did not cross the line shows NO FINISH and traces a null time, even though its
    // steps were counted.
    const bool finished = finishSeen_ && car;
    const int ms = finished ? car->raceSteps() * 20 : 0;
    std::string time = finished ? Seconds(ms) : std::string("NO FINISH");
    if (bestMs > 0) time += "   BEST " + Seconds(bestMs);
    SetText(reporttime, time);
    if (SpeedChart* chart = speedchart.get()) {
        // Marks use the units of the speed samples, seconds and ten times the body's speed, so
        // both fit the same axes.
        std::vector<SpeedChart::Mark> marks;
        for (const ShiftRecord& s : shiftReport.shifts)
            marks.push_back({s.time, s.speed, kCueColours[static_cast<int>(s.cue)]});
        chart->Plot(shiftReport.speed, marks);
    }
    Show(shiftreport, true);
    // Any page name other than "complete" plays the losing sting.
    PlaySoundEffect(std::string(page) == "complete" ? "WinSting" : "LoseSting");
    rl::Trace::Emit("report", {{"shifts", static_cast<int>(shiftReport.shifts.size())},
                               {"lost_ms", lost},
                               SecondsField("best", bestMs > 0, bestMs / 1000.0),
                               SecondsField("time", finished, ms / 1000.0)});
}

}  // namespace redline

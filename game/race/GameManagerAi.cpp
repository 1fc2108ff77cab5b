// The race controller's AI field and ranking: the AI cars picked and placed at set-up, their
// progress bars, and the rank rows of the results page with each car's own race time.
#include <algorithm>
#include <cmath>
#include <cstdio>

#include "game/race/CarAiController.h"
#include "game/race/GameManager.h"
#include "game/race/Names.h"
#include "game/race/RearWheelDrive.h"
#include "game/shell/GameData.h"
#include "platform/core/engine.h"
#include "platform/core/random.h"
#include "platform/core/time.h"
#include "platform/core/trace.h"
#include "platform/render/mesh_renderer.h"
#include "platform/ui/slider.h"
#include "platform/ui/text.h"

namespace redline {

namespace {

// An index past the end and a reference whose object is gone both give the origin, so callers can
// pass a lane or car number without checking it first.
rl::Vec3 PositionOf(const std::vector<rl::Ref<rl::GameObject>>& points, std::size_t i) {
    rl::GameObject* p = i < points.size() ? points[i].get() : nullptr;
    return p ? p->transform().position() : rl::Vec3::zero();
}

}  // namespace

// Runs at set-up and again on a restart from the pause page, so it first removes the opponents of
// the previous run. The early returns below leave the three car lists empty, which the loops over
// them take as a race without opponents.
void GameManager::Setaicars() {
    // The cars are destroyed before the lists are cleared, because currentaicar is what leads to
    // their objects here.
    for (auto& ai : currentaicar)
        if (CarAiController* c = ai.get()) Destroy(&c->gameObject());
    aicar.clear();
    currentaicar.clear();
    allcars.clear();

    const int level = GameData::GetLevel();
    aicarval = level >= 0 && static_cast<std::size_t>(level) < aivalu.size()
                   ? aivalu[static_cast<std::size_t>(level)]
                   : 0;
    if (aicarval <= 0) return;
    // Never more cars than the scene has start positions, bars and lanes for.
    const std::size_t lanes = aitrackpos.empty() ? 0 : aitrackpos.size() - 1;
    // The smallest supply wins: with 5 cars asked for, 4 start positions, 3 bars and 3 track
    // positions, lanes is 2 and so aicarval becomes 2. Taking one off the track positions keeps
    // aitrackpos[lane] in range below, where lane counts from 1 up to aicarval.
    aicarval = static_cast<int>(
        std::min({static_cast<std::size_t>(aicarval), aicarpos.size(), aicarsslider.size(), lanes}));
    if (aicarval <= 0 || allaicars.empty()) return;

    // Lane copies of the level's track: made once and reused by later set-ups of the same level,
    // so their zones never stand twice in one place.
    rl::Engine* engine = rl::Engine::Current();
    rl::GameObject* track = static_cast<std::size_t>(level) < levels.size()
                                ? levels[static_cast<std::size_t>(level)].get()
                                : nullptr;
    // Copies made for another level are destroyed here. On the same level they stay, and the
    // alive() test below skips them.
    if (laneLevel_ != level) {
        for (auto& lane : laneCopies_)
            if (rl::GameObject* g = lane.get()) Destroy(g);
        laneCopies_.clear();
        laneLevel_ = level;
    }
    // Slots are indexed by lane number, so slot 0 stays empty and lanes 1 and 2 need a size of 3.
    // Resizing to the same size keeps the copies already held.
    laneCopies_.resize(3);
    // One opponent gets a copy for lane 1, and two or more get lanes 1 and 2; further opponents
    // add no track copy.
    for (std::size_t lane = 1; lane <= std::min<std::size_t>(static_cast<std::size_t>(aicarval), 2); ++lane) {
        if (laneCopies_[lane].alive() || !track || !engine) continue;
        rl::GameObject* copy = engine->Instantiate(track->name);
        if (!copy) continue;
        copy->transform().localPosition = PositionOf(aitrackpos, lane);
        // The copy in lane 1 stands unrotated, while the one in lane 2 takes over the rotation of
        // the level's own track.
        copy->transform().localRotation = lane == 1 ? rl::Quat::identity() : track->transform().rotation();
        copy->SetActive(true);
        laneCopies_[lane] = copy;
    }

    if (!ainames) ainames = std::make_shared<Names>();
    for (std::size_t i = 0; i < static_cast<std::size_t>(aicarval); ++i) {
        carno.push_back(rl::Random::Range(0, static_cast<int>(allaicars.size())));
        // Restarts take names without giving them back; an empty pool starts over.
        if (ainames->playerNames.empty()) ainames->Refill();
        names = rl::Random::Range(0, static_cast<int>(ainames->playerNames.size()));
        // The stored pick is forced into the range of allaicars before it is used as an index.
        const int pick = std::clamp(carno[i], 0, static_cast<int>(allaicars.size()) - 1);
        CarAiController* tpl = allaicars[static_cast<std::size_t>(pick)].get();
        aicar.push_back(tpl);
        if (!tpl || !engine) continue;
        // This has to be a copy: the name is erased from playerNames further down, and a reference
        // into that list would not survive the erase.
        const std::string name = ainames->playerNames[static_cast<std::size_t>(names)];
        tpl->name = name;
        tpl->gameObject().transform().SetPosition(PositionOf(aitrackpos, i));

        // The copy is made from the game object's name, which is separate from the driver name
        // just written to the controller.
        rl::GameObject* copy = engine->Instantiate(tpl->gameObject().name);
        if (!copy) continue;
        copy->transform().localPosition = PositionOf(aicarpos, i);
        copy->transform().localRotation = rl::Quat::identity();
        copy->SetActive(true);
        CarAiController* ai = copy->GetComponent<CarAiController>();
        // Later levels field stronger opponents: their gear torques grow by the level's factor.
        if (ai && static_cast<std::size_t>(level) < aipower.size() &&
            aipower[static_cast<std::size_t>(level)] != 1)
            for (int& g : ai->gearSpeed)
                g = static_cast<int>(
                    std::lround(static_cast<float>(g) * aipower[static_cast<std::size_t>(level)]));
        // The entry is added even when the copy carries no CarAiController, so code that walks
        // currentaicar tests for null.
        currentaicar.push_back(ai);
        if (rl::Slider* bar = aicarsslider[i].get()) bar->gameObject().SetActive(true);
        if (ai) ai->name = name;
        if (RearWheelDrive* drive = copy->GetComponent<RearWheelDrive>()) {
            drive->SetName(name);
            allcars.push_back(drive);
        }
        // Taking the name out of the pool keeps later cars from drawing it until the pool is
        // refilled.
        std::erase(ainames->playerNames, name);
        rl::Trace::Emit("aicar",
                        {{"car", name}, {"model", tpl->gameObject().name}, {"lane", static_cast<int>(i)}});
    }
    // The new cars' meshes follow taptoplay, which a restart has set to false by now, so they stay
    // hidden at this point.
    ShowOpponents(taptoplay);
}

// Switches just the mesh renderers; the car objects stay active, so hiding opponents does not stop
// their components.
void GameManager::ShowOpponents(bool on) {
    for (auto& ai : currentaicar)
        if (CarAiController* c = ai.get())
            for (rl::MeshRenderer* m : c->gameObject().GetComponentsInChildren<rl::MeshRenderer>(true))
                m->SetEnabled(on);
}

// Copies the distance of each opponent to its progress bar, matching cars and bars by index and
// stopping at the shortest of the three lists.
void GameManager::setAiSlider() {
    for (std::size_t i = 0; i < aicar.size() && i < aicarsslider.size() && i < currentaicar.size(); ++i) {
        if (!aicar[i]) continue;
        CarAiController* ai = currentaicar[i].get();
        rl::Slider* bar = aicarsslider[i].get();
        if (ai && bar) bar->SetValue(ai->distance);
    }
}

// Hands out the free places in the order of allcars, then fills the name rows. A car that already
// has a rank keeps it, so a repeated call does not reorder the results.
void GameManager::ShowRank() {
    for (auto& ref : allcars) {
        RearWheelDrive* car = ref.get();
        if (!car) continue;
        // curentrank counts the places given so far and stops at three. If it stands at 1, the
        // next two unranked cars get 2 and 3, and the rest stay unranked and are skipped below.
        if (car->rank <= 0 && curentrank <= 2) {
            car->rank = curentrank + 1;
            curentrank += 1;
        }
        if (car->rank <= 0) continue;
        rl::Trace::Emit("rank", {{"car", car->gameObject().name}, {"rank", car->rank}});
        // A restarted race keeps counting finishes, so a rank can lie past the last row.
        const auto row = static_cast<std::size_t>(car->rank);
        // The rank itself is the index, so row 0 is not used and third place needs at least four
        // entries in both lists.
        if (row >= ranknames.size() || row >= textTimetaken.size()) continue;
        const float t = static_cast<float>(rl::Time::time());
        reachtime = t;
        if (rl::Text* text = ranknames[row].get()) {
            if (rl::Transform* parent = text->transform().parent()) parent->gameObject().SetActive(true);
            text->SetText(std::to_string(car->rank) + ". " + car->gameObject().name + " ");
        }
    }
    // Has to come after the loop, since the times go just into rows whose parent object the loop
    // has made active.
    ShowRankTimes();
}

// Can be called again once the rows are up: a car ranked before it crossed the line shows dashes
// first, and a later call replaces them with its time.
void GameManager::ShowRankTimes() {
    for (auto& ref : allcars) {
        RearWheelDrive* car = ref.get();
        if (!car || car->rank <= 0) continue;
        const auto row = static_cast<std::size_t>(car->rank);
        if (row >= ranknames.size() || row >= textTimetaken.size()) continue;
        // Only the rows the results have shown: a car crossing mid-race fills nothing yet.
        rl::Text* name = ranknames[row].get();
        rl::Transform* parent = name ? name->transform().parent() : nullptr;
        if (!parent || !parent->gameObject().activeSelf()) continue;
        if (rl::Text* time = textTimetaken[row].get())
            time->SetText(car->finishpoint && car->racetime >= 0 ? RaceTimeText(car->racetime) : "--:--");
    }
}

}  // namespace redline

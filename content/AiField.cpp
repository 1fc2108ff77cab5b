#include "content/AiField.h"

#include <string>
#include <vector>

#include "content/Palette.h"
#include "content/RaceTrack.h"
#include "game/race/CarAiController.h"
#include "game/race/GameManager.h"
#include "game/race/Names.h"
#include "game/race/RearWheelDrive.h"
#include "platform/core/engine.h"
#include "platform/core/gameobject.h"
#include "platform/render/ui_pictures.h"
#include "platform/ui/image.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/slider.h"

namespace redline {
namespace {
using namespace palette;

using rl::GameObject;

struct AiTune {
    int body;  // the car template it is built from
    int gare;  // the gear it drives in
    std::vector<int> gearSpeed;
};

// An AI car gets the torque of its one gear without the player's power ramp. The torques are set
// so that a player who shifts at 95% of each gear's top speed beats every one of them on every
// level; the strongest is close behind on the shortest level with opponents.
const AiTune kTunes[kAiTemplateCount] = {
    {2, 3, {0, 200, 390, 580, 760, 930}},
    {3, 4, {0, 170, 320, 470, 610, 750}},
    {4, 4, {0, 180, 340, 490, 640, 780}},
    {5, 5, {0, 150, 280, 410, 540, 660}},
};

GameObject* BuildAiCar(int k) {
    const AiTune& tune = kTunes[k - 1];
    GameObject* car = rl::Engine::Current()->Instantiate("Car" + std::to_string(tune.body));
    car->name = "AiCar" + std::to_string(k);
    auto* drive = car->GetComponent<RearWheelDrive>();
    drive->isai = true;
    auto* ai = car->AddComponent<CarAiController>();
    ai->gare = tune.gare;
    ai->gearSpeed = tune.gearSpeed;
    ai->currentCar = drive;
    return car;
}

GameObject* Point(const std::string& name, rl::Vec3 at) {
    GameObject* p = GameObject::Create(name);
    p->transform().localPosition = at;
    return p;
}

rl::Slider* AiBar(GameObject* hud, int i) {
    namespace pic = rl::ui_pictures;
    GameObject* bar = GameObject::Create("aicarsslider" + std::to_string(i), &hud->transform());
    bar->AddComponent<rl::RectTransform>()->Place({0.5f, 1}, {420, 10},
                                                  {0, -70.0f - 16.0f * static_cast<float>(i)});
    auto* back = bar->AddComponent<rl::Image>();
    back->color = kHudTrack;
    back->picture = rl::Picture::Named(pic::kPill);
    back->raycastTarget = false;
    GameObject* fill = GameObject::Create("Fill", &bar->transform());
    fill->AddComponent<rl::RectTransform>()->Stretch(1);
    auto* img = fill->AddComponent<rl::Image>();
    img->color = i == 0 ? rl::Color{1, 0.6f, 0.2f, 1} : rl::Color{0.85f, 0.4f, 0.95f, 1};
    img->picture = rl::Picture::Named(pic::kPill);
    img->raycastTarget = false;
    auto* slider = bar->AddComponent<rl::Slider>();
    slider->interactable = false;
    slider->SetVisuals(fill->GetComponent<rl::RectTransform>(), nullptr);
    slider->SetMinValue(0.1f);  // the same range as the player's bar
    slider->SetMaxValue(1);
    slider->SetValueWithoutNotify(0.1f);
    bar->SetActive(false);
    return slider;
}

}  // namespace

void RegisterAiTemplates() {
    for (int k = 1; k <= kAiTemplateCount; ++k)
        rl::Engine::RegisterTemplate("AiCar" + std::to_string(k), [k] { return BuildAiCar(k); });
}

void BuildAiField(rl::GameObject* hud, GameManager& gm) {
    // The templates wait in the row behind the player's car templates.
    const float parked = static_cast<float>(gm.cars.empty() ? 0 : gm.cars.size() - 1);
    for (int k = 1; k <= kAiTemplateCount; ++k) {
        GameObject* tpl = rl::Engine::Current()->Instantiate("AiCar" + std::to_string(k));
        tpl->transform().localPosition = {0, 0.4f, -40.0f - 8.0f * (parked + static_cast<float>(k))};
        tpl->SetActive(false);
        gm.allaicars.push_back(tpl->GetComponent<CarAiController>());
    }
    // Lane 1 on one side of the player's track, lane 2 on the other; lane point 0 holds the
    // templates out of the way.
    gm.aitrackpos = {Point("aitrackpos0", {0, 0, -120}), Point("aitrackpos1", {kLaneWidth, 0, 0}),
                     Point("aitrackpos2", {-kLaneWidth, 0, 0})};
    gm.aicarpos = {Point("aicarpos0", {kLaneWidth, 0.4f, 2}), Point("aicarpos1", {-kLaneWidth, 0.4f, 2})};
    for (int i = 0; i < 2; ++i) gm.aicarsslider.push_back(AiBar(hud, i));
    gm.ainames = std::make_shared<Names>();
    gm.ainames->Refill();  // each load of the race scene starts with the whole pool
}

}  // namespace redline

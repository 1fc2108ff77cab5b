#pragma once
// The race's component tests run in the test world with a race controller whose gears all read
// 0 km/h and fire at 1000, and cars on bodies without gravity or wheels: a car keeps exactly the
// speed a test gives it. Each fixture adds what its tests need before its first frame.
#include <cstdint>
#include <string>

#include "game/race/GameManager.h"
#include "game/race/RearWheelDrive.h"
#include "platform/core/gameobject.h"
#include "platform/physics/rigidbody.h"
#include "platform/ui/text.h"
#include "tests/support/test_world.h"

namespace racetest {

struct RaceWorld : rl::test::WorldTest {
    // The race controller, made before the first frame (its set-up runs in that frame).
    redline::GameManager* MakeGameManager() {
        gm = rl::GameObject::Create("GameManager")->AddComponent<redline::GameManager>();
        gm->gearSpeed.assign(redline::GameManager::kGears, 0);
        gm->fireValue.assign(redline::GameManager::kGears, 1000);
        return gm;
    }
    // A car on a body without gravity or drag.
    static redline::RearWheelDrive* Car(const std::string& name) {
        rl::GameObject* car = rl::GameObject::Create(name);
        auto* body = car->AddComponent<rl::Rigidbody>();
        body->useGravity = false;
        body->drag = 0;
        auto* drive = car->AddComponent<redline::RearWheelDrive>();
        drive->rigid = body;
        return drive;
    }
    static rl::GameObject* Hidden(const std::string& name) {
        rl::GameObject* g = rl::GameObject::Create(name);
        g->SetActive(false);
        return g;
    }
    static rl::Text* Child(rl::GameObject* parent, const std::string& name) {
        return rl::GameObject::Create(name, &parent->transform())->AddComponent<rl::Text>();
    }
    static long long Int(const rl::TraceEvent& e, const char* key) {
        return std::get<std::int64_t>(*e.Find(key));
    }

    redline::GameManager* gm = nullptr;
};

}  // namespace racetest

#pragma once
// Animates an element in about half of the loads: when loaded, if the object has an animator (set
// up switched off), a fair draw of 0 or 1 switches it on at 1.
#include "platform/core/component.h"
#include "platform/core/gameobject.h"
#include "platform/core/random.h"
#include "platform/tween/animator.h"

namespace rl {

class JRandomAnimator : public Component {
public:
    void Awake() override {
        if (Animator* a = gameObject().GetComponent<Animator>(); a && Random::Range(0, 2) == 1)
            a->SetEnabled(true);
    }
};

}  // namespace rl

#pragma once
// The parsed ad configuration as the framework reaches it: one component on the kept framework
// object, published as `instance` when loaded. Readers see the parser's defaults until the
// placement controller's start-up routine has parsed the server's text (or the fallback).
#include "ads/AdsDataHelper.h"
#include "platform/core/component.h"

namespace rl {

class AdsDataHelperComponent : public Component {
public:
    static inline Ref<AdsDataHelperComponent> instance;
    void Awake() override { instance = this; }

    AdsDataHelper config;
};

}  // namespace rl

#pragma once
// Sets the volume of its object's own sound from a slider (an engine note that follows a speed
// gauge, for example). Whoever moves the slider calls ChangeOfVolue every frame.
#include "platform/core/component.h"
#include "platform/core/object.h"

namespace rl {
class AudioSource;
class Slider;
}  // namespace rl

namespace redline {

class SoundBaseOnSlider : public rl::Component {
public:
    rl::Ref<rl::Slider> speedSlider;
    rl::Ref<rl::AudioSource> _theAudio;  // on the same object, found when it starts; may be absent

    SoundBaseOnSlider();
    void Start() override;
    // Volume = the slider's value / its maximum. A slider whose maximum is 0 leaves the volume alone.
    void ChangeOfVolue();
};

}  // namespace redline

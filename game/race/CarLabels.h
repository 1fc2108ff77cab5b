#pragma once
// The name labels above the cars read over the race and over the start screen. While a page
// covers the race (the boost meter, the results, the save-me and failed pages, the pause page)
// they are not drawn: a label standing in the world would read through the page's panel. The
// opponents' labels wait for the tap, as the opponents do.
#include <cstdint>
#include <utility>
#include <vector>

#include "platform/core/component.h"

namespace rl {
class GameObject;
class TextMesh;
}  // namespace rl

namespace redline {

class RearWheelDrive;

class CarLabels : public rl::Component {
public:
    void LateUpdate() override;

private:
    void Draw(const RearWheelDrive* car, bool on);
    // The text drawn for each label object, as the object tree stood at `foundAt_`.
    std::vector<std::pair<const rl::GameObject*, rl::TextMesh*>> found_;
    std::uint64_t foundAt_ = 0;
};

}  // namespace redline

/*
 * Clamps an image's fill and queues pictures on the current context, from Prepare to TakePrepared.
 */
#include "platform/ui/image.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "platform/core/context.h"

namespace rl {
namespace {

// Weak references: waiting here keeps no picture alive, so an entry may have expired when taken.
struct PreparedPictures {
    std::vector<std::weak_ptr<const Picture>> pictures;
};

// Headless nobody takes them: a run keeps no more than this many waiting.
constexpr std::size_t kMaxWaiting = 64;

}  // namespace

// NaN is tested first because std::clamp would let it through.
void Image::SetFillAmount(float amount) {
    fillAmount_ = std::isnan(amount) ? 0.0f : std::clamp(amount, 0.0f, 1.0f);
}

// Duplicates each take a place; a 65th entry pushes out the oldest.
void Image::Prepare(std::shared_ptr<const Picture> picture) {
    if (!picture || !picture->hasPixels()) return;
    auto& waiting = Context::Current().Service<PreparedPictures>().pictures;
    if (waiting.size() >= kMaxWaiting) waiting.erase(waiting.begin());
    waiting.push_back(std::move(picture));
}

std::vector<std::weak_ptr<const Picture>> Image::TakePrepared() {
    return std::exchange(Context::Current().Service<PreparedPictures>().pictures, {});
}

}  // namespace rl

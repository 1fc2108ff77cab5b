#pragma once
// The store's in-app review: the review client is made when the component loads, so the first
// prompt can launch; each launch takes a new client and requests the review flow, and the facade
// hears how it went (SuccLoadingRate or ErrorLoadingRate). A launch while one is under way is
// ignored.
#include <memory>

#include "platform/core/component.h"

namespace rl::sdk::review {
class ReviewManager;
}

namespace rl {

class InAppReviewManager : public Component {
public:
    static inline Ref<InAppReviewManager> instance;

    std::unique_ptr<sdk::review::ReviewManager> reviewManager;

    InAppReviewManager();
    ~InAppReviewManager() override;

    void Awake() override;
    void OnDestroy() override;

    void Rate();
    void LaunchIt();
    bool Pending() const { return pending_; }

private:
    bool pending_ = false;
};

}  // namespace rl

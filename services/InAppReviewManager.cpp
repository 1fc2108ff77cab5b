/*
 * Asks the store for a review flow, launches it when granted and reports the outcome to the
 * facade, one request at a time.
 */
#include "services/InAppReviewManager.h"

#include "hub/JAllCalls.h"
#include "platform/core/log.h"
#include "platform/sdk/services/review.h"

namespace rl {

namespace review = sdk::review;

// Defined here because destroying the unique_ptr needs the full ReviewManager type, which the
// header only declares.
InAppReviewManager::InAppReviewManager() = default;
InAppReviewManager::~InAppReviewManager() = default;

void InAppReviewManager::Awake() {
    instance = this;
    reviewManager = std::make_unique<review::ReviewManager>();
}

void InAppReviewManager::OnDestroy() {
    if (instance.get() == this) instance.reset();
}

void InAppReviewManager::Rate() {
    if (reviewManager) LaunchIt();
}

void InAppReviewManager::LaunchIt() {
    if (pending_) return;
    pending_ = true;
    reviewManager = std::make_unique<review::ReviewManager>();
    // The answer may come after the component is gone, so the callback holds a Ref and checks it.
    Ref<InAppReviewManager> self(this);
    reviewManager->RequestReviewFlow(
        [self](std::optional<review::ReviewInfo> info, review::ReviewErrorCode code) {
            InAppReviewManager* m = self.alive();
            if (!m) return;
            // Cleared before either outcome is reported, so a new launch is accepted from then on.
            m->pending_ = false;
            if (code != review::ReviewErrorCode::NoError || !info) {
                Debug::Log("Error For App Review is " + std::string(review::NameOf(code)));
                JAllCalls::ErrorLoadingRate();
                return;
            }
            // The flow runs in the store's own sheet; the game does not wait for it.
            if (m->reviewManager) m->reviewManager->LaunchReviewFlow(*info, {});
            JAllCalls::SuccLoadingRate();
        });
}

}  // namespace rl

#pragma once
// The store's in-app review service. A request for the review flow answers one frame later with
// the review information, or with an error: `--services review=ok|error|absent` (the default is
// error: a desktop has no store; absent answers as a device without the store app). Launching the
// flow answers one frame later too. Traced as `review` {op, ok, error}: op "create" for a new
// client, "request" and "launch" as each answers (error: the error's name, "NoError" on success).
#include <functional>
#include <optional>
#include <string_view>

namespace rl::sdk::review {

enum class ReviewErrorCode { NoError, ErrorRequestingFlow, PlayStoreNotFound, ErrorLaunchingFlow };
std::string_view NameOf(ReviewErrorCode code);

struct ReviewInfo {
    int id = 0;
};

class ReviewManager {
public:
    ReviewManager();

    using RequestDone = std::function<void(std::optional<ReviewInfo>, ReviewErrorCode)>;
    using LaunchDone = std::function<void(ReviewErrorCode)>;
    void RequestReviewFlow(RequestDone done);
    void LaunchReviewFlow(ReviewInfo info, LaunchDone done);
};

}  // namespace rl::sdk::review

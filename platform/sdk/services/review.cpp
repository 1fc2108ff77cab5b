/*
 * Answers review requests from the configured ReviewMode, without contacting a store.
 * RequestReviewFlow and LaunchReviewFlow settle their result at once but hand it over through
 * Services::Later, so the callbacks do not run inside the call. A successful request hands out a
 * numbered ReviewInfo, which the launch then checks. The counter belongs to the run context, so
 * ReviewManager objects share it.
 */
#include "platform/sdk/services/review.h"
#include "platform/sdk/services/analytics.h"

#include <utility>

#include "platform/core/context.h"
#include "platform/core/trace.h"
#include "platform/sdk/services/services.h"

namespace rl::sdk::review {
namespace {

void Emit(const char* op, ReviewErrorCode code) {
    Trace::Emit("review", {{"op", op}, {"ok", code == ReviewErrorCode::NoError}, {"error", NameOf(code)}});
}

// The review information handed out in this run.
struct ReviewState {
    int nextInfo = 1;
};
int& NextInfo() {
    return Context::Current().Service<ReviewState>().nextInfo;
}

}  // namespace

std::string_view NameOf(ReviewErrorCode code) {
    switch (code) {
        case ReviewErrorCode::NoError:
            return "NoError";
        case ReviewErrorCode::ErrorRequestingFlow:
            return "ErrorRequestingFlow";
        case ReviewErrorCode::PlayStoreNotFound:
            return "PlayStoreNotFound";
        case ReviewErrorCode::ErrorLaunchingFlow:
            return "ErrorLaunchingFlow";
    }
    return "ErrorRequestingFlow";
}

ReviewManager::ReviewManager() {
    Emit("create", ReviewErrorCode::NoError);
}

void ReviewManager::RequestReviewFlow(RequestDone done) {
    ReviewErrorCode code = ReviewErrorCode::NoError;
    switch (Services::Config().review) {
        case ReviewMode::Ok:
            break;
        case ReviewMode::Error:
            code = ReviewErrorCode::ErrorRequestingFlow;
            break;
        case ReviewMode::Absent:
            code = ReviewErrorCode::PlayStoreNotFound;
            break;
    }
    // The code is captured by value, so a Configure call made before the answer does not change
    // it.
    Services::Later([done = std::move(done), code] {
        Emit("request", code);
        if (code != ReviewErrorCode::NoError)
            analytics::Analytics::LogEvent("review", {{"result", std::string(NameOf(code))}});
        std::optional<ReviewInfo> info;
        // The number is taken only on success, so info is set exactly when code is NoError and a
        // failed request uses up no id.
        if (code == ReviewErrorCode::NoError) info = ReviewInfo{NextInfo()++};
        if (done) done(info, code);
    });
}

// Ids start at 1 and NextInfo holds the one to come: after two successful requests it is 3, so 1
// and 2 launch, while 3 and a default ReviewInfo with id 0 get ErrorLaunchingFlow. Launching does
// not use an id up.
void ReviewManager::LaunchReviewFlow(ReviewInfo info, LaunchDone done) {
    // Only information this service handed out opens the flow.
    const ReviewErrorCode code =
        info.id > 0 && info.id < NextInfo() ? ReviewErrorCode::NoError : ReviewErrorCode::ErrorLaunchingFlow;
    Services::Later([done = std::move(done), code] {
        Emit("launch", code);
        analytics::Analytics::LogEvent("review", {{"result", std::string(NameOf(code))}});
        if (done) done(code);
    });
}

}  // namespace rl::sdk::review

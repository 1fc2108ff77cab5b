#pragma once
// Calls into parts of the framework that are not built yet (big ad, catalogue, notifications,
// analytics, game services, review, social login) land here: traced as `stub` {call}, nothing more.
#include <string_view>

#include "platform/core/trace.h"

namespace rl {

inline void Stub(std::string_view call) {
    Trace::Emit("stub", {{"call", call}});
}

}  // namespace rl

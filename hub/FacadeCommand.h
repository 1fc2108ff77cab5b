#pragma once
// `call facade ENTRY [ARGS]`: runs one entry of the game-facing facade as the game would call it
// (several have no caller in the game) and traces its result as `ret` {call, value, why}, value
// null for entries that return nothing, and `why` (only then) when an entry that shows a promotion
// page did not show it. Each half of the facade registers its entries here.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <type_traits>
#include <vector>

#include "platform/core/trace.h"

namespace rl {

using FacadeArgs = std::vector<std::string>;
// Runs the entry on its arguments (their number already checked): an error for a bad one, else
// nullopt with `ret` set to the result.
using FacadeRun = std::function<std::optional<std::string>(const FacadeArgs& args, TraceValue& ret)>;

// `args` names the arguments for the usage text ("PAGE XVAL YVAL"); their number is its word count.
void RegisterFacadeEntry(std::string name, std::string args, FacadeRun run);

// An entry without arguments returning nothing, a bool, an int or a text.
template <class F>
void RegisterFacadeEntry(std::string name, F fn) {
    RegisterFacadeEntry(std::move(name), "",
                        [fn](const FacadeArgs&, TraceValue& ret) -> std::optional<std::string> {
                            using R = std::invoke_result_t<F>;
                            if constexpr (std::is_void_v<R>) {
                                fn();
                                ret = nullptr;
                            } else if constexpr (std::is_same_v<R, bool>) {
                                ret = fn();
                            } else if constexpr (std::is_integral_v<R>) {
                                ret = static_cast<std::int64_t>(fn());
                            } else {
                                ret = std::string(fn());
                            }
                            return std::nullopt;
                        });
}

// An entry says why it did nothing: traced as `ret`'s `why`.
void SetFacadeWhy(std::string why);

// The console command itself; the ads half's entries are registered with it.
void RegisterFacadeCommand();

}  // namespace rl

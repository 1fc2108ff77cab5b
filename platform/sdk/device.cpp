/*
 * Describes the operating system from an override held in the current Context, or from uname when
 * none is set.
 */
#include "platform/sdk/device.h"

#include <sys/utsname.h>

#include <optional>

#include "platform/core/context.h"

namespace rl::sdk {
namespace {
struct DeviceOverride {
    // Optional, so an override with empty text still counts as set and differs from no override.
    std::optional<std::string> os;
};
std::optional<std::string>& Override() {
    return Context::Current().Service<DeviceOverride>().os;
}
}  // namespace

std::string Device::OperatingSystem() {
    if (Override()) return *Override();
    utsname u{};
    if (uname(&u) != 0) return "Linux";
    return std::string("Linux ") + u.release;
}

void Device::SetOperatingSystem(std::string description) {
    Override() = std::move(description);
}

void Device::ResetOperatingSystem() {
    Override().reset();
}

}  // namespace rl::sdk

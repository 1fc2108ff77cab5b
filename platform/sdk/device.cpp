#include "platform/sdk/device.h"

#include <sys/utsname.h>

#include <optional>

namespace rl::sdk {
namespace {
std::optional<std::string>& Override() {
    static std::optional<std::string> o;
    return o;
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

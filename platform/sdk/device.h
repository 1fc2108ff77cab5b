#pragma once
// What the platform tells the game about the device it runs on.
#include <string>

namespace rl::sdk {

class Device {
public:
    // The operating system's description: on Linux "Linux " and the kernel release; on a phone the
    // platform's own text (for example "Android OS 5.0.2 / API-21 (LRX22G)").
    static std::string OperatingSystem();
    // Replaces the description for the rest of the run (--os); Reset restores the real one.
    static void SetOperatingSystem(std::string description);
    static void ResetOperatingSystem();
};

}  // namespace rl::sdk

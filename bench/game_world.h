#pragma once
// The whole game in-process as the runner boots it (the boot, the kept framework and services, the
// scene "InGames") for a returning player who has consented, headless, for benchmarks that time
// one of its frames. The configuration comes from the shipped text (the shipped server address is
// a placeholder).
#include <filesystem>
#include <memory>

namespace rl {
class Context;
class Engine;
class Store;
}  // namespace rl

namespace bench {

class GameWorld {
public:
    struct Options {
        std::filesystem::path dir;  // the profile's folder (analytics file, outbox on disk); empty: in memory
        bool privacyAccepted = false;  // the privacy page answered too
        int settleFrames = 120;        // frames run before the benchmark takes over
    };
    GameWorld();
    explicit GameWorld(const Options& options);
    ~GameWorld();

    void Frame();
    void Frames(int n);

private:
    std::unique_ptr<rl::Context> context_;
    std::unique_ptr<rl::Store> store_;
    std::unique_ptr<rl::Engine> engine_;
};

}  // namespace bench

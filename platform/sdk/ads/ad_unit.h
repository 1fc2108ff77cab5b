#pragma once
// One ad object of a sandbox SDK: loads, holds at most one ad, shows it. The SDK front-ends wrap it
// and turn its callbacks into their own events. Callbacks run from the engine's frame (loads) or
// from the call that closes an ad.
#include <functional>
#include <memory>
#include <string>

namespace rl::sdk {

class AdUnit {
public:
    enum class Phase { Empty, Loading, Ready, Showing };

    // `fullScreen` ads take the screen when shown; banners do not.
    AdUnit(std::string network, std::string kind, bool fullScreen);
    ~AdUnit();
    AdUnit(const AdUnit&) = delete;
    AdUnit& operator=(const AdUnit&) = delete;

    // Starts a load; an SDK that is not initialised fails it (at the next frame).
    void Load();
    // Shows the ready ad; false (traced) when there is none or another ad has the screen.
    bool Show();
    // Drops the ad and every callback; pending events are not delivered.
    void Dispose();

    Phase phase() const;
    bool ready() const { return phase() == Phase::Ready; }
    bool loading() const { return phase() == Phase::Loading; }
    const std::string& network() const;
    const std::string& kind() const;

    std::function<void()> onLoaded;
    std::function<void(const std::string& message)> onFailed;
    std::function<void()> onOpened;
    std::function<void()> onRewarded;  // rewarded ads watched to their end, before onClosed
    std::function<void(bool watchedToEnd)> onClosed;

    struct State;

private:
    std::shared_ptr<State> state_;
};

namespace detail {
// Per-network "initialised" flags, kept by the sandbox and cleared by Install.
bool Initialized(const std::string& network);
void SetInitialized(const std::string& network);
// Registers a function that forgets an SDK's global state at Install.
void OnReset(std::function<void()> reset);
// The banner strip at the top of the screen is up (with an ad) or not.
void SetBannerVisible(bool visible);
}  // namespace detail

}  // namespace rl::sdk

/*
 * Boots the game in-process and steps it at a fixed sixtieth of a second per frame. The
 * constructor makes its store the current one before anything writes preferences, registers the
 * HTTP poll and store commit as engine phases, then boots, loads the scene and runs the settling
 * frames. Frame and Frames continue from that state, and the destructor dismantles it.
 */
#include "bench/game_world.h"

#include <cstdlib>

#include "ads/JAds.h"
#include "content/Boot.h"
#include "content/deploy.h"
#include "platform/core/context.h"
#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/net/http.h"
#include "platform/net/url_opener.h"
#include "platform/store/store.h"

namespace bench {
namespace {
constexpr double kFrame = 1.0 / 60;
}  // namespace

GameWorld::GameWorld() : GameWorld(Options{}) {}

GameWorld::GameWorld(const Options& options) {
    static const bool registered = [] {
        setenv("SDL_AUDIODRIVER", "dummy", 0);
        redline::RegisterContent();
        return true;
    }();
    (void)registered;
    context_ = std::make_unique<rl::Context>();
    rl::Debug::SetEcho(false);
    rl::UrlOpener::SetHeadless(true);
    store_ = options.dir.empty() ? rl::Store::InMemory() : rl::Store::Open(options.dir / "profile.db");
    rl::Store::SetCurrent(store_.get());
    rl::JAds::Reset();
    (void)rl::JAds::LoadFile((redline::ContentDir() / "deploy.json").string());
    rl::PlayerPrefs::SetInt("IsAccepted", 1);
    if (options.privacyAccepted) rl::PlayerPrefs::SetString("IsPrivacyAccept", "true");
    engine_ = std::make_unique<rl::Engine>();
    engine_->AddSystem(rl::Phase::BeforeWaits, [] { rl::Http::Poll(); });
    engine_->AddSystem(rl::Phase::Commit, [this] { store_->Commit(); });
    redline::Boot();
    engine_->LoadSceneNow("InGames");
    Frames(options.settleFrames);
}

GameWorld::~GameWorld() {
    // The commit system registered with the engine uses store_ through this, so the engine goes
    // first; the store stops being current before it is freed.
    engine_.reset();
    rl::Http::Shutdown();
    rl::Store::SetCurrent(nullptr);
    store_.reset();
    context_.reset();
}

void GameWorld::Frame() {
    engine_->Frame(kFrame);
}

void GameWorld::Frames(int n) {
    for (int i = 0; i < n; ++i) Frame();
}

}  // namespace bench

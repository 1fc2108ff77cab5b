// The promotion pages' first showings in the window: the game as its own process against
// redline-devserver serving a configuration with five catalogue games and their pictures, every
// picture N pixels wide (icons N x N, the big picture N x 9N/16). Once the catalogue is ready the
// script shows each page in turn (more games, the second exit page, the exit page, the news page,
// the big ad, the small banner, the free-credit page), each for 2 s.
//  - BM_PromoFirstShow/128, /4096: for each page the longest of its first frames (the frame that
//    switches it on and the next ten) when one is over 33 ms (the window's `slowframe` events; 0: none
//    was), the worst of them (`worst_ms`, goal: 0, no frame over 33 ms when a page first shows), the
//    number of slow frames at other moments of the run (`slow_elsewhere`: the machine's share), the
//    longest time a frame spent uploading pictures (`upload_ms`, goal: 4 ms or less) and the run's
//    peak resident size (`rss_mb`).
#include <benchmark/benchmark.h>

#define STB_IMAGE_WRITE_IMPLEMENTATION
#define STB_IMAGE_WRITE_STATIC
#include <stb/stb_image_write.h>

#include <cmath>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "bench/launch.h"

namespace {

using namespace bench;

// A picture with detail (gradients and rings), as a JPEG.
std::string Picture(int w, int h) {
    std::vector<unsigned char> px(static_cast<std::size_t>(w) * h * 3);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            auto* p = &px[(static_cast<std::size_t>(y) * w + x) * 3];
            const float r = std::hypot(static_cast<float>(x - w / 2), static_cast<float>(y - h / 2));
            p[0] = static_cast<unsigned char>(255 * x / w);
            p[1] = static_cast<unsigned char>(127 + 127 * std::sin(r / 9));
            p[2] = static_cast<unsigned char>(255 * y / h);
        }
    std::string out;
    auto sink = [](void* ctx, void* data, int size) {
        static_cast<std::string*>(ctx)->append(static_cast<const char*>(data),
                                               static_cast<std::size_t>(size));
    };
    stbi_write_jpg_to_func(sink, &out, w, h, 3, px.data(), 80);
    return out;
}

const std::vector<std::string> kGames{"alpha", "bravo", "charlie", "delta", "echo"};

std::string Game(const std::string& app) {
    return "com:studio.|app:" + app + "|url:market://details?id=studio." + app + "|img:1|show:Yes";
}

// The configuration and the pictures of every page, N pixels wide.
void Serve(const fs::path& root, int n) {
    fs::create_directories(root / "images");
    std::string more = "com:-|app:-|url:-|img:-|show:Yes";
    for (const auto& g : kGames) more += "!" + Game(g);
    std::ofstream(root / "config.txt", std::ios::binary)
        << "sno:1#comid:studio.#appid:redline#url:x#pages:menu:0|settings:0|levelSel:0|upgrade:0|store:0|"
           "loading:off|modeSel:0|levelCom:0|levelFail:0|gameWin:0|paused:0|other:0#timing:int:120|vid:30#"
           "exit:"
        << Game("bravo") << "#feature:" << Game("alpha") << "#bigad:" << Game("charlie") << "#more:" << more
        << "#rate:Yes#banner:No#cbanner:Yes#rewarded:Yes#notification:No#share:No#visitor:#extra:#disable:#"
           "priority:";
    const std::string icon = Picture(n, n), wide = Picture(n, n * 9 / 16);
    for (const auto& g : kGames) std::ofstream(root / "images" / (g + "1.jpg"), std::ios::binary) << icon;
    std::ofstream(root / "images" / "alphafeature.jpg", std::ios::binary) << Picture(n, n / 2);
    std::ofstream(root / "images" / "bravoexitpic.jpg", std::ios::binary) << Picture(n, n / 2);
    std::ofstream(root / "images" / "charlieBigAdV1.jpg", std::ios::binary) << wide;
}

const std::vector<std::pair<std::string, std::string>> kPages{
    {"ShowMoreGames", "moreGame"},       {"ShowExitPage2", "exitpage2"}, {"ShowExitPage", "exitPage"},
    {"ShowNewsAd", "newsAdsAvailable"},  {"ShowBigAd", "bigAd"},         {"ShowCSmallBanner", "smallAd"},
    {"ShowFreeCredit", "freeCreditPage"}};

void BM_PromoFirstShow(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    const fs::path dir = Temp("promo-" + std::to_string(n));
    Serve(dir / "server", n);
    Server server(
        {(BuildDir() / "redline-devserver").string(), "--root", (dir / "server").string(), "--port", "0"});
    if (server.port() <= 0) {
        state.SkipWithError("redline-devserver did not start");
        return;
    }
    const std::string base = "http://127.0.0.1:" + std::to_string(server.port()) + "/";
    // A returning player: past the consent page and the name prompt.
    const fs::path data = dir / "data", setup = dir / "setup.script", script = dir / "pages.script";
    std::ofstream(setup) << "store int IsAccepted 1\nstore str IscolorHealpshown true\nwait 0.2\n";
    Launch({(BuildDir() / "redline").string(), "--data-dir", data.string(), "--script", setup.string(),
            "--scene", "InGames"},
           {}, [](auto&) { return false; });
    {
        std::ofstream s(script);
        s << "wait-for config source=server 30\nwait-for interactable obj=moreGameIcons4 120\nwait 2\n";
        for (const auto& [entry, page] : kPages)
            s << "call facade " << entry << "\nwait 2\ncall facade HideAll\nwait 1\n";
        s << "quit\n";
    }
    Run run;
    for (auto _ : state)
        run = Launch({(BuildDir() / "redline").string(), "--data-dir", data.string(), "--scene", "InGames",
                      "--script", script.string(), "--trace", "-", "--set-deploy",
                      "xmlUrlAndroid=" + base + "config", "--set-deploy", "imagePathUrl=" + base},
                     {"no_proxy=127.0.0.1", "NO_PROXY=127.0.0.1"}, [](auto&) { return false; });
    // The frame each page first shows in, the slow frames and the seconds' upload figures.
    constexpr long kFirstFrames = 11;
    std::map<std::string, long> shownAt;
    std::vector<std::pair<long, double>> slow;  // frame, ms
    double upload = 0;
    for (const auto& line : run.lines) {
        const bool promo = line.find("\"ev\":\"promo\"") != std::string::npos;
        const bool frame = line.find("\"ev\":\"frame\"") != std::string::npos;
        const bool late = line.find("\"ev\":\"slowframe\"") != std::string::npos;
        if (!promo && !frame && !late) continue;
        const auto e = nlohmann::json::parse(line);
        if (frame)
            upload = std::max(upload, e.value("upload", 0.0));
        else if (late)
            slow.emplace_back(e["f"].get<long>(), e["ms"].get<double>());
        else if (e["on"] == true && !shownAt.count(e["page"]))
            shownAt[e["page"]] = e["f"].get<long>();
    }
    if (run.status != 0 || shownAt.size() != kPages.size()) {
        state.SkipWithError(("the pages did not all show in the window (" + std::to_string(shownAt.size()) +
                             " of " + std::to_string(kPages.size()) + ")")
                                .c_str());
        return;
    }
    double worst = 0;
    std::size_t atShows = 0;
    for (const auto& [entry, page] : kPages) {
        double longest = 0;
        for (const auto& [f, ms] : slow)
            if (f >= shownAt[page] && f < shownAt[page] + kFirstFrames) {
                longest = std::max(longest, ms);
                ++atShows;
            }
        state.counters[page + "_ms"] = longest;
        worst = std::max(worst, longest);
    }
    state.counters["slow_elsewhere"] = static_cast<double>(slow.size() - atShows);
    state.counters["worst_ms"] = worst;
    state.counters["upload_ms"] = upload;
    state.counters["rss_mb"] = run.peakRssMb;
    state.counters["load_1min"] = Load();
    fs::remove_all(dir);
}
BENCHMARK(BM_PromoFirstShow)->Arg(128)->Arg(4096)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

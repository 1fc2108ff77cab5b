// redline-console: the maker's console. One server keeps every published version of the ad
// configuration in DIR/console.db, serves the game's configuration route and pictures as every
// configuration server does (with ETags), and the console's page and API at /.
//
//   redline-console [--data DIR] [--port 8080] [--bind 127.0.0.1] [--token-file FILE] [--events SPEC]
//   redline-console [--data DIR] export OUT [--listen 80]
//
// Without --data, DIR is $REDLINE_CONSOLE_DATA, else $XDG_DATA_HOME/redline-console, else
// ~/.local/share/redline-console (the folder `./x console` has always used), and is printed.
// The first start makes the edit token (DIR/token, or --token-file; mode 0600) and prints it once;
// an app with no version yet starts on the shipped configuration as version 1, for the server and
// the export alike.
#include <pthread.h>
#include <signal.h>

#include <CLI/CLI.hpp>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <optional>
#include <thread>

#include "ads/JAds.h"
#include "platform/core/content_dir.h"
#include "platform/core/log.h"
#include "tools/console/ConsoleApp.h"
#include "tools/serve/ServeFiles.h"

namespace fs = std::filesystem;
using namespace rl::console;

namespace {

// The data folder when --data is not given; none when no variable names a place for it.
std::optional<fs::path> DefaultData() {
    auto set = [](const char* name) -> const char* {
        const char* v = std::getenv(name);
        return v && *v ? v : nullptr;
    };
    if (const char* d = set("REDLINE_CONSOLE_DATA")) return fs::path(d);
    if (const char* x = set("XDG_DATA_HOME")) return fs::path(x) / "redline-console";
    if (const char* h = set("HOME")) return fs::path(h) / ".local/share/redline-console";
    return std::nullopt;
}

// An app with no version yet starts on the shipped configuration as version 1.
void PublishShippedIfNone(ConsoleApp& app, const std::string& appId) {
    if (app.versions().Current(appId)) return;
    std::string shipped;
    if (rl::serve::ReadFile(rl::ContentDir() / "defaultServerData.txt", shipped))
        app.versions().Publish(appId, shipped, "the shipped configuration");
}

}  // namespace

int main(int argc, char** argv) {
    CLI::App cli{
        "Redline's console for the game's maker: the ad configuration edited, checked, versioned and served",
        "redline-console"};
    std::string data, bind = "127.0.0.1", tokenFile, out, listen = "80";
    int port = 8080;
    cli.add_option("--data", data,
                   "folder of console.db, token and images/ (made if missing; default "
                   "$REDLINE_CONSOLE_DATA, else $XDG_DATA_HOME/redline-console, else "
                   "~/.local/share/redline-console)");
    cli.add_option("--port", port, "port to listen on; 0 picks a free one")
        ->capture_default_str()
        ->check(CLI::Range(0, 65535));
    cli.add_option("--bind", bind, "address to listen on")->capture_default_str();
    cli.add_option("--token-file", tokenFile, "file of the edit token (default DIR/token; made if missing)");
    std::string events;
    cli.add_option("--events", events,
                   "where POST /events keeps the games' events: clickhouse=http://HOST:PORT/DB (default: "
                   "the table events of DIR/console.db)");
    auto* exportCmd = cli.add_subcommand(
        "export", "write the current configurations, the pictures and an nginx configuration to OUT");
    exportCmd->add_option("OUT", out, "folder to write")->required();
    exportCmd->add_option("--listen", listen, "nginx's listen address")->capture_default_str();
    CLI11_PARSE(cli, argc, argv);

    rl::Debug::SetEcho(false);
    if (data.empty()) {
        const auto fallback = DefaultData();
        if (!fallback) {
            std::cerr << "redline-console: --data is required when none of REDLINE_CONSOLE_DATA, "
                         "XDG_DATA_HOME and HOME is set\n";
            return 2;
        }
        data = fallback->string();
        std::cout << "data: " << data << " (the default; --data DIR names another)\n";
    }
    try {
        fs::create_directories(fs::path(data) / "images");
        // The shipped game's deployment: its app id is every call's default.
        if (auto err = rl::JAds::LoadFile((rl::ContentDir() / "deploy.json").string()))
            std::cerr << "redline-console: " << *err << "; the default appid is \"redline\"\n";
        ConsoleSettings settings;
        settings.data = data;
        settings.defaultAppId = rl::JAds::appId.empty() ? "redline" : rl::JAds::appId;
        settings.setUp = rl::JAds::controllerSetUp;
        settings.events = events;

        if (exportCmd->parsed()) {
            ConsoleApp app(settings);
            PublishShippedIfNone(app, settings.defaultAppId);
            std::cout << Export(app, out, listen);
            return 0;
        }

        bool made = false;
        const fs::path tokenPath = tokenFile.empty() ? fs::path(data) / "token" : fs::path(tokenFile);
        settings.token = LoadOrMakeToken(tokenPath, made);
        ConsoleApp app(settings);
        PublishShippedIfNone(app, settings.defaultAppId);
        app.RegisterAll();

        // SIGINT and SIGTERM end the server after the requests in progress.
        sigset_t stops;
        sigemptyset(&stops);
        sigaddset(&stops, SIGINT);
        sigaddset(&stops, SIGTERM);
        pthread_sigmask(SIG_BLOCK, &stops, nullptr);
        std::signal(SIGPIPE, SIG_IGN);

        auto& http = app.http();
        const int bound = app.Bind(bind, port);
        if (bound <= 0) {
            std::cerr << "redline-console: cannot listen on " << bind << ":" << port << "\n";
            return 1;
        }
        if (made)
            std::cout << "token: " << settings.token << " (kept in " << tokenPath.string()
                      << "; shown only this once)\n";
        const std::string host = bind.find(':') != std::string::npos ? "[" + bind + "]" : bind;
        std::cout << "listening on http://" << host << ":" << bound << "/" << std::endl;
        std::thread waiter([&http, stops] {
            int sig = 0;
            sigwait(&stops, &sig);
            http.stop();
        });
        waiter.detach();
        return http.listen_after_bind() ? 0 : 1;
    } catch (const std::exception& e) {
        std::cerr << "redline-console: " << e.what() << "\n";
        return 1;
    }
}

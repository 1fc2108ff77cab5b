#pragma once
// The maker's console as one server: the game's routes (the configuration POST, the pictures), the
// console's page and the JSON API the page uses. Each part registers its routes on the one HTTP
// server through a Register... function of its own (ConfigApi.cpp, GameRoutes.cpp, Page.cpp); a new
// part (a tab of the page with its API) adds its own file and one call in RegisterAll. The game's
// picture route answers every GET no other route took, so it is registered last.
#include <httplib.h>

#include <nlohmann/json.hpp>

#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "ads/JAds.h"
#include "tools/console/ConsoleDb.h"
#include "tools/console/VersionStore.h"
#include "tools/events/event_store.h"

namespace rl::console {

// Bodies past this are refused (413) before any route sees them.
inline constexpr std::size_t kMaxBody = 1u << 20;

struct ConsoleSettings {
    std::filesystem::path data;  // DIR: console.db, images/
    std::string token;           // what state-changing calls must carry
    std::string defaultAppId;    // the shipped game's JAds.appId
    JAdControllerSetUp setUp;    // the shipped deployment's controller set-up, for dry runs
    std::string playMod;         // the big ad's set-up value, for the promotion preview
    std::string events;          // where POST /events keeps the events: empty for console.db, or
                                 // clickhouse=http://HOST:PORT/DB
};

class ConsoleApp {
public:
    explicit ConsoleApp(ConsoleSettings settings);

    httplib::Server& http() { return http_; }
    VersionStore& versions() { return versions_; }
    ConsoleDb& db() { return db_; }
    // The game's analytics events (the table `events`, in console.db unless the settings name
    // another store); opened at the first call.
    rl::events::EventStore& events();
    const ConsoleSettings& settings() const { return settings_; }
    std::filesystem::path images() const { return settings_.data / "images"; }

    // Registers every part's routes; call once before listening.
    void RegisterAll();
    // Binds to `host` and `port` (0: a free one) with room for many connections at once; the port,
    // or -1. Then http().listen_after_bind() serves.
    int Bind(const std::string& host, int port);

    // ---- for the parts' handlers

    // Whether the request carries "Authorization: Bearer TOKEN"; answers 401 itself when not.
    bool Authorized(const httplib::Request& req, httplib::Response& res) const;
    // The app id of a call: the query's or the body's "appid", else the default. Answers 400 and
    // returns nothing for one that cannot name an app.
    std::optional<std::string> AppIdOf(const httplib::Request& req, const nlohmann::json* body,
                                       httplib::Response& res) const;
    // The body as a JSON object; answers 400 and returns nothing otherwise.
    static std::optional<nlohmann::json> JsonBody(const httplib::Request& req, httplib::Response& res);
    static void Reply(httplib::Response& res, const nlohmann::ordered_json& j, int status = 200);
    static void Fail(httplib::Response& res, int status, const std::string& message);

private:
    ConsoleSettings settings_;
    ConsoleDb db_;
    VersionStore versions_;
    httplib::Server http_;
    int listenFd_ = -1;
    std::unique_ptr<rl::events::EventStore> events_;
};

void RegisterConfigApi(ConsoleApp& app);
void RegisterPage(ConsoleApp& app);
void RegisterEvents(ConsoleApp& app);      // POST /events from the games, and the dashboards
void RegisterGameRoutes(ConsoleApp& app);  // last: its picture route takes every other GET

// The token of `file`, made (random, mode 0600) when the file does not exist; `made` says so.
// Throws std::runtime_error when it cannot be read or made.
std::string LoadOrMakeToken(const std::filesystem::path& file, bool& made);

// Writes the current version of every app id, the pictures and an nginx configuration that serves
// them as the console does into `out`; `listen` is nginx's listen address. Returns what it wrote,
// for the maker; throws std::runtime_error on failure.
std::string Export(ConsoleApp& app, const std::filesystem::path& out, const std::string& listen);

}  // namespace rl::console

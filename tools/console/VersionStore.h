#pragma once
// The configurations a maker publishes, one numbered list of versions per app id, kept in the
// console's database. A version is never changed or removed: a rollback publishes an old text as a
// new version. The current version of every app id is also held in memory, for the game's route.
#include <map>
#include <memory>
#include <optional>
#include <shared_mutex>
#include <string>
#include <string_view>
#include <vector>

#include "tools/console/ConsoleDb.h"

namespace rl::console {

struct Version {
    long long version = 0;
    std::string at;  // UTC, "YYYY-MM-DDTHH:MM:SSZ"
    std::string note;
    std::string etag;  // strong, quoted: "\"...\""
    std::string text;  // empty in lists
};

// What the game's route serves for one app id.
struct Served {
    long long version = 0;
    std::string text;
    std::string etag;
};

// The strong ETag of a text: its SHA-256, quoted.
std::string ETagOf(std::string_view text);
// Whether `appid` may name an app: 1 to 64 of a-z, A-Z, 0-9, ".", "_", "-", not starting with ".";
// so it can be a file name in an export and a word in a server's configuration.
bool IsAppId(std::string_view appid);

class VersionStore {
public:
    explicit VersionStore(ConsoleDb& db);

    // Publishes `text` as the next version of `appid` and returns it (with its text).
    Version Publish(const std::string& appid, const std::string& text, const std::string& note);
    std::optional<Version> Get(const std::string& appid, long long version);
    // Newest first, without texts.
    std::vector<Version> List(const std::string& appid);
    // Every app id that has a version, in order.
    std::vector<std::string> AppIds();
    // The current version of `appid`, or nothing for an unknown one.
    std::shared_ptr<const Served> Current(const std::string& appid) const;

private:
    void LoadCurrent();

    ConsoleDb& db_;
    mutable std::shared_mutex servedLock_;
    std::map<std::string, std::shared_ptr<const Served>, std::less<>> served_;
};

}  // namespace rl::console

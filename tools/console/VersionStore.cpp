/*
 * Stores published texts as numbered rows in SQLite and mirrors the highest version of each app id
 * in the map served_. The constructor creates the table and fills the map; after that Publish
 * writes the row first and the map second. Get and List read the database, while AppIds and
 * Current read the map and so don't wait for a database call. Code that needs both locks takes the
 * database's first and servedLock_ inside it; the reverse order could deadlock.
 */
#include "tools/console/VersionStore.h"

#include <openssl/evp.h>

#include <chrono>
#include <ctime>

namespace rl::console {

// Each digest byte becomes two hex digits, high half first: 0xa7 gives "a7". The 32 bytes of
// SHA-256 make 64 digits, 66 characters with the quotes. The tag depends on the text alone, so
// publishing an old text again brings its old tag back.
std::string ETagOf(std::string_view text) {
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    EVP_Digest(text.data(), text.size(), digest, &length, EVP_sha256(), nullptr);
    static constexpr char kHex[] = "0123456789abcdef";
    std::string out = "\"";
    for (unsigned int i = 0; i < length; ++i) {
        out += kHex[digest[i] >> 4];
        out += kHex[digest[i] & 0xf];
    }
    return out + "\"";
}

// Plain ranges keep the test independent of the locale. "my.app-1" passes; "a/b", ".." and an
// empty id fail.
bool IsAppId(std::string_view appid) {
    if (appid.empty() || appid.size() > 64 || appid.front() == '.') return false;
    for (char c : appid)
        if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' ||
              c == '_' || c == '-'))
            return false;
    return true;
}

namespace {

// gmtime_r fills the caller's own struct, so concurrent publishes share no static buffer. The
// fixed-width form also sorts by time when compared as text.
std::string UtcNow() {
    const std::time_t now = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
    std::tm tm{};
    gmtime_r(&now, &tm);
    char buf[32];
    std::strftime(buf, sizeof buf, "%Y-%m-%dT%H:%M:%SZ", &tm);
    return buf;
}

}  // namespace

// An existing table is kept, so a restart finds the earlier versions. The primary key refuses a
// second row with the same app id and number.
VersionStore::VersionStore(ConsoleDb& db) : db_(db) {
    db_.With([](sqlite3* c) {
        ConsoleDb::Exec(c,
                        "CREATE TABLE IF NOT EXISTS versions ("
                        " appid TEXT NOT NULL, version INTEGER NOT NULL, at TEXT NOT NULL,"
                        " note TEXT NOT NULL, etag TEXT NOT NULL, text TEXT NOT NULL,"
                        " PRIMARY KEY (appid, version)) WITHOUT ROWID");
    });
    LoadCurrent();
}

// The inner query finds the highest number per app id and the join fetches that row's text: with
// versions 1, 2 and 3, the third is loaded.
void VersionStore::LoadCurrent() {
    db_.With([this](sqlite3* c) {
        Statement st(c,
                     "SELECT v.appid, v.version, v.text, v.etag FROM versions v JOIN"
                     " (SELECT appid, MAX(version) AS version FROM versions GROUP BY appid) m"
                     " ON v.appid = m.appid AND v.version = m.version");
        std::unique_lock<std::shared_mutex> g(servedLock_);
        while (st.Step())
            served_[st.Text(0)] = std::make_shared<Served>(Served{st.Int(1), st.Text(2), st.Text(3)});
    });
}

Version VersionStore::Publish(const std::string& appid, const std::string& text, const std::string& note) {
    Version v{0, UtcNow(), note, ETagOf(text), text};
    db_.With([&](sqlite3* c) {
        // The number and the row are one transaction, so two publishes never get one number and a
        // kill leaves either the whole version or none of it.
        ConsoleDb::Exec(c, "BEGIN IMMEDIATE");
        try {
            // For an app id without rows MAX is null, which COALESCE turns into 0, so numbering
            // starts at 1; after version 7 comes 8.
            Statement next(c, "SELECT COALESCE(MAX(version), 0) + 1 FROM versions WHERE appid = ?");
            next.Bind(1, appid);
            next.Step();
            v.version = next.Int(0);
            Statement insert(
                c, "INSERT INTO versions (appid, version, at, note, etag, text) VALUES (?,?,?,?,?,?)");
            insert.Bind(1, appid)
                .Bind(2, v.version)
                .Bind(3, v.at)
                .Bind(4, note)
                .Bind(5, v.etag)
                .Bind(6, text);
            insert.Step();
            ConsoleDb::Exec(c, "COMMIT");
        } catch (...) {
            // The result is ignored so that the rethrown exception stays the one that caused the
            // failure. served_ has not been touched yet, and players keep getting the previous
            // version.
            sqlite3_exec(c, "ROLLBACK", nullptr, nullptr, nullptr);
            throw;
        }
        // Still under the database's lock: the memory follows the commits in their order.
        std::unique_lock<std::shared_mutex> g(servedLock_);
        // Puts a new object in the map instead of changing the old one, so a request still sending
        // the previous text keeps it alive through its own pointer.
        served_[appid] = std::make_shared<Served>(Served{v.version, text, v.etag});
    });
    return v;
}

std::optional<Version> VersionStore::Get(const std::string& appid, long long version) {
    return db_.With([&](sqlite3* c) -> std::optional<Version> {
        Statement st(c, "SELECT version, at, note, etag, text FROM versions WHERE appid = ? AND version = ?");
        st.Bind(1, appid).Bind(2, version);
        if (!st.Step()) return std::nullopt;
        return Version{st.Int(0), st.Text(1), st.Text(2), st.Text(3), st.Text(4)};
    });
}

std::vector<Version> VersionStore::List(const std::string& appid) {
    return db_.With([&](sqlite3* c) {
        // The text column is left out, so listing a long history doesn't load every configuration;
        // Get fetches one in full.
        Statement st(c, "SELECT version, at, note, etag FROM versions WHERE appid = ? ORDER BY version DESC");
        st.Bind(1, appid);
        std::vector<Version> out;
        while (st.Step()) out.push_back({st.Int(0), st.Text(1), st.Text(2), st.Text(3), {}});
        return out;
    });
}

std::vector<std::string> VersionStore::AppIds() {
    std::shared_lock<std::shared_mutex> g(servedLock_);
    std::vector<std::string> out;
    for (const auto& [appid, served] : served_) out.push_back(appid);
    return out;
}

// The lock is held for the lookup and the copy of the pointer, not while the caller uses the text.
// Text and tag come from one object, so they match even if a publish happens meanwhile.
std::shared_ptr<const Served> VersionStore::Current(const std::string& appid) const {
    std::shared_lock<std::shared_mutex> g(servedLock_);
    auto it = served_.find(appid);
    return it == served_.end() ? nullptr : it->second;
}

}  // namespace rl::console

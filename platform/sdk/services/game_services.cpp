/*
 * Keeps a player's achievement progress and best scores on the device and shows them on simple
 * pages. Sign-ins and loads do their work inside a callback queued with Services::Later, while
 * reports change the store at once and queue only their answer. Reports and pages depend on the
 * signed-in flag, so a sign-in must have been answered before they succeed. Progress and scores
 * are two JSON objects in PlayerPrefs, read whole for each use and written back whole when a
 * report changes them.
 */
#include "platform/sdk/services/game_services.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cstdio>
#include <utility>

#include "platform/core/context.h"
#include "platform/core/engine.h"
#include "platform/core/gameobject.h"
#include "platform/core/log.h"
#include "platform/core/trace.h"
#include "platform/sdk/services/services.h"
#include "platform/store/store.h"
#include "platform/ui/button.h"
#include "platform/ui/canvas.h"
#include "platform/ui/image.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/text.h"

namespace rl::sdk::games {
namespace {

using nlohmann::json;

// Both entries hold a JSON object as text: achievement identifier to percentage, and board name to
// best score.
constexpr const char* kAchievementsKey = "sdk.games.achievements";
constexpr const char* kBoardsKey = "sdk.games.leaderboards";
constexpr const char* kPlayerKey = "sdk.games.player";  // 1: a player signed in on this device

// Lives in the current context. The page is held by a Ref and checked with alive(), because its
// CLOSE button destroys it without clearing this field.
struct State {
    bool authenticated = false;
    Ref<GameObject> page;
    std::vector<AchievementDescription> described;
};

State& S() {
    return Context::Current().Service<State>();
}

// Parsing runs with exceptions off, so broken text gives a discarded value, which is not an
// object. Valid JSON of another kind, such as an array, ends in the same warning. The damaged text
// stays in the store until the next write replaces it.
json ReadObject(const char* key) {
    const std::string text = PlayerPrefs::GetString(key);
    if (text.empty()) return json::object();
    json j = json::parse(text, nullptr, false);
    if (j.is_object()) return j;
    Debug::LogWarning(std::string("game services: the kept entry ") + key + " is damaged; starting afresh");
    return json::object();
}

void WriteObject(const char* key, const json& j) {
    // With the replace handler, an identifier holding invalid UTF-8 is written with substitute
    // characters; the default handler would throw here.
    PlayerPrefs::SetString(key, j.dump(-1, ' ', false, json::error_handler_t::replace));
}

// The visit unpacks the variant, so the field is built from the concrete type it holds.
void Emit(const char* op, const std::string& id, TraceValue value) {
    std::vector<TraceField> fields{{"op", op}, {"id", id}};
    std::visit([&](const auto& v) { fields.emplace_back("value", v); }, value);
    Trace::Emit("gameservices", std::move(fields));
}

// The arguments are copied into the closure because it runs after the caller has returned. An
// empty `done` is allowed.
template <class F, class... Args>
void Answer(F done, Args... args) {
    Services::Later([done = std::move(done), args...] {
        if (done) done(args...);
    });
}

// ---- the screens

GameObject* UiObject(GameObject* parent, const std::string& name, Vec2 anchor, Vec2 size, Vec2 pos) {
    GameObject* g = GameObject::Create(name, parent ? &parent->transform() : nullptr);
    g->AddComponent<RectTransform>()->Place(anchor, size, pos);
    return g;
}

// Anchored to the parent's top centre, so a negative y places the line further down.
Text* Label(GameObject* parent, const std::string& name, Vec2 pos, int px, const std::string& text) {
    GameObject* g = UiObject(parent, name, {0.5f, 1}, {620, 40}, pos);
    auto* t = g->AddComponent<Text>();
    t->fontSize = px;
    t->alignment = TextAlign::MiddleCenter;
    t->raycastTarget = false;
    t->SetText(text);
    return t;
}

void ShowPage(const char* pageName, const std::string& title, const std::vector<std::string>& rows) {
    auto& s = S();
    // Only one page shows at a time, so switching from achievements to the leaderboard removes the
    // first.
    if (GameObject* old = s.page.alive()) Component::Destroy(old);
    if (!Engine::Current()) return;
    GameObject* root = GameObject::Create(pageName);
    Component::DontDestroyOnLoad(root);
    auto* canvas = root->AddComponent<Canvas>();
    canvas->sortingOrder = 9000;
    canvas->fitReference = true;
    root->AddComponent<RectTransform>()->Stretch();
    // The dimmed screen behind the panel takes the presses meant for the game.
    auto* dim = root->AddComponent<Image>();
    dim->color = {0, 0, 0, 0.6f};
    GameObject* panel = UiObject(root, "servicesPanel", {0.5f, 0.5f}, {680, 520}, {});
    auto* back = panel->AddComponent<Image>();
    back->color = {0.1f, 0.12f, 0.18f, 0.96f};
    back->picture = Picture::Named("shape:panel");
    Label(panel, "servicesTitle", {0, -40}, 34, title);
    float y = -100;
    // At most eight rows are drawn: y starts at -100 and falls by 44 to -408 for the eighth,
    // within a panel 520 high. Further rows are left out.
    for (std::size_t i = 0; i < rows.size() && i < 8; ++i, y -= 44)
        Label(panel, "servicesRow" + std::to_string(i), {0, y}, 24, rows[i]);
    GameObject* close = UiObject(panel, "ClosePage", {0.5f, 0}, {220, 64}, {0, 56});
    auto* face = close->AddComponent<Image>();
    face->color = {0.85f, 0.3f, 0.2f, 1};
    face->picture = Picture::Named("shape:pill");
    // Stretch replaces the placement Label gave, so the caption fills the button.
    Label(close, "ClosePageText", {0, -32}, 26, "CLOSE")
        ->gameObject()
        .GetComponent<RectTransform>()
        ->Stretch();
    // The button captures its own page instead of reading the shared state, so it can never close
    // a page opened later.
    Ref<GameObject> self(root);
    close->AddComponent<Button>()->AddListener([self] {
        if (GameObject* g = self.alive()) Component::Destroy(g);
    });
    s.page = root;
}

std::string Percent(double v) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.0f%%", v);
    return buf;
}

}  // namespace

bool Social::Authenticated() {
    return S().authenticated;
}

namespace {

// The outcome is fixed when the call is made, but the flag and the remembered player change only
// when the answer runs. They are set before `done`, so a handler may report a score straight away.
// A failure leaves both as they were.
void SignInAnswer(std::function<void(bool)> done, bool silent) {
    const bool ok = !Services::Config().signInFails;
    Services::Later([done = std::move(done), ok, silent] {
        if (ok) {
            S().authenticated = true;
            PlayerPrefs::SetInt(kPlayerKey, 1);
        }
        Emit("authenticate", silent ? "silent" : "", ok);
        if (done) done(ok);
    });
}

}  // namespace

void Social::Authenticate(std::function<void(bool)> done) {
    SignInAnswer(std::move(done), false);
}

void Social::AuthenticateSilently(std::function<void(bool)> done) {
    if (!RemembersPlayer()) {
        // This answer comes before the function returns, unlike the queued one below, so the
        // caller must be ready for `done` during the call.
        if (done) done(false);
        return;
    }
    SignInAnswer(std::move(done), true);
}

bool Social::RemembersPlayer() {
    return PlayerPrefs::GetInt(kPlayerKey, 0) == 1;
}

void Social::Describe(std::vector<AchievementDescription> descriptions) {
    S().described = std::move(descriptions);
}

void Social::LoadAchievements(std::function<void(const std::vector<Achievement>&)> done) {
    Services::Later([done = std::move(done)] {
        // The sign-in is checked when the answer runs, so one completed after the request still
        // counts.
        const std::vector<Achievement> list = S().authenticated ? Achievements() : std::vector<Achievement>{};
        Emit("achievements", "", static_cast<std::int64_t>(list.size()));
        if (done) done(list);
    });
}

void Social::ReportScore(std::int64_t score, const std::string& board, std::function<void(bool)> done) {
    const bool ok = S().authenticated && !board.empty();
    if (ok) {
        json boards = ReadObject(kBoardsKey);
        auto it = boards.find(board);
        // The order matters: the entry must exist and be an integer before it is read. With 120
        // kept, a report of 90 changes nothing and 150 replaces it; a first score is kept even
        // when negative. The caller hears success in each case.
        if (it == boards.end() || !it->is_number_integer() || it->get<std::int64_t>() < score) {
            boards[board] = score;
            WriteObject(kBoardsKey, boards);
        }
    }
    Emit("score", board, ok ? TraceValue(score) : TraceValue(nullptr));
    Answer(std::move(done), ok);
}

void Social::ReportProgress(const std::string& achievement, double progress, std::function<void(bool)> done) {
    const bool ok = S().authenticated && !achievement.empty();
    if (ok) {
        json list = ReadObject(kAchievementsKey);
        auto it = list.find(achievement);
        // Progress never goes back.
        if (it == list.end() || !it->is_number() || it->get<double>() < progress) {
            // The kept value stays within 0 to 100: a first report of 140 is stored as 100 and one
            // of -5 as 0. The trace below carries the number as reported.
            list[achievement] = std::clamp(progress, 0.0, 100.0);
            WriteObject(kAchievementsKey, list);
        }
    }
    Emit("progress", achievement, ok ? TraceValue(progress) : TraceValue(nullptr));
    Answer(std::move(done), ok);
}

void Social::ShowAchievementsUI() {
    Emit("show", "achievements", S().authenticated);
    if (!S().authenticated) return;  // the SDK has no screens for a player who is not signed in
    // A null pointer means nothing was reported for that achievement, which reads as locked, as
    // does a progress of 0. A progress of 42.4 reads as "42%".
    auto state = [](const Achievement* a) {
        if (!a || a->percentCompleted <= 0) return std::string("locked");
        return a->completed() ? std::string("unlocked") : Percent(a->percentCompleted);
    };
    const std::vector<Achievement> kept = Achievements();
    // The returned pointer leads into `kept`, which must stay unchanged while the rows are built.
    auto find = [&](const std::string& id) -> const Achievement* {
        auto it = std::find_if(kept.begin(), kept.end(), [&](const Achievement& a) { return a.id == id; });
        return it == kept.end() ? nullptr : &*it;
    };
    std::vector<std::string> rows;
    for (const AchievementDescription& d : S().described) rows.push_back(d.title + "   " + state(find(d.id)));
    // Reported achievements without a description come after the described ones, so none is listed
    // twice.
    for (const Achievement& a : kept) {
        const auto& described = S().described;
        if (std::none_of(described.begin(), described.end(), [&](const auto& d) { return d.id == a.id; }))
            rows.push_back(a.id + "   " + state(&a));
    }
    if (rows.empty()) rows = {"No achievements yet"};
    ShowPage("achievementsPage", "Achievements", rows);
}

void Social::ShowLeaderboardUI() {
    Emit("show", "leaderboard", S().authenticated);
    if (!S().authenticated) return;
    std::vector<std::string> rows;
    // Only this player's scores are known here, so every row has rank 1.
    for (const auto& [board, score] : BestScores()) rows.push_back("1.  You   " + std::to_string(score));
    if (rows.empty()) rows = {"No scores yet"};
    ShowPage("leaderboardPage", "Best Player", rows);
}

// Entries that are not numbers are skipped. The list comes out sorted by identifier, since the
// JSON object keeps its keys in order, not in the order of the reports.
std::vector<Achievement> Social::Achievements() {
    std::vector<Achievement> out;
    const json list = ReadObject(kAchievementsKey);
    for (auto it = list.begin(); it != list.end(); ++it)
        if (it->is_number()) out.push_back({.id = it.key(), .percentCompleted = it->get<double>()});
    return out;
}

std::vector<std::pair<std::string, std::int64_t>> Social::BestScores() {
    std::vector<std::pair<std::string, std::int64_t>> out;
    const json boards = ReadObject(kBoardsKey);
    for (auto it = boards.begin(); it != boards.end(); ++it)
        if (it->is_number_integer()) out.emplace_back(it.key(), it->get<std::int64_t>());
    return out;
}

// Resets only the run's state: the descriptions, the remembered player and the kept progress and
// scores stay. The page reference is dropped without destroying the object.
void Social::Start() {
    auto& s = S();
    s.authenticated = false;
    s.page.reset();
}

}  // namespace rl::sdk::games

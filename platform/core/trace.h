#pragma once
// The trace: every observable event of a run, as named events with typed fields.
// The runner writes them as JSON Lines and scripts wait for them; tests subscribe.
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

namespace rl {

using TraceValue =
    std::variant<std::nullptr_t, bool, std::int64_t, double, std::string, std::vector<std::string>>;

struct TraceField {
    std::string key;
    TraceValue value;

    TraceField(std::string k, std::nullptr_t) : key(std::move(k)), value(nullptr) {}
    TraceField(std::string k, bool v) : key(std::move(k)), value(v) {}
    TraceField(std::string k, int v) : key(std::move(k)), value(std::int64_t{v}) {}
    TraceField(std::string k, long v) : key(std::move(k)), value(std::int64_t{v}) {}
    TraceField(std::string k, long long v) : key(std::move(k)), value(std::int64_t{v}) {}
    TraceField(std::string k, unsigned v) : key(std::move(k)), value(std::int64_t{v}) {}
    TraceField(std::string k, float v) : key(std::move(k)), value(double{v}) {}
    TraceField(std::string k, double v) : key(std::move(k)), value(v) {}
    TraceField(std::string k, const char* v) : key(std::move(k)), value(std::string(v)) {}
    TraceField(std::string k, std::string_view v) : key(std::move(k)), value(std::string(v)) {}
    TraceField(std::string k, std::string v) : key(std::move(k)), value(std::move(v)) {}
    TraceField(std::string k, std::vector<std::string> v) : key(std::move(k)), value(std::move(v)) {}
};

struct TraceEvent {
    std::int64_t frame = 0;
    double time = 0;  // game clock when the event happened
    std::string ev;
    std::vector<TraceField> fields;

    // The field's value, or nullptr when the event has no such field.
    const TraceValue* Find(std::string_view key) const;
    // One JSON object: {"f":..,"t":..,"ev":..,<fields>}.
    std::string ToJson() const;
};

// JSON text of a value, with the quotes of a string left off (how scripts compare values); a list
// is its JSON array.
std::string TraceValueText(const TraceValue& v);

class Trace {
public:
    using Listener = std::function<void(const TraceEvent&)>;

    static void Emit(std::string_view ev, std::initializer_list<TraceField> fields = {});
    static void Emit(std::string_view ev, std::vector<TraceField> fields);

    // Listeners see every event in order. The returned id removes one again.
    static int Subscribe(Listener fn);
    static void Unsubscribe(int id);
    static bool HasListeners();

    // Where "f" and "t" come from; the engine installs these.
    static void SetClock(std::function<std::int64_t()> frame, std::function<double()> time);
};

}  // namespace rl

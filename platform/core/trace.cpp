/*
 * Builds trace events and passes them to the subscribed listeners within the emitting call. The
 * listeners and the two clock functions live in one TraceState service of the current run context.
 * Emit stamps an event from those clocks and runs the listeners in subscription order; ToJson and
 * TraceValueText turn events and values into text.
 */
#include "platform/core/trace.h"

#include <nlohmann/json.hpp>

#include <algorithm>

#include "platform/core/context.h"

namespace rl {
namespace {

struct TraceState {
    std::vector<std::pair<int, Trace::Listener>> listeners;
    int nextId = 1;
    std::function<std::int64_t()> frame;
    std::function<double()> time;
};

TraceState& State() {
    return Context::Current().Service<TraceState>();
}

nlohmann::json ToJsonValue(const TraceValue& v) {
    return std::visit(
        [](const auto& x) -> nlohmann::json {
            using T = std::decay_t<decltype(x)>;
            if constexpr (std::is_same_v<T, std::nullptr_t>)
                return nullptr;
            else
                return x;
        },
        v);
}

}  // namespace

const TraceValue* TraceEvent::Find(std::string_view key) const {
    for (const auto& f : fields)
        if (f.key == key) return &f.value;
    return nullptr;
}

std::string TraceEvent::ToJson() const {
    nlohmann::ordered_json j;
    j["f"] = frame;
    j["t"] = time;
    j["ev"] = ev;
    for (const auto& f : fields) j[f.key] = ToJsonValue(f.value);
    // Bytes that are not valid UTF-8 are replaced; dump's default handler would throw on them.
    return j.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

std::string TraceValueText(const TraceValue& v) {
    if (const auto* s = std::get_if<std::string>(&v)) return *s;
    return ToJsonValue(v).dump();
}

void Trace::Emit(std::string_view ev, std::initializer_list<TraceField> fields) {
    // Checked before the fields are copied into a vector, so an event nobody hears skips that
    // copy.
    if (State().listeners.empty()) return;
    Emit(ev, std::vector<TraceField>(fields));
}

void Trace::Emit(std::string_view ev, std::vector<TraceField> fields) {
    auto& s = State();
    if (s.listeners.empty()) return;
    TraceEvent e;
    // Until SetClock installs a clock function, its stamp is 0.
    e.frame = s.frame ? s.frame() : 0;
    e.time = s.time ? s.time() : 0.0;
    e.ev = std::string(ev);
    e.fields = std::move(fields);
    // A listener may subscribe or unsubscribe while it runs; call a snapshot.
    auto snapshot = s.listeners;
    // A listener removed during this loop still gets this event; one added now misses it.
    for (auto& [id, fn] : snapshot) fn(e);
}

int Trace::Subscribe(Listener fn) {
    auto& s = State();
    // Ids count up from 1 and are not reused, so a stale id removes nothing.
    int id = s.nextId++;
    s.listeners.emplace_back(id, std::move(fn));
    return id;
}

void Trace::Unsubscribe(int id) {
    auto& l = State().listeners;
    l.erase(std::remove_if(l.begin(), l.end(), [id](const auto& p) { return p.first == id; }), l.end());
}

bool Trace::HasListeners() {
    return !State().listeners.empty();
}

void Trace::SetClock(std::function<std::int64_t()> frame, std::function<double()> time) {
    State().frame = std::move(frame);
    State().time = std::move(time);
}

}  // namespace rl

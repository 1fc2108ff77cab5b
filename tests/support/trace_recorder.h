#pragma once
// The trace in tests, without a world: a Subscription is any listener for the scope it lives in; a
// TraceRecorder keeps the events (or those it is told to keep) for as long as it lives. The test
// world (test_world.h) has one recording everything.
#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "platform/core/trace.h"

namespace rl::test {

// A trace listener for as long as this lives.
class Subscription {
public:
    explicit Subscription(Trace::Listener fn) : id_(Trace::Subscribe(std::move(fn))) {}
    ~Subscription() { Trace::Unsubscribe(id_); }
    Subscription(const Subscription&) = delete;
    Subscription& operator=(const Subscription&) = delete;

private:
    int id_;
};

// Every trace event (or those `keep` accepts) from construction on.
class TraceRecorder {
public:
    using Fields = std::map<std::string, std::string>;

    TraceRecorder() : TraceRecorder(nullptr) {}
    explicit TraceRecorder(std::function<bool(const TraceEvent&)> keep)
        : subscription_([this, keep = std::move(keep)](const TraceEvent& e) {
              if (!keep || keep(e)) events_.push_back(e);
          }) {}

    // The events named `ev` whose fields read the given texts (TraceValueText), in order.
    std::vector<TraceEvent> Events(const std::string& ev, const Fields& fields = {}) const {
        std::vector<TraceEvent> out;
        for (const auto& e : events_) {
            if (e.ev != ev) continue;
            bool all = true;
            for (const auto& [k, v] : fields) all = all && Field(e, k) == v;
            if (all) out.push_back(e);
        }
        return out;
    }
    const std::vector<TraceEvent>& all() const { return events_; }
    void Clear() { events_.clear(); }

    // A field's text, or "<none>" when the event has no such field.
    static std::string Field(const TraceEvent& e, const std::string& key) {
        const TraceValue* v = e.Find(key);
        return v ? TraceValueText(*v) : "<none>";
    }

private:
    std::vector<TraceEvent> events_;
    Subscription subscription_;  // last: it goes first, before the events it writes to
};

}  // namespace rl::test

/*
 * Turns requests into motions held by one driver component per engine, and moves objects along
 * them frame by frame. A request is parsed, traced if asked, and queued with its start time; the
 * driver is created on first use and registers Advance as an engine system. When a motion's delay
 * is over, Begin takes the axes it names from older motions and captures the starting point, and
 * later frames seek its curve. Finished or stopped motions are only marked done, and Advance
 * erases them at the end of its pass.
 */
#include "platform/tween/tween.h"

#include <tweeny/tweeny.h>
#include <cstdint>  // tweeny needs it and does not include it

#include <algorithm>
#include <array>
#include <charconv>
#include <memory>
#include <optional>
#include <vector>

#include "platform/core/engine.h"
#include "platform/core/gameobject.h"
#include "platform/core/log.h"
#include "platform/core/time.h"
#include "platform/core/trace.h"
#include "platform/ui/rect_transform.h"

namespace rl {
namespace {

// Slack for rounding in accumulated time, applied to seconds at the start check and to the
// progress fraction at the end check.
constexpr double kEps = 1e-9;
using Curve = tweeny::tween<float, float, float>;
using Axes = std::array<std::optional<float>, 3>;

struct Motion {
    // Request order, which settles who owns an axis; a start time would not do, since an older
    // request may have the longer delay.
    std::uint64_t seq = 0;
    Ref<GameObject> obj;
    Tween::Kind kind = Tween::Kind::Move;
    // An empty axis was either not named or has been taken over by a newer motion; axes are
    // removed but never added back.
    Axes to;
    bool local = false;
    double startAt = 0;  // game time when the delay is over
    double time = 0;
    Ease ease = Ease::linear;
    bool started = false;
    bool done = false;
    // Empty until Begin, because the starting point is not known before then.
    std::optional<Curve> curve;

    bool HasAxes() const { return to[0] || to[1] || to[2]; }
};

// Where a motion reads and writes its three values.
struct Channel {
    GameObject& g;
    const Motion& m;

    // Only moves go through the RectTransform; scaling a UI object still uses its transform.
    RectTransform* Ui() const {
        return m.kind == Tween::Kind::Move ? g.GetComponent<RectTransform>() : nullptr;
    }

    Vec3 Get() const {
        Transform& t = g.transform();
        if (m.kind == Tween::Kind::Scale) return t.localScale;
        if (RectTransform* rt = Ui())
            return {rt->anchoredPosition.x, rt->anchoredPosition.y, t.localPosition.z};
        return m.local ? t.localPosition : t.position();
    }

    // Reads the current value first and replaces just the owned axes, so what other motions or
    // game code wrote to the rest survives.
    void Set(const std::array<float, 3>& v) const {
        Vec3 cur = Get();
        float* out[3] = {&cur.x, &cur.y, &cur.z};
        for (int i = 0; i < 3; ++i)
            if (m.to[i]) *out[i] = v[i];
        Transform& t = g.transform();
        if (m.kind == Tween::Kind::Scale) {
            t.localScale = cur;
        } else if (RectTransform* rt = Ui()) {
            rt->anchoredPosition = {cur.x, cur.y};
            t.localPosition.z = cur.z;
        } else if (m.local) {
            t.localPosition = cur;
        } else {
            t.SetPosition(cur);
        }
    }
};

// Keeps the motions of one engine and advances them from an engine system. It sits on an object
// kept across scene changes, so the motions go when the engine goes.
class TweenDriver : public Component {
public:
    std::vector<Motion> motions;
    std::uint64_t nextSeq = 1;
    int system = 0;

    // The system must be removed along with the driver; 0 means none was registered.
    void OnDestroy() override {
        if (Engine* e = Engine::Current(); e && system) e->RemoveSystem(system);
        motions.clear();
    }

    void Advance() {
        const double now = Time::time();
        for (Motion& m : motions) {
            GameObject* g = m.obj.alive();
            if (!g || m.done) {
                m.done = true;
                continue;
            }
            if (!m.started) {
                // Still waiting, so it has not yet taken axes from older motions, which keep
                // running.
                if (now < m.startAt - kEps) continue;
                Begin(m, *g);
            }
            // Nothing left to drive: the request named no axis, or newer motions took them all.
            if (!m.HasAxes()) {
                m.done = true;
                continue;
            }
            // Counted from the due time, not from the frame that noticed it, so a late frame does
            // not stretch the motion. Asked at 2.0 with delay 0.5 and time 2, it is due at 2.5,
            // and at 3.0 progress is 0.25.
            const double p = m.time > 0 ? (now - m.startAt) / m.time : 1.0;
            // The end is written from the target rather than the curve, so it lands exactly; the
            // zeros stand for unowned axes, which Set skips.
            if (p >= 1.0 - kEps) {
                Channel{*g, m}.Set({m.to[0].value_or(0), m.to[1].value_or(0), m.to[2].value_or(0)});
                m.done = true;
            } else {
                // The curve exists here, since a motion that still has axes had them when it
                // began. The clamp covers a start let in slightly early by kEps.
                Channel{*g, m}.Set(m.curve->seek(static_cast<float>(std::max(p, 0.0))));
            }
        }
        std::erase_if(motions, [](const Motion& m) { return m.done; });
    }

private:
    // With an older motion to x=5 y=5 and a newer one to y=0, the older keeps only x once the
    // newer begins. An older motion that begins later takes nothing back, as only lower seq values
    // lose axes.
    void Begin(Motion& m, GameObject& g) {
        m.started = true;
        // The latest request wins the axes it names.
        for (Motion& other : motions)
            if (other.seq < m.seq && other.obj == m.obj && other.kind == m.kind)
                for (int i = 0; i < 3; ++i)
                    if (m.to[i]) other.to[i].reset();
        if (!m.HasAxes()) return;
        // Read after any wait, so movement during the delay does not make the object jump back.
        const Vec3 from = Channel{g, m}.Get();
        const EaseFunction fn = EaseFunctionOf(m.ease);
        // Unnamed axes run from their value to itself as filler. The 1000 is nominal: Advance
        // seeks by fraction, so real seconds never reach the curve.
        m.curve = tweeny::from(from.x, from.y, from.z)
                      .to(m.to[0].value_or(from.x), m.to[1].value_or(from.y), m.to[2].value_or(from.z))
                      .during(1000)
                      .via(fn, fn, fn);
    }
};

// One driver per engine, kept by the engine; it reads empty once the engine's objects are gone.
struct DriverOfEngine {
    Ref<TweenDriver> driver;
};

// Looks up without creating, so Stop and Count do not bring a driver into being.
TweenDriver* Current() {
    const Engine* e = Engine::Current();
    const DriverOfEngine* slot = e ? e->FindService<DriverOfEngine>() : nullptr;
    return slot ? slot->driver.alive() : nullptr;
}

TweenDriver* Driver() {
    if (TweenDriver* d = Current()) return d;
    Engine* e = Engine::Current();
    if (!e) return nullptr;
    GameObject* g = e->CreateObject("TweenDriver");
    e->DontDestroyOnLoad(g);
    auto* d = g->AddComponent<TweenDriver>();
    Ref<TweenDriver> ref(d);
    // Holds a Ref rather than the raw pointer, so a call that comes after the driver's death does
    // nothing.
    d->system = e->AddSystem(Phase::AfterWaits, [ref] {
        if (TweenDriver* live = ref.alive()) live->Advance();
    });
    // A slot left by a driver that has died is reused and pointed at the new one.
    DriverOfEngine* slot = e->FindService<DriverOfEngine>();
    if (!slot) slot = &e->AddService(std::make_unique<DriverOfEngine>());
    slot->driver = ref;
    return d;
}

struct Request {
    std::array<std::optional<double>, 3> to;  // as written, for the trace
    bool local = false;
    double time = 1;
    double delay = 0;
    Ease ease = Ease::linear;
};

// Keys not looked up here are ignored without a warning. A negative time is kept, and Advance
// treats it as a jump; a negative delay becomes 0.
Request Read(const TweenArgs& args) {
    auto find = [&](std::string_view name) -> const TweenArg* {
        auto it = args.find(name);
        return it == args.end() ? nullptr : &it->second;
    };
    auto wrong = [](std::string_view name, std::string_view type) {
        Debug::LogWarning("tween: \"" + std::string(name) + "\" takes " + std::string(type) + "; ignored");
    };
    auto number = [&](std::string_view name) -> std::optional<double> {
        const TweenArg* a = find(name);
        if (!a) return std::nullopt;
        if (auto n = a->number()) return n;
        wrong(name, "a number");
        return std::nullopt;
    };
    Request r;
    const char* axes[3] = {"x", "y", "z"};
    for (int i = 0; i < 3; ++i) r.to[i] = number(axes[i]);
    if (const TweenArg* a = find("islocal")) {
        if (auto f = a->flag())
            r.local = *f;
        else
            wrong("islocal", "true or false");
    }
    r.time = number("time").value_or(1.0);
    r.delay = std::max(0.0, number("delay").value_or(0.0));
    if (const TweenArg* a = find("easetype")) {
        // Null for a value that is not text, so a wrong type and an unknown name end in the same
        // warning and stay linear.
        const std::string* name = a->text();
        auto e = name ? EaseFromName(*name) : std::nullopt;
        if (e)
            r.ease = *e;
        else
            wrong("easetype", "the name of an ease curve");
    }
    return r;
}

// Skips unnamed axes: x 1 and z 0.5 give "x=1 z=0.5", and no axes give an empty text.
std::string AxesText(const std::array<std::optional<double>, 3>& to) {
    std::string out;
    const char* names[3] = {"x", "y", "z"};
    for (int i = 0; i < 3; ++i) {
        if (!to[i]) continue;
        if (!out.empty()) out += ' ';
        out += names[i];
        out += '=';
        out += Tween::NumberText(*to[i]);
    }
    return out;
}

void Start(GameObject* obj, Tween::Kind kind, const TweenArgs& args, bool traced) {
    if (!obj) return;
    Request r = Read(args);
    if (traced)
        Tween::TraceRequest(*obj, kind == Tween::Kind::Move ? "move" : "scale", AxesText(r.to), r.time,
                            r.delay, EaseName(r.ease));
    TweenDriver* d = Driver();
    if (!d) return;
    Motion m;
    m.seq = d->nextSeq++;
    m.obj = obj;
    m.kind = kind;
    for (int i = 0; i < 3; ++i)
        if (r.to[i]) m.to[i] = static_cast<float>(*r.to[i]);
    m.local = r.local;
    // Fixed at request time, so the delay runs from the call and not from the next Advance.
    m.startAt = Time::time() + r.delay;
    m.time = r.time;
    m.ease = r.ease;
    d->motions.push_back(std::move(m));
}

}  // namespace

TweenArg::TweenArg(float v) : v_(Tween::Decimal(v)) {}

std::optional<double> TweenArg::number() const {
    if (const double* d = std::get_if<double>(&v_)) return *d;
    return std::nullopt;
}

std::optional<bool> TweenArg::flag() const {
    if (const bool* b = std::get_if<bool>(&v_)) return *b;
    return std::nullopt;
}

const std::string* TweenArg::text() const {
    return std::get_if<std::string>(&v_);
}

void Tween::MoveTo(GameObject* obj, const TweenArgs& args) {
    Start(obj, Kind::Move, args, true);
}

void Tween::ScaleTo(GameObject* obj, const TweenArgs& args) {
    Start(obj, Kind::Scale, args, true);
}

void Tween::MoveToUntraced(GameObject* obj, const TweenArgs& args) {
    Start(obj, Kind::Move, args, false);
}

// Marks rather than erases; Count leaves marked motions out at once, and the next Advance removes
// them.
void Tween::Stop(GameObject* obj) {
    if (TweenDriver* d = Current())
        for (Motion& m : d->motions)
            if (m.obj.get() == obj) m.done = true;
}

int Tween::Count(const GameObject* obj) {
    TweenDriver* d = Current();
    if (!d || !obj) return 0;
    return static_cast<int>(std::count_if(d->motions.begin(), d->motions.end(),
                                          [&](const Motion& m) { return !m.done && m.obj.get() == obj; }));
}

void Tween::TraceRequest(const GameObject& obj, std::string_view kind, std::string to, double time,
                         double delay, std::string_view ease) {
    Trace::Emit("tween", {{"obj", obj.name},
                          {"kind", kind},
                          {"to", std::move(to)},
                          {"time", time},
                          {"delay", delay},
                          {"ease", ease}});
}

// Prints the shortest text that identifies the float, then parses that text as a double; widening
// directly would carry the float's rounding error along.
double Tween::Decimal(float v) {
    char buf[32];
    auto end = std::to_chars(buf, buf + sizeof buf, v).ptr;
    double d = v;
    std::from_chars(buf, end, d);
    return d;
}

std::string Tween::NumberText(double v) {
    // Negative zero compares equal to 0, so this assignment drops its sign.
    if (v == 0) v = 0;  // no "-0"
    // The shortest form of a double needs at most 24 characters, so 32 are enough.
    char buf[32];
    auto end = std::to_chars(buf, buf + sizeof buf, v).ptr;
    return std::string(buf, end);
}

}  // namespace rl

#pragma once
// The run context: the services one run shares. The platform's static APIs (Engine::Current, Time,
// Input, Trace, Random, DateTime and Culture, Store, Http, UrlOpener, Audio, the SDK stand-ins,
// Console, AppOptions) read and write the current context, so game code calls them as before.
//
// The runner makes one when it opens its services; a test makes one in a line (`rl::Context
// context;`, and the test world does). A context is current from its construction to its
// destruction, then the one it was made in is current again: they nest like scopes, and engines
// and objects belong to the context they were made in. Without any, a process-wide default
// context is current.
//
// A new context starts fresh (clock at 0, no trace listeners, no store, seed 0x5eed, the
// environment's culture...), except for the registries (scenes, templates, console commands,
// options): those it takes from the context it was made in, so what the program registers at
// start-up is there in every run, and what a test registers goes with its context.
//
// A module keeps its state as a service of its own type, made on first use and destroyed with the
// context in the reverse order of making:
//     struct OpenerState { ... };
//     OpenerState& S() { return Context::Current().Service<OpenerState>(); }
// A registry that new contexts take over derives from InheritedService (and is copyable).
#include <memory>
#include <type_traits>

#include "platform/core/object.h"
#include "platform/core/services.h"
#include "platform/core/time.h"

namespace rl {

class Engine;
class Store;

// Marks a service that a new context starts from a copy of (its registries).
struct InheritedService {};

class Context {
public:
    Context();
    ~Context();
    Context(const Context&) = delete;
    Context& operator=(const Context&) = delete;

    static Context& Current() { return current_ ? *current_ : Default(); }

    // The service of type T, made on first use (from the enclosing context's, for registries).
    template <class T>
    T& Service() {
        if (T* t = services_.Find<T>()) return *t;
        if constexpr (std::is_base_of_v<InheritedService, T>) {
            if (parent_) return services_.Add(std::make_unique<T>(parent_->Service<T>()));
        }
        return services_.Add(std::make_unique<T>());
    }
    template <class T>
    T* FindService() const {
        return services_.Find<T>();
    }

    // Kept in the context itself, for the frame's most frequent reads.
    Engine* engine = nullptr;  // the running engine (Engine::Current)
    Store* store = nullptr;    // the profile store the game reads and writes (Store::Current)
    ObjectTable objects;       // every object's handle slot (Ref, Object::Lookup)
    GameClock clock;           // the game and real clocks (Time)

private:
    struct Root {};
    explicit Context(Root);
    static Context& Default();
    static void MakeCurrent(Context* c);  // and its object table

    static inline Context* current_ = nullptr;
    Context* previous_ = nullptr;  // current before this one
    Context* parent_ = nullptr;    // where registries come from (nullptr for the default)
    ServiceTable services_;        // last: the services go before the objects and clocks
};

}  // namespace rl

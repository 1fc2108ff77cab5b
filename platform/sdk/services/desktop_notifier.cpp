/*
 * Passes title and body pairs from callers to one detached thread, which makes the libnotify
 * calls. Show goes through Worker, whose first call looks for a session bus, loads the library and
 * starts the thread; the outcome, a queue or null, is kept for the rest of the process. The queue
 * is the meeting point of the two sides, guarded by its mutex and owned jointly through a shared
 * pointer.
 */
#include "platform/sdk/services/desktop_notifier.h"

#include <dlfcn.h>

#include <condition_variable>
#include <cstdlib>
#include <deque>
#include <filesystem>
#include <memory>
#include <mutex>
#include <thread>
#include <utility>

#include "platform/core/log.h"

namespace rl::sdk {
namespace {

// The few libnotify and GObject entries used, by their C signatures.
using NotifyInit = int (*)(const char* appName);
using NotificationNew = void* (*)(const char* summary, const char* body, const char* icon);
using NotificationShow = int (*)(void* notification, void** error);
using ObjectUnref = void (*)(void* object);
using ErrorFree = void (*)(void* error);

struct Library {
    NotifyInit init = nullptr;
    NotificationNew create = nullptr;
    NotificationShow show = nullptr;
    ObjectUnref unref = nullptr;
    ErrorFree freeError = nullptr;
};

// Loaded once and never unloaded: the worker may still be in it when the game ends.
const Library* Load() {
    // The initialiser runs once even if threads race to it, so a failed load is remembered as null
    // and not tried again.
    static const Library* lib = []() -> const Library* {
        void* h = dlopen("libnotify.so.4", RTLD_NOW | RTLD_LOCAL);
        if (!h) return nullptr;
        auto* l = new Library;
        l->init = reinterpret_cast<NotifyInit>(dlsym(h, "notify_init"));
        l->create = reinterpret_cast<NotificationNew>(dlsym(h, "notify_notification_new"));
        l->show = reinterpret_cast<NotificationShow>(dlsym(h, "notify_notification_show"));
        // dlsym on a handle also searches that library's dependencies, which is how the GObject
        // and GLib entries are found through libnotify.
        l->unref = reinterpret_cast<ObjectUnref>(dlsym(h, "g_object_unref"));
        l->freeError = reinterpret_cast<ErrorFree>(dlsym(h, "g_error_free"));
        // All five entries or none: Work calls them without null checks.
        if (!l->init || !l->create || !l->show || !l->unref || !l->freeError) {
            delete l;
            return nullptr;
        }
        return l;
    }();
    return lib;
}

// The worker's queue. It is shared with the worker thread, which is detached: a daemon that never
// answers must not hold up the end of the game.
struct Queue {
    std::mutex mutex;
    std::condition_variable ready;
    std::deque<std::pair<std::string, std::string>> items;
};

void Work(std::shared_ptr<Queue> q, const Library* lib) {
    bool initialised = lib->init("Redline") != 0;
    for (;;) {
        std::pair<std::string, std::string> item;
        {
            std::unique_lock lock(q->mutex);
            // The predicate covers both a spurious wake-up and an item queued before the wait
            // began.
            q->ready.wait(lock, [&] { return !q->items.empty(); });
            // Moved out under the lock and shown after its release, so a slow daemon does not
            // block Show.
            item = std::move(q->items.front());
            q->items.pop_front();
        }
        // A failed initialisation is tried again with each item; if it fails once more, that item
        // is dropped.
        if (!initialised && !(initialised = lib->init("Redline") != 0)) continue;
        void* n = lib->create(item.first.c_str(), item.second.c_str(), nullptr);
        if (!n) continue;
        void* error = nullptr;
        lib->show(n, &error);
        if (error) lib->freeError(error);
        lib->unref(n);
    }
}

std::shared_ptr<Queue> Worker() {
    static std::shared_ptr<Queue> queue = []() -> std::shared_ptr<Queue> {
        if (!DesktopNotifier::HasSessionBus()) {
            Debug::Log("notifications: no session bus; desktop notifications are not shown");
            return nullptr;
        }
        const Library* lib = Load();
        if (!lib) {
            Debug::Log("notifications: libnotify is not installed; desktop notifications are not shown");
            return nullptr;
        }
        auto q = std::make_shared<Queue>();
        std::thread(Work, q, lib).detach();
        return q;
    }();
    return queue;
}

}  // namespace

bool DesktopNotifier::HasSessionBus() {
    // A variable that is set but empty counts as unset.
    if (const char* a = std::getenv("DBUS_SESSION_BUS_ADDRESS"); a && *a) return true;
    const char* run = std::getenv("XDG_RUNTIME_DIR");
    std::error_code ec;
    return run && *run && std::filesystem::exists(std::filesystem::path(run) / "bus", ec);
}

void DesktopNotifier::Show(const std::string& title, const std::string& body) {
    std::shared_ptr<Queue> q = Worker();
    if (!q) return;
    {
        std::lock_guard lock(q->mutex);
        q->items.emplace_back(title, body);
    }
    // Notified after the lock is released, so the woken worker does not run straight into a held
    // mutex.
    q->ready.notify_one();
}

}  // namespace rl::sdk

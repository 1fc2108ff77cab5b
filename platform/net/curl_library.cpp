// libcurl, loaded when it is first needed instead of with the program. Loading it and the
// libraries it stands on (TLS, name lookup, compression: two dozen of them) and running their set-up
// costs a start about 11 ms before the first frame; the game asks for its first address only after
// it. The curl functions the game calls are defined here and forward to the loaded library; when it
// cannot be loaded, each one fails as curl itself does when it cannot set up (an error code, a
// null handle); Load says why.
#include "platform/net/curl_library.h"

#include <curl/curl.h>

#include <cstdarg>
#include <mutex>
#include <string>

#include "platform/core/late_library.h"

namespace rl::curl_library {
namespace {

// The curl functions the game calls, each named once: the table's fields, their types (curl's own
// declarations) and their lookup follow from this list.
#define REDLINE_CURL_FUNCTIONS(X) \
    X(global_init)                \
    X(global_cleanup)             \
    X(easy_init)                  \
    X(easy_cleanup)               \
    X(easy_setopt)                \
    X(easy_getinfo)               \
    X(easy_strerror)              \
    X(easy_escape)                \
    X(free)                       \
    X(slist_append)               \
    X(slist_free_all)             \
    X(url)                        \
    X(url_cleanup)                \
    X(url_set)                    \
    X(url_get)                    \
    X(multi_init)                 \
    X(multi_cleanup)              \
    X(multi_add_handle)           \
    X(multi_remove_handle)        \
    X(multi_perform)              \
    X(multi_poll)                 \
    X(multi_wakeup)               \
    X(multi_info_read)

struct Api {
#define REDLINE_CURL_FIELD(name) decltype(&::curl_##name) name = nullptr;
    REDLINE_CURL_FUNCTIONS(REDLINE_CURL_FIELD)
#undef REDLINE_CURL_FIELD
};

struct Loaded {
    std::once_flag once;
    bool ok = false;
    std::string error;
    Api api{};
};

Loaded& L() {
    static Loaded l;
    return l;
}

void LoadNow(Loaded& l) {
    std::string why;
    void* lib = OpenLateLibrary("libcurl.so.4", why);
    if (!lib) {
        l.error = "libcurl cannot be loaded: " + why;
        return;
    }
    std::string missing;
#define REDLINE_CURL_BIND(name) BindLateFunction(lib, l.api.name, "curl_" #name, missing);
    REDLINE_CURL_FUNCTIONS(REDLINE_CURL_BIND)
#undef REDLINE_CURL_BIND
    if (!missing.empty()) {
        l.error = "libcurl has no " + missing + " (libcurl 7.80 or later is needed)";
        return;  // the library stays loaded: its set-up may not be undone safely
    }
    l.ok = true;
}

// The loaded functions, or nullptr when libcurl could not be loaded.
const Api* A() {
    Loaded& l = L();
    std::call_once(l.once, [&l] { LoadNow(l); });
    return l.ok ? &l.api : nullptr;
}

}  // namespace

bool Load(std::string* error) {
    const bool ok = A() != nullptr;
    if (!ok && error) *error = L().error;
    return ok;
}

}  // namespace rl::curl_library

using rl::curl_library::A;

extern "C" {

CURLcode curl_global_init(long flags) {
    return A() ? A()->global_init(flags) : CURLE_FAILED_INIT;
}

void curl_global_cleanup(void) {
    if (A()) A()->global_cleanup();
}

CURL* curl_easy_init(void) {
    return A() ? A()->easy_init() : nullptr;
}

void curl_easy_cleanup(CURL* h) {
    if (A()) A()->easy_cleanup(h);
}

// The value's type follows from the option's number: longs, then pointers to data, then pointers to
// functions, then sizes, then blobs (curl's own CURLOPTTYPE_* ranges).
CURLcode(curl_easy_setopt)(CURL* h, CURLoption option, ...) {
    if (!A()) return CURLE_FAILED_INIT;
    va_list ap;
    va_start(ap, option);
    CURLcode r = CURLE_BAD_FUNCTION_ARGUMENT;
    const int o = static_cast<int>(option);
    if (o < CURLOPTTYPE_OBJECTPOINT)
        r = A()->easy_setopt(h, option, va_arg(ap, long));
    else if (o < CURLOPTTYPE_FUNCTIONPOINT)
        r = A()->easy_setopt(h, option, va_arg(ap, void*));
    else if (o < CURLOPTTYPE_OFF_T)
        r = A()->easy_setopt(h, option, va_arg(ap, void (*)()));
    else if (o < CURLOPTTYPE_BLOB)
        r = A()->easy_setopt(h, option, va_arg(ap, curl_off_t));
    else
        r = A()->easy_setopt(h, option, va_arg(ap, void*));
    va_end(ap);
    return r;
}

// Every CURLINFO takes a pointer to where the answer goes.
CURLcode(curl_easy_getinfo)(CURL* h, CURLINFO info, ...) {
    if (!A()) return CURLE_FAILED_INIT;
    va_list ap;
    va_start(ap, info);
    void* out = va_arg(ap, void*);
    va_end(ap);
    return A()->easy_getinfo(h, info, out);
}

const char* curl_easy_strerror(CURLcode code) {
    return A() ? A()->easy_strerror(code) : "libcurl is not loaded";
}

char* curl_easy_escape(CURL* h, const char* s, int length) {
    return A() ? A()->easy_escape(h, s, length) : nullptr;
}

void curl_free(void* p) {
    if (p && A()) A()->free(p);
}

struct curl_slist* curl_slist_append(struct curl_slist* list, const char* text) {
    return A() ? A()->slist_append(list, text) : nullptr;
}

void curl_slist_free_all(struct curl_slist* list) {
    if (list && A()) A()->slist_free_all(list);
}

CURLU* curl_url(void) {
    return A() ? A()->url() : nullptr;
}

void curl_url_cleanup(CURLU* u) {
    if (u && A()) A()->url_cleanup(u);
}

CURLUcode curl_url_set(CURLU* u, CURLUPart what, const char* part, unsigned int flags) {
    return A() ? A()->url_set(u, what, part, flags) : CURLUE_OUT_OF_MEMORY;
}

CURLUcode curl_url_get(CURLU* u, CURLUPart what, char** part, unsigned int flags) {
    return A() ? A()->url_get(u, what, part, flags) : CURLUE_OUT_OF_MEMORY;
}

CURLM* curl_multi_init(void) {
    return A() ? A()->multi_init() : nullptr;
}

CURLMcode curl_multi_cleanup(CURLM* m) {
    return A() ? A()->multi_cleanup(m) : CURLM_BAD_HANDLE;
}

CURLMcode curl_multi_add_handle(CURLM* m, CURL* h) {
    return A() ? A()->multi_add_handle(m, h) : CURLM_BAD_HANDLE;
}

CURLMcode curl_multi_remove_handle(CURLM* m, CURL* h) {
    return A() ? A()->multi_remove_handle(m, h) : CURLM_BAD_HANDLE;
}

CURLMcode curl_multi_perform(CURLM* m, int* running) {
    return A() ? A()->multi_perform(m, running) : CURLM_BAD_HANDLE;
}

CURLMcode curl_multi_poll(CURLM* m, struct curl_waitfd extra[], unsigned int n, int timeoutMs, int* ret) {
    return A() ? A()->multi_poll(m, extra, n, timeoutMs, ret) : CURLM_BAD_HANDLE;
}

CURLMcode curl_multi_wakeup(CURLM* m) {
    return A() ? A()->multi_wakeup(m) : CURLM_BAD_HANDLE;
}

CURLMsg* curl_multi_info_read(CURLM* m, int* left) {
    return A() ? A()->multi_info_read(m, left) : nullptr;
}

}  // extern "C"

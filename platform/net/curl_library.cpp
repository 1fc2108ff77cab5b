// libcurl, loaded when it is first needed instead of with the program. Loading it and the
// libraries it stands on (TLS, name lookup, compression: two dozen of them) and running their set-up
// costs a start about 11 ms before the first frame; the game asks for its first address only after
// it. The curl functions the game calls are defined here and forward to the loaded library; when it
// cannot be loaded, each one fails as curl itself does when it cannot set up (an error code, a
// null handle); Load says why.
#include "platform/net/curl_library.h"

#include <curl/curl.h>
#include <dlfcn.h>

#include <cstdarg>
#include <mutex>
#include <string>

namespace rl::curl_library {
namespace {

struct Api {
    CURLcode (*global_init)(long);
    void (*global_cleanup)();
    CURL* (*easy_init)();
    void (*easy_cleanup)(CURL*);
    CURLcode (*easy_setopt)(CURL*, CURLoption, ...);
    CURLcode (*easy_getinfo)(CURL*, CURLINFO, ...);
    const char* (*easy_strerror)(CURLcode);
    char* (*easy_escape)(CURL*, const char*, int);
    void (*free)(void*);
    CURLU* (*url)();
    void (*url_cleanup)(CURLU*);
    CURLUcode (*url_set)(CURLU*, CURLUPart, const char*, unsigned int);
    CURLUcode (*url_get)(CURLU*, CURLUPart, char**, unsigned int);
    CURLM* (*multi_init)();
    CURLMcode (*multi_cleanup)(CURLM*);
    CURLMcode (*multi_add_handle)(CURLM*, CURL*);
    CURLMcode (*multi_remove_handle)(CURLM*, CURL*);
    CURLMcode (*multi_perform)(CURLM*, int*);
    CURLMcode (*multi_poll)(CURLM*, struct curl_waitfd[], unsigned int, int, int*);
    CURLMcode (*multi_wakeup)(CURLM*);
    CURLMsg* (*multi_info_read)(CURLM*, int*);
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

template <class F>
bool Find(void* lib, const char* name, F& out, std::string& error) {
    out = reinterpret_cast<F>(dlsym(lib, name));
    if (!out && error.empty()) error = std::string("libcurl has no ") + name;
    return out != nullptr;
}

void LoadNow(Loaded& l) {
    void* lib = dlopen("libcurl.so.4", RTLD_NOW | RTLD_LOCAL);
    if (!lib) {
        const char* e = dlerror();
        l.error = std::string("libcurl cannot be loaded: ") + (e ? e : "not found");
        return;
    }
    Api& a = l.api;
    std::string& e = l.error;
    const bool all =
        Find(lib, "curl_global_init", a.global_init, e) &
        Find(lib, "curl_global_cleanup", a.global_cleanup, e) & Find(lib, "curl_easy_init", a.easy_init, e) &
        Find(lib, "curl_easy_cleanup", a.easy_cleanup, e) & Find(lib, "curl_easy_setopt", a.easy_setopt, e) &
        Find(lib, "curl_easy_getinfo", a.easy_getinfo, e) &
        Find(lib, "curl_easy_strerror", a.easy_strerror, e) &
        Find(lib, "curl_easy_escape", a.easy_escape, e) & Find(lib, "curl_free", a.free, e) &
        Find(lib, "curl_url", a.url, e) & Find(lib, "curl_url_cleanup", a.url_cleanup, e) &
        Find(lib, "curl_url_set", a.url_set, e) & Find(lib, "curl_url_get", a.url_get, e) &
        Find(lib, "curl_multi_init", a.multi_init, e) & Find(lib, "curl_multi_cleanup", a.multi_cleanup, e) &
        Find(lib, "curl_multi_add_handle", a.multi_add_handle, e) &
        Find(lib, "curl_multi_remove_handle", a.multi_remove_handle, e) &
        Find(lib, "curl_multi_perform", a.multi_perform, e) & Find(lib, "curl_multi_poll", a.multi_poll, e) &
        Find(lib, "curl_multi_wakeup", a.multi_wakeup, e) &
        Find(lib, "curl_multi_info_read", a.multi_info_read, e);
    if (!all) {
        l.error += " (libcurl 7.80 or later is needed)";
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

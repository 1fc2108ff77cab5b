#pragma once
// A shared library opened when it is first needed rather than with the program (the program then
// starts without it and what it stands on), its functions looked up by name. Users link
// ${CMAKE_DL_LIBS}.
#include <dlfcn.h>

#include <string>
#include <type_traits>

namespace rl {

// Opens `soname` with its symbols kept to itself; null, with `error` set, when it cannot.
inline void* OpenLateLibrary(const char* soname, std::string& error) {
    void* lib = dlopen(soname, RTLD_NOW | RTLD_LOCAL);
    if (!lib) {
        const char* why = dlerror();
        error = why ? why : std::string(soname) + " cannot be loaded";
    }
    return lib;
}

// Points `fn` at the function `name` of `lib`; a name it lacks is added to `missing` ("a, b").
template <class F>
void BindLateFunction(void* lib, F& fn, const char* name, std::string& missing) {
    fn = reinterpret_cast<std::remove_reference_t<F>>(dlsym(lib, name));
    if (!fn) missing += missing.empty() ? name : std::string(", ") + name;
}

}  // namespace rl

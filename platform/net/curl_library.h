#pragma once
// libcurl is loaded on first use (see curl_library.cpp); the curl functions the game calls are
// defined by the net library and load it.
#include <string>

namespace rl::curl_library {

// Loads libcurl once (any thread; a second caller waits for the first). False, with the reason,
// when it cannot be loaded.
bool Load(std::string* error = nullptr);

}  // namespace rl::curl_library

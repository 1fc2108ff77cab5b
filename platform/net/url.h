#pragma once
// Web addresses taken apart and put together safely: the parts that decide where a request goes,
// and the percent-encoding of a text that is to become one piece of a path.
#include <optional>
#include <string>
#include <string_view>

namespace rl {

// Where an address leads: scheme and host in lower case, the port filled in from the scheme when
// the address names none.
struct UrlOrigin {
    std::string scheme;
    std::string host;
    int port = 0;
    bool operator==(const UrlOrigin&) const = default;
};

// nullopt for a text that is not an absolute address with a host.
std::optional<UrlOrigin> OriginOf(std::string_view url);

// Every byte but the unreserved letters, digits and "-._~" as %XX, so the text can only ever be
// one piece of a path: no "/", "?", "#", "%" or ":" survives.
std::string PercentEncode(std::string_view text);

}  // namespace rl

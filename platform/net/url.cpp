/*
 * Splits an address into lower-case scheme, host and numeric port with curl's URL parser, and
 * separately escapes a text byte by byte; neither function keeps state between calls.
 */
#include "platform/net/url.h"

#include <curl/curl.h>

#include <algorithm>
#include <cctype>
#include <charconv>

namespace rl {
namespace {

std::string Lower(std::string s) {
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return std::tolower(c); });
    return s;
}

}  // namespace

std::optional<UrlOrigin> OriginOf(std::string_view url) {
    // curl reads the C string only up to its first NUL, so a text holding one would be judged by
    // its front part alone.
    if (url.empty() || url.find('\0') != std::string_view::npos) return std::nullopt;
    CURLU* u = curl_url();
    if (!u) return std::nullopt;
    const std::string text(url);
    char* scheme = nullptr;
    char* host = nullptr;
    char* port = nullptr;
    std::optional<UrlOrigin> out;
    // The chain stops at the first failure and leaves the later pointers null, which curl_free
    // accepts. CURLU_DEFAULT_PORT yields 443 for an https address that names no port.
    if (curl_url_set(u, CURLUPART_URL, text.c_str(), CURLU_NON_SUPPORT_SCHEME) == CURLUE_OK &&
        curl_url_get(u, CURLUPART_SCHEME, &scheme, 0) == CURLUE_OK &&
        curl_url_get(u, CURLUPART_HOST, &host, 0) == CURLUE_OK &&
        curl_url_get(u, CURLUPART_PORT, &port, CURLU_DEFAULT_PORT) == CURLUE_OK) {
        UrlOrigin o{Lower(scheme), Lower(host), 0};
        const std::string_view p(port);
        auto [end, ec] = std::from_chars(p.data(), p.data() + p.size(), o.port);
        if (ec == std::errc() && end == p.data() + p.size() && !o.host.empty()) out = std::move(o);
    }
    curl_free(scheme);
    curl_free(host);
    curl_free(port);
    curl_url_cleanup(u);
    return out;
}

std::string PercentEncode(std::string_view text) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(text.size());
    for (unsigned char c : text) {
        const bool unreserved = (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') ||
                                c == '-' || c == '.' || c == '_' || c == '~';
        if (unreserved) {
            out += static_cast<char>(c);
        } else {
            out += '%';
            // The high four bits pick the first digit, the low four the second: '/' is 0x2F and
            // becomes "%2F".
            out += kHex[c >> 4];
            out += kHex[c & 15];
        }
    }
    return out;
}

}  // namespace rl

#include "platform/app/script.h"

#include "platform/core/input.h"

#include <cctype>
#include <charconv>
#include <climits>
#include <cmath>
#include <cstdio>
#include <sstream>

namespace rl {
namespace {

std::vector<std::string> Words(std::string_view s) {
    std::vector<std::string> out;
    std::size_t i = 0;
    while (i < s.size()) {
        while (i < s.size() && std::isspace(static_cast<unsigned char>(s[i]))) ++i;
        std::size_t j = i;
        while (j < s.size() && !std::isspace(static_cast<unsigned char>(s[j]))) ++j;
        if (j > i) out.emplace_back(s.substr(i, j - i));
        i = j;
    }
    return out;
}

// Everything after the first `n` words, as written (leading blanks dropped).
std::string Rest(std::string_view s, int n) {
    std::size_t i = 0;
    for (int w = 0; w < n; ++w) {
        while (i < s.size() && std::isspace(static_cast<unsigned char>(s[i]))) ++i;
        while (i < s.size() && !std::isspace(static_cast<unsigned char>(s[i]))) ++i;
    }
    if (i < s.size()) ++i;  // the one separating blank
    return std::string(s.substr(std::min(i, s.size())));
}

// A trailing comment starts at a `#` that begins a word.
std::string_view StripComment(std::string_view s) {
    for (std::size_t i = 0; i < s.size(); ++i)
        if (s[i] == '#' && (i == 0 || std::isspace(static_cast<unsigned char>(s[i - 1]))))
            return s.substr(0, i);
    return s;
}

// Text from a script as an error message quotes it: at most kQuoted bytes, control bytes escaped.
constexpr std::size_t kQuoted = 80;
std::string Quoted(std::string_view text) {
    std::string out = "\"";
    for (std::size_t i = 0; i < text.size() && i < kQuoted; ++i) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        if (c < 0x20 || c == 0x7f) {
            char buf[8];
            std::snprintf(buf, sizeof buf, "\\x%02x", c);
            out += buf;
        } else {
            out += static_cast<char>(c);
        }
    }
    out += text.size() > kQuoted ? "\"... (" + std::to_string(text.size()) + " bytes)" : "\"";
    return out;
}

std::optional<double> Number(const std::string& s) {
    double v = 0;
    auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    if (ec != std::errc() || p != s.data() + s.size() || !std::isfinite(v)) return std::nullopt;
    return v;
}

std::optional<long long> Integer(const std::string& s) {
    long long v = 0;
    auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    if (ec != std::errc() || p != s.data() + s.size()) return std::nullopt;
    return v;
}

}  // namespace

ParsedScript ParseScript(const std::string& text) {
    ParsedScript out;
    std::istringstream in(text);
    std::string raw;
    int lineNo = 0;
    auto fail = [&](const std::string& msg) {
        out.error = "line " + std::to_string(lineNo) + ": " + msg + " (" + Quoted(raw) + ")";
        out.commands.clear();
    };
    while (std::getline(in, raw)) {
        ++lineNo;
        if (!raw.empty() && raw.back() == '\r') raw.pop_back();
        std::vector<std::string> all = Words(raw);
        if (all.empty() || all[0][0] == '#') continue;
        const std::string& verb = all[0];
        ScriptCommand c{.kind = ScriptCommand::Kind::Quit, .line = lineNo};
        // Text to the end of the line is taken as written; other lines may end in a comment.
        if (verb == "store" && all.size() >= 2 && all[1] == "str") {
            if (all.size() < 3) return fail("store str needs a key"), out;
            c.kind = ScriptCommand::Kind::StoreStr;
            c.name = all[2];
            c.text = Rest(raw, 3);
            out.commands.push_back(std::move(c));
            continue;
        }
        if (verb == "type") {
            if (all.size() < 2) return fail("type needs a control name"), out;
            c.kind = ScriptCommand::Kind::Type;
            c.name = all[1];
            c.text = Rest(raw, 2);
            out.commands.push_back(std::move(c));
            continue;
        }
        std::vector<std::string> w = Words(StripComment(raw));
        const std::size_t n = w.size();
        if (verb == "wait") {
            auto s = n == 2 ? Number(w[1]) : std::nullopt;
            if (!s || *s < 0) return fail("wait needs a number of seconds"), out;
            c.kind = ScriptCommand::Kind::Wait;
            c.number = *s;
        } else if (verb == "frames") {
            auto f = n == 2 ? Integer(w[1]) : std::nullopt;
            if (!f || *f < 0) return fail("frames needs a whole number"), out;
            c.kind = ScriptCommand::Kind::Frames;
            c.count = *f;
        } else if (verb == "tap") {
            if (n > 2) return fail("tap takes at most one control name"), out;
            c.kind = n == 2 ? ScriptCommand::Kind::Tap : ScriptCommand::Kind::TapNothing;
            if (n == 2) c.name = w[1];
        } else if (verb == "drag") {
            auto d = n == 3 ? Number(w[2]) : std::nullopt;
            if (!d) return fail("drag needs a control name and a distance"), out;
            c.kind = ScriptCommand::Kind::Drag;
            c.name = w[1];
            c.number = *d;
        } else if (verb == "focus") {
            if (n != 2 || (w[1] != "lost" && w[1] != "gained"))
                return fail("focus takes lost or gained"), out;
            c.kind = ScriptCommand::Kind::Focus;
            c.on = w[1] == "gained";
        } else if (verb == "key") {
            if (n != 2 || KeyFromName(w[1]) == Key::None)
                return fail(
                           "key takes one key name (space, enter, escape, 0-5, n, c, a, left, right, up, "
                           "down)"),
                       out;
            c.kind = ScriptCommand::Kind::Key;
            c.name = w[1];
        } else if (verb == "store") {
            auto v = n == 4 && w[1] == "int" ? Integer(w[3]) : std::nullopt;
            if (!v) return fail("store takes int KEY VALUE or str KEY TEXT"), out;
            if (*v < INT_MIN || *v > INT_MAX) return fail("the value does not fit a 32-bit integer"), out;
            c.kind = ScriptCommand::Kind::StoreInt;
            c.name = w[2];
            c.count = *v;
        } else if (verb == "call") {
            if (n < 2) return fail("call needs a console command"), out;
            c.kind = ScriptCommand::Kind::Call;
            c.words.assign(w.begin() + 1, w.end());
        } else if (verb == "wait-for") {
            if (n < 2) return fail("wait-for needs an event name"), out;
            c.kind = ScriptCommand::Kind::WaitFor;
            c.name = w[1];
            c.number = 60;
            for (std::size_t i = 2; i < n; ++i) {
                auto eq = w[i].find('=');
                if (eq == std::string::npos) {
                    auto s = i + 1 == n ? Number(w[i]) : std::nullopt;
                    if (!s || *s <= 0) return fail("wait-for takes KEY=VALUE fields and then seconds"), out;
                    c.number = *s;
                } else {
                    if (eq == 0) return fail("a wait-for field needs a key"), out;
                    c.fields.emplace_back(w[i].substr(0, eq), w[i].substr(eq + 1));
                }
            }
        } else if (verb == "quit") {
            if (n != 1) return fail("quit takes nothing"), out;
            c.kind = ScriptCommand::Kind::Quit;
        } else {
            // The line is quoted once, after the message; a long verb is not repeated in full.
            return fail(verb.size() > 20 ? std::string("unknown command") : "unknown command '" + verb + "'"),
                   out;
        }
        out.commands.push_back(std::move(c));
    }
    return out;
}

}  // namespace rl

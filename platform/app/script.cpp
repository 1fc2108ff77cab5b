/*
 * Turns script text into a list of commands, checking the form of every line before anything runs.
 * ParseScript splits a line into words, finds the first word in kVerbs and lets that row's parser
 * fill the command or return an error. Parsers read either the words with a trailing comment cut
 * off or, where free text is allowed, the line as written. Whether a named control or event exists
 * is not checked here.
 */
#include "platform/app/script.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <charconv>
#include <climits>
#include <cmath>
#include <cstdio>
#include <sstream>

#include "platform/core/keys.h"
#include "platform/core/log.h"

namespace rl {
namespace {

using K = ScriptCommand::Kind;
using Error = std::optional<std::string>;

bool Blank(char c) {
    // The cast matters for bytes above 127: isspace is undefined for negative values other than
    // EOF.
    return std::isspace(static_cast<unsigned char>(c)) != 0;
}

std::vector<std::string> Words(std::string_view s) {
    std::vector<std::string> out;
    std::size_t i = 0;
    while (i < s.size()) {
        while (i < s.size() && Blank(s[i])) ++i;
        std::size_t j = i;
        while (j < s.size() && !Blank(s[j])) ++j;
        // Trailing blanks leave i and j both at the end, and no empty word is added for them.
        if (j > i) out.emplace_back(s.substr(i, j - i));
        i = j;
    }
    return out;
}

// A trailing comment starts at a `#` that begins a word.
std::string_view StripComment(std::string_view s) {
    // "tap a#b # note" keeps "tap a#b ", since the first # stands inside a word.
    for (std::size_t i = 0; i < s.size(); ++i)
        if (s[i] == '#' && (i == 0 || Blank(s[i - 1]))) return s.substr(0, i);
    return s;
}

// Text from a script as an error message quotes it: at most kQuoted bytes, control bytes escaped.
constexpr std::size_t kQuoted = 80;
std::string Quoted(std::string_view text) {
    std::string out = "\"";
    out += EscapeControls(text, kQuoted);
    // The length shown is that of the full text: a 100-byte line shows its first 80 bytes, then
    // "... (100 bytes)".
    out += text.size() > kQuoted ? "\"... (" + std::to_string(text.size()) + " bytes)" : "\"";
    return out;
}

std::optional<double> Number(const std::string& s) {
    double v = 0;
    auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    // The whole word must be a number, so "1.5s" fails. from_chars also accepts "inf" and "nan",
    // which isfinite turns away.
    if (ec != std::errc() || p != s.data() + s.size() || !std::isfinite(v)) return std::nullopt;
    return v;
}

std::optional<long long> Integer(const std::string& s) {
    long long v = 0;
    auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    if (ec != std::errc() || p != s.data() + s.size()) return std::nullopt;
    return v;
}

// ---- the verbs

Error ParseWait(const ScriptLine& l, ScriptCommand& c) {
    // The count includes the verb itself, so "wait 2" has two words.
    auto s = l.words.size() == 2 ? Number(l.words[1]) : std::nullopt;
    if (!s || *s < 0) return "wait needs a number of seconds";
    c.kind = K::Wait;
    c.number = *s;
    return std::nullopt;
}

Error ParseFrames(const ScriptLine& l, ScriptCommand& c) {
    auto f = l.words.size() == 2 ? Integer(l.words[1]) : std::nullopt;
    if (!f || *f < 0) return "frames needs a whole number";
    c.kind = K::Frames;
    c.count = *f;
    return std::nullopt;
}

Error ParseTap(const ScriptLine& l, ScriptCommand& c) {
    // Comment words are not counted, so "tap # anywhere" becomes TapNothing.
    const std::size_t n = l.words.size();
    if (n > 2) return "tap takes at most one control name";
    c.kind = n == 2 ? K::Tap : K::TapNothing;
    if (n == 2) c.name = l.words[1];
    return std::nullopt;
}

Error ParseDrag(const ScriptLine& l, ScriptCommand& c) {
    // A negative distance is accepted, unlike the seconds of wait.
    auto d = l.words.size() == 3 ? Number(l.words[2]) : std::nullopt;
    if (!d) return "drag needs a control name and a distance";
    c.kind = K::Drag;
    c.name = l.words[1];
    c.number = *d;
    return std::nullopt;
}

// The typed text runs to the end of the line, `#` and all.
Error ParseType(const ScriptLine& l, ScriptCommand& c) {
    // Uses l.all because Rest counts words in the raw line. With a name and nothing after it the
    // text is empty.
    if (l.all.size() < 2) return "type needs a control name";
    c.kind = K::Type;
    c.name = l.all[1];
    c.text = l.Rest(2);
    return std::nullopt;
}

Error ParseFocus(const ScriptLine& l, ScriptCommand& c) {
    if (l.words.size() != 2 || (l.words[1] != "lost" && l.words[1] != "gained"))
        return "focus takes lost or gained";
    c.kind = K::Focus;
    c.on = l.words[1] == "gained";
    return std::nullopt;
}

Error ParseKey(const ScriptLine& l, ScriptCommand& c) {
    if (l.words.size() != 2 || KeyFromName(l.words[1]) == Key::None)
        return "key takes one key name (space, enter, escape, 0-5, n, c, a, left, right, up, down)";
    c.kind = K::Key;
    c.name = l.words[1];
    return std::nullopt;
}

// `store str` keeps the text to the end of the line as written; `store int` may end in a comment.
Error ParseStore(const ScriptLine& l, ScriptCommand& c) {
    // Tested first, on the uncut words, so a # in the key or text is not lost. "store str K"
    // stores an empty string.
    if (l.all.size() >= 2 && l.all[1] == "str") {
        if (l.all.size() < 3) return "store str needs a key";
        c.kind = K::StoreStr;
        c.name = l.all[2];
        c.text = l.Rest(3);
        return std::nullopt;
    }
    auto v = l.words.size() == 4 && l.words[1] == "int" ? Integer(l.words[3]) : std::nullopt;
    if (!v) return "store takes int KEY VALUE or str KEY TEXT";
    // The value is read as 64 bits and then checked, so 3000000000 gets this message instead of
    // the usage text.
    if (*v < INT_MIN || *v > INT_MAX) return "the value does not fit a 32-bit integer";
    c.kind = K::StoreInt;
    c.name = l.words[2];
    c.count = *v;
    return std::nullopt;
}

Error ParseCall(const ScriptLine& l, ScriptCommand& c) {
    if (l.words.size() < 2) return "call needs a console command";
    c.kind = K::Call;
    c.words.assign(l.words.begin() + 1, l.words.end());
    return std::nullopt;
}

Error ParseWaitFor(const ScriptLine& l, ScriptCommand& c) {
    const auto& w = l.words;
    if (w.size() < 2) return "wait-for needs an event name";
    c.kind = K::WaitFor;
    c.name = w[1];
    // The time limit in seconds when the line gives none.
    c.number = 60;
    for (std::size_t i = 2; i < w.size(); ++i) {
        auto eq = w[i].find('=');
        if (eq == std::string::npos) {
            // A word without = is allowed only in last place, as the time limit. "wait-for lap
            // lane=2 30" gives the field lane=2 and 30 seconds, while "wait-for lap 30 lane=2" is
            // refused.
            auto s = i + 1 == w.size() ? Number(w[i]) : std::nullopt;
            if (!s || *s <= 0) return "wait-for takes KEY=VALUE fields and then seconds";
            c.number = *s;
        } else {
            if (eq == 0) return "a wait-for field needs a key";
            // Only the first = splits, so "a=b=c" gives key a and value "b=c"; "a=" gives an empty
            // value.
            c.fields.emplace_back(w[i].substr(0, eq), w[i].substr(eq + 1));
        }
    }
    return std::nullopt;
}

Error ParseQuit(const ScriptLine& l, ScriptCommand& c) {
    if (l.words.size() != 1) return "quit takes nothing";
    c.kind = K::Quit;
    return std::nullopt;
}

// A parser must set c.kind on success, because ParseScript hands it a command already marked Quit.
constexpr std::array kVerbs{
    ScriptVerb{"wait", "SECONDS", ParseWait},
    ScriptVerb{"frames", "N", ParseFrames},
    ScriptVerb{"tap", "[NAME]", ParseTap},
    ScriptVerb{"drag", "NAME DX", ParseDrag},
    ScriptVerb{"type", "NAME TEXT", ParseType},
    ScriptVerb{"focus", "lost|gained", ParseFocus},
    ScriptVerb{"key", "NAME", ParseKey},
    ScriptVerb{"store", "int KEY VALUE | str KEY TEXT", ParseStore},
    ScriptVerb{"call", "COMMAND ARGS...", ParseCall},
    ScriptVerb{"wait-for", "EVENT [KEY=VALUE ...] [SECONDS]", ParseWaitFor},
    ScriptVerb{"quit", "", ParseQuit},
};

}  // namespace

std::string ScriptLine::Rest(int n) const {
    std::size_t i = 0;
    const std::string_view s = text;
    for (int w = 0; w < n; ++w) {
        while (i < s.size() && Blank(s[i])) ++i;
        while (i < s.size() && !Blank(s[i])) ++i;
    }
    // Further blanks belong to the text: for "type box  hi", Rest(2) skips to the blank after
    // "box", drops that one and returns " hi".
    if (i < s.size()) ++i;  // the one separating blank
    return std::string(s.substr(std::min(i, s.size())));
}

std::span<const ScriptVerb> ScriptVerbs() {
    return kVerbs;
}

ParsedScript ParseScript(const std::string& text) {
    ParsedScript out;
    std::istringstream in(text);
    std::string raw;
    int lineNo = 0;
    while (std::getline(in, raw)) {
        // Counted before blank and comment lines are skipped, so messages match the line numbers
        // in an editor.
        ++lineNo;
        // getline leaves the carriage return of a CRLF file, which would otherwise end up in typed
        // or stored text.
        if (!raw.empty() && raw.back() == '\r') raw.pop_back();
        // line.text is a view of raw and holds only until the next getline, so parsers must copy
        // what they keep.
        ScriptLine line{.text = raw, .all = Words(raw)};
        if (line.all.empty() || line.all[0][0] == '#') continue;
        line.words = Words(StripComment(raw));
        const std::string& verb = line.all[0];
        ScriptCommand c{.kind = K::Quit, .line = lineNo};
        Error error;
        const auto row =
            std::find_if(kVerbs.begin(), kVerbs.end(), [&](const ScriptVerb& v) { return v.name == verb; });
        if (row == kVerbs.end())
            // The line is quoted once, after the message; a long verb is not repeated in full.
            error = verb.size() > 20 ? std::string("unknown command") : "unknown command '" + verb + "'";
        else
            error = row->parse(line, c);
        if (error) {
            out.error = "line " + std::to_string(lineNo) + ": " + *error + " (" + Quoted(raw) + ")";
            // One bad line discards the commands already parsed, so the caller never gets half a
            // script.
            out.commands.clear();
            return out;
        }
        out.commands.push_back(std::move(c));
    }
    return out;
}

}  // namespace rl

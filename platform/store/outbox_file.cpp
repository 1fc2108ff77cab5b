/*
 * Turns outbox commits into text records and reads such a text back into the lines still waiting.
 * The append functions only build strings; writing them out is the caller's work. Parse replays
 * the records in order, holding `e` and `r` changes aside until an `f` applies them. A commit
 * whose `f` carries a digest stays open to undo until a `k` confirms it, another readable `f`
 * drops it, or the end of the text is reached, where the caller's digest of the store decides.
 * That comparison works only if both sides feed Digest the same keys and values in the same order.
 */
#include "platform/store/outbox_file.h"

#include <algorithm>
#include <charconv>
#include <map>

namespace rl::outbox {
namespace {

constexpr char kHex[] = "0123456789abcdef";

// Space, '%' and line breaks are outside the set, so an encoded key stays one word on one line and
// a '%' in it marks an escape or the empty key.
bool Plain(unsigned char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' ||
           c == '_' || c == '-' || c == ':';
}

// A key as one word: bytes outside a plain set as %XX, the empty key as a lone "%".
void AppendKey(std::string& out, std::string_view key) {
    if (key.empty()) {
        out += '%';
        return;
    }
    for (char ch : key) {
        const auto c = static_cast<unsigned char>(ch);
        if (Plain(c)) {
            out += ch;
        } else {
            // High digit first, so the key "a b" becomes a%20b. A character of several UTF-8 bytes
            // gets one escape for each byte.
            out += '%';
            out += kHex[c >> 4];
            out += kHex[c & 0xf];
        }
    }
}

// Lower case only, as kHex writes it: 'A' to 'F' give -1, so a digest or an escape in upper case
// is refused.
int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

std::optional<std::string> DecodeKey(std::string_view word) {
    // An escape takes three bytes, so a lone "%" cannot be one and is free to mean the empty key.
    if (word == "%") return std::string();
    std::string key;
    for (std::size_t i = 0; i < word.size(); ++i) {
        if (word[i] != '%') {
            key += word[i];
            continue;
        }
        // Two digits must follow the '%'. In "a%2" it sits at 1, and 1 + 2 reaches the size 3, so
        // the word is refused.
        if (i + 2 >= word.size()) return std::nullopt;
        const int hi = HexDigit(word[i + 1]), lo = HexDigit(word[i + 2]);
        if (hi < 0 || lo < 0) return std::nullopt;
        key += static_cast<char>(hi << 4 | lo);
        i += 2;
    }
    return key;
}

// Far below the limit of 64 bits, so adding one to the highest id cannot overflow.
constexpr std::int64_t kHighestId = std::int64_t{1} << 62;

// An id, 1 to kHighestId, or (`next`) the id after one.
std::optional<std::int64_t> Number(std::string_view text, bool next = false) {
    std::int64_t v = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
    // The whole text must be the number: "12x" stops at the 'x' and fails, as do an empty text, 0,
    // a negative and an overflow. With `next` the limit is one higher, because the id after
    // kHighestId is still a valid NEXT.
    if (ec != std::errc() || end != text.data() + text.size() || v <= 0 || v > kHighestId + (next ? 1 : 0))
        return std::nullopt;
    return v;
}

std::optional<std::uint64_t> DigestText(std::string_view text) {
    // AppendEnd writes sixteen digits, leading zeros included, so another length means a damaged
    // word. Sixteen digits fill the 64 bits exactly and the shifts below lose nothing.
    if (text.size() != 16) return std::nullopt;
    std::uint64_t v = 0;
    for (char c : text) {
        const int d = HexDigit(c);
        if (d < 0) return std::nullopt;
        v = v << 4 | static_cast<std::uint64_t>(d);
    }
    return v;
}

// The words of `text` split at single spaces.
std::vector<std::string_view> Words(std::string_view text) {
    std::vector<std::string_view> out;
    while (true) {
        const std::size_t sp = text.find(' ');
        // Runs at least once, so even an empty text gives one (empty) word; Parse relies on that
        // when it reads words[0]. Two spaces in a row give an empty word between them.
        out.push_back(text.substr(0, sp));
        if (sp == std::string_view::npos) return out;
        text.remove_prefix(sp + 1);
    }
}

void AppendNumber(std::string& out, std::int64_t v) {
    // The longest 64-bit number takes 20 characters with its sign, so to_chars has room for any
    // value.
    char buf[24];
    out.append(buf, std::to_chars(buf, buf + sizeof buf, v).ptr);
}

}  // namespace

void Digest::Bytes(const void* data, std::size_t n) {
    const auto* p = static_cast<const unsigned char*>(data);
    for (std::size_t i = 0; i < n; ++i) {
        // The order matters: multiplying before the xor would give other digests, and those
        // already in files would no longer match. The product wraps at 64 bits by design of the
        // hash.
        h_ ^= p[i];
        h_ *= 1099511628211ull;
    }
}

void Digest::Add(std::string_view key, const Store::Value& value) {
    auto size = [this](std::uint64_t n) {
        unsigned char b[8];
        // Shifts put the low byte first whatever the machine's byte order, so a digest does not
        // depend on where it was made.
        for (int i = 0; i < 8; ++i) b[i] = static_cast<unsigned char>(n >> (8 * i));
        Bytes(b, sizeof b);
    };
    // Lengths keep the borders apart: without them the text "x" before the key "yz" would feed the
    // same bytes as "xy" before "z".
    size(key.size());
    Bytes(key.data(), key.size());
    if (const auto* i = std::get_if<std::int32_t>(&value)) {
        const auto v = static_cast<std::uint32_t>(*i);
        // The leading 'i' or 's' tells the kinds apart. An integer needs no length, being four
        // bytes each time.
        const unsigned char b[5] = {'i', static_cast<unsigned char>(v), static_cast<unsigned char>(v >> 8),
                                    static_cast<unsigned char>(v >> 16), static_cast<unsigned char>(v >> 24)};
        Bytes(b, sizeof b);
    } else {
        const auto& s = std::get<std::string>(value);
        Bytes("s", 1);
        size(s.size());
        Bytes(s.data(), s.size());
    }
}

// NEXT lets a file without any `e` line keep its count: Header(8) is read back as highest 7, so
// the next id is 8 again.
std::string Header(std::int64_t next) {
    std::string out(kMagic);
    out += ' ';
    AppendNumber(out, next);
    out += '\n';
    return out;
}

void AppendLine(std::string& out, std::int64_t id, std::string_view body) {
    out += "e ";
    AppendNumber(out, id);
    out += ' ';
    out += body;
    out += '\n';
}

std::size_t LineBytes(std::int64_t id, std::string_view body) {
    char buf[24];
    const auto digits = static_cast<std::size_t>(std::to_chars(buf, buf + sizeof buf, id).ptr - buf);
    // Must follow AppendLine's layout: id 12 with the body "abc" is "e 12 abc" and a line break, 2
    // + 2 + 1 + 3 + 1 = 9 bytes.
    return 2 + digits + 1 + body.size() + 1;
}

void AppendEnd(std::string& out, const std::optional<std::uint64_t>& digest,
               const std::vector<std::string_view>& keys) {
    // Without a digest the keys are ignored, and Parse lets such a commit stand without waiting
    // for a `k`.
    if (!digest) {
        out += "f -\n";
        return;
    }
    out += "f ";
    for (int shift = 60; shift >= 0; shift -= 4) out += kHex[(*digest >> shift) & 0xf];
    for (std::string_view key : keys) {
        out += ' ';
        AppendKey(out, key);
    }
    out += '\n';
}

// Both ends belong to the range. Parse refuses a line whose first id is above its last.
void AppendRemoved(std::string& out, std::int64_t first, std::int64_t last) {
    out += "r ";
    AppendNumber(out, first);
    out += ' ';
    AppendNumber(out, last);
    out += '\n';
}

Contents Parse(std::string_view bytes, const StoreDigest& storeDigest) {
    Contents c;
    // An empty file is a fresh start, with next at 1 and no repair asked for.
    if (bytes.empty()) return c;
    // The last line without its end was cut short by a kill or a full disk.
    const std::size_t end = bytes.rfind('\n');
    const std::size_t whole = end == std::string_view::npos ? 0 : end + 1;
    c.tornBytes = bytes.size() - whole;
    c.repair = c.tornBytes > 0;
    std::string_view rest = bytes.substr(0, whole);
    // `rest` is empty or ends in a line break, so the find below succeeds whenever it is reached.
    auto next = [&rest](std::string_view& line) {
        if (rest.empty()) return false;
        const std::size_t nl = rest.find('\n');
        line = rest.substr(0, nl);
        rest.remove_prefix(nl + 1);
        return true;
    };

    std::string_view line;
    if (!next(line)) {
        // Only a torn first line: a file that was being started, unless it is not ours at all.
        c.foreign = !kMagic.starts_with(bytes.substr(0, std::min(bytes.size(), kMagic.size())));
        return c;
    }
    // A line that starts with kMagic without being equal to it is longer, so the index is in
    // range. The space test turns away "redline-outbox 12", which shares the beginning but names
    // another format.
    if (line != kMagic && !(line.starts_with(kMagic) && line[kMagic.size()] == ' ')) {
        c.foreign = true;
        return c;
    }
    std::int64_t highest = 0;
    if (line.size() > kMagic.size()) {
        if (const auto first = Number(line.substr(kMagic.size() + 1), true))
            highest = *first - 1;
        else
            c.repair = true;
    }

    // Ordered by id, which gives the result its order and lets an `r` range be found by its
    // bounds.
    std::map<std::int64_t, std::string> live;
    // What the commit being read changes, until its `f`.
    std::vector<std::pair<std::int64_t, std::string_view>> added;
    std::vector<std::pair<std::int64_t, std::int64_t>> removed;
    // The last commit that wrote entries, until its `k`: what it changed, to be undone if the store
    // does not hold it.
    struct Doubt {
        // Holds only ids this commit really put into `live`; a repeated id is left out, so an undo
        // does not erase the earlier line.
        std::vector<std::int64_t> added;
        std::map<std::int64_t, std::string> removed;
        std::vector<std::string> keys;
        std::uint64_t digest = 0;
    };
    std::optional<Doubt> doubt;
    auto dropDoubt = [&] {
        for (std::int64_t id : doubt->added) c.uncommitted += live.erase(id);
        live.merge(doubt->removed);
        doubt.reset();
        c.repair = true;
    };
    auto dropCommit = [&] {
        // Only added lines are counted. A commit of `r` lines alone leaves the count as it is but
        // still asks for a repair.
        c.uncommitted += added.size();
        c.repair = c.repair || !added.empty() || !removed.empty();
        added.clear();
        removed.clear();
    };

    while (next(line)) {
        const char kind = line.empty() ? '\0' : line[0];
        const bool spaced = line.size() > 1 && line[1] == ' ';
        if (kind == 'e' && spaced) {
            const std::string_view tail = line.substr(2);
            // Only the first space splits, so "e 5 a b" is id 5 with the body "a b".
            const std::size_t sp = tail.find(' ');
            const auto id = sp == std::string_view::npos ? std::nullopt : Number(tail.substr(0, sp));
            if (!id) {
                ++c.unreadable;
                c.repair = true;
                continue;
            }
            // Raised on reading, before the commit is known to stand: an `e 9` that is dropped
            // later still makes the next id 10, so 9 is not given out twice.
            highest = std::max(highest, *id);
            added.emplace_back(*id, tail.substr(sp + 1));
        } else if (kind == 'r' && spaced) {
            const std::vector<std::string_view> words = Words(line.substr(2));
            const auto first = words.size() == 2 ? Number(words[0]) : std::nullopt;
            const auto last = words.size() == 2 ? Number(words[1]) : std::nullopt;
            if (!first || !last || *first > *last) {
                ++c.unreadable;
                c.repair = true;
                continue;
            }
            removed.emplace_back(*first, *last);
        } else if (kind == 'f' && spaced) {
            const std::vector<std::string_view> words = Words(line.substr(2));
            std::optional<std::uint64_t> digest;
            std::vector<std::string> keys;
            // "-" must stand alone; with keys after it the line is refused.
            bool ok = words[0] == "-" ? words.size() == 1 : (digest = DigestText(words[0])).has_value();
            for (std::size_t i = 1; ok && i < words.size(); ++i) {
                auto key = DecodeKey(words[i]);
                ok = key.has_value();
                if (ok) keys.push_back(std::move(*key));
            }
            if (!ok) {
                // An end that cannot be read cannot vouch for its commit.
                ++c.unreadable;
                dropCommit();
                continue;
            }
            // A commit after one still in doubt: the earlier one's transaction failed.
            if (doubt) dropDoubt();
            Doubt d{.added = {}, .removed = {}, .keys = std::move(keys), .digest = digest.value_or(0)};
            for (auto& [id, body] : added)
                if (live.emplace(id, std::string(body)).second)
                    d.added.push_back(id);  // else: the first stands
            // Removals come after the adds, as in the store's own outbox table, so an `r` also
            // takes out a line added in the same commit. Ids that are not live are passed over: `r
            // 3 9` with 4 and 8 live removes those two.
            for (const auto& [first, last] : removed) {
                const auto from = live.lower_bound(first), to = live.upper_bound(last);
                for (auto it = from; it != to; ++it) d.removed.emplace(it->first, std::move(it->second));
                live.erase(from, to);
            }
            added.clear();
            removed.clear();
            // With "-" there is nothing in the store to compare against, so the undo record is
            // discarded and the changes stand.
            if (digest) doubt = std::move(d);
        } else if (kind == 'k' && line.size() == 1) {
            doubt.reset();
        } else {
            ++c.unreadable;
            c.repair = true;
        }
    }
    // Changes without their `f`: a write cut short, whose transaction never started.
    dropCommit();
    if (doubt) {
        // An empty result, from a key the store lacks, equals no digest, so the commit is dropped
        // then too.
        if (storeDigest(doubt->keys) == doubt->digest)
            c.awaitingConfirm = true;
        else
            dropDoubt();
    }
    c.next = highest + 1;
    c.lines.reserve(live.size());
    for (auto& [id, body] : live) c.lines.push_back({id, std::move(body)});
    return c;
}

}  // namespace rl::outbox

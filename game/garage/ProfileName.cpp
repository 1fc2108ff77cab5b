#include "game/garage/ProfileName.h"

#include <regex>

#include "platform/core/unicode.h"

namespace redline {

std::optional<int> Utf16Length(const std::string& s) {
    int units = 0;
    std::size_t i = 0;
    while (i < s.size()) {
        const auto c = static_cast<unsigned char>(s[i]);
        int extra = 0;
        char32_t cp = 0;
        if (c < 0x80) {
            cp = c;
        } else if (c >= 0xC2 && c <= 0xDF) {
            extra = 1;
            cp = c & 0x1F;
        } else if (c >= 0xE0 && c <= 0xEF) {
            extra = 2;
            cp = c & 0x0F;
        } else if (c >= 0xF0 && c <= 0xF4) {
            extra = 3;
            cp = c & 0x07;
        } else {
            return std::nullopt;  // a continuation byte, an overlong lead or beyond U+10FFFF
        }
        if (i + static_cast<std::size_t>(extra) >= s.size()) return std::nullopt;  // cut short
        for (int k = 1; k <= extra; ++k) {
            const auto n = static_cast<unsigned char>(s[i + static_cast<std::size_t>(k)]);
            if ((n & 0xC0) != 0x80) return std::nullopt;
            cp = (cp << 6) | (n & 0x3F);
        }
        if ((extra == 2 && cp < 0x800) || (extra == 3 && (cp < 0x10000 || cp > 0x10FFFF)) ||
            (cp >= 0xD800 && cp <= 0xDFFF))
            return std::nullopt;
        units += cp >= 0x10000 ? 2 : 1;
        i += static_cast<std::size_t>(extra) + 1;
    }
    return units;
}

const char* ForbiddenPattern() {
    return R"([!@#$%\^&*()\-+=`~.<>?|\[\] ])";
}

namespace {

// Whether the (valid UTF-8) text holds a space, format or control character other than the plain
// space, which the forbidden characters cover.
bool HasInvisibleCharacter(const std::string& s) {
    std::size_t i = 0;
    while (i < s.size()) {
        const auto c = static_cast<unsigned char>(s[i]);
        const int extra = c < 0x80 ? 0 : c < 0xE0 ? 1 : c < 0xF0 ? 2 : 3;
        char32_t cp = extra == 0 ? c : extra == 1 ? c & 0x1F : extra == 2 ? c & 0x0F : c & 0x07;
        for (int k = 1; k <= extra; ++k) cp = (cp << 6) | (static_cast<unsigned char>(s[i + k]) & 0x3F);
        if (cp != U' ' && rl::unicode::IsSpaceFormatOrControl(cp)) return true;
        i += static_cast<std::size_t>(extra) + 1;
    }
    return false;
}

}  // namespace

std::string NameNote(const std::string& typed, const std::string& pattern) {
    const std::optional<int> length = Utf16Length(typed);
    if (!length) return kNoteInvalid;  // not text: nothing to count
    // Only ASCII bytes match the class, and no byte of a multi-byte UTF-8 sequence is ASCII.
    const std::regex reg(pattern);
    std::string note;
    if (std::regex_search(typed, reg)) note = kNoteInvalid;
    if (HasInvisibleCharacter(typed)) note = kNoteSpaces;
    if (*length < kNameMin || *length > kNameMax) note = kNoteLength;
    return note;
}

}  // namespace redline

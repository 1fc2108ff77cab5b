#pragma once
// The rules of the profile name: 5 to 12 text units (UTF-16 code units, as the name's text
// counts them), none of the forbidden characters ! @ # $ % ^ & * ( ) - + = ` ~ . < > ? | [ ] and
// the space, and nothing that shows as no character or breaks the line: no other space, format
// or control character (zero-width spaces, byte-order marks, direction overrides, no-break and
// ideographic spaces, tabs, the line and paragraph separators). Typed text is UTF-8; text that is
// not is refused.
#include <optional>
#include <string>

namespace redline {

inline constexpr int kNameMin = 5;
inline constexpr int kNameMax = 12;
inline constexpr const char* kNoteInvalid = "Note: invalid username";
inline constexpr const char* kNoteLength = "Note: username between 5-12 words";
inline constexpr const char* kNoteSpaces = "Note: no spaces or symbols";

// The length in UTF-16 code units, or nullopt when the text is not UTF-8 (overlong forms,
// surrogates and code points above U+10FFFF included).
std::optional<int> Utf16Length(const std::string& utf8);

// The pattern of the forbidden characters: one character class, with '-', '^', '[' and ']'
// escaped so that each stands for itself.
const char* ForbiddenPattern();

// The note for a typed name: empty when it can be saved, else the invalid-name note for a
// forbidden character, the no-spaces note for an invisible one, either replaced by the length note
// when the length is wrong too. `pattern` is the forbidden characters' pattern,
// compiled for this check.
std::string NameNote(const std::string& typed, const std::string& pattern = ForbiddenPattern());

}  // namespace redline

#pragma once
// Unicode character properties (ICU): what a code point is, for checks on typed text.
#include <string_view>

namespace rl::unicode {

// The code point's general category as its two-letter name: "Lu", "Nd", "Zs", "Cf", "Cc", ...;
// "Cn" for one that is not assigned, and for values that are no code point.
std::string_view GeneralCategory(char32_t cp);

// Nothing a reader sees, or a break: spaces (Zs), format characters (Cf: zero-width, byte-order
// mark, direction overrides...), controls (Cc) and the line and paragraph separators
// (U+2028, U+2029).
bool IsSpaceFormatOrControl(char32_t cp);

}  // namespace rl::unicode

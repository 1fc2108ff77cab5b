/*
 * Classifies a code point by asking ICU for its character type and mapping that enum to the
 * two-letter category name; the yes-or-no check then compares the name. Nothing is stored between
 * calls, so they can come in any order.
 */
#include "platform/core/unicode.h"

#include <unicode/uchar.h>

namespace rl::unicode {

// The view points at a string literal, so a caller may keep it without copying.
std::string_view GeneralCategory(char32_t cp) {
    // Tested before the cast because UChar32 is signed: 0xFFFFFFFF would reach ICU as -1. A
    // surrogate such as 0xD800 passes this test and comes out as "Cs".
    if (cp > 0x10FFFF) return "Cn";
    switch (static_cast<UCharCategory>(u_charType(static_cast<UChar32>(cp)))) {
        case U_UPPERCASE_LETTER:
            return "Lu";
        case U_LOWERCASE_LETTER:
            return "Ll";
        case U_TITLECASE_LETTER:
            return "Lt";
        case U_MODIFIER_LETTER:
            return "Lm";
        case U_OTHER_LETTER:
            return "Lo";
        case U_NON_SPACING_MARK:
            return "Mn";
        case U_ENCLOSING_MARK:
            return "Me";
        case U_COMBINING_SPACING_MARK:
            return "Mc";
        case U_DECIMAL_DIGIT_NUMBER:
            return "Nd";
        case U_LETTER_NUMBER:
            return "Nl";
        case U_OTHER_NUMBER:
            return "No";
        case U_SPACE_SEPARATOR:
            return "Zs";
        case U_LINE_SEPARATOR:
            return "Zl";
        case U_PARAGRAPH_SEPARATOR:
            return "Zp";
        case U_CONTROL_CHAR:
            return "Cc";
        case U_FORMAT_CHAR:
            return "Cf";
        case U_PRIVATE_USE_CHAR:
            return "Co";
        case U_SURROGATE:
            return "Cs";
        case U_DASH_PUNCTUATION:
            return "Pd";
        case U_START_PUNCTUATION:
            return "Ps";
        case U_END_PUNCTUATION:
            return "Pe";
        case U_CONNECTOR_PUNCTUATION:
            return "Pc";
        case U_OTHER_PUNCTUATION:
            return "Po";
        case U_MATH_SYMBOL:
            return "Sm";
        case U_CURRENCY_SYMBOL:
            return "Sc";
        case U_MODIFIER_SYMBOL:
            return "Sk";
        case U_OTHER_SYMBOL:
            return "So";
        case U_INITIAL_PUNCTUATION:
            return "Pi";
        case U_FINAL_PUNCTUATION:
            return "Pf";
        // U_UNASSIGNED has no case of its own and lands here.
        default:
            return "Cn";
    }
}

bool IsSpaceFormatOrControl(char32_t cp) {
    const std::string_view c = GeneralCategory(cp);
    // A tab (U+0009) is "Cc" and gives true; unassigned, private-use and surrogate values give
    // false, so a caller refusing those must test for them separately.
    return c == "Zs" || c == "Cf" || c == "Cc" || c == "Zl" || c == "Zp";
}

}  // namespace rl::unicode

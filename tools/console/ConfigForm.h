#pragma once
// A configuration text as the console's page edits it: its sections, each cut into the named fields
// the game's parser reads (by the same cutting rules, through the parser's own text helpers), with
// every item's label kept as it was written. Joining the fields back in order, label ":" value,
// with each section's separator, gives the text again byte for byte.
//
// Field names are those of the linter's findings (`adsPages.menu`, `adsTiming.priorityInt`,
// `moreGameList.1.showAds`, ...), so a finding lands at its field.
#include <nlohmann/json.hpp>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace rl::console {

struct FormField {
    std::string id;
    std::optional<std::string> label;  // the item's label; none when it was written without ":"
    std::string value;
};

struct FormSection {
    int index = 0;
    std::string name;  // the parsed field it fills: "adsPages", "moreGameList", ...
    std::string kind;  // "value", "items" (one separator), "records" (games cut at "!"), "list"
    std::string sep;   // the items' separator ("" for a plain value)
    std::optional<std::string> label;  // the section's label
    std::vector<FormField> fields;     // for "records": every record's fields, in order
    int records = 0;                   // for "records": how many
};

struct ConfigForm {
    std::vector<FormSection> sections;  // those the text has, up to the last the game reads
    std::string rest;                   // "#" and the sections after those, which the game ignores
};

ConfigForm FormOf(std::string_view text);
nlohmann::ordered_json FormJson(const ConfigForm& form);
// The text the form stands for.
std::string TextOf(const ConfigForm& form);

// One changed field between two texts: its value in each, null where a text lacks the field.
struct FieldChange {
    std::string field;
    std::optional<std::string> a, b;
};
// Field by field, in the order of the fields (of `a`, then those only `b` has). A label that
// changed is a change of the field "ID (label)".
std::vector<FieldChange> Diff(std::string_view a, std::string_view b);

}  // namespace rl::console

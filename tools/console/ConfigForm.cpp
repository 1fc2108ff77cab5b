/*
 * Cuts a configuration text into sections of named fields, and joins, prints or compares such
 * forms. FormOf walks the sections and hands each to SectionOf, which picks the separator and the
 * naming by the section's index; Items then does the cutting. TextOf runs the same path backwards,
 * so a change to how pieces are cut, labelled or named has to be matched there. FormJson only
 * reads a form, while Diff cuts both texts itself and matches their fields by id.
 */
#include "tools/console/ConfigForm.h"

#include <array>
#include <map>

#include "ads/AdsConfigText.h"

namespace rl::console {

using namespace adsconfig;

namespace {

// A name's place in the table is the item's place in its section, so reordering these renames
// fields without any error.
constexpr std::array<std::string_view, kPageItemCount> kPageNames{
    "menu",    "settings", "levelSel",  "upgrade", "store",  "loading",
    "modeSel", "levelCom", "levelFail", "gameWin", "paused", "other"};
constexpr std::array<std::string_view, kTimingItemCount> kTimingNames{"interstitial", "video"};
constexpr std::array<std::string_view, kGameItemCount> kGameNames{"comId", "appId", "url", "extraImageName",
                                                                  "showAds"};
constexpr std::array<std::string_view, kPriorityItemCount> kPriorityNames{"priorityInt", "priorityVideo",
                                                                          "priorityReward"};

// No label and an empty label are kept apart, because Joined writes the separator whenever a label
// is present: "5" has none and must not come back as ":5".
std::optional<std::string> LabelPart(std::string_view piece) {
    if (FindByte(piece, kLabelSeparator) == std::string_view::npos) return std::nullopt;
    return std::string(LabelOf(piece));
}

FormField Labelled(std::string id, std::string_view piece) {
    return {std::move(id), LabelPart(piece), std::string(ValueOf(piece))};
}

// Items past the table are still kept, named by their index counted from 0: with two timing names,
// a third item becomes adsTiming.2.
template <std::size_t N>
std::string NameAt(const std::array<std::string_view, N>& names, std::size_t i) {
    return i < N ? std::string(names[i]) : std::to_string(i);
}

// Items cut at `sep`, each label:value (or stored whole), named in order.
template <class Name>
void Items(FormSection& s, std::string_view value, char sep, bool whole, Name name) {
    Pieces items(value, sep);
    std::string_view item;
    for (std::size_t i = 0; items.Next(item); ++i)
        s.fields.push_back(whole ? FormField{name(i), std::nullopt, std::string(item)}
                                 : Labelled(name(i), item));
}

// Takes the section's own label off first, then cuts only what follows it. The index alone decides
// the kind; the text is never examined to guess it.
FormSection SectionOf(int index, std::string_view raw) {
    FormSection s;
    s.index = index;
    s.name = std::string(SectionName(index));
    s.label = LabelPart(raw);
    const std::string_view value = ValueOf(raw);
    auto plain = [&] {
        s.kind = "value";
        s.fields.push_back({s.name, std::nullopt, std::string(value)});
    };
    switch (index) {
        case kPages:
            s.kind = "items";
            s.sep = "|";
            Items(s, value, kItemSeparator, false,
                  [](std::size_t i) { return "adsPages." + NameAt(kPageNames, i); });
            break;
        case kTiming:
            s.kind = "items";
            s.sep = "|";
            Items(s, value, kItemSeparator, false,
                  [](std::size_t i) { return "adsTiming." + NameAt(kTimingNames, i); });
            break;
        case kExitGame:
        case kFeatureGame:
        case kBigAdGame:
            s.kind = "items";
            s.sep = "|";
            Items(s, value, kItemSeparator, false,
                  [&](std::size_t i) { return s.name + "." + NameAt(kGameNames, i); });
            break;
        case kMoreGames: {
            s.kind = "records";
            s.sep = "!";
            Pieces records(value, kRecordSeparator);
            std::string_view record;
            // Two nested cuts: r numbers the games and i the items within one, so the second item
            // of the first game is moreGameList.0.appId. s.records counts the games as they are
            // cut.
            for (int r = 0; records.Next(record); ++r, ++s.records)
                Items(s, record, kItemSeparator, false, [&](std::size_t i) {
                    // TextOf finds the record number by its fixed place after this 13-character
                    // prefix, so the two must change together.
                    return "moreGameList." + std::to_string(r) + "." + NameAt(kGameNames, i);
                });
            break;
        }
        case kVersionList:
            s.kind = "list";
            s.sep = ";";
            Items(s, value, kListSeparator, true,
                  [](std::size_t i) { return "versionToDisable." + std::to_string(i); });
            break;
        case kPriorities:
            s.kind = "list";
            s.sep = ";";
            // The first items take adsTiming names although they stand in this section, such as
            // adsTiming.priorityInt for item 0; later ones are priorities.N. Items are stored
            // whole, so a ":" in one stays in its value.
            Items(s, value, kListSeparator, true, [](std::size_t i) {
                return i < kPriorityItemCount ? "adsTiming." + NameAt(kPriorityNames, i)
                                              : "priorities." + std::to_string(i);
            });
            break;
        default:
            plain();
            break;
    }
    return s;
}

std::string Joined(const FormField& f) {
    return f.label ? *f.label + kLabelSeparator + f.value : f.value;
}

}  // namespace

ConfigForm FormOf(std::string_view text) {
    ConfigForm form;
    Pieces sections(text, kSectionSeparator);
    std::string_view raw;
    for (int i = 0; sections.Next(raw); ++i) {
        if (i >= kSectionCount) {
            // The rest of the text, from the "#" before this section on.
            const auto offset = static_cast<std::size_t>(raw.data() - text.data());
            // raw points into text, so the pointer difference is its offset. Earlier sections have
            // been read by now, so a separator stands just before raw: a section starting at 40
            // gives a rest from 39.
            form.rest = std::string(text.substr(offset - 1));
            break;
        }
        form.sections.push_back(SectionOf(i, raw));
    }
    return form;
}

std::string TextOf(const ConfigForm& form) {
    std::string out;
    for (std::size_t n = 0; n < form.sections.size(); ++n) {
        const FormSection& s = form.sections[n];
        if (n) out += kSectionSeparator;
        if (s.label) out += *s.label + kLabelSeparator;
        if (s.kind == "records") {
            // Fields of record r carry "moreGameList.r." in their names.
            int current = -1;
            for (const auto& f : s.fields) {
                // 13 is the length of "moreGameList.". In moreGameList.1.showAds the next dot is
                // at 14, so one character is read and r is 1. std::stoi throws on an id without a
                // number there.
                const auto dot = f.id.find('.', 13);
                const int r = std::stoi(f.id.substr(13, dot - 13));
                if (r != current) {
                    if (current >= 0) out += kRecordSeparator;
                    current = r;
                } else {
                    out += kItemSeparator;
                }
                out += Joined(f);
            }
            // Records with no fields at all cannot occur: an empty record is one empty item.
        } else {
            for (std::size_t i = 0; i < s.fields.size(); ++i) {
                if (i) out += s.sep;
                out += Joined(s.fields[i]);
            }
        }
    }
    // The rest begins with its own separator, so none is added.
    return out + form.rest;
}

nlohmann::ordered_json FormJson(const ConfigForm& form) {
    using J = nlohmann::ordered_json;
    J sections = J::array();
    for (const auto& s : form.sections) {
        J fields = J::array();
        for (const auto& f : s.fields)
            fields.push_back(
                {{"id", f.id}, {"label", f.label ? J(*f.label) : J(nullptr)}, {"value", f.value}});
        J j{{"index", s.index},
            {"name", s.name},
            {"kind", s.kind},
            {"sep", s.sep},
            {"label", s.label ? J(*s.label) : J(nullptr)},
            {"fields", std::move(fields)}};
        if (s.kind == "records") j["records"] = s.records;
        sections.push_back(std::move(j));
    }
    return J{{"sections", std::move(sections)}, {"rest", form.rest}};
}

std::vector<FieldChange> Diff(std::string_view a, std::string_view b) {
    struct Entry {
        std::optional<std::string> label;
        std::string value;
    };
    // Every field in order, the sections' labels and the ignored rest included.
    auto flatten = [](std::string_view text) {
        std::vector<std::pair<std::string, Entry>> out;
        const ConfigForm form = FormOf(text);
        for (const auto& s : form.sections) {
            out.push_back({"section " + std::to_string(s.index) + " (" + s.name + ") label",
                           {std::nullopt, s.label.value_or("")}});
            for (const auto& f : s.fields) out.push_back({f.id, {f.label, f.value}});
        }
        if (!form.rest.empty()) out.push_back({"ignored sections", {std::nullopt, form.rest}});
        return out;
    };
    const auto fa = flatten(a), fb = flatten(b);
    // These pointers go into fb, which must stay unchanged while the map is used.
    std::map<std::string, const Entry*> inB;
    for (const auto& [id, e] : fb) inB[id] = &e;
    std::map<std::string, bool> inA;
    std::vector<FieldChange> out;
    for (const auto& [id, e] : fa) {
        inA[id] = true;
        auto it = inB.find(id);
        if (it == inB.end()) {
            out.push_back({id, e.value, std::nullopt});
            continue;
        }
        // Label and value are compared apart, so turning "a:1" into "b:2" gives two changes.
        if (e.label != it->second->label)
            out.push_back({id + " (label)", e.label.value_or(""), it->second->label.value_or("")});
        if (e.value != it->second->value) out.push_back({id, e.value, it->second->value});
    }
    for (const auto& [id, e] : fb)
        if (!inA.count(id)) out.push_back({id, std::nullopt, e.value});
    return out;
}

}  // namespace rl::console

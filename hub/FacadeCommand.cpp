/*
 * Keeps a table of facade entries by name and runs one of them for the "facade" console command.
 * Run checks the entry's name and the number of its arguments, calls it, and traces the result. An
 * entry can leave a reason for doing nothing in a shared slot through SetFacadeWhy; Run empties
 * the slot before the call and reads it after, so a reason belongs to one call only. The entries
 * that show promotion pages are wrapped so that the hub's refusal text ends up in that slot.
 */
#include "hub/FacadeCommand.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <map>
#include <sstream>
#include <type_traits>
#include <utility>

#include "hub/JAdsHandler.h"
#include "hub/JAllCalls.h"
#include "platform/console/console.h"

namespace rl {
namespace {

// `count` is derived from `args` at registration, so the usage text and the check in Run cannot
// disagree.
struct Entry {
    std::string args;
    std::size_t count = 0;
    FacadeRun run;
};

// The table is made on first use, so an entry can be registered from any place, even during static
// initialization. Being a map, it also lists the names in sorted order.
std::map<std::string, Entry, std::less<>>& Entries() {
    static std::map<std::string, Entry, std::less<>> e;
    return e;
}

std::size_t Words(const std::string& s) {
    std::istringstream in(s);
    std::size_t n = 0;
    for (std::string w; in >> w;) ++n;
    return n;
}

// The whole text must be the number: "2.5x", "+1" and "" are refused. from_chars also accepts
// "inf" and "nan", which the isfinite test turns away.
std::optional<float> Number(const std::string& s) {
    float v = 0;
    auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    if (ec != std::errc() || p != s.data() + s.size() || !std::isfinite(v)) return std::nullopt;
    return v;
}

// Accepts a minus sign, but no fraction and nothing out of range: "12.5" stops at the point and is
// refused, as is a number too large for an int.
std::optional<int> Integer(const std::string& s) {
    int v = 0;
    auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    if (ec != std::errc() || p != s.data() + s.size()) return std::nullopt;
    return v;
}

std::string& PendingWhy() {
    static std::string why;
    return why;
}

std::string EntryNames() {
    std::string out;
    for (const auto& [name, e] : Entries()) out += (out.empty() ? "" : ", ") + name;
    return out;
}

std::optional<std::string> Run(const std::vector<std::string>& words) {
    if (words.empty()) return "give an entry (" + EntryNames() + ")";
    auto it = Entries().find(words[0]);
    if (it == Entries().end()) return "no facade entry \"" + words[0] + "\" (" + EntryNames() + ")";
    const Entry& e = it->second;
    const FacadeArgs args(words.begin() + 1, words.end());
    if (args.size() != e.count)
        return words[0] + (e.count ? " takes " + e.args : std::string(" takes no arguments"));
    TraceValue ret = nullptr;
    // Drops a reason set outside a run, or left by an entry that ended in an error; it would
    // otherwise be traced with this call.
    PendingWhy().clear();
    // A bad argument ends here with the message for the console, and no `ret` is traced.
    if (auto err = e.run(args, ret)) return words[0] + ": " + *err;
    // An initializer list copies its elements, so `value` starts as null and the result is moved
    // in afterwards. back() means `value` only while it is the last field, so `why` must be added
    // later.
    std::vector<TraceField> fields{{"call", words[0]}, {"value", nullptr}};
    fields.back().value = std::move(ret);
    if (!PendingWhy().empty()) fields.push_back({"why", std::exchange(PendingWhy(), {})});
    Trace::Emit("ret", std::move(fields));
    return std::nullopt;
}

void RegisterAdsHalf() {
    RegisterFacadeEntry(
        "ShowAdAt", "PAGE XVAL YVAL", [](const FacadeArgs& a, TraceValue& ret) -> std::optional<std::string> {
            // The position in kJAdsPageNames is cast to eJAdsPage below, so the names must stay in
            // the order of the enum's values.
            auto page = std::find(kJAdsPageNames.begin(), kJAdsPageNames.end(), a[0]);
            if (page == kJAdsPageNames.end()) return "no page \"" + a[0] + "\"";
            const auto x = Number(a[1]), y = Number(a[2]);
            if (!x || !y || *x < 0 || *x > *y)
                return std::string("the delays are seconds, the first not above the second");
            JAllCalls::ShowAdAt(static_cast<eJAdsPage>(page - kJAdsPageNames.begin()), *x, *y);
            ret = nullptr;
            return std::nullopt;
        });
    RegisterFacadeEntry("SetAge", "VAL",
                        [](const FacadeArgs& a, TraceValue& ret) -> std::optional<std::string> {
                            const auto v = Integer(a[0]);
                            if (!v) return "the age is a whole number, not \"" + a[0] + "\"";
                            JAllCalls::SetAge(*v);
                            ret = nullptr;
                            return std::nullopt;
                        });
    RegisterFacadeEntry("SendAnalyticsUserAt", "PAGE",
                        [](const FacadeArgs& a, TraceValue& ret) -> std::optional<std::string> {
                            JAllCalls::SendAnalyticsUserAt(a[0]);
                            ret = nullptr;
                            return std::nullopt;
                        });
    RegisterFacadeEntry("ShowAdvanceAd", &JAllCalls::ShowAdvanceAd);
    RegisterFacadeEntry("ShowLoadingAds", &JAllCalls::ShowLoadingAds);
    RegisterFacadeEntry("ShowDirectAds", &JAllCalls::ShowDirectAds);
    RegisterFacadeEntry("ShowBanner", &JAllCalls::ShowBanner);
    RegisterFacadeEntry("HideBanner", &JAllCalls::HideBanner);
    RegisterFacadeEntry("ShowRewardedVideo", &JAllCalls::ShowRewardedVideo);
    RegisterFacadeEntry("CallBackVideo", &JAllCalls::CallBackVideo);
    RegisterFacadeEntry("IsAdsDisable", &JAllCalls::IsAdsDisable);
    // The entries that show a promotion page say why one did not show.
    auto page = [](auto entry) {
        return [entry] {
            // Clears the last refusal first: if the facade returned without reaching the hub, an
            // old reason would be reported for this call.
            if (JAdsHandler* hub = JAdsHandler::instance.alive()) hub->refusal.clear();
            auto done = [] {
                // Looks the hub up again after the entry has run, rather than keep a pointer
                // across the call. An empty refusal means the page was shown, and Run then leaves
                // `why` out.
                const JAdsHandler* hub = JAdsHandler::instance.alive();
                SetFacadeWhy(hub ? hub->refusal : std::string("the ads hub is not running"));
            };
            // A void result cannot be held in a variable, so the two kinds need separate branches;
            // in both, the reason is taken after the entry has finished.
            if constexpr (std::is_void_v<decltype(entry())>) {
                entry();
                done();
            } else {
                auto value = entry();
                done();
                return value;
            }
        };
    };
    RegisterFacadeEntry("ShowCSmallBanner", page(&JAllCalls::ShowCSmallBanner));
    RegisterFacadeEntry("ShowBigAd", page(&JAllCalls::ShowBigAd));
    RegisterFacadeEntry("ShowNewsAd", page(&JAllCalls::ShowNewsAd));
    RegisterFacadeEntry("IsNewsAdsAvailable", &JAllCalls::IsNewsAdsAvailable);
    RegisterFacadeEntry("ShowMoreGames", page(&JAllCalls::ShowMoreGames));
    RegisterFacadeEntry("HideAll", &JAllCalls::HideAll);
    RegisterFacadeEntry("ShowExitPage", page(&JAllCalls::ShowExitPage));
    RegisterFacadeEntry("ShowExitPage2", page(&JAllCalls::ShowExitPage2));
    RegisterFacadeEntry("ShowFreeCredit", &JAllCalls::ShowFreeCredit);
    RegisterFacadeEntry("GetAge", &JAllCalls::GetAge);
}

}  // namespace

// The last reason set during a run wins, and an empty one counts as none.
void SetFacadeWhy(std::string why) {
    PendingWhy() = std::move(why);
}

void RegisterFacadeEntry(std::string name, std::string args, FacadeRun run) {
    // Must be counted before `args` is moved into the table. "PAGE XVAL YVAL" gives 3, an empty
    // text 0. A name registered twice keeps the later entry.
    const std::size_t count = Words(args);
    Entries()[std::move(name)] = {std::move(args), count, std::move(run)};
}

void RegisterFacadeCommand() {
    RegisterAdsHalf();
    Console::Register("facade", "facade ENTRY [ARGS]", Run);
}

}  // namespace rl

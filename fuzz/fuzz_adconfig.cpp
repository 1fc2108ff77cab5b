// libFuzzer target for the ad-configuration parser: any bytes the server may send must parse without
// a crash, a leak or undefined behaviour, and the maker's checks must survive them too.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "ads/AdsConfigLint.h"
#include "ads/AdsDataHelper.h"
#include "platform/core/log.h"

namespace {

// What holds for every text, whatever its shape.
void CheckInvariants(const rl::AdsDataHelper& h, std::string_view text, bool isAdsdisable) {
    const bool ok =
        h.strFull == text && !h.moreGameList.empty() && !h.versionToDisable.ver.empty() &&
        h.ParseLog().empty() != isAdsdisable &&
        (!isAdsdisable || (!h.showRewardedVideo && !h.exitGame.showAds && !h.featureGame.showAds &&
                           !h.bigAdGame.showAds && !h.moreGameList.front().showAds));
    if (!ok) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    rl::Debug::SetEcho(false);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    // Version names that fuzzed texts can hit, so the switch-off runs too.
    for (std::string_view version : {"1.0", ""}) {
        rl::AdsDataHelper helper;
        bool isAdsdisable = false;
        helper.Initialize(text, version, isAdsdisable);
        CheckInvariants(helper, text, isAdsdisable);
        // A second parse on the same record must give the same result as the first.
        bool again = false;
        helper.Initialize(text, version, again);
        if (again != isAdsdisable) std::abort();
        CheckInvariants(helper, text, again);
    }
    (void)rl::LintAdsConfig(text);
    return 0;
}

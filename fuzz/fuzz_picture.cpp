// libFuzzer target for picture decoding: any bytes an image server may send must be refused or
// decoded without a crash, a leak or undefined behaviour, and never into more than the size limit.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>

#include "platform/ui/picture_decoder.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::span<const std::uint8_t> bytes(data, size);
    const auto info = rl::ReadPictureInfo(bytes);
    const rl::DecodedPicture d = rl::DecodePicture(bytes);
    if (d.picture) {
        const rl::Picture& p = *d.picture;
        // A decoded picture is what its header announced, within the limit, with all its pixels.
        if (!info || p.w != info->w || p.h != info->h || p.w > rl::kMaxPictureSide ||
            p.h > rl::kMaxPictureSide || !p.hasPixels())
            std::abort();
    } else if (d.error.empty()) {
        std::abort();
    }
    return 0;
}

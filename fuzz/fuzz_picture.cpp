// libFuzzer target for picture decoding: any bytes an image server may send must be refused or
// decoded without a crash, a leak or undefined behaviour, and never into more than the size limit;
// a picture fitted to a box is decoded at its fitted size, or refused with a reason.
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
    // Fitted to a box (as the promotion pages ask), through the decoders' scaling paths: refused
    // with a reason, or decoded at the fitted size of what the header announced.
    const rl::PictureFit fit{1 + static_cast<int>(size % 97), 1 + static_cast<int>(size % 61)};
    const rl::DecodedPicture f = rl::DecodePicture(bytes, {}, fit);
    if (f.picture) {
        if (!info) std::abort();
        const auto [w, h] = rl::FittedSize(info->w, info->h, fit);
        if (f.picture->w != w || f.picture->h != h || !f.picture->hasPixels()) std::abort();
    } else if (f.error.empty()) {
        std::abort();
    }
    return 0;
}

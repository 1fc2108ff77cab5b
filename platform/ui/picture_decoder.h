#pragma once
// Turns the bytes of a downloaded picture into pixels. JPEG and PNG are told apart by their
// content, whatever a file name says. The size is read from the header first: a picture wider or
// higher than kMaxPictureSide is refused before any pixel is decoded, so a hostile header cannot
// make the game allocate what it announces. A 512 x 512 JPEG takes under a millisecond, one at the
// limit about 100 ms (bench: BM_Picture_*): downloads decode on a worker thread (DecodePictureAsync)
// so that no frame waits for one.
#include <cstddef>
#include <cstdint>
#include <future>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <utility>

#include "platform/ui/picture.h"

namespace rl {

inline constexpr int kMaxPictureSide = 4096;

enum class PictureFormat { Jpeg, Png };

struct PictureInfo {
    PictureFormat format = PictureFormat::Png;
    int w = 0, h = 0;
};

struct DecodedPicture {
    std::shared_ptr<const Picture> picture;  // empty when the bytes were refused
    // Why: "not a picture", "too large", "corrupt picture", or "unsupported picture" for a well-made
    // file of a kind the decoders do not take (a 12-bit or lossless JPEG). CMYK JPEGs (print files)
    // are decoded.
    std::string error;
};

// The box, in pixels, that a picture is drawn in at the most: a picture larger than it needs is
// kept no larger than it is drawn. 0 on either side: kept at its own size.
struct PictureFit {
    int w = 0, h = 0;
};

// The size a w x h picture is kept at for the box: scaled down uniformly (never up) only as far as
// it still covers the box on both sides.
std::pair<int, int> FittedSize(int w, int h, PictureFit fit);

// The format and size that the header announces; nullopt (and `error`) when the bytes are not a
// JPEG or PNG whose header can be read.
std::optional<PictureInfo> ReadPictureInfo(std::span<const std::uint8_t> bytes, std::string* error = nullptr);

// RGBA pixels, rows top to bottom, at FittedSize (scaled as it is decoded: a JPEG by eighths in
// libjpeg-turbo, then by averaging; a large picture is never held whole at its full size). `origin`
// is kept on the picture (where it came from).
DecodedPicture DecodePicture(std::span<const std::uint8_t> bytes, std::string origin = {},
                             PictureFit fit = {});

// The same on a worker thread of its own, which owns the bytes; the result is read on the calling
// thread once the future is ready. Dropping an unfinished future waits for the decode to end.
std::future<DecodedPicture> DecodePictureAsync(std::string bytes, std::string origin = {},
                                               PictureFit fit = {});

// How many decodes run on worker threads now (the headless runner keeps its frames to the wall
// clock meanwhile, as for HTTP, so a picture lands at the game time it would in the window).
int PictureDecodesInFlight();

}  // namespace rl

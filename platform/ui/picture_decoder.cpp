#include "platform/ui/picture_decoder.h"

#include <climits>
#include <cstring>
#include <system_error>

// The pixels come from libjpeg-turbo and libpng, each reading from memory with its own bounds checks.
// (SDL2_image's readers ignore short reads: a cut PNG can make them read the same chunk for ever.)
#include <csetjmp>
#include <cstdio>

#include <jpeglib.h>
#include <png.h>

namespace rl {
namespace {

constexpr std::uint8_t kJpeg[] = {0xFF, 0xD8, 0xFF};
constexpr std::uint8_t kPng[] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};

template <std::size_t N>
bool StartsWith(std::span<const std::uint8_t> bytes, const std::uint8_t (&sig)[N]) {
    return bytes.size() >= N && std::memcmp(bytes.data(), sig, N) == 0;
}

std::optional<PictureInfo> Fail(std::string* error, const char* why) {
    if (error) *error = why;
    return std::nullopt;
}

unsigned Be16(std::span<const std::uint8_t> b, std::size_t at) {
    return (unsigned{b[at]} << 8) | b[at + 1];
}

std::uint32_t Be32(std::span<const std::uint8_t> b, std::size_t at) {
    return (std::uint32_t{b[at]} << 24) | (std::uint32_t{b[at + 1]} << 16) | (std::uint32_t{b[at + 2]} << 8) |
           b[at + 3];
}

// A PNG's size is in its first chunk, which must be the header chunk.
bool PngSize(std::span<const std::uint8_t> b, std::uint32_t& w, std::uint32_t& h) {
    if (b.size() < 24 || Be32(b, 8) != 13 || std::memcmp(&b[12], "IHDR", 4) != 0) return false;
    w = Be32(b, 16);
    h = Be32(b, 20);
    return true;
}

// A JPEG's size is in its frame header: walk the marker segments up to it.
bool JpegSize(std::span<const std::uint8_t> b, std::uint32_t& w, std::uint32_t& h) {
    std::size_t at = 2;
    while (at + 4 <= b.size()) {
        if (b[at] != 0xFF) return false;
        const std::uint8_t marker = b[at + 1];
        if (marker == 0xFF) {  // fill byte
            ++at;
            continue;
        }
        if (marker == 0x01 || (marker >= 0xD0 && marker <= 0xD8)) {  // markers without a segment
            at += 2;
            continue;
        }
        if (marker == 0xD9 || marker == 0xDA) return false;  // the image ends or starts before a frame header
        const unsigned length = Be16(b, at + 2);
        if (length < 2) return false;
        const bool frame =
            marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
        if (frame) {
            if (length < 7 || at + 9 > b.size()) return false;
            h = Be16(b, at + 5);
            w = Be16(b, at + 7);
            return true;
        }
        at += 2 + length;
    }
    return false;
}

}  // namespace

std::optional<PictureInfo> ReadPictureInfo(std::span<const std::uint8_t> bytes, std::string* error) {
    PictureInfo info;
    std::uint32_t w = 0, h = 0;
    if (StartsWith(bytes, kJpeg)) {
        info.format = PictureFormat::Jpeg;
        if (!JpegSize(bytes, w, h)) return Fail(error, "corrupt picture");
    } else if (StartsWith(bytes, kPng)) {
        info.format = PictureFormat::Png;
        if (!PngSize(bytes, w, h)) return Fail(error, "corrupt picture");
    } else {
        return Fail(error, "not a picture");
    }
    if (w == 0 || h == 0) return Fail(error, "corrupt picture");
    if (w > kMaxPictureSide || h > kMaxPictureSide) return Fail(error, "too large");
    if (bytes.size() > static_cast<std::size_t>(INT_MAX)) return Fail(error, "too large");
    info.w = static_cast<int>(w);
    info.h = static_cast<int>(h);
    return info;
}

namespace {

// A progressive JPEG may carry any number of scans, each a pass over the whole picture; real ones
// have a dozen or so. More than this is a picture built to burn time.
constexpr int kMaxJpegScans = 100;

struct JpegError {
    jpeg_error_mgr mgr;
    std::jmp_buf jump;
};

[[noreturn]] void JpegFail(j_common_ptr cinfo) {
    std::longjmp(reinterpret_cast<JpegError*>(cinfo->err)->jump, 1);
}

void JpegQuiet(j_common_ptr) {}

void JpegScanLimit(j_common_ptr cinfo) {
    const auto* d = reinterpret_cast<j_decompress_ptr>(cinfo);
    if (d->is_decompressor && d->input_scan_number > kMaxJpegScans) JpegFail(cinfo);
}

// Decodes into `out` (sized by the caller to w * h * 4). Only plain values live between setjmp and
// the jumps back to it.
bool DecodeJpeg(std::span<const std::uint8_t> bytes, int w, int h, std::uint8_t* out) {
    jpeg_decompress_struct cinfo;
    JpegError err;
    jpeg_progress_mgr progress;
    cinfo.err = jpeg_std_error(&err.mgr);
    err.mgr.error_exit = JpegFail;
    err.mgr.output_message = JpegQuiet;
    if (setjmp(err.jump)) {
        jpeg_destroy_decompress(&cinfo);
        return false;
    }
    jpeg_create_decompress(&cinfo);
    progress.progress_monitor = JpegScanLimit;
    cinfo.progress = &progress;
    jpeg_mem_src(&cinfo, bytes.data(), static_cast<unsigned long>(bytes.size()));
    if (jpeg_read_header(&cinfo, TRUE) != JPEG_HEADER_OK || static_cast<int>(cinfo.image_width) != w ||
        static_cast<int>(cinfo.image_height) != h) {
        jpeg_destroy_decompress(&cinfo);
        return false;
    }
    cinfo.out_color_space = JCS_EXT_RGBA;
    jpeg_start_decompress(&cinfo);
    while (cinfo.output_scanline < cinfo.output_height) {
        JSAMPROW row =
            out + static_cast<std::size_t>(cinfo.output_scanline) * static_cast<std::size_t>(w) * 4;
        jpeg_read_scanlines(&cinfo, &row, 1);
    }
    // A picture cut short is filled up by the decoder; it counts as corrupt.
    const bool whole = err.mgr.num_warnings == 0;
    jpeg_finish_decompress(&cinfo);
    jpeg_destroy_decompress(&cinfo);
    return whole;
}

bool DecodePng(std::span<const std::uint8_t> bytes, int w, int h, std::uint8_t* out) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&image, bytes.data(), bytes.size())) return false;
    if (static_cast<int>(image.width) != w || static_cast<int>(image.height) != h) {
        png_image_free(&image);
        return false;
    }
    image.format = PNG_FORMAT_RGBA;
    const bool ok = png_image_finish_read(&image, nullptr, out, 0, nullptr) != 0;
    png_image_free(&image);
    return ok && !(image.warning_or_error & PNG_IMAGE_ERROR);
}

}  // namespace

DecodedPicture DecodePicture(std::span<const std::uint8_t> bytes, std::string origin) {
    DecodedPicture out;
    const auto info = ReadPictureInfo(bytes, &out.error);
    if (!info) return out;
    auto pic = std::make_shared<Picture>();
    pic->w = info->w;
    pic->h = info->h;
    pic->rgba.resize(static_cast<std::size_t>(info->w) * static_cast<std::size_t>(info->h) * 4);
    const bool ok = info->format == PictureFormat::Jpeg
                        ? DecodeJpeg(bytes, info->w, info->h, pic->rgba.data())
                        : DecodePng(bytes, info->w, info->h, pic->rgba.data());
    if (!ok) {
        out.error = "corrupt picture";
        return out;
    }
    pic->origin = std::move(origin);
    out.picture = std::move(pic);
    return out;
}

std::future<DecodedPicture> DecodePictureAsync(std::string bytes, std::string origin) {
    struct Job {
        std::string bytes, origin;
    };
    // Shared, so that a refused thread leaves the bytes for the fallback.
    auto job = std::make_shared<Job>(Job{std::move(bytes), std::move(origin)});
    auto run = [job] {
        const auto* data = reinterpret_cast<const std::uint8_t*>(job->bytes.data());
        return DecodePicture(std::span(data, job->bytes.size()), job->origin);
    };
    try {
        return std::async(std::launch::async, run);
    } catch (const std::system_error&) {
        // No thread to be had: the decode runs when the result is asked for.
        return std::async(std::launch::deferred, run);
    }
}

}  // namespace rl

#include "platform/ui/picture_decoder.h"

#include <algorithm>
#include <atomic>
#include <climits>
#include <cmath>
#include <cstring>
#include <optional>
#include <system_error>
#include <vector>

// The pixels come from libjpeg-turbo and libpng, each reading from memory with its own bounds checks.
// (SDL2_image's readers ignore short reads: a cut PNG can make them read the same chunk for ever.)
#include <csetjmp>
#include <cstdio>

#include <jerror.h>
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

// ---- fitting

// Scales a picture down by averaging the source pixels each target pixel covers (weighted by
// alpha, so transparent pixels lend no colour), fed one source row at a time: a picture is never
// held whole at its full size to be made small.
class AreaScaler {
public:
    AreaScaler(int sw, int sh, int dw, int dh, std::uint8_t* out)
        : sh_(sh),
          dw_(dw),
          dh_(dh),
          fx_(double(sw) / dw),
          fy_(double(sh) / dh),
          out_(out),
          row_(static_cast<std::size_t>(dw) * 4),
          acc_(static_cast<std::size_t>(dw) * 4) {
        // For each target column the source columns it covers and how much of each (the ends
        // computed so that the last one is the row's end exactly).
        for (int j = 0; j < dw; ++j) {
            const double a = double(j) * sw / dw, b = double(j + 1) * sw / dw;
            starts_.push_back(taps_.size());
            for (int i = static_cast<int>(a); i < sw && i < b; ++i)
                taps_.push_back({i, static_cast<float>(std::min(b, i + 1.0) - std::max(a, double(i)))});
        }
        starts_.push_back(taps_.size());
    }

    void AddRow(const std::uint8_t* rgba) {
        // Across: premultiplied sums of the covered pixels.
        for (int j = 0; j < dw_; ++j) {
            float r = 0, g = 0, b = 0, a = 0;
            for (std::size_t t = starts_[j]; t < starts_[j + 1]; ++t) {
                const std::uint8_t* p = rgba + static_cast<std::size_t>(taps_[t].index) * 4;
                const float w = taps_[t].weight * p[3];
                r += w * p[0];
                g += w * p[1];
                b += w * p[2];
                a += w;
            }
            float* q = &row_[static_cast<std::size_t>(j) * 4];
            q[0] = r, q[1] = g, q[2] = b, q[3] = a;
        }
        // Down: the row's share of the target rows it falls in.
        double from = y_, to = y_ + 1.0;
        ++y_;
        while (from < to && done_ < dh_) {
            const double bottom = double(done_ + 1) * sh_ / dh_;
            const double end = std::min(to, bottom);
            const float w = static_cast<float>(end - from);
            for (std::size_t k = 0; k < acc_.size(); ++k) acc_[k] += w * row_[k];
            from = end;
            if (end >= bottom) Emit();
        }
    }

private:
    struct Tap {
        int index;
        float weight;
    };

    void Emit() {
        const float area = static_cast<float>(fx_ * fy_);  // alpha sums are in 0..255 per unit of area
        std::uint8_t* q = out_ + static_cast<std::size_t>(done_) * static_cast<std::size_t>(dw_) * 4;
        for (int j = 0; j < dw_; ++j) {
            float* p = &acc_[static_cast<std::size_t>(j) * 4];
            const float a = p[3];
            for (int c = 0; c < 3; ++c)
                q[j * 4 + c] =
                    static_cast<std::uint8_t>(a > 0 ? std::clamp(p[c] / a + 0.5f, 0.0f, 255.0f) : 0.0f);
            q[j * 4 + 3] = static_cast<std::uint8_t>(std::clamp(a / area + 0.5f, 0.0f, 255.0f));
            p[0] = p[1] = p[2] = p[3] = 0;
        }
        ++done_;
    }

    int sh_, dw_, dh_;
    double fx_, fy_;
    std::uint8_t* out_;
    std::vector<float> row_, acc_;
    std::vector<Tap> taps_;
    std::vector<std::size_t> starts_;
    int y_ = 0, done_ = 0;
};

// Where decoded rows go: straight into the picture at its full size, or through the scaler.
class RowSink {
public:
    RowSink(int w, int h, int dw, int dh, std::uint8_t* out) : w_(w), out_(out) {
        if (dw != w || dh != h) scaler_.emplace(w, h, dw, dh, out);
    }
    // The row to decode into (its width is the source's): the picture's own when no scaling is done.
    std::uint8_t* Row(int y, std::uint8_t* spare) const {
        return scaler_ ? spare : out_ + static_cast<std::size_t>(y) * static_cast<std::size_t>(w_) * 4;
    }
    void Done(const std::uint8_t* row) {
        if (scaler_) scaler_->AddRow(row);
    }
    bool scaling() const { return scaler_.has_value(); }

private:
    int w_;
    std::uint8_t* out_;
    std::optional<AreaScaler> scaler_;
};

// ---- JPEG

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

enum class Outcome { Ok, Corrupt, Unsupported };

// What libjpeg-turbo stops at in a well-formed file that it cannot decode: 12-bit samples, the
// lossless and hierarchical processes, colour spaces it cannot turn into RGB.
bool Unsupported(int code) {
    return code == JERR_BAD_PRECISION || code == JERR_SOF_UNSUPPORTED || code == JERR_CONVERSION_NOTIMPL ||
           code == JERR_NOT_COMPILED || code == JERR_ARITH_NOTIMPL;
}

// CMYK as print files store it, to RGB. Files written with Adobe's marker (Photoshop's, and nearly
// all others) store the inks inverted.
void CmykToRgba(const std::uint8_t* cmyk, std::uint8_t* rgba, int w, bool inverted) {
    for (int i = 0; i < w; ++i, cmyk += 4, rgba += 4) {
        const unsigned c = inverted ? cmyk[0] : 255u - cmyk[0], m = inverted ? cmyk[1] : 255u - cmyk[1];
        const unsigned y = inverted ? cmyk[2] : 255u - cmyk[2], k = inverted ? cmyk[3] : 255u - cmyk[3];
        rgba[0] = static_cast<std::uint8_t>((c * k + 127) / 255);
        rgba[1] = static_cast<std::uint8_t>((m * k + 127) / 255);
        rgba[2] = static_cast<std::uint8_t>((y * k + 127) / 255);
        rgba[3] = 255;
    }
}

// The eighths by which libjpeg-turbo scales a w x h picture while it decodes: the fewest that still
// cover dw x dh; and the size it then puts out.
int JpegEighths(int w, int h, int dw, int dh) {
    return std::max(std::clamp((8 * dw + w - 1) / w, 1, 8), std::clamp((8 * dh + h - 1) / h, 1, 8));
}
int JpegScaled(int n, int eighths) {
    return (n * eighths + 7) / 8;
}

// Decodes into `sink`. Only plain values live between setjmp and the jumps back to it: the buffers
// are the caller's.
Outcome DecodeJpegRows(std::span<const std::uint8_t> bytes, int w, int h, int eighths, RowSink* sink,
                       std::uint8_t* spare, std::uint8_t* cmykRow) {
    jpeg_decompress_struct cinfo;
    JpegError err;
    jpeg_progress_mgr progress;
    cinfo.err = jpeg_std_error(&err.mgr);
    err.mgr.error_exit = JpegFail;
    err.mgr.output_message = JpegQuiet;
    if (setjmp(err.jump)) {
        const int code = err.mgr.msg_code;
        jpeg_destroy_decompress(&cinfo);
        return Unsupported(code) ? Outcome::Unsupported : Outcome::Corrupt;
    }
    jpeg_create_decompress(&cinfo);
    progress.progress_monitor = JpegScanLimit;
    cinfo.progress = &progress;
    jpeg_mem_src(&cinfo, bytes.data(), static_cast<unsigned long>(bytes.size()));
    if (jpeg_read_header(&cinfo, TRUE) != JPEG_HEADER_OK || static_cast<int>(cinfo.image_width) != w ||
        static_cast<int>(cinfo.image_height) != h) {
        jpeg_destroy_decompress(&cinfo);
        return Outcome::Corrupt;
    }
    const bool cmyk = cinfo.jpeg_color_space == JCS_CMYK || cinfo.jpeg_color_space == JCS_YCCK;
    const bool inverted = cinfo.saw_Adobe_marker;
    cinfo.out_color_space = cmyk ? JCS_CMYK : JCS_EXT_RGBA;
    cinfo.scale_num = static_cast<unsigned>(eighths);
    cinfo.scale_denom = 8;
    jpeg_start_decompress(&cinfo);
    const int ow = static_cast<int>(cinfo.output_width);
    if (ow != JpegScaled(w, eighths) || static_cast<int>(cinfo.output_height) != JpegScaled(h, eighths)) {
        jpeg_destroy_decompress(&cinfo);
        return Outcome::Corrupt;
    }
    while (cinfo.output_scanline < cinfo.output_height) {
        std::uint8_t* row = sink->Row(static_cast<int>(cinfo.output_scanline), spare);
        JSAMPROW into = cmyk ? cmykRow : row;
        jpeg_read_scanlines(&cinfo, &into, 1);
        if (cmyk) CmykToRgba(cmykRow, row, ow, inverted);
        sink->Done(row);
    }
    // A picture cut short is filled up by the decoder; it counts as corrupt.
    const bool whole = err.mgr.num_warnings == 0;
    jpeg_finish_decompress(&cinfo);
    jpeg_destroy_decompress(&cinfo);
    return whole ? Outcome::Ok : Outcome::Corrupt;
}

// Decodes into `out`, sized by the caller to dw * dh * 4. libjpeg-turbo scales by eighths while it
// decodes (a 4096-pixel picture wanted at 400 comes out of it at 512), the scaler does the rest.
Outcome DecodeJpeg(std::span<const std::uint8_t> bytes, int w, int h, int dw, int dh, std::uint8_t* out) {
    const int eighths = JpegEighths(w, h, dw, dh);
    const int ow = JpegScaled(w, eighths), oh = JpegScaled(h, eighths);
    RowSink sink(ow, oh, dw, dh, out);
    std::vector<std::uint8_t> spare(static_cast<std::size_t>(ow) * 4), cmykRow(spare.size());
    return DecodeJpegRows(bytes, w, h, eighths, &sink, spare.data(), cmykRow.data());
}

// ---- PNG

bool DecodePngWhole(std::span<const std::uint8_t> bytes, int w, int h, std::uint8_t* out) {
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

struct PngSource {
    std::span<const std::uint8_t> bytes;
    std::size_t at = 0;
};

void PngRead(png_structp png, png_bytep into, png_size_t n) {
    auto* src = static_cast<PngSource*>(png_get_io_ptr(png));
    if (n > src->bytes.size() - src->at) png_error(png, "cut short");
    std::memcpy(into, src->bytes.data() + src->at, n);
    src->at += n;
}

[[noreturn]] void PngFail(png_structp png, png_const_charp) {
    png_longjmp(png, 1);
}

void PngQuiet(png_structp, png_const_charp) {}

// A PNG read a row at a time into the scaler; false when it fails, and `interlaced` when its rows
// come in seven passes and cannot be read so. Only plain values live across setjmp.
bool DecodePngRows(std::span<const std::uint8_t> bytes, int w, int h, AreaScaler* scaler, std::uint8_t* row,
                   bool* interlaced) {
    PngSource src{bytes};
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, PngFail, PngQuiet);
    if (!png) return false;
    png_infop info = png_create_info_struct(png);
    if (!info || setjmp(png_jmpbuf(png))) {
        png_destroy_read_struct(&png, &info, nullptr);
        return false;
    }
    png_set_read_fn(png, &src, PngRead);
    png_set_user_limits(png, kMaxPictureSide, kMaxPictureSide);
    png_read_info(png, info);
    *interlaced = png_get_interlace_type(png, info) != PNG_INTERLACE_NONE;
    if (*interlaced || static_cast<int>(png_get_image_width(png, info)) != w ||
        static_cast<int>(png_get_image_height(png, info)) != h) {
        png_destroy_read_struct(&png, &info, nullptr);
        return false;
    }
    png_set_expand(png);
    png_set_strip_16(png);
    png_set_gray_to_rgb(png);
    png_set_add_alpha(png, 0xFF, PNG_FILLER_AFTER);
    png_read_update_info(png, info);
    if (png_get_rowbytes(png, info) != static_cast<std::size_t>(w) * 4) png_error(png, "unexpected row size");
    for (int y = 0; y < h; ++y) {
        png_read_row(png, row, nullptr);
        scaler->AddRow(row);
    }
    png_read_end(png, nullptr);
    png_destroy_read_struct(&png, &info, nullptr);
    return true;
}

// A PNG scaled as it is read (an interlaced one is decoded whole first).
bool DecodePngScaled(std::span<const std::uint8_t> bytes, int w, int h, int dw, int dh, std::uint8_t* out) {
    std::vector<std::uint8_t> row(static_cast<std::size_t>(w) * 4);
    bool interlaced = false;
    {
        AreaScaler scaler(w, h, dw, dh, out);
        if (DecodePngRows(bytes, w, h, &scaler, row.data(), &interlaced)) return true;
    }
    if (!interlaced) return false;
    std::vector<std::uint8_t> whole(static_cast<std::size_t>(w) * static_cast<std::size_t>(h) * 4);
    if (!DecodePngWhole(bytes, w, h, whole.data())) return false;
    AreaScaler scaler(w, h, dw, dh, out);
    for (int y = 0; y < h; ++y) scaler.AddRow(&whole[static_cast<std::size_t>(y) * row.size()]);
    return true;
}

std::atomic<int> decodesInFlight{0};

}  // namespace

std::pair<int, int> FittedSize(int w, int h, PictureFit fit) {
    if (w <= 0 || h <= 0 || fit.w <= 0 || fit.h <= 0) return {w, h};
    const double s = std::min(1.0, std::max(double(fit.w) / w, double(fit.h) / h));
    auto side = [s](int n) { return std::clamp(static_cast<int>(std::ceil(n * s - 1e-6)), 1, n); };
    return {side(w), side(h)};
}

int PictureDecodesInFlight() {
    return decodesInFlight.load();
}

DecodedPicture DecodePicture(std::span<const std::uint8_t> bytes, std::string origin, PictureFit fit) {
    DecodedPicture out;
    const auto info = ReadPictureInfo(bytes, &out.error);
    if (!info) return out;
    const auto [dw, dh] = FittedSize(info->w, info->h, fit);
    auto pic = std::make_shared<Picture>();
    pic->w = dw;
    pic->h = dh;
    pic->rgba.resize(static_cast<std::size_t>(dw) * static_cast<std::size_t>(dh) * 4);
    Outcome outcome = Outcome::Corrupt;
    if (info->format == PictureFormat::Jpeg)
        outcome = DecodeJpeg(bytes, info->w, info->h, dw, dh, pic->rgba.data());
    else if (dw == info->w && dh == info->h)
        outcome = DecodePngWhole(bytes, info->w, info->h, pic->rgba.data()) ? Outcome::Ok : Outcome::Corrupt;
    else
        outcome = DecodePngScaled(bytes, info->w, info->h, dw, dh, pic->rgba.data()) ? Outcome::Ok
                                                                                     : Outcome::Corrupt;
    if (outcome != Outcome::Ok) {
        out.error = outcome == Outcome::Unsupported ? "unsupported picture" : "corrupt picture";
        return out;
    }
    pic->origin = std::move(origin);
    out.picture = std::move(pic);
    return out;
}

std::future<DecodedPicture> DecodePictureAsync(std::string bytes, std::string origin, PictureFit fit) {
    struct Job {
        std::string bytes, origin;
        PictureFit fit;
    };
    // Shared, so that a refused thread leaves the bytes for the fallback.
    auto job = std::make_shared<Job>(Job{std::move(bytes), std::move(origin), fit});
    auto run = [job] {
        const auto* data = reinterpret_cast<const std::uint8_t*>(job->bytes.data());
        return DecodePicture(std::span(data, job->bytes.size()), job->origin, job->fit);
    };
    try {
        ++decodesInFlight;
        return std::async(std::launch::async, [run] {
            struct Done {
                ~Done() { --decodesInFlight; }
            } done;
            return run();
        });
    } catch (const std::system_error&) {
        --decodesInFlight;
        // No thread to be had: the decode runs when the result is asked for.
        return std::async(std::launch::deferred, run);
    }
}

}  // namespace rl

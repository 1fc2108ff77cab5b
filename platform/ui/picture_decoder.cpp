#include "platform/ui/picture_decoder.h"

#include <climits>
#include <cstring>

// The decoder is compiled here, with this build's flags (and sanitizers), for the two formats only.
#define STB_IMAGE_IMPLEMENTATION
#define STB_IMAGE_STATIC
#define STBI_ONLY_JPEG
#define STBI_ONLY_PNG
#define STBI_NO_STDIO
#define STBI_NO_LINEAR
#define STBI_NO_HDR
#define STBI_MAX_DIMENSIONS 4096
#include <stb/stb_image.h>

namespace rl {
namespace {

static_assert(STBI_MAX_DIMENSIONS == kMaxPictureSide);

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

}  // namespace

std::optional<PictureInfo> ReadPictureInfo(std::span<const std::uint8_t> bytes, std::string* error) {
    PictureInfo info;
    if (StartsWith(bytes, kJpeg))
        info.format = PictureFormat::Jpeg;
    else if (StartsWith(bytes, kPng))
        info.format = PictureFormat::Png;
    else
        return Fail(error, "not a picture");
    if (bytes.size() > static_cast<std::size_t>(INT_MAX)) return Fail(error, "too large");
    int channels = 0;
    // stb refuses sides over STBI_MAX_DIMENSIONS itself, with a reason that says so.
    if (!stbi_info_from_memory(bytes.data(), static_cast<int>(bytes.size()), &info.w, &info.h, &channels)) {
        const char* why = stbi_failure_reason();
        return Fail(error, why && std::strcmp(why, "too large") == 0 ? "too large" : "corrupt picture");
    }
    if (info.w <= 0 || info.h <= 0) return Fail(error, "corrupt picture");
    if (info.w > kMaxPictureSide || info.h > kMaxPictureSide) return Fail(error, "too large");
    return info;
}

DecodedPicture DecodePicture(std::span<const std::uint8_t> bytes, std::string origin) {
    DecodedPicture out;
    const auto info = ReadPictureInfo(bytes, &out.error);
    if (!info) return out;
    int w = 0, h = 0, channels = 0;
    stbi_uc* pixels = stbi_load_from_memory(bytes.data(), static_cast<int>(bytes.size()), &w, &h, &channels, 4);
    if (!pixels || w != info->w || h != info->h) {
        stbi_image_free(pixels);
        out.error = "corrupt picture";
        return out;
    }
    auto pic = std::make_shared<Picture>();
    pic->w = w;
    pic->h = h;
    pic->rgba.assign(pixels, pixels + static_cast<std::size_t>(w) * static_cast<std::size_t>(h) * 4);
    pic->origin = std::move(origin);
    stbi_image_free(pixels);
    out.picture = std::move(pic);
    return out;
}

}  // namespace rl

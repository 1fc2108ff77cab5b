// Cross-promotion without a network: picture decoding, picture addresses, the hub's pages and
// conditions, the catalogue when every download fails, and the facade's console entry.
#include <gtest/gtest.h>

#define STB_IMAGE_WRITE_IMPLEMENTATION
#define STB_IMAGE_WRITE_STATIC
#include <stb/stb_image_write.h>

#include <png.h>

#include <array>
#include <cstdint>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "ads/AdsDataHelperComponent.h"
#include "ads/JAds.h"
#include "content/PromoPages.h"
#include "hub/FacadeCommand.h"
#include "hub/JAdsHandler.h"
#include "hub/JAllCalls.h"
#include "platform/console/console.h"
#include "platform/core/gameobject.h"
#include "platform/net/url_opener.h"
#include "platform/tween/animator.h"
#include "platform/ui/draw_list.h"
#include "platform/ui/picture_decoder.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/scroll_view.h"
#include "platform/ui/ui_hit.h"
#include "promo/BigAd2017.h"
#include "promo/JMoreGameList.h"
#include "promo/PromoFiles.h"
#include "promo/PromoPictures.h"
#include "promo/SmallAd2017.h"
#include "tests/unit/ads_world.h"

namespace rl {
namespace {

using Bytes = std::vector<std::uint8_t>;

// The pixels follow a simple pattern, byte i holding i * 7 modulo 256, so the picture isn't one
// flat colour and two calls with the same size give the same bytes. The rows are packed with no
// padding, three bytes per pixel, which is why the PNG writer is given w * 3 as its stride.
// Quality 90 makes the JPEG lossy, so its tests compare sizes or two decodes with each other, not
// these pixels.
Bytes Encode(bool jpeg, int w, int h) {
    std::vector<std::uint8_t> pixels(static_cast<std::size_t>(w) * h * 3);
    for (std::size_t i = 0; i < pixels.size(); ++i) pixels[i] = static_cast<std::uint8_t>(i * 7);
    std::string out;
    // stb hands over the encoded data in pieces, so the sink must append and not assign. It
    // captures nothing, because stb takes a plain function pointer; the output string travels
    // through the context pointer instead.
    auto sink = [](void* ctx, void* data, int size) {
        static_cast<std::string*>(ctx)->append(static_cast<const char*>(data),
                                               static_cast<std::size_t>(size));
    };
    if (jpeg)
        stbi_write_jpg_to_func(sink, &out, w, h, 3, pixels.data(), 90);
    else
        stbi_write_png_to_func(sink, &out, w, h, 3, pixels.data(), w * 3);
    return Bytes(out.begin(), out.end());
}

// Most significant byte first, the order PNG uses for its lengths, sizes and checksums: 4097
// (0x1001) is appended as 00 00 10 01.
void Put32(Bytes& b, std::uint32_t v) {
    for (int s = 24; s >= 0; s -= 8) b.push_back(static_cast<std::uint8_t>(v >> s));
}

// A PNG whose header announces w x h and that has no pixel data at all.
Bytes PngHeaderOnly(std::uint32_t w, std::uint32_t h) {
    Bytes b{0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    // The length counts the chunk's data alone: 4 bytes of width, 4 of height and the 5
    // single-byte fields make 13. The chunk's type and checksum are not part of it.
    Put32(b, 13);
    // The checksum covers the type and the data but not the length, so its start is taken after
    // the length has been written.
    const std::size_t start = b.size();
    for (char c : std::string("IHDR")) b.push_back(static_cast<std::uint8_t>(c));
    Put32(b, w);
    Put32(b, h);
    // Bit depth 8, colour type 6 (RGBA), then compression, filter and interlace method 0. These
    // are valid values, so a refusal comes from the size or from the missing pixel data, not from
    // a malformed header.
    for (std::uint8_t v : {8, 6, 0, 0, 0}) b.push_back(v);
    // The CRC-32 that PNG prescribes, computed bit by bit: it starts with all bits set and is
    // complemented when written. A wrong value here would let a header fail for its checksum, and
    // the size cases would no longer test the size.
    std::uint32_t crc = 0xFFFFFFFFu;
    for (std::size_t i = start; i < b.size(); ++i) {
        crc ^= b[i];
        // 0u - (crc & 1u) is all ones when the low bit is set and zero otherwise, so the
        // polynomial is mixed in only for a set bit, without a branch.
        for (int k = 0; k < 8; ++k) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    Put32(b, ~crc);
    return b;
}

// A file that cannot be opened yields an empty vector, not an error. The CMYK cases would then
// fail at their check for a decoded picture, so a missing test file does not pass unnoticed.
Bytes ReadBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// A baseline JPEG with its frame header changed: another process (0xC3: lossless) or another
// sample precision.
Bytes PatchedJpeg(std::uint8_t marker, std::uint8_t precision) {
    Bytes b = Encode(true, 24, 16);
    // The search starts behind the two bytes of the start-of-image marker. After FF C0 come two
    // length bytes and then the sample precision, hence i + 4 for the precision and the same i + 4
    // in the loop's bound. Only the first match is changed.
    for (std::size_t i = 2; i + 4 < b.size(); ++i)
        if (b[i] == 0xFF && b[i + 1] == 0xC0) {
            b[i + 1] = marker;
            b[i + 4] = precision;
            break;
        }
    return b;
}

// Each row goes through DecodePicture under the same .jpg address, PNGs included, so the kind has
// to come from the bytes and not from the name. A refusal must carry the exact reason: too large,
// corrupt, unsupported or not a picture at all.
TEST(PictureDecoder, JpegAndPngDecodeWhateverTheyAreCalledAndHostileBytesAreRefused) {
    Bytes truncated = Encode(false, 64, 32);
    // Half the file still holds the signature and the header, so the decoder recognises a PNG and
    // has to notice while reading the pixels that data is missing.
    truncated.resize(truncated.size() / 2);
    Bytes jpegSignatureOnly{0xFF, 0xD8, 0xFF, 0xE0, 0, 0, 0};
    struct Case {
        const char* name;
        Bytes bytes;
        int w, h;           // 0: refused
        const char* error;  // when refused
    };
    // 4096 and 4097 stand on the two sides of the size limit. Neither has pixels, so the error
    // tells how far the decoder got: 4097 stops at the size check, while 4096 passes it and fails
    // only for the missing data. The 5000 x 5000 header is likewise refused for its size, before
    // the lack of pixels matters.
    const std::vector<Case> cases = {
        {"png", Encode(false, 64, 32), 64, 32, ""},
        {"jpeg", Encode(true, 40, 24), 40, 24, ""},
        {"4096 wide is allowed (header only: corrupt beyond it)", PngHeaderOnly(4096, 1), 0, 0,
         "corrupt picture"},
        {"4097 wide", PngHeaderOnly(4097, 1), 0, 0, "too large"},
        {"5000 x 5000", PngHeaderOnly(5000, 5000), 0, 0, "too large"},
        {"text", Bytes{'h', 'e', 'l', 'l', 'o'}, 0, 0, "not a picture"},
        {"empty", Bytes{}, 0, 0, "not a picture"},
        {"gif", Bytes{'G', 'I', 'F', '8', '9', 'a', 1, 0, 1, 0}, 0, 0, "not a picture"},
        {"truncated png", truncated, 0, 0, "corrupt picture"},
        {"a jpeg signature and nothing else", jpegSignatureOnly, 0, 0, "corrupt picture"},
        // Print files are CMYK; well-made files of kinds the decoder does not take are not corrupt.
        {"cmyk jpeg", ReadBytes(REDLINE_SOURCE_DIR "/tests/data/pictures/seed_cmyk.jpg"), 16, 16, ""},
        {"12-bit jpeg", PatchedJpeg(0xC0, 12), 0, 0, "unsupported picture"},
        {"lossless jpeg", PatchedJpeg(0xC3, 8), 0, 0, "unsupported picture"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const DecodedPicture d = DecodePicture(c.bytes, "http://x/y.jpg");
        // A refused row must give no picture as well as its reason. The continue keeps the checks
        // below from touching a null picture.
        if (c.w == 0) {
            EXPECT_FALSE(d.picture);
            EXPECT_EQ(d.error, c.error);
            continue;
        }
        ASSERT_TRUE(d.picture) << d.error;
        EXPECT_EQ(d.picture->w, c.w);
        EXPECT_EQ(d.picture->h, c.h);
        EXPECT_TRUE(d.picture->hasPixels());
        EXPECT_EQ(d.picture->origin, "http://x/y.jpg");
    }
    // The CMYK file is pure cyan.
    const auto cyan =
        DecodePicture(ReadBytes(REDLINE_SOURCE_DIR "/tests/data/pictures/seed_cmyk.jpg")).picture;
    // Full cyan ink with no other ink is red 0, green 255 and blue 255. The tolerance of 8 leaves
    // room for JPEG loss; alpha is exact, because a JPEG has none and the decoder fills it in. An
    // inverted reading of the inks would miss by far more than 8.
    ASSERT_TRUE(cyan);
    EXPECT_NEAR(cyan->rgba[0], 0, 8);
    EXPECT_NEAR(cyan->rgba[1], 255, 8);
    EXPECT_NEAR(cyan->rgba[2], 255, 8);
    EXPECT_EQ(cyan->rgba[3], 255);
    // Downloads decode on a worker thread, to the same result.
    auto later =
        DecodePictureAsync(std::string(cases[1].bytes.begin(), cases[1].bytes.end()), "http://x/z.jpg");
    // get() waits for the worker's result. Both decodes start from the same JPEG bytes, so their
    // pixels are compared for equality, without a tolerance.
    const DecodedPicture d = later.get();
    ASSERT_TRUE(d.picture);
    EXPECT_EQ(d.picture->rgba, DecodePicture(cases[1].bytes).picture->rgba);
    EXPECT_EQ(d.picture->origin, "http://x/z.jpg");
    // A refusal comes back through the same result as a success, so the caller reads the error
    // from it and needs no second channel.
    EXPECT_EQ(DecodePictureAsync("not a picture").get().error, "not a picture");
    // The size is known from the header alone.
    const auto info = ReadPictureInfo(PngHeaderOnly(4096, 1));
    // This is the header that DecodePicture refuses above as corrupt; reading the information
    // still succeeds, since it needs no pixel data.
    ASSERT_TRUE(info);
    EXPECT_EQ(info->w, 4096);
    EXPECT_EQ(info->format, PictureFormat::Png);
}

// A solid picture of one colour, w x h, as a JPEG, a PNG or an interlaced PNG.
Bytes Solid(const char* kind, int w, int h) {
    // Four bytes per pixel in each kind, so the three writers share one buffer. The three colour
    // channels have different values, so a decoder that swapped two of them would be caught. The
    // JPEG writer drops the alpha.
    std::vector<std::uint8_t> rgba(static_cast<std::size_t>(w) * h * 4);
    for (std::size_t i = 0; i < rgba.size(); i += 4) {
        rgba[i] = 200, rgba[i + 1] = 40, rgba[i + 2] = 90, rgba[i + 3] = 255;
    }
    if (std::string(kind) == "interlaced") {
        // The row writer below takes its width and height from this structure; the pixels
        // themselves are not written through it.
        png_image image{};
        image.version = PNG_IMAGE_VERSION;
        image.width = static_cast<png_uint_32>(w);
        image.height = static_cast<png_uint_32>(h);
        image.format = PNG_FORMAT_RGBA;
        // The simplified writer cannot interlace: write it with the row API.
        Bytes out;
        png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
        png_infop info = png_create_info_struct(png);
        // libpng passes the output vector back through png_get_io_ptr, since the callback cannot
        // capture it. The vector therefore has to live until png_write_end has returned, as it
        // does here. No flush function is needed for memory.
        png_set_write_fn(
            png, &out,
            [](png_structp p, png_bytep data, png_size_t n) {
                auto* o = static_cast<Bytes*>(png_get_io_ptr(p));
                o->insert(o->end(), data, data + n);
            },
            nullptr);
        png_set_IHDR(png, info, image.width, image.height, 8, PNG_COLOR_TYPE_RGBA, PNG_INTERLACE_ADAM7,
                     PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
        png_write_info(png, info);
        // For Adam7 this returns 7 and lets libpng pick the pixels of each pass itself. In return
        // the caller must hand over all full rows again in each pass, which is what the two nested
        // loops do; writing the rows once would leave the file incomplete.
        const int passes = png_set_interlace_handling(png);
        for (int pass = 0; pass < passes; ++pass)
            for (int y = 0; y < h; ++y) png_write_row(png, &rgba[static_cast<std::size_t>(y) * w * 4]);
        png_write_end(png, nullptr);
        png_destroy_write_struct(&png, &info);
        return out;
    }
    std::string out;
    auto sink = [](void* ctx, void* data, int size) {
        static_cast<std::string*>(ctx)->append(static_cast<const char*>(data),
                                               static_cast<std::size_t>(size));
    };
    if (std::string(kind) == "jpeg")
        stbi_write_jpg_to_func(sink, &out, w, h, 4, rgba.data(), 95);
    else
        stbi_write_png_to_func(sink, &out, w, h, 4, rgba.data(), w * 4);
    return Bytes(out.begin(), out.end());
}

// The box gives the least size to keep: the picture is scaled by the larger of the two ratios, so
// it covers the box on both sides, and not at all if that ratio is above 1. For 1000 x 500 in 200
// x 200 the ratios are 0.2 and 0.4; 0.4 gives 400 x 200.
TEST(PictureDecoder, APictureIsKeptNoLargerThanTheBoxItIsDrawnIn) {
    struct Case {
        const char* kind;
        int w, h;
        PictureFit fit;
        int fw, fh;  // the size kept
    };
    // The 333 x 777 row shows the rounding: 100 / 333 is the larger ratio, 777 times it is 233.3,
    // and 234 rows are kept, so the side is rounded up. The interlaced row is there because its
    // rows reach the decoder in passes, and the scaled result must come out the same way.
    const std::vector<Case> cases{
        {"jpeg", 4096, 4096, {170, 170}, 170, 170},  // libjpeg-turbo's eighths, then averaged
        {"jpeg", 1000, 500, {200, 200}, 400, 200},   // still covering the box on both sides
        {"jpeg", 640, 360, {1072, 603}, 640, 360},   // never made larger
        {"png", 1000, 500, {220, 220}, 440, 220},   {"png", 333, 777, {100, 50}, 100, 234},
        {"interlaced", 300, 200, {60, 60}, 90, 60}, {"png", 64, 32, {}, 64, 32},  // no box: its own size
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.kind) + " " + std::to_string(c.w) + "x" + std::to_string(c.h));
        const DecodedPicture d = DecodePicture(Solid(c.kind, c.w, c.h), "x", c.fit);
        ASSERT_TRUE(d.picture) << d.error;
        EXPECT_EQ(d.picture->w, c.fw);
        EXPECT_EQ(d.picture->h, c.fh);
        ASSERT_TRUE(d.picture->hasPixels());
        // Every pixel keeps the colour (averaging a solid picture changes nothing).
        for (std::size_t i = 0; i < d.picture->rgba.size(); i += 4) {
            ASSERT_NEAR(d.picture->rgba[i], 200, 6) << i;
            ASSERT_NEAR(d.picture->rgba[i + 1], 40, 6) << i;
            ASSERT_NEAR(d.picture->rgba[i + 2], 90, 6) << i;
            ASSERT_EQ(d.picture->rgba[i + 3], 255) << i;
        }
    }
    // A cut-short picture is still refused when it is scaled.
    Bytes cut = Solid("png", 800, 800);
    // The header survives the cut, so the size and the scale are known before the data runs out. A
    // partly filled scaled picture must not be returned.
    cut.resize(cut.size() / 2);
    EXPECT_EQ(DecodePicture(cut, "x", {100, 100}).error, "corrupt picture");
}

// The finished address is given back even when it is refused, so each row checks both the text and
// the reason. The parts are joined without a separator and the ending is added last: "citytaxi"
// and "1" give citytaxi1.jpg.
TEST(PictureUrls, PartsAreEncodedAndTheAddressStaysOnTheImageServer) {
    struct Case {
        std::string base;
        std::vector<std::string> parts;
        std::string url, error;
    };
    // Only the parts are encoded, never the base. A slash becomes %2F, so ".." cannot climb out of
    // the folder, and a percent sign becomes %25, so "%2e" turns into "%252e" and does not decode
    // to a dot. Letters outside ASCII are encoded byte by byte from UTF-8: "ä" gives %C3%A4.
    const std::vector<Case> cases = {
        {"http://127.0.0.1:8080/promo/", {"citytaxi", "1"}, "http://127.0.0.1:8080/promo/citytaxi1.jpg", ""},
        {"https://img.example/", {"a b", "ä"}, "https://img.example/a%20b%C3%A4.jpg", ""},
        {"https://img.example/",
         {"../config?x#", "%2e"},
         "https://img.example/..%2Fconfig%3Fx%23%252e.jpg",
         ""},
        // The port the scheme implies is the same port.
        {"https://img.example:443/", {"g"}, "https://img.example:443/g.jpg", ""},
        // A base without its closing "/" would let the first part extend the host.
        {"http://img.example",
         {".evil.example", ""},
         "http://img.example.evil.example.jpg",
         "leaves the image server"},
        {"http://127.0.0.1", {":9", ""}, "http://127.0.0.1%3A9.jpg", "leaves the image server"},
        {"", {"g"}, "g.jpg", "no image server"},
        {"not a url/", {"g"}, "not a url/g.jpg", "no image server"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.base);
        // The parts are passed as a braced list, whose length is fixed when the call is written,
        // so each length has its own call. The rows above hold one or two parts; a row with three
        // would silently lose its last.
        const PictureUrl u = c.parts.size() == 1 ? MakePictureUrl(c.base, {c.parts[0]}, ".jpg")
                                                 : MakePictureUrl(c.base, {c.parts[0], c.parts[1]}, ".jpg");
        EXPECT_EQ(u.url, c.url);
        EXPECT_EQ(u.error, c.error);
    }
}

TEST(PictureUrls, TheFilesTheGameFetchesAreListedOnceInTheOrderItAsks) {
    AdsDataHelper config;
    bool off = false;
    std::string more = "more:com:-|app:-|url:-|img:-|show:Yes";
    // Ten records for nine names: i % 9 gives g0 to g8 and then g0 again. The record before them,
    // with dashes for its fields, carries only the switch and adds no file.
    for (int i = 0; i < 10; ++i)
        more += "!com:s.|app:g" + std::to_string(i % 9) + "|url:x|img:" + "1|show:Yes";
    config.Initialize(
        "sno:1#comid:s.#appid:r#url:x#pages:menu:0#timing:int:1|vid:1#exit:com:s.|app:g1|url:x|img:1|"
        "show:Yes#feature:com:s.|app:my game|url:x|img:2|show:Yes#bigad:com:s.|app:g0|url:x|img:1|"
        "show:No#" +
            more +
            "#rate:Yes#banner:Yes#cbanner:Yes#rewarded:Yes#notification:No#share:No#"
            "visitor:#extra:#disable:#priority:",
        "1.0", off);
    // The order is big ad, feature, exit game, then the more games, each special picture followed
    // by the game's ordinary one. g11.jpg is g1 with picture 1: the exit game asks for it first,
    // so it stands before g01.jpg and is not repeated among the icons. g8 has no slot and is
    // missing. The big ad's files are listed although its record says show:No.
    EXPECT_EQ(PromoPictureFiles(config, "Night"),
              (std::vector<std::string>{"g0BigAdV1Night.jpg", "g0.jpg", "my%20gamefeature.jpg",
                                        "my%20game2.jpg", "g1exitpic.jpg", "g11.jpg", "g01.jpg", "g21.jpg",
                                        "g31.jpg", "g41.jpg", "g51.jpg", "g61.jpg", "g71.jpg"}))
        << "the eight games with a slot, each file once";
}

TEST(StoreLinks, TheShippedLinkFormsForThePackageAreOpened) {
    // The settings in JAds are static and outlive a test. Resetting them first keeps out what an
    // earlier test left, and resetting at the end keeps the shipped values away from later ones.
    JAds::Reset();
    ASSERT_FALSE(JAds::LoadFile(REDLINE_SOURCE_DIR "/content/deploy.json"));
    ASSERT_FALSE(JAds::packageId.empty());
    for (const std::string& link :
         {JAds::StoreAppLinkFor(), JAds::StoreWebLinkFor(), JAds::StoreAppLinkFor("studio.x")}) {
        EXPECT_TRUE(link.ends_with(JAds::packageId) || link.ends_with("studio.x")) << link;
        // An empty refusal means the address may be opened; otherwise the text is the reason,
        // which the failure message would show beside the link.
        EXPECT_EQ(UrlOpener::Refusal(link), "") << link;
    }
    EXPECT_TRUE(JAds::StoreAppLinkFor().starts_with("market://details?id="));
    JAds::Reset();
}

// ---- the hub and the promotion components in a world without a network

std::string Game(const std::string& app, bool show = true) {
    return "com:studio.|app:" + app + "|url:market://details?id=studio." + app +
           "|img:1|show:" + (show ? "Yes" : "No");
}

// A configuration with the given more-games records after the switch record, and the page switches.
std::string Config(int games, bool moreSwitch = true, bool bigAd = true, bool cbanner = true,
                   bool exit = true) {
    // The first record holds only the switch; the games follow, each after a "!", named game0,
    // game1 and so on. The exit, feature and big-ad games have names that do not start with
    // "game", so downloads of icons can be told apart by their prefix.
    std::string more = "com:-|app:-|url:-|img:-|show:" + std::string(moreSwitch ? "Yes" : "No");
    for (int i = 0; i < games; ++i) more += "!" + Game("game" + std::to_string(i));
    return "sno:1#comid:studio.#appid:redline#url:x#pages:menu:0#timing:int:120|vid:30#exit:" +
           Game("exitgame", exit) + "#feature:" + Game("featuregame") + "#bigad:" + Game("bigadgame", bigAd) +
           "#more:" + more + "#rate:Yes#banner:Yes#cbanner:" + (cbanner ? "Yes" : "No") +
           "#rewarded:Yes#notification:No#share:No#visitor:#extra:#disable:#priority:";
}

// Boot builds a world from a configuration and finds the live components. The tests then set
// readiness flags by hand or let the world run, call the facade, and read the outcome from the
// active objects and from the world's trace. A test may call Boot several times; each call
// replaces the world and renews the pointers.
class Promo : public ::testing::Test {
protected:
    // A fresh world each time: the framework is made once per run.
    void Boot(const std::string& config, PromoSetUp promo = {}) {
        hub = nullptr;
        // The old world is destroyed before the new one is made. A plain assignment would
        // construct the second while the first still existed, and both would meet in the static
        // instances.
        worldPtr.reset();
        worldPtr = std::make_unique<test::AdsWorld>();
        JAds::moreGameUrlAndroid = "https://store.invalid/developer?id=x";
        RegisterFacadeCommand();
        // The callback is kept in the world and runs during its Boot, so it has to be set before
        // that call. It copies the settings, and it gives the big ad its play mode and
        // clickability before the pages are built.
        W().setUpFramework = [promo](GameObject* framework) {
            if (auto* big = framework->GetComponent<BigAd2017>()) {
                big->playMod = promo.playMod;
                big->canclickable = promo.canclickable;
            }
            redline::BuildPromoPages(framework);
        };
        W().Boot(test::ConfigText{.raw = config});
        // The components are reached through their static instances, which point into the world
        // just booted. alive() gives a plain pointer, null when there is no such object, so the
        // checks here stop Boot before a missing component is used.
        hub = JAdsHandler::instance.alive();
        ASSERT_TRUE(hub);
        catalogue = JMoreGameList::instance.alive();
        banner = SmallAd2017::instance.alive();
        big = hub->_bigAd2017.alive();
        ASSERT_TRUE(catalogue && banner && big);
    }
    // The whole chain of parents counts: an object that is active itself but lies on a hidden page
    // is off. A name that is not found is off as well.
    bool On(const char* name) const {
        GameObject* g = GameObject::FindAny(name);
        return g && g->activeInHierarchy();
    }
    // Links are observed through the trace, in the order they were opened, so a test can also see
    // that a press opened exactly one.
    std::vector<std::string> Urls() const {
        std::vector<std::string> out;
        for (const auto& e : W().Events("url")) out.push_back(test::AdsWorld::Field(e, "url"));
        return out;
    }

    test::AdsWorld& W() const { return *worldPtr; }
    // The world owns the objects behind the four pointers below. They are valid only until the
    // next Boot.
    std::unique_ptr<test::AdsWorld> worldPtr;
    JAdsHandler* hub = nullptr;
    JMoreGameList* catalogue = nullptr;
    SmallAd2017* banner = nullptr;
    BigAd2017* big = nullptr;
};

TEST_F(Promo, TheBigAdShowsOnceAtTheFirstSceneStartAtWhichItIsReady) {
    Boot(Config(3));
    ASSERT_FALSE(big->canShow) << "its picture cannot be downloaded here";
    // Start 0 finds no picture and shows nothing, start 1 shows the big ad, and start 2 shows
    // nothing although the picture is still there. HideAll ends each round, so a page left from
    // the round before cannot be taken for a new one.
    for (int start = 0; start < 3; ++start) {
        if (start == 1) big->canShow = true;  // ready from the second scene start on
        JAllCalls::ShowAdvanceAd();
        EXPECT_EQ(On("bigAd"), start == 1) << "start " << start;
        JAllCalls::HideAll();
    }
    EXPECT_EQ(W().Events("promo", {{"page", "bigAd"}, {"on", "true"}}).size(), 1u);
    // The ordinary ad is asked for at each of the three starts, whether or not the big ad appears.
    // The counter stands at 2 although the page appeared once, so it must not be read as the
    // number of showings.
    EXPECT_EQ(W().Events("facade", {{"call", "ShowAdAt"}, {"args", "menu,0.75,0.75"}}).size(), 3u);
    EXPECT_EQ(JAllCalls::bigAdShownedCount, 2);
}

TEST_F(Promo, TheBigAdsCloseOpensTheStoreOnceWhenClickableAndElseCloses) {
    struct Case {
        bool clickable;
        std::string link;  // the big-ad game's store link
        bool opens;        // the first close opens it (and the big ad stays)
    };
    const std::vector<Case> cases{{true, "market://details?id=studio.bigadgame", true},
                                  {false, "market://details?id=studio.bigadgame", false},
                                  {true, "", false},
                                  {true, "javascript:alert(1)", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.clickable) + " " + c.link);
        std::string config = Config(3);
        const std::string bigad = "url:market://details?id=studio.bigadgame|img:1|show:Yes#more";
        // The search text includes the link, the picture and the start of the next section, so
        // only the big-ad record is changed and the rest of the configuration stays as Config made
        // it.
        config.replace(config.find(bigad), bigad.size(), "url:" + c.link + "|img:1|show:Yes#more");
        Boot(config, {.canclickable = c.clickable});
        big->canShow = true;
        ASSERT_TRUE(JAllCalls::ShowBigAd());
        // closeUrl holds the link as configured, even one that will be refused; whether it may be
        // opened is decided at the close.
        EXPECT_EQ(hub->closeUrl, c.link);
        hub->OnCloseBigAd();
        EXPECT_EQ(On("bigAd"), c.opens);
        EXPECT_EQ(Urls().size(), c.opens ? 1u : 0u);
        // A clickable big ad whose link opens nothing closes at once, and the log says why.
        const bool refused = c.clickable && !c.opens;
        EXPECT_EQ(W().Events("log", {{"msg", "big ad: its close opens no store page (the link is refused: " +
                                                 UrlOpener::Refusal(c.link) + "); it closes"}})
                      .size(),
                  refused ? 1u : 0u);
        hub->OnCloseBigAd();
        EXPECT_FALSE(On("bigAd"));
        EXPECT_EQ(Urls().size(), c.opens ? 1u : 0u) << "only the first close of a run opens the store";
        W().trace.Clear();
    }
}

TEST_F(Promo, TheMoreGamesPageClearsTheBannerOrFallsBackToTheDeveloperPage) {
    struct Case {
        bool banner, moreSwitch;
        const char* y;  // "": the developer page instead
    };
    // With the banner the page moves down by 25, half of the banner's 50 units, which centres it
    // in the room that is left. Without the banner it stays at 0. With the switch off no page is
    // laid out, and the developer address set in Boot opens instead.
    for (Case c : {Case{true, true, "-25.0"}, Case{false, true, "0.0"}, Case{true, false, ""}}) {
        SCOPED_TRACE(std::to_string(c.banner) + std::to_string(c.moreSwitch));
        Boot(Config(3, c.moreSwitch));
        catalogue->isMoreGameReady = true;
        c.banner ? JAllCalls::ShowBanner() : JAllCalls::HideBanner();
        JAllCalls::ShowMoreGames();
        const auto layout = W().Events("layout", {{"obj", "rectMoreGame"}});
        if (*c.y) {
            ASSERT_EQ(layout.size(), 1u);
            EXPECT_EQ(test::AdsWorld::Field(layout[0], "y"), c.y);
            EXPECT_TRUE(On("rectMoreGame") && On("moreGameShade"));
            EXPECT_TRUE(Urls().empty());
        } else {
            EXPECT_TRUE(layout.empty());
            EXPECT_FALSE(On("rectMoreGame"));
            EXPECT_EQ(Urls(), std::vector<std::string>{JAds::moreGameUrlAndroid});
        }
        W().trace.Clear();
    }
}

TEST_F(Promo, PagesWaitForTheirConditions) {
    Boot(Config(3));
    // No time has passed and no picture has arrived, so each of these calls must leave its page
    // off. The news page differs: it does appear, in its unavailable form.
    JAllCalls::ShowExitPage2();
    JAllCalls::ShowExitPage();
    JAllCalls::ShowCSmallBanner();
    EXPECT_FALSE(On("exitpage2") || On("exitPage") || On("smallAd")) << "nothing is ready yet";
    EXPECT_FALSE(JAllCalls::IsNewsAdsAvailable());
    JAllCalls::ShowNewsAd();
    EXPECT_TRUE(On("newsAdsUnAvailable"));
    // Setting the flags by hand stands for finished downloads. From here only the facade's own
    // rules decide what shows, such as each new page replacing the one before.
    catalogue->isMoreGameReady = catalogue->isExitPicReady = banner->canShow = big->canShow = true;
    EXPECT_TRUE(JAllCalls::IsNewsAdsAvailable());
    JAllCalls::ShowNewsAd();
    EXPECT_TRUE(On("newsAdsAvailable"));
    EXPECT_FALSE(On("newsAdsUnAvailable"));
    JAllCalls::ShowExitPage2();
    EXPECT_TRUE(On("exitpage2"));
    EXPECT_FALSE(On("newsAdsAvailable")) << "one page at a time";
    JAllCalls::ShowExitPage();
    EXPECT_TRUE(On("exitPage"));
    EXPECT_FALSE(On("exitpage2"));
    // Its "i" button toggles the information over the picture.
    EXPECT_FALSE(On("exitInfoPanel") || On("exitInfoText"));
    hub->OnShowInfoExitPage();
    EXPECT_TRUE(On("exitInfoPanel") && On("exitInfoText"));
    hub->OnShowInfoExitPage();
    EXPECT_FALSE(On("exitInfoPanel") || On("exitInfoText"));
    // Without any record the news condition fails whatever the big ad holds.
    AdsDataHelperComponent::instance->config.moreGameList.clear();
    // The big ad is still ready at this point, so the empty list alone makes the condition fail.
    EXPECT_FALSE(JAllCalls::IsNewsAdsAvailable());
}

TEST_F(Promo, EveryPageStaysOffWhileItsSwitchInTheConfigurationIsOff) {
    // With every picture there, each switch set false keeps its own pages off and no other.
    for (std::string off : {"", "exitGame", "bigAdGame", "showCBanner"}) {
        SCOPED_TRACE(off);
        Boot(Config(3, true, off != "bigAdGame", off != "showCBanner", off != "exitGame"));
        catalogue->isMoreGameReady = catalogue->isExitPicReady = banner->canShow = big->canShow = true;
        JAllCalls::ShowExitPage();
        EXPECT_EQ(On("exitPage"), off != "exitGame");
        JAllCalls::ShowExitPage2();
        EXPECT_EQ(On("exitpage2"), off != "exitGame");
        JAllCalls::HideAll();
        JAllCalls::ShowCSmallBanner();
        EXPECT_EQ(On("smallAd"), off != "showCBanner");
        JAllCalls::HideAll();
        EXPECT_EQ(JAllCalls::ShowBigAd(), off != "bigAdGame");
        EXPECT_EQ(On("bigAd"), off != "bigAdGame");
        JAllCalls::ShowNewsAd();
        // The news page depends on the big-ad game's switch as well. With it off, ShowNewsAd still
        // shows a page, the unavailable one, so the two checks are each other's opposite.
        EXPECT_EQ(On("newsAdsAvailable"), off != "bigAdGame");
        EXPECT_EQ(On("newsAdsUnAvailable"), off == "bigAdGame");
        JAllCalls::HideAll();
    }
}

TEST_F(Promo, HideAllHidesTheFreeCreditPageAndLeavesNoPageToComeBackUnderIt) {
    Boot(Config(3));
    catalogue->isMoreGameReady = true;
    JAllCalls::ShowExitPage2();
    JAllCalls::ShowFreeCredit();
    EXPECT_TRUE(On("exitpage2") && On("freeCreditPage")) << "laid on top without hiding";
    // Two pages are open here, one on the other. HideAll has to forget the lower one too;
    // otherwise opening the free-credit page again would bring the exit page back beneath it.
    JAllCalls::HideAll();
    EXPECT_FALSE(On("freeCreditPage"));
    EXPECT_FALSE(hub->canvas_Ads->enabled());
    JAllCalls::ShowFreeCredit();
    EXPECT_TRUE(On("freeCreditPage"));
    EXPECT_FALSE(On("exitpage2")) << "the earlier page stays gone";
    EXPECT_TRUE(hub->isShowing);
    JAllCalls::HideAll();
    // isShowing is read only after the world has run for 0.3 s, not straight after HideAll as the
    // canvas is above.
    W().Run(0.3);
    EXPECT_FALSE(hub->isShowing);
}

TEST_F(Promo, WithEveryDownloadFailingTheSlotsShowPlaceholderCardsAndKeepTheirLinks) {
    Boot(Config(10));  // more games than the page has slots
    // Long enough for the failing downloads to be finished and the catalogue to be set up. Ready
    // means that this work is done, not that pictures arrived, so isMoreGameReady is true while
    // the feature and exit pictures stay unready.
    W().Run(2.5);
    EXPECT_TRUE(catalogue->isMoreGameReady);
    EXPECT_FALSE(catalogue->isFeaturePicReady) << "set up without a picture";
    EXPECT_FALSE(catalogue->isExitPicReady);
    EXPECT_FALSE(big->canShow);
    // Icons only for the games that have a slot: eight of ten.
    int icons = 0;
    for (const auto& e : W().Events("download")) {
        EXPECT_EQ(test::AdsWorld::Field(e, "error"), "no image server");
        icons += test::AdsWorld::Field(e, "url").starts_with("game");
    }
    EXPECT_EQ(icons, redline::kMoreGameSlots);
    // The list has a place for each of the ten games, but only the first eight are filled: index 7
    // is the last slot's picture and index 8 stays null. Code that walks this list has to expect
    // empty entries.
    ASSERT_EQ(catalogue->moreGameSprite.size(), 10u);
    EXPECT_TRUE(catalogue->moreGameSprite[7]);
    EXPECT_FALSE(catalogue->moreGameSprite[8]);
    // No slot waits for ever behind its loading ring: each failed icon shows the card, and the
    // banner and the second exit page get the same card.
    for (const char* obj : {"moreGameIcons0", "moreGameIcons7", "exitPics0", "exitPics3", "adPic"})
        EXPECT_EQ(W().Events("image", {{"obj", obj}, {"src", "placeholder"}}).size(), 1u) << obj;
    EXPECT_TRUE(W().Events("image", {{"src", "setup"}}).empty());
    for (int i = 0; i < 4; ++i)
        EXPECT_TRUE(catalogue->downloadPics[static_cast<std::size_t>(i)]
                        ->gameObject()
                        .GetComponent<Button>()
                        ->interactable)
            << "each DOWNLOAD leads to its game, under its card";
    EXPECT_TRUE(banner->canShow);
    EXPECT_EQ(banner->currentMoreGameCount, 10);
    // The slot still opens its game's link.
    JAllCalls::ShowMoreGames();
    // Slot 2 leads to game2, so the switch record at the head of the configured list does not
    // shift the slots against their games.
    catalogue->moreGameIcons[2]->gameObject().GetComponent<Button>()->OnPointerClick();
    EXPECT_EQ(Urls(), std::vector<std::string>{"market://details?id=studio.game2"});
}

TEST_F(Promo, TheBannerMovesOnOnlyOnceItHoldsAPictureAndStaysWithOneGame) {
    Boot(Config(1));
    // Closing moves the banner on to a game, but there is none yet, so the call must not set a
    // picture.
    banner->Close();
    EXPECT_TRUE(W().Events("image", {{"obj", "adPic"}}).empty()) << "closed before the catalogue was ready";
    W().Run(2.5);
    ASSERT_TRUE(banner->canShow);
    for (int i = 0; i < 5; ++i) JAllCalls::HideAll();
    const auto images = W().Events("image", {{"obj", "adPic"}});
    // One picture is set when the catalogue becomes ready and one by each of the five HideAll
    // calls, which makes 6. With a single game the next one is the same game again.
    EXPECT_EQ(images.size(), 6u) << "one game: the banner is set to it again and again";
    JAllCalls::ShowCSmallBanner();
    // Each change of game sets the button's link anew. If the links were added instead of
    // replaced, this one press would open six.
    banner->adPic->gameObject().GetComponent<Button>()->OnPointerClick();
    EXPECT_EQ(Urls(), std::vector<std::string>{"market://details?id=studio.game0"}) << "one link, not six";
}

TEST_F(Promo, TheBannersCloseMovesItOnAndPutsItAwayUntilItIsShownAgain) {
    Boot(Config(3));
    W().Run(2.5);
    ASSERT_TRUE(banner->canShow);
    JAllCalls::ShowCSmallBanner();
    ASSERT_TRUE(On("smallAd"));
    const std::size_t before = W().Events("image", {{"obj", "adPic"}}).size();
    // The press goes through the real button, so its wiring is tested too. One more picture event
    // shows that the banner moved on exactly once before it went.
    GameObject::FindAny("CloseSmallAd")->GetComponent<Button>()->OnPointerClick();
    EXPECT_EQ(W().Events("image", {{"obj", "adPic"}}).size(), before + 1) << "it moved on to a game";
    EXPECT_FALSE(On("smallAd")) << "and went";
    EXPECT_FALSE(hub->canvas_Ads->enabled());
    W().Run(1);
    EXPECT_FALSE(On("smallAd")) << "for the rest of the page's showing";
    JAllCalls::ShowCSmallBanner();
    EXPECT_TRUE(On("smallAd")) << "the next page's banner";
}

TEST_F(Promo, TheBigAdMovesToTheFirstCatalogueGameWithItsPlayMode) {
    Boot(Config(2), {.playMod = "Night"});
    EXPECT_EQ(W().Events("download", {{"url", "bigadgameBigAdV1Night.jpg"}}).size(), 1u);
    EXPECT_EQ(W().Events("download", {{"url", "bigadgame.jpg"}}).size(), 1u) << "the second choice";
    // Called directly, as if the big ad had finished its work. It turns to the first catalogue
    // game and asks for that game's two files, with "Night" still in the first name; the short run
    // gives the requests time to be traced.
    big->CallBackFinishWork();
    W().Run(0.1);
    EXPECT_EQ(W().Events("download", {{"url", "game0BigAdV1Night.jpg"}}).size(), 1u);
    EXPECT_EQ(W().Events("download", {{"url", "game0.jpg"}}).size(), 1u);
    // The three buttons now hold the new game's link, and only it.
    big->canShow = true;
    JAllCalls::ShowNewsAd();
    big->checkNowNewsButton->OnPointerClick();
    // Exactly one address, and not bigadgame's: the button's former link was taken away when the
    // new one was set.
    EXPECT_EQ(Urls(), std::vector<std::string>{"market://details?id=studio.game0"});
}

TEST_F(Promo, TheIconRowScrollsWithinItsView) {
    Boot(Config(8));
    auto* list = GameObject::FindAny("moreGameScroll");
    ASSERT_TRUE(list);
    auto* scroll = list->GetComponent<ScrollView>();
    ASSERT_TRUE(scroll);
    // The position runs from 0 at the row's start to 1 at its end, and paging past either end
    // stops there. Two pages forward are enough to reach the end with eight icons.
    scroll->Page(-1);
    EXPECT_EQ(scroll->position(), 0) << "the row's start does not leave the view's edge";
    scroll->OnDrag(-10, 0);  // the pointer moves left: later icons come in
    EXPECT_GT(scroll->position(), 0);
    scroll->Page(1);
    scroll->Page(1);
    EXPECT_EQ(scroll->position(), 1) << "nor does its end";
    // What lies outside the view is neither drawn nor pressed.
    W().Run(2.5);
    JAllCalls::ShowMoreGames();
    const Vec2 screen{1280, 720};
    const Rect view = list->GetComponent<RectTransform>()->WorldRect(screen);
    const Rect first =
        GameObject::FindAny("moreGameIcons0")->GetComponent<RectTransform>()->WorldRect(screen);
    // The checks below would prove nothing if the first icon were still in sight, so it must lie
    // wholly to the left of the view first.
    ASSERT_LT(first.x + first.w, view.x);
    const auto items = UiDrawList::Collect(screen).items;
    for (const auto& item : items) {
        if (!item.object || !item.object->name.starts_with("moreGameIcons")) continue;
        // An icon that is partly visible is drawn cut to the view, so each drawn rectangle must
        // lie inside it. The 0.01 allows for floating-point rounding.
        EXPECT_TRUE(item.rect.x >= view.x && item.rect.x + item.rect.w <= view.x + view.w + 0.01f)
            << item.object->name;
    }
    const Rect last = GameObject::FindAny("moreGameIcons7")->GetComponent<RectTransform>()->WorldRect(screen);
    GameObject* hit = UiHit::Pick({last.x + last.w / 2, last.y + last.h / 2}, screen);
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit->name, "moreGameIcons7");
    // Something else, or nothing, may lie at this spot. Only the icon scrolled out of the view
    // must not take the press.
    EXPECT_NE(UiHit::Pick({first.x + first.w / 2, first.y + first.h / 2}, screen),
              GameObject::FindAny("moreGameIcons0"));
}

TEST_F(Promo, TheMoreGamesPageFitsOnTheScreenAndBelowTheBannerAtEveryWindowSize) {
    // Wide, 4:3, higher than wide, and very flat windows, so that once the width and once the
    // height is what limits the page.
    const std::vector<Vec2> screens{{1280, 720}, {1920, 1080}, {800, 600}, {560, 700}, {1280, 420}};
    for (bool banner : {true, false}) {
        Boot(Config(8));
        catalogue->isMoreGameReady = true;
        banner ? JAllCalls::ShowBanner() : JAllCalls::HideBanner();
        JAllCalls::ShowMoreGames();
        for (Vec2 screen : screens) {
            SCOPED_TRACE(std::to_string(banner) + " " + std::to_string(int(screen.x)) + "x" +
                         std::to_string(int(screen.y)));
            // The banner's strip: the standard banner's 50 units at the top, at the overlay's scale.
            const float strip = banner ? 50 * hub->canvas_Ads->ScaleFactor(screen) : 0;
            const Rect page = hub->rectMoreGame->WorldRect(screen);
            EXPECT_GE(page.x, -0.01f);
            EXPECT_GE(page.y, -0.01f);
            EXPECT_LE(page.x + page.w, screen.x + 0.01f);
            EXPECT_LE(page.y + page.h, screen.y - strip + 0.01f) << "under the banner";
            // Everything a player presses on the page lies on the page.
            for (const char* control : {"HideMoreGame", "OpenAppStore", "moreGamePrev", "moreGameNext",
                                        "moreGameIcons0", "featureSprite"}) {
                // Looked up by name and measured where the layout puts it for this screen size,
                // without showing the page again. A control that reached beyond the page could
                // fall outside the window or under the banner.
                const Rect r = GameObject::FindAny(control)->GetComponent<RectTransform>()->WorldRect(screen);
                EXPECT_TRUE(r.x >= page.x - 0.01f && r.y >= page.y - 0.01f &&
                            r.x + r.w <= page.x + page.w + 0.01f && r.y + r.h <= page.y + page.h + 0.01f)
                    << control;
            }
        }
        W().trace.Clear();
    }
}

TEST_F(Promo, SlotsThatNoGameFillsArePutAway) {
    struct Case {
        int games;
        int iconSlots, exitSlots;  // shown
        bool arrows;
    };
    // Two games fill two slots on each page and need no arrows. Five fill five icon slots and all
    // four exit slots, and the row is already too long for its view. Ten are cut to eight icons
    // and four exit slots.
    for (Case c : {Case{2, 2, 2, false}, Case{5, 5, 4, true}, Case{10, 8, 4, true}}) {
        SCOPED_TRACE(c.games);
        Boot(Config(c.games));
        // Put away on their pages, before any picture is fetched.
        auto kept = [](const std::string& name) { return GameObject::FindAny(name)->activeSelf(); };
        for (int i = 0; i < 8; ++i) EXPECT_EQ(kept("moreGameSlot" + std::to_string(i)), i < c.iconSlots) << i;
        for (int i = 0; i < 4; ++i) EXPECT_EQ(kept("exitSlot" + std::to_string(i)), i < c.exitSlots) << i;
        W().Run(2.5);
        catalogue->isMoreGameReady = true;
        JAllCalls::ShowMoreGames();
        EXPECT_EQ(On("moreGameNext") && On("moreGamePrev"), c.arrows);
        // The row holds its icons and no empty room: at its end the last icon's right edge sits one
        // gap from the view's.
        auto* scroll = GameObject::FindAny("moreGameScroll")->GetComponent<ScrollView>();
        // Twice, since one page forward need not reach the end of the longest row. For a row that
        // fits, paging has nothing to move.
        scroll->Page(1);
        scroll->Page(1);
        const Vec2 screen{1280, 720};
        auto rect = [screen](const Component* c) {
            return c->gameObject().GetComponent<RectTransform>()->WorldRect(screen);
        };
        const Rect view = rect(scroll);
        const Rect first = rect(catalogue->moreGameIcons[0].get());
        const Rect last = rect(catalogue->moreGameIcons[static_cast<std::size_t>(c.iconSlots - 1)].get());
        // A scrolling row ends with a gap of 26 between the last icon and the view's edge;
        // counting the hidden slots would make it larger. A row that fits has equal margins on
        // both sides, which is what being in the middle means.
        if (c.arrows)
            EXPECT_NEAR(view.x + view.w - (last.x + last.w), 26, 0.5);
        else  // they fit: in the middle of the view
            EXPECT_NEAR(first.x - view.x, view.x + view.w - (last.x + last.w), 0.5);
        W().trace.Clear();
    }
}

TEST_F(Promo, ADownloadButtonWhoseAnimatorIsOnPulsesWhileItsPageShows) {
    Boot(Config(4));
    W().Run(2.5);
    for (bool on : {true, false}) {
        SCOPED_TRACE(on);
        // What the random animator's draw decides, decided here.
        Image* download = catalogue->downloadPics[1].get();
        auto* animator = download->gameObject().GetComponent<Animator>();
        ASSERT_TRUE(animator);
        // Setting it by hand takes the chance out of the test, and both outcomes are tried on the
        // same button in turn.
        animator->SetEnabled(on);
        W().trace.Clear();
        JAllCalls::ShowExitPage2();
        ASSERT_TRUE(On("exitpage2"));
        // The starting values lie outside any scale expected here, so the first sample replaces
        // both. Thirty steps of 0.05 s cover 1.5 s, more than one pulse of 1.2 s, so the samples
        // take in both the rest size and the peak.
        float least = 10, most = 0;
        for (int i = 0; i < 30; ++i) {
            W().Run(0.05);
            const float s = download->gameObject().transform().localScale.x;
            least = std::min(least, s), most = std::max(most, s);
        }
        if (on) {
            EXPECT_NEAR(least, 1.0f, 0.01f);
            EXPECT_NEAR(most, 1.08f, 0.01f) << "it swells and lets go within its 1.2 s";
            EXPECT_EQ(W().Events("tween", {{"obj", "downloadPics1"}, {"to", "pulse=true"}}).size(), 1u);
        } else {
            EXPECT_EQ(least, 1.0f);
            EXPECT_EQ(most, 1.0f);
        }
        JAllCalls::HideAll();
        // The next page is what takes the exit page away here. A pulse stopped halfway must not
        // leave the button enlarged for the page's next showing.
        JAllCalls::ShowFreeCredit();  // the next page: the exit page goes
        W().Run(0.1);
        EXPECT_EQ(download->gameObject().transform().localScale.x, 1.0f) << "back to its size when it goes";
        JAllCalls::HideAll();
    }
}

TEST_F(Promo, TheFacadeConsoleSaysWhyAPageDidNotShow) {
    struct Case {
        const char* entry;
        bool ready;                               // every component holds what its page needs
        std::function<void(AdsDataHelper&)> off;  // and the configuration says otherwise
        const char* why;                          // "": shown
    };
    // The first group has nothing ready, so the missing picture or catalogue is the reason given.
    // The second has all flags set and one thing in the configuration changed, so only the
    // configuration can be the reason. The last group changes nothing, and each page shows.
    const std::vector<Case> cases{
        {"ShowExitPage", false, {}, "the exit picture is not ready"},
        {"ShowExitPage2", false, {}, "the catalogue is not ready"},
        {"ShowCSmallBanner", false, {}, "the banner holds no picture yet"},
        {"ShowBigAd", false, {}, "the big ad's picture is not ready"},
        {"ShowNewsAd", false, {}, "the big ad's picture is not ready"},
        {"ShowMoreGames", false, {}, "the catalogue is not ready"},
        {"ShowMoreGames", true, [](AdsDataHelper& c) { c.moreGameList.front().showAds = false; },
         "the configuration's more-games switch is off"},
        {"ShowExitPage", true, [](AdsDataHelper& c) { c.exitGame.showAds = false; },
         "the configuration's exit game is switched off"},
        {"ShowCSmallBanner", true, [](AdsDataHelper& c) { c.showCBanner = false; },
         "the configuration's small banner is switched off"},
        {"ShowBigAd", true, [](AdsDataHelper& c) { c.bigAdGame.showAds = false; },
         "the configuration's big-ad game is switched off"},
        {"ShowNewsAd", true, [](AdsDataHelper& c) { c.moreGameList.clear(); },
         "the configuration's more-games list is empty"},
        {"ShowExitPage", true, {}, ""},
        {"ShowExitPage2", true, {}, ""},
        {"ShowCSmallBanner", true, {}, ""},
        {"ShowBigAd", true, {}, ""},
        {"ShowNewsAd", true, {}, ""},
        {"ShowMoreGames", true, {}, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.entry) + " " + c.why);
        Boot(Config(3));
        if (c.ready)
            catalogue->isMoreGameReady = catalogue->isExitPicReady = banner->canShow = big->canShow = true;
        // The change is made in the live configuration after the boot, so the facade has to read
        // it at the time of the call. An empty function means there is nothing to change.
        if (c.off) c.off(AdsDataHelperComponent::instance->config);
        ASSERT_FALSE(Console::Run({"facade", c.entry}));
        const auto ret = W().Events("ret", {{"call", c.entry}});
        ASSERT_EQ(ret.size(), 1u);
        EXPECT_EQ(test::AdsWorld::Field(ret[0], "why"), *c.why ? c.why : "<none>");
    }
}

TEST_F(Promo, TheFacadeConsoleRunsEntriesAndTracesTheirResults) {
    Boot(Config(3));
    ASSERT_FALSE(Console::Run({"facade", "GetAge"}));
    ASSERT_FALSE(Console::Run({"facade", "IsNewsAdsAvailable"}));
    ASSERT_FALSE(Console::Run({"facade", "ShowMoreGames"}));
    const auto ret = W().Events("ret");
    // One result per call, in the order of the calls. An entry that returns nothing is traced too,
    // with the value "null", and the news condition is false because no picture has arrived.
    ASSERT_EQ(ret.size(), 3u);
    EXPECT_EQ(test::AdsWorld::Field(ret[0], "value"), "22");
    EXPECT_EQ(test::AdsWorld::Field(ret[1], "value"), "false");
    EXPECT_EQ(test::AdsWorld::Field(ret[2], "value"), "null");
    // In turn: an unknown entry, no entry at all, an argument too many, an unknown page, a
    // position of 2, and an age that is not a number. Run gives back an error for each, and the
    // count of results below stays at 3, so the arguments are checked before the entry runs.
    for (std::vector<std::string> bad : {std::vector<std::string>{"facade", "NoSuchEntry"},
                                         {"facade"},
                                         {"facade", "GetAge", "1"},
                                         {"facade", "ShowAdAt", "nowhere", "0", "0"},
                                         {"facade", "ShowAdAt", "menu", "2", "1"},
                                         {"facade", "SetAge", "old"}})
        EXPECT_TRUE(Console::Run(bad)) << bad.back();
    EXPECT_EQ(W().Events("ret").size(), 3u) << "a refused call runs nothing";
}

}  // namespace
}  // namespace rl

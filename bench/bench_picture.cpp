// Decoding a downloaded picture as the game does (header checks, then the decoder into RGBA) against
// the bare decoder doing nothing but the decode into a buffer of the same size. The pictures are
// made in memory: a 512 x 512 JPEG (an icon or feature picture), a 512 x 512 PNG, and a JPEG at the
// size limit, 4096 x 4096, the longest a frame can be held up by one picture.
#include <benchmark/benchmark.h>
#include <jpeglib.h>

#define STB_IMAGE_WRITE_IMPLEMENTATION
#define STB_IMAGE_WRITE_STATIC
#include <stb/stb_image_write.h>

#include <cmath>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "bench/turns.h"
#include "platform/ui/picture_decoder.h"

namespace {

// A picture with some detail (gradients and rings), so the encoder has real work to leave behind.
std::string Make(bool jpeg, int side) {
    std::vector<unsigned char> px(static_cast<std::size_t>(side) * side * 3);
    for (int y = 0; y < side; ++y)
        for (int x = 0; x < side; ++x) {
            auto* p = &px[(static_cast<std::size_t>(y) * side + x) * 3];
            const float r = std::hypot(static_cast<float>(x - side / 2), static_cast<float>(y - side / 2));
            p[0] = static_cast<unsigned char>(255 * x / side);
            p[1] = static_cast<unsigned char>(127 + 127 * std::sin(r / 9));
            p[2] = static_cast<unsigned char>(255 * y / side);
        }
    std::string out;
    auto sink = [](void* ctx, void* data, int size) {
        static_cast<std::string*>(ctx)->append(static_cast<const char*>(data),
                                               static_cast<std::size_t>(size));
    };
    if (jpeg)
        stbi_write_jpg_to_func(sink, &out, side, side, 3, px.data(), 85);
    else
        stbi_write_png_to_func(sink, &out, side, side, 3, px.data(), side * 3);
    return out;
}

std::span<const std::uint8_t> Bytes(const std::string& s) {
    return {reinterpret_cast<const std::uint8_t*>(s.data()), s.size()};
}

void GameDecode(benchmark::State& state, const std::string& picture) {
    for (auto _ : state) {
        auto d = rl::DecodePicture(Bytes(picture));
        if (!d.picture) state.SkipWithError(d.error.c_str());
        benchmark::DoNotOptimize(d);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * picture.size()));
}

// libjpeg-turbo alone: default error handling, into a buffer made once.
void BareJpegOnce(const std::string& picture, int side, std::vector<std::uint8_t>& out) {
    jpeg_decompress_struct cinfo;
    jpeg_error_mgr err;
    cinfo.err = jpeg_std_error(&err);
    jpeg_create_decompress(&cinfo);
    jpeg_mem_src(&cinfo, reinterpret_cast<const unsigned char*>(picture.data()),
                 static_cast<unsigned long>(picture.size()));
    jpeg_read_header(&cinfo, TRUE);
    cinfo.out_color_space = JCS_EXT_RGBA;
    jpeg_start_decompress(&cinfo);
    while (cinfo.output_scanline < cinfo.output_height) {
        JSAMPROW row = out.data() + static_cast<std::size_t>(cinfo.output_scanline) * side * 4;
        jpeg_read_scanlines(&cinfo, &row, 1);
    }
    jpeg_finish_decompress(&cinfo);
    jpeg_destroy_decompress(&cinfo);
    benchmark::DoNotOptimize(out.data());
}

void BareJpeg(benchmark::State& state, const std::string& picture, int side) {
    std::vector<std::uint8_t> out(static_cast<std::size_t>(side) * side * 4);
    for (auto _ : state) BareJpegOnce(picture, side, out);
}

const std::string& Jpeg512() {
    static const std::string s = Make(true, 512);
    return s;
}
const std::string& Png512() {
    static const std::string s = Make(false, 512);
    return s;
}
const std::string& Jpeg4096() {
    static const std::string s = Make(true, 4096);
    return s;
}

void BM_Picture_Jpeg512_Game(benchmark::State& s) {
    GameDecode(s, Jpeg512());
}
void BM_Picture_Jpeg512_BareLibjpeg(benchmark::State& s) {
    BareJpeg(s, Jpeg512(), 512);
}
void BM_Picture_Png512_Game(benchmark::State& s) {
    GameDecode(s, Png512());
}
void BM_Picture_Jpeg4096_Game(benchmark::State& s) {
    GameDecode(s, Jpeg4096());
}
void BM_Picture_Jpeg4096_BareLibjpeg(benchmark::State& s) {
    BareJpeg(s, Jpeg4096(), 4096);
}
// The two 512 x 512 decodes in turns, so that the ratio sees the same machine state; goal: ratio <= 1.5.
void BM_Picture_Jpeg512_GameVsBare(benchmark::State& s) {
    const std::string& picture = Jpeg512();
    std::vector<std::uint8_t> out(512u * 512u * 4u);
    const std::vector<double> us =
        bench::MicrosInTurns(s, {[&] { benchmark::DoNotOptimize(rl::DecodePicture(Bytes(picture))); },
                                 [&] { BareJpegOnce(picture, 512, out); }});
    s.counters["game_us"] = us[0];
    s.counters["bare_us"] = us[1];
    s.counters["ratio"] = us[0] / us[1];
}
// Refusing a 5000 x 5000 header costs nothing but reading it.
void BM_Picture_RefuseOversizedHeader(benchmark::State& s) {
    std::string png(
        "\x89PNG\r\n\x1a\n\x00\x00\x00\x0dIHDR\x00\x00\x13\x88\x00\x00\x13\x88\x08\x06\x00\x00\x00", 29);
    png += std::string(4, '\0');
    for (auto _ : s) benchmark::DoNotOptimize(rl::DecodePicture(Bytes(png)));
}

}  // namespace

BENCHMARK(BM_Picture_Jpeg512_Game)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Picture_Jpeg512_BareLibjpeg)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Picture_Jpeg512_GameVsBare)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Picture_Png512_Game)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Picture_Jpeg4096_Game)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Picture_Jpeg4096_BareLibjpeg)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Picture_RefuseOversizedHeader)->Unit(benchmark::kNanosecond);

/*
 * Turns strings into two-channel GL textures on demand and caches them by text and style. Init
 * must succeed first, since it sets the flag that Get, Measure and LineHeight test before they
 * touch SDL_ttf. A miss in Get opens or reuses a font, renders the glyphs and, if asked, their
 * outline on the CPU, merges both coverages into one pixel buffer and uploads it. LayOutText stays
 * apart from the cache: it reaches sizes through a callback, so either Get or Measure can serve
 * it. A frame counter shared by Get and EndFrame decides when a texture has gone stale.
 */
#include "platform/render/text_cache.h"

#include <SDL.h>
#include <SDL_ttf.h>
#include <epoxy/gl.h>

#include <algorithm>
#include <filesystem>
#include <vector>

namespace rl::gfx {
namespace {

constexpr std::int64_t kKeepFrames = 90;
// Larger requests are rendered at this size, so the texture comes out smaller than asked.
constexpr int kMaxPixelSize = 400;

std::string FirstExisting(std::initializer_list<const char*> paths) {
    for (const char* p : paths) {
        // The error_code overload makes an unreadable path count as absent instead of throwing.
        std::error_code ec;
        if (std::filesystem::is_regular_file(p, ec)) return p;
    }
    return {};
}

// The coverage (alpha) of a rendered surface at x, y, or 0 outside. SDL_ttf renders blended text
// as ARGB8888, white glyphs with their coverage in alpha.
std::uint8_t Coverage(const SDL_Surface* s, int x, int y) {
    if (!s || x < 0 || y < 0 || x >= s->w || y >= s->h) return 0;
    // Rows are stepped by pitch in bytes, because a surface's rows may be longer than its width
    // times four.
    const auto* row = static_cast<const std::uint8_t*>(s->pixels) + static_cast<std::ptrdiff_t>(y) * s->pitch;
    return static_cast<std::uint8_t>(reinterpret_cast<const std::uint32_t*>(row)[x] >> 24);
}

SDL_Surface* Render(TTF_Font* font, const std::string& text, int wrapWidth) {
    const SDL_Color white{255, 255, 255, 255};
    // The plain call does not break at newlines, so a text with one takes the wrapped call even
    // without a wrap width; a width of 0 there breaks at newlines only.
    bool multiLine = text.find('\n') != std::string::npos || wrapWidth > 0;
    SDL_Surface* s = multiLine ? TTF_RenderUTF8_Blended_Wrapped(font, text.c_str(), white,
                                                                static_cast<Uint32>(std::max(wrapWidth, 0)))
                               : TTF_RenderUTF8_Blended(font, text.c_str(), white);
    // Coverage reads 32-bit pixels with alpha in the top byte, so other formats are converted
    // first. The caller frees the surface returned; null means rendering or conversion failed.
    if (s && s->format->format == SDL_PIXELFORMAT_ARGB8888) return s;
    SDL_Surface* argb = s ? SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_ARGB8888, 0) : nullptr;
    SDL_FreeSurface(s);
    return argb;
}

// Uploads two-channel pixels, with their smaller levels made here by averaging 2x2 blocks (a
// driver without a graphics card would make them just as slowly and with more setting up).
void UploadLevels(std::vector<std::uint8_t> rg, int w, int h, bool mipmaps) {
    // Texels are two bytes and rows are tightly packed: a row 3 wide has 6 bytes, which the
    // default alignment of 4 would read as 8 and skew the picture.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RG8, w, h, 0, GL_RG, GL_UNSIGNED_BYTE, rg.data());
    int level = 0;
    // Halves down to 1x1, each side stopping at 1: 5x3 gives 2x1, then 1x1, so level ends at 2.
    while (mipmaps && (w > 1 || h > 1)) {
        const int nw = std::max(1, w / 2), nh = std::max(1, h / 2);
        std::vector<std::uint8_t> next(static_cast<std::size_t>(nw) * nh * 2);
        for (int y = 0; y < nh; ++y)
            for (int x = 0; x < nw; ++x)
                for (int c = 0; c < 2; ++c) {
                    int sum = 0;
                    for (int dy = 0; dy < 2; ++dy)
                        for (int dx = 0; dx < 2; ++dx) {
                            // The clamp matters once a side is 1: the second sample then repeats
                            // the first instead of reading past the row or column.
                            const int sx = std::min(2 * x + dx, w - 1), sy = std::min(2 * y + dy, h - 1);
                            sum += rg[(static_cast<std::size_t>(sy) * w + sx) * 2 + c];
                        }
                    // Adding 2 rounds to nearest, and four full samples still give 255: (1020 + 2)
                    // / 4.
                    next[(static_cast<std::size_t>(y) * nw + x) * 2 + c] =
                        static_cast<std::uint8_t>((sum + 2) / 4);
                }
        rg = std::move(next);
        w = nw;
        h = nh;
        glTexImage2D(GL_TEXTURE_2D, ++level, GL_RG8, w, h, 0, GL_RG, GL_UNSIGNED_BYTE, rg.data());
    }
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    // Declares the last level uploaded, without which a mipmapped filter could find the chain
    // incomplete.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, level);
}

// A text texture: two channels, clamped, filtered alike whatever it shows.
GLuint MakeTexture(std::vector<std::uint8_t> rg, int w, int h, bool mipmaps) {
    GLuint tex = 0;
    glGenTextures(1, &tex);
    glBindTexture(GL_TEXTURE_2D, tex);
    UploadLevels(std::move(rg), w, h, mipmaps);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, mipmaps ? GL_LINEAR_MIPMAP_LINEAR : GL_LINEAR);
    return tex;
}

}  // namespace

std::optional<TextLayout> LayOutText(const std::string& text, Rect rect, float fontPx, int alignment,
                                     bool bold, const TextExtent& extent) {
    // Alignment 5 gives column 2 and row 1: right-aligned, halfway up.
    const int col = alignment % 3, row = alignment / 3;
    TextStyle style{
        .pixelSize = std::max(1, static_cast<int>(std::lround(fontPx))), .bold = bold, .align = col};
    auto size = extent(style);
    if (size && size->first > rect.w + 1 && text.find(' ') != std::string::npos) {
        style.wrapWidth = static_cast<int>(rect.w);
        // The last call to extent is for the style returned, which lets a caller keep the texture
        // it fetched inside the callback.
        size = extent(style);
    }
    if (!size) return std::nullopt;
    const float tw = static_cast<float>(size->first), th = static_cast<float>(size->second);
    const float x = col == 0 ? rect.x : col == 1 ? rect.x + (rect.w - tw) / 2 : rect.x + rect.w - tw;
    // The origin is at the bottom, so the top row subtracts the text's height from the upper edge.
    // In a rectangle 50 high at y 0, a text 20 high lands at 30, 15 or 0.
    const float y = row == 0 ? rect.y + rect.h - th : row == 1 ? rect.y + (rect.h - th) / 2 : rect.y;
    return TextLayout{style, {std::round(x), std::round(y), tw, th}};
}

TextCache::~TextCache() {
    if (blank_) glDeleteTextures(1, &blank_);
    // Entries whose rendering failed hold texture 0, which GL ignores. A current GL context is
    // needed here.
    for (auto& [k, e] : entries_) glDeleteTextures(1, &e.tex.texture);
    // Fonts must be closed before TTF_Quit shuts the library down.
    for (auto& [k, f] : fonts_) TTF_CloseFont(static_cast<TTF_Font*>(f));
    if (ready_) TTF_Quit();
}

bool TextCache::Init(std::string& error) {
    regular_ = FirstExisting(
        {"/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", "/usr/share/fonts/dejavu/DejaVuSans.ttf"});
    boldPath_ = FirstExisting({"/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf",
                               "/usr/share/fonts/dejavu/DejaVuSans-Bold.ttf"});
    // Without a bold file, bold text uses the regular face; a missing regular face is an error
    // even if bold exists.
    if (boldPath_.empty()) boldPath_ = regular_;
    if (regular_.empty()) {
        error = "DejaVu Sans is not installed (fonts-dejavu-core)";
        return false;
    }
    if (TTF_Init() != 0) {
        error = std::string("SDL_ttf: ") + TTF_GetError();
        return false;
    }
    ready_ = true;
    return true;
}

void* TextCache::Font(int pixelSize, bool bold, int outline) {
    auto key = std::make_tuple(pixelSize, bold, outline);
    if (auto it = fonts_.find(key); it != fonts_.end()) return it->second;
    TTF_Font* f = TTF_OpenFont((bold ? boldPath_ : regular_).c_str(), pixelSize);
    if (f) {
        TTF_SetFontOutline(f, outline);
        TTF_SetFontHinting(f, TTF_HINTING_LIGHT);
    }
    // A failed open is stored as null too, so it is not tried again. The outline is state of the
    // font object, hence its place in the key.
    fonts_[key] = f;
    return f;
}

int TextCache::LineHeight(int pixelSize, bool bold) {
    if (!ready_) return pixelSize;
    auto* f = static_cast<TTF_Font*>(Font(std::clamp(pixelSize, 1, kMaxPixelSize), bold, 0));
    return f ? TTF_FontLineSkip(f) : pixelSize;
}

std::optional<std::pair<int, int>> TextCache::Measure(const std::string& text, const TextStyle& style) {
    if (!ready_ || text.empty()) return std::nullopt;
    const int px = std::clamp(style.pixelSize, 1, kMaxPixelSize);
    auto* fill = static_cast<TTF_Font*>(Font(px, style.bold, 0));
    if (!fill) return std::nullopt;
    // The font is shared by styles of differing alignment, so this is set before each render.
    TTF_SetFontWrappedAlign(fill, style.align == 1   ? TTF_WRAPPED_ALIGN_CENTER
                                  : style.align == 2 ? TTF_WRAPPED_ALIGN_RIGHT
                                                     : TTF_WRAPPED_ALIGN_LEFT);
    SDL_Surface* body = Render(fill, text, style.wrapWidth);
    if (!body) return std::nullopt;
    int w = body->w, h = body->h;
    SDL_FreeSurface(body);
    // The outline is not rendered here, only allowed for on both sides: a 60x20 body with outline
    // 2 becomes 64x24, padded to 65x24.
    if (style.outline > 0) {
        w += 2 * style.outline;
        h += 2 * style.outline;
    }
    return std::make_pair(PaddedSize(w), PaddedSize(h));
}

const TextTexture* TextCache::Get(const std::string& text, const TextStyle& style) {
    if (!ready_ || text.empty()) return nullptr;
    TextStyle st = style;
    st.pixelSize = std::clamp(st.pixelSize, 1, kMaxPixelSize);
    // Built from the clamped size, so requests for 400 and 500 pixels share one entry.
    Key key{text, st.pixelSize, st.bold, st.outline, st.align, st.wrapWidth, st.mipmaps};
    if (auto it = entries_.find(key); it != entries_.end()) {
        it->second.lastUsed = frame_;
        return it->second.tex.texture ? &it->second.tex : nullptr;
    }
    // Stored before rendering, so a failure leaves texture 0 and later calls return null without
    // retrying while the entry lives. Map nodes do not move, so pointers handed out earlier
    // survive this insertion.
    Entry& e = entries_[key];
    e.lastUsed = frame_;
    auto* fill = static_cast<TTF_Font*>(Font(st.pixelSize, st.bold, 0));
    if (!fill) return nullptr;
    const int align = st.align == 1   ? TTF_WRAPPED_ALIGN_CENTER
                      : st.align == 2 ? TTF_WRAPPED_ALIGN_RIGHT
                                      : TTF_WRAPPED_ALIGN_LEFT;
    TTF_SetFontWrappedAlign(fill, align);
    SDL_Surface* body = Render(fill, text, st.wrapWidth);
    if (!body) return nullptr;
    SDL_Surface* edge = nullptr;
    if (st.outline > 0)
        if (auto* of = static_cast<TTF_Font*>(Font(st.pixelSize, st.bold, st.outline))) {
            TTF_SetFontWrappedAlign(of, align);
            // The outline widens a line by its thickness on both sides, so the wrap limit grows
            // equally; 0 stays 0 to keep breaking at newlines only.
            edge = Render(of, text, st.wrapWidth > 0 ? st.wrapWidth + 2 * st.outline : 0);
        }
    // If the outline could not be rendered, the offset is 0 and the text is made without one.
    const int o = edge ? st.outline : 0;
    // The padding is transparent, on the right and at the bottom.
    const int w = PaddedSize(edge ? std::max(edge->w, body->w + 2 * o) : body->w);
    const int h = PaddedSize(edge ? std::max(edge->h, body->h + 2 * o) : body->h);
    std::vector<std::uint8_t> rg(static_cast<std::size_t>(w) * h * 2);
    SDL_LockSurface(body);
    if (edge) SDL_LockSurface(edge);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            std::size_t i = (static_cast<std::size_t>(y) * w + x) * 2;
            // Shifting the fill centres it in its outline: with offset 2, the body's first pixel
            // lands at 2, 2. Outside either surface Coverage gives 0, which also fills the padding
            // and a missing outline.
            rg[i] = Coverage(body, x - o, y - o);
            rg[i + 1] = Coverage(edge, x, y);
        }
    if (edge) SDL_UnlockSurface(edge);
    SDL_UnlockSurface(body);
    SDL_FreeSurface(body);
    SDL_FreeSurface(edge);

    e.tex = {MakeTexture(std::move(rg), w, h, st.mipmaps), w, h};
    return &e.tex;
}

unsigned TextCache::Blank() {
    // Made once and kept outside the entries, so EndFrame does not free it. Its side is 3, as 1
    // and 2 are powers of two.
    if (!blank_) {
        const int side = PaddedSize(1);
        blank_ = MakeTexture(std::vector<std::uint8_t>(static_cast<std::size_t>(side) * side * 2), side, side,
                             false);
    }
    return blank_;
}

// Meant to run once per frame. An entry last used at frame 10 goes when the counter reaches 101,
// the first difference above 90. Its pointer from Get dies with it, so callers ask again each
// frame; fonts stay open until destruction.
void TextCache::EndFrame() {
    ++frame_;
    for (auto it = entries_.begin(); it != entries_.end();) {
        if (frame_ - it->second.lastUsed > kKeepFrames) {
            glDeleteTextures(1, &it->second.tex.texture);
            it = entries_.erase(it);
        } else {
            ++it;
        }
    }
}

}  // namespace rl::gfx

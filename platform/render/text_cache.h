#pragma once
// Text rendered by SDL_ttf (DejaVu Sans from the system) into textures, one per
// string, pixel size and style, kept while it is drawn and freed after it has gone
// unused for a while. A texture's red channel is the fill's coverage and its green
// channel the outline's, so one texture is tinted with any two colours.
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <tuple>

#include "platform/ui/rect_transform.h"

namespace rl::gfx {

struct TextStyle {
    int pixelSize = 16;
    bool bold = false;
    int outline = 0;    // pixels around the glyphs; 0: none
    int align = 0;      // lines of a multi-line text: 0 left, 1 centred, 2 right
    int wrapWidth = 0;  // pixels; 0: only at line breaks
    bool mipmaps = false;
    auto Key() const { return std::tie(pixelSize, bold, outline, align, wrapWidth, mipmaps); }
};

struct TextTexture {
    unsigned texture = 0;
    int width = 0, height = 0;
};

// A UI text laid out in its rectangle as the UI renderer draws it: the style it is rendered in and
// where its texture lands (screen pixels, origin bottom-left).
struct TextLayout {
    TextStyle style;
    Rect box;
};
// The size of a text's texture in a style, or nullopt when it draws nothing.
using TextExtent = std::function<std::optional<std::pair<int, int>>(const TextStyle&)>;
// A text at fontPx pixels in `rect`, aligned by `alignment` (a TextAlign: column alignment % 3,
// row alignment / 3 from the top): on one line, or wrapped at the rectangle's width when one line
// would overrun it and the text has a space to break at.
std::optional<TextLayout> LayOutText(const std::string& text, Rect rect, float fontPx, int alignment,
                                     bool bold, const TextExtent& extent);

class TextCache {
public:
    TextCache() = default;
    ~TextCache();
    TextCache(const TextCache&) = delete;
    TextCache& operator=(const TextCache&) = delete;

    // Loads the fonts; false (and a message) when no font is found.
    bool Init(std::string& error);
    // nullptr for an empty text or when the fonts are missing.
    const TextTexture* Get(const std::string& text, const TextStyle& style);
    // The size of the texture Get would make, made without a texture (and without GL): what a check of
    // the layout measures. nullopt where Get gives nullptr.
    std::optional<std::pair<int, int>> Measure(const std::string& text, const TextStyle& style);
    // The height of one line at this size, in pixels.
    int LineHeight(int pixelSize, bool bold);
    // Frees the textures that were not used for a while.
    void EndFrame();
    // An empty texture made as every text texture is (format, filtering, a side that is not a power
    // of two): bound under flat fills, so that they and the texts share the shader the driver builds.
    unsigned Blank();
    // A text texture's side for n pixels of text: n or a little more, never a power of two. The
    // software renderer builds a shader afresh for every mix of power-of-two and other texture
    // sides it meets, so text textures are all of the other kind, and a text draws with the
    // shader the texts before it built.
    static constexpr int PaddedSize(int n) {
        n = n < 1 ? 1 : n;
        while ((n & (n - 1)) == 0) ++n;
        return n;
    }

private:
    struct Entry {
        TextTexture tex;
        std::int64_t lastUsed = 0;
    };
    using Key = std::tuple<std::string, int, bool, int, int, int, bool>;
    void* Font(int pixelSize, bool bold, int outline);  // TTF_Font*

    std::string regular_, boldPath_;
    bool ready_ = false;
    std::map<std::tuple<int, bool, int>, void*> fonts_;
    std::map<Key, Entry> entries_;
    std::int64_t frame_ = 0;
    unsigned blank_ = 0;
};

}  // namespace rl::gfx

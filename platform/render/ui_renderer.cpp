#include "platform/render/ui_renderer.h"

#include <SDL.h>
#include <epoxy/gl.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/core/content_dir.h"
#include "platform/core/gameobject.h"
#include "platform/core/log.h"
#include "platform/core/time.h"
#include "platform/render/gl_util.h"
#include "platform/render/meshes.h"
#include "platform/render/text_cache.h"
#include "platform/render/ui_pictures.h"
#include "platform/ui/canvas.h"
#include "platform/ui/draw_list.h"
#include "platform/ui/image.h"
#include "platform/ui/picture_decoder.h"
#include "platform/ui/rect_transform.h"

namespace rl::gfx {
namespace {

// These values go to the shader as uMode, so they must agree with the branches in kUiFragment and
// the ranges in kGroups.
enum Mode { kSolid = 0, kTexture = 1, kText = 2, kShapeBase = 10 };

// Picture names that are computed in the shader instead of being read from a file. A new shape
// needs an entry here, a branch in kUiFragment and a number inside one of the kGroups ranges;
// outside them GroupOf picks the first variant, which has no shape branches.
const std::map<std::string, int>& ShapeModes() {
    static const std::map<std::string, int> m = {
        {ui_pictures::kCircle, 10},  {ui_pictures::kRing, 11},         {ui_pictures::kThinRing, 12},
        {ui_pictures::kRounded, 13}, {ui_pictures::kPill, 14},         {ui_pictures::kPanel, 15},
        {ui_pictures::kGlow, 16},    {ui_pictures::kKnob, 17},         {ui_pictures::kNeedle, 18},
        {ui_pictures::kTicks, 19},   {ui_pictures::kVerticalFade, 20}, {ui_pictures::kFlame, 21},
        {ui_pictures::kStar, 22},
    };
    return m;
}

// The quad's corners lie half a unit around the origin, so vLocal runs from 0 to 1 across the
// item. The pixel position is then mapped to clip space: on a screen 800 wide, x = 200 gives 200 /
// 800 * 2 - 1 = -0.5.
constexpr const char* kUiVertex = R"(#version 330 core
layout(location = 0) in vec3 aPos;
uniform vec2 uScreen;
uniform vec2 uP0;
uniform vec2 uPx;
uniform vec2 uPy;
out vec2 vLocal;
void main() {
    vLocal = aPos.xy + 0.5;
    vec2 s = uP0 + uPx * vLocal.x + uPy * vLocal.y;
    gl_Position = vec4(s / uScreen * 2.0 - 1.0, 0.0, 1.0);
}
)";

// Built in variants: HAS(m) says which modes (uMode: 0 colour, 1 picture, 2 text, 10 and up the
// shapes) a variant draws, RADIAL whether it cuts a radial fill. A software renderer runs every
// branch of a shader for every pixel, so the modes are split into three groups of like cost; every
// variant costs the driver memory and time to build, so there are not more.
constexpr const char* kUiFragment = R"(
in vec2 vLocal;
uniform int uMode;
uniform vec4 uColor;
uniform sampler2D uTex;
uniform vec4 uUv;
uniform vec2 uSize;
uniform float uFill;
uniform float uStart;
uniform int uClockwise;
uniform float uTime;
out vec4 fragColor;
const float TAU = 6.28318530718;

float cover(float d) { return clamp(0.5 - d, 0.0, 1.0); }  // d: signed distance in pixels
float roundBox(vec2 q, vec2 halfSize, float r) {
    vec2 d = abs(q) - halfSize + vec2(r);
    return length(max(d, 0.0)) + min(max(d.x, d.y), 0.0) - r;
}

void main() {
    vec4 c = uColor;
    vec2 p = vLocal;
    vec2 q = (p - 0.5) * uSize;                // pixels from the centre
    float rad = min(uSize.x, uSize.y) * 0.5;
    float r = length(q) / rad;                 // 0 centre .. 1 inscribed circle
    float px = 1.0 / rad;                      // one pixel in units of r
#if HAS(1) || HAS(2)
    // One fetch serves both: a software renderer would make each of them for every pixel.
    vec2 uv = uMode == 1 ? uUv.xy + p * uUv.zw : p;
    vec4 texel = texture(uTex, vec2(uv.x, 1.0 - uv.y));
    if (uMode == 1) c *= texel;
    if (uMode == 2) c.a *= texel.r;
#endif
#if HAS(10)
    if (uMode == 10) {
        c.a *= cover((r - 1.0) / px);
    }
#endif
#if HAS(11) || HAS(12)
    if (uMode == 11 || uMode == 12) {
        float inner = uMode == 11 ? 0.86 : 0.95;
        c.a *= cover((r - 1.0) / px) * cover((inner - r) / px);
    }
#endif
#if HAS(13) || HAS(14) || HAS(15)
    if (uMode == 13 || uMode == 14 || uMode == 15) {
        float cr = uMode == 14 ? rad : min(rad * 0.5, 18.0);
        float d = roundBox(q, uSize * 0.5, cr);
        c.a *= cover(d);
        if (uMode == 15) {
            c.rgb *= mix(0.72, 1.08, p.y);
            float edge = cover(-d - 1.5);
            c.rgb = mix(c.rgb + vec3(0.18), c.rgb, edge);  // a lit rim
        }
    }
#endif
#if HAS(16)
    if (uMode == 16) {
        float g = clamp(1.0 - r, 0.0, 1.0);
        c.a *= g * g;
    }
#endif
#if HAS(17)
    if (uMode == 17) {
        vec2 n2 = q / rad;
        float z = sqrt(max(1.0 - dot(n2, n2), 0.0));
        vec3 n = vec3(n2, z);
        float diff = clamp(dot(n, normalize(vec3(-0.4, 0.6, 0.7))), 0.0, 1.0);
        float spec = pow(clamp(dot(reflect(vec3(0, 0, -1), n), normalize(vec3(-0.3, 0.5, 0.8))), 0.0, 1.0), 24.0);
        float band = 0.5 + 0.5 * sin(n2.y * 5.0 + 1.0);
        c.rgb *= 0.35 + 0.45 * diff + 0.25 * band;
        c.rgb += vec3(spec);
        c.a *= cover((r - 1.0) / px);
    }
#endif
#if HAS(18)
    if (uMode == 18) {
        float halfW = mix(0.06, 0.5, p.x) * uSize.y;
        float d = abs(q.y) - halfW;
        c.a *= cover(d) * cover((p.x - 1.0) * uSize.x) * cover(-p.x * uSize.x);
    }
#endif
#if HAS(19)
    if (uMode == 19) {
        float a = atan(q.y, q.x);
        float k = a / TAU * 48.0;
        float f = abs(fract(k + 0.5) - 0.5) * TAU / 48.0 * r * rad;  // pixels from the nearest tick's centre line
        bool major = mod(floor(k + 0.5), 4.0) == 0.0;
        float inner = major ? 0.76 : 0.86;
        float w = major ? 1.6 : 0.9;
        c.a *= cover(f - w) * cover((r - 0.98) / px) * cover((inner - r) / px);
    }
#endif
#if HAS(20)
    if (uMode == 20) {
        c.a *= 1.0 - smoothstep(0.0, 1.0, p.y);
    }
#endif
#if HAS(21)
    if (uMode == 21) {
        float t = uTime * 9.0;
        float wob = sin(p.y * 9.0 - t) * 0.06 + sin(p.y * 17.0 - t * 1.7) * 0.03;
        float w = (1.0 - p.y) * 0.42 * (0.85 + 0.15 * sin(t * 1.3));
        float d = (abs(p.x - 0.5 - wob * p.y) - w) * uSize.x;
        float core = clamp(1.0 - abs(p.x - 0.5) / max(w, 0.001), 0.0, 1.0);
        vec3 hot = mix(vec3(1.0, 0.35, 0.05), vec3(1.0, 0.95, 0.6), core * (1.0 - p.y));
        c.rgb *= hot;
        c.a *= cover(d) * smoothstep(1.0, 0.55, p.y);
    }
#endif
#if HAS(22)
    if (uMode == 22) {
        // Signed distance to a five-pointed star (inner radius 0.45 of the outer), folded into one
        // tip's wedge; q is in pixels, y up.
        const vec2 k1 = vec2(0.809016994375, -0.587785252292);
        const vec2 k2 = vec2(-k1.x, k1.y);
        vec2 s = vec2(abs(q.x), q.y);
        s -= 2.0 * max(dot(k1, s), 0.0) * k1;
        s -= 2.0 * max(dot(k2, s), 0.0) * k2;
        s.x = abs(s.x);
        float R = rad * 0.96;
        s.y -= R;
        vec2 ba = 0.45 * vec2(-k1.y, k1.x) * R - vec2(0.0, R);
        float h = clamp(dot(s, ba) / dot(ba, ba), 0.0, 1.0);
        float d = length(s - ba * h) * sign(s.y * ba.x - s.x * ba.y);
        c.a *= cover(d);
    }
#endif
#if RADIAL
    float a2 = atan(q.y / uSize.y, q.x / uSize.x);
    float s = uClockwise == 1 ? uStart - a2 : a2 - uStart;
    s = mod(s, TAU);
    float edge2 = uFill * TAU;
    float aa = 1.5 / max(length(q), 1.0);
    c.a *= clamp((edge2 - s) / aa + 0.5, 0.0, 1.0);
#endif
    fragColor = c;
}
)";

// Edges are kept as vectors, not as a width and a height, so that a turned rectangle fits in the
// same form.
struct Quad {
    Vec2 p0, px, py;  // bottom-left corner and the two edges, in screen pixels
};

// Counterclockwise for a positive angle with y up; c and s are its cosine and sine. With c = 0 and
// s = 1 the vector (1, 0) becomes (0, 1).
Vec2 Rotate(Vec2 v, float c, float s) {
    return {v.x * c - v.y * s, v.x * s + v.y * c};
}

// The turn about the screen axis of an object and its UI parents (up to the root canvas),
// each applied about that object's pivot.
Quad Turned(const GameObject* obj, Rect r, Vec2 screen) {
    // Starts as the upright rectangle, which is also the result for an item without an object.
    Quad q{{r.x, r.y}, {r.w, 0}, {0, r.h}};
    if (!obj) return q;
    const Canvas* root = Canvas::RootOf(*obj);
    for (const Transform* t = &obj->transform(); t; t = t->parent()) {
        const GameObject& g = t->gameObject();
        // The root canvas itself is left out, so its own rotation does not turn the UI. Without a
        // root the walk goes on to the topmost parent.
        if (root && &root->gameObject() == &g) break;
        // The angle is read from where the rotation sends the right-hand axis: a quarter turn
        // sends it to (0, 1), and atan2(1, 0) gives pi / 2.
        Vec3 x = t->localRotation * Vec3::right();
        float angle = std::atan2(x.y, x.x);
        // Spares the frame lookup and the trigonometry for objects that are practically unturned.
        if (std::fabs(angle) < 1e-5f) continue;
        Vec2 pivot = RectTransform::FrameOf(g, screen).origin;
        float c = std::cos(angle), s = std::sin(angle);
        // The corner is a point, so it moves around the pivot; the edges are directions and only
        // turn. With the pivot at (100, 100), a quarter turn takes the corner (110, 100) to (100,
        // 110). The object's own turn is applied first, then its parents' outwards.
        q.p0 = pivot + Rotate(q.p0 - pivot, c, s);
        q.px = Rotate(q.px, c, s);
        q.py = Rotate(q.py, c, s);
    }
    return q;
}

}  // namespace

namespace {

// The frame-time overlay's panel: at the top in the middle, its top under the HUD's top rows (the
// level, the coins and the progress bars), scaled as the game's canvases scale the HUD.
struct Panel {
    std::vector<const TextTexture*> texts;
    Rect box;
    float top = 0, pad = 0, lineH = 0;
    int px = 0;
};

Panel LayOutPanel(Vec2 size, TextCache& cache, const std::vector<std::string>& lines) {
    Panel p;
    if (lines.empty() || size.x <= 0 || size.y <= 0) return p;
    Canvas fit;
    fit.fitReference = true;
    const float s = fit.ScaleFactor(size);
    p.px = std::max(8, static_cast<int>(std::lround(17 * s)));
    p.pad = std::round(10 * s);
    float w = 0;
    for (const std::string& line : lines) {
        const TextTexture* t = cache.Get(line, {.pixelSize = p.px, .bold = true});
        p.texts.push_back(t);
        if (t) w = std::max(w, static_cast<float>(t->width));
    }
    p.lineH = static_cast<float>(cache.LineHeight(p.px, true));
    const float h = p.lineH * static_cast<float>(lines.size());
    p.top = std::round(size.y - 104 * s);
    const float bw = w + 2 * p.pad, bh = h + 2 * p.pad;
    p.box = {std::round((size.x - bw) / 2), p.top - bh, bw, bh};
    return p;
}

}  // namespace

struct UiRenderer::Impl {
    std::map<int, GLuint> programs;  // by group * 2 + RADIAL, built on first use
    GLuint current = 0;
    std::vector<GLuint> ready;  // programs whose per-frame uniforms are set
    Vec2 screen;
    MeshBuffer quad;
    // Pictures with pixels: one texture each, filled a strip at a time within a budget per frame
    // (see Pump), made when a picture is first drawn or prepared and freed with the picture.
    struct Tex {
        std::weak_ptr<const Picture> owner;
        GLuint id = 0;
        int w = 0, h = 0;    // the picture's size
        int tw = 0, th = 0;  // the texture's: the next side that is no power of two
        int rows = 0;        // rows uploaded so far
        bool ready = false;
    };
    std::unordered_map<const Picture*, Tex> pictures;
    std::deque<const Picture*> uploads;  // textures still being filled, the most wanted first
    std::vector<std::uint8_t> strip;     // a strip of rows with their padding
    bool pictureVariantBuilt = false;
    bool uploadsUnbounded = false;  // a screenshot waits for every picture
    double uploadMs = 0;            // the last frame's upload time
    std::int64_t draws = 0;
    std::unordered_map<std::string, GLuint> files;  // named pictures read from content, 0: not found
    GLuint blank = 0;                               // this frame's TextCache::Blank, bound under flat fills

    ~Impl() {
        for (auto& [k, t] : pictures) glDeleteTextures(1, &t.id);
        uploads.clear();
        for (auto& [k, id] : files)
            if (id) glDeleteTextures(1, &id);
        quad.Release();
        for (auto& [key, p] : programs)
            if (p) glDeleteProgram(p);
    }

    // Reports success without compiling a shader, so a shader error shows up in the log from Use
    // at the first draw that needs it.
    bool Init(std::string& error) {
        (void)error;  // the programs are built on first use
        quad.Upload(BuildShape(MeshRenderer::Shape::Quad));
        return true;
    }

    // The modes of each group, as [first, last]: flat fills, pictures and text; the plain shapes;
    // the shaded and swept ones.
    static constexpr std::array<std::array<int, 2>, 3> kGroups = {{{0, 2}, {10, 16}, {17, 22}}};

    // Mode 13 lies in 10 to 16 and gives group 1; a mode outside all ranges falls back to group 0.
    static std::size_t GroupOf(int mode) {
        for (std::size_t g = 0; g < kGroups.size(); ++g)
            if (mode >= kGroups[g][0] && mode <= kGroups[g][1]) return g;
        return 0;
    }

    // A failed build is stored as 0 as well, so it is not tried again on each draw.
    GLuint Build(int mode, bool radial, std::string& error) {
        const std::size_t group = GroupOf(mode);
        // Two keys per group: mode 13 is in group 1, so it has key 2 for a plain fill and 3 for a
        // radial one.
        const int key = static_cast<int>(group) * 2 + (radial ? 1 : 0);
        if (auto it = programs.find(key); it != programs.end()) return it->second;
        // The version line has to come first in a GLSL source, which is why kUiFragment has none
        // of its own. For group 1 the macro reads (10 <= m && m <= 16), so the branch under
        // HAS(13) is compiled in and the one under HAS(17) is left out.
        const std::string head = "#version 330 core\n#define HAS(m) (" + std::to_string(kGroups[group][0]) +
                                 " <= m && m <= " + std::to_string(kGroups[group][1]) + ")\n#define RADIAL " +
                                 (radial ? "1" : "0") + "\n";
        GLuint p = BuildProgram(kUiVertex, head + kUiFragment, "ui", error);
        programs[key] = p;
        return p;
    }

    // Makes the variant current, with this frame's shared uniforms set on its first use; its
    // uniforms for the caller to set, or nullopt when it does not build.
    std::optional<Uniforms> Use(int mode, bool radial) {
        std::string error;
        GLuint p = Build(mode, radial, error);
        if (!p) {
            // Only the call that tried the build has an error text. Later calls find the stored 0
            // and stay silent, so a broken variant does not fill the log every frame.
            if (!error.empty()) Debug::LogError("renderer: " + error);
            return std::nullopt;
        }
        Uniforms u(p);
        if (p != current) {
            glUseProgram(p);
            current = p;
        }
        // A short linear search is enough: three groups with two variants each make at most six
        // programs.
        if (std::find(ready.begin(), ready.end(), p) == ready.end()) {
            ready.push_back(p);
            u.Set("uScreen", screen.x, screen.y);
            // Texture unit 0, the one Begin makes active.
            u.Set("uTex", 0);
            u.Set("uTime", static_cast<float>(Time::realtimeSinceStartup()));
        }
        // Set on each call, not once per pass, because one program draws several modes.
        u.Set("uMode", mode);
        return u;
    }

    // Expects w * h * 4 tightly packed bytes. The new texture is left bound to the active unit,
    // replacing what was bound there.
    static GLuint Upload(int w, int h, const void* rgba) {
        GLuint id = 0;
        glGenTextures(1, &id);
        glBindTexture(GL_TEXTURE_2D, id);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
        // Comes after the upload because the smaller levels are computed from level 0; the
        // minifying filter set next reads them.
        glGenerateMipmap(GL_TEXTURE_2D);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        // Clamping keeps filtering at a picture's border from mixing in colour from the opposite
        // edge.
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        return id;
    }

    // The outcome is remembered by name, failures included: a missing or unreadable picture warns
    // once and is not looked for again, and a file that appears later is not noticed by this
    // renderer.
    GLuint FileTexture(const std::string& name) {
        if (auto it = files.find(name); it != files.end()) return it->second;
        GLuint id = 0;
        bool found = false;
        namespace fs = std::filesystem;
        const fs::path dir = ContentDir() / "pictures";
        // The name is tried as written, then with .png added, so "dial" finds pictures/dial.png.
        // The first file that exists ends the search, even if it cannot be decoded.
        for (const fs::path& p : {dir / name, dir / (name + ".png")}) {
            // With an error code the check does not throw; a path that cannot be examined counts
            // as absent.
            std::error_code ec;
            if (!fs::is_regular_file(p, ec)) continue;
            found = true;
            std::ifstream in(p, std::ios::binary);
            const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
            const DecodedPicture d = DecodePicture(
                {reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()}, p.string());
            if (d.picture)
                id = Upload(d.picture->w, d.picture->h, d.picture->rgba.data());
            else
                Debug::LogWarning("ui: the picture " + p.string() + " cannot be read (" + d.error + ")");
            break;
        }
        if (!found) Debug::LogWarning("ui: no picture named \"" + name + "\"");
        files[name] = id;
        return id;
    }

    // ---- pictures with pixels
    //
    // A picture's first draw used to upload it whole, with its mipmaps, in that frame: 8 icons of
    // 4096 x 4096 held the more-games page's first frame for nearly half a second. Pictures now come
    // no larger than they are drawn (the decoder fits them), so no mipmaps are made, and they are
    // uploaded a strip at a time, at most kUploadBudgetMs of each frame, ahead of their first draw
    // when they are prepared (Image::Prepare); a picture not uploaded yet is not drawn. Every
    // picture texture is alike for the driver (RGBA, one level, linear, sides that are no power of
    // two, as the text textures' are): the software renderer builds a shader variant for each kind
    // of texture it meets, about 60 ms, so there is one kind, and it is built with the first picture
    // that is uploaded, not when a page first shows.
    static constexpr double kUploadBudgetMs = 4;
    static constexpr std::size_t kStripBytes = 256 * 1024;

    static double MsSince(std::chrono::steady_clock::time_point t) {
        return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t).count();
    }

    void Forget(std::unordered_map<const Picture*, Tex>::iterator it) {
        glDeleteTextures(1, &it->second.id);
        uploads.erase(std::remove(uploads.begin(), uploads.end(), it->first), uploads.end());
        pictures.erase(it);
    }

    // The picture's texture, made (empty, to be filled by Pump) on first asking; `first` puts a
    // picture being drawn before those only prepared.
    Tex& Want(const std::shared_ptr<const Picture>& pic, bool first) {
        auto it = pictures.find(pic.get());
        if (it != pictures.end() && it->second.owner.expired()) {  // another picture at the same address
            Forget(it);
            it = pictures.end();
        }
        if (it != pictures.end()) {
            if (first && !it->second.ready && !uploads.empty() && uploads.front() != pic.get()) {
                uploads.erase(std::remove(uploads.begin(), uploads.end(), pic.get()), uploads.end());
                uploads.push_front(pic.get());
            }
            return it->second;
        }
        Tex t;
        t.owner = pic;
        t.w = pic->w;
        t.h = pic->h;
        t.tw = TextCache::PaddedSize(pic->w);
        t.th = TextCache::PaddedSize(pic->h);
        glGenTextures(1, &t.id);
        glBindTexture(GL_TEXTURE_2D, t.id);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, t.tw, t.th, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        first ? uploads.push_front(pic.get()) : uploads.push_back(pic.get());
        return pictures[pic.get()] = t;
    }

    // The next rows of the picture, with the padding column and, after the last row, the padding
    // row repeating the picture's edge (so that filtering at the edge sees no other colour).
    void UploadStrip(const Picture& pic, Tex& t) {
        const int n = std::max(1, static_cast<int>(kStripBytes / (static_cast<std::size_t>(t.tw) * 4)));
        const int y0 = t.rows, y1 = std::min(t.h, y0 + n);
        const bool last = y1 == t.h;
        const int rows = y1 - y0 + (last ? t.th - t.h : 0);
        const std::size_t src = static_cast<std::size_t>(t.w) * 4, dst = static_cast<std::size_t>(t.tw) * 4;
        strip.resize(dst * static_cast<std::size_t>(rows));
        for (int r = 0; r < rows; ++r) {
            const std::uint8_t* from = &pic.rgba[static_cast<std::size_t>(std::min(y0 + r, t.h - 1)) * src];
            std::uint8_t* to = &strip[static_cast<std::size_t>(r) * dst];
            std::memcpy(to, from, src);
            for (int x = t.w; x < t.tw; ++x)
                std::memcpy(to + static_cast<std::size_t>(x) * 4, from + src - 4, 4);
        }
        glBindTexture(GL_TEXTURE_2D, t.id);
        glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
        glTexSubImage2D(GL_TEXTURE_2D, 0, 0, y0, t.tw, rows, GL_RGBA, GL_UNSIGNED_BYTE, strip.data());
        t.rows = y1;
        t.ready = last;
        if (last) std::vector<std::uint8_t>().swap(strip);
    }

    // The picture shader's variant, built by a draw that covers no pixel.
    void BuildPictureVariant(GLuint tex) {
        auto u = Use(kTexture, false);
        if (!u) return;
        pictureVariantBuilt = true;
        glEnable(GL_SCISSOR_TEST);
        glScissor(0, 0, 0, 0);
        glBindTexture(GL_TEXTURE_2D, tex);
        u->Set("uColor", 1.0f, 1.0f, 1.0f, 1.0f);
        u->Set("uUv", 0.0f, 0.0f, 1.0f, 1.0f);
        Emit(*u, {{0, 0}, {1, 0}, {0, 1}}, {1, 1});
        glDisable(GL_SCISSOR_TEST);
    }

    // Fills textures, the most wanted first, until this frame's budget is spent.
    void Pump() {
        const auto start = std::chrono::steady_clock::now();
        while (!uploads.empty() && (uploadsUnbounded || MsSince(start) < kUploadBudgetMs)) {
            auto it = pictures.find(uploads.front());
            std::shared_ptr<const Picture> pic = it != pictures.end() ? it->second.owner.lock() : nullptr;
            if (!pic) {
                if (it != pictures.end())
                    Forget(it);
                else
                    uploads.pop_front();
                continue;
            }
            UploadStrip(*pic, it->second);
            if (!it->second.ready) continue;
            uploads.pop_front();
            if (!pictureVariantBuilt) BuildPictureVariant(it->second.id);
        }
        uploadMs = MsSince(start);
    }

    void ReleaseExpired() {
        for (auto it = pictures.begin(); it != pictures.end();) {
            if (it->second.owner.expired()) {
                glDeleteTextures(1, &it->second.id);
                uploads.erase(std::remove(uploads.begin(), uploads.end(), it->first), uploads.end());
                it = pictures.erase(it);
            } else {
                ++it;
            }
        }
    }

    // The size is that of the upright rectangle, passed beside the edges because the shader
    // measures its shapes in unturned pixels. The program of u must be the current one, as Use
    // leaves it.
    void Emit(const Uniforms& u, const Quad& q, Vec2 size) {
        u.Set("uP0", q.p0.x, q.p0.y);
        u.Set("uPx", q.px.x, q.px.y);
        u.Set("uPy", q.py.x, q.py.y);
        u.Set("uSize", size.x, size.y);
        quad.Draw();
    }

    void DrawImage(const UiDrawItem& it) {
        int mode = kSolid;
        GLuint tex = 0;
        Rect uv = it.uv;
        if (it.picture) {
            if (it.picture->hasPixels()) {
                const Tex& t = pictures.at(it.picture.get());
                if (!t.ready) return;  // still being uploaded
                tex = t.id;
                mode = kTexture;
                // The picture fills only part of its padded texture; the shader turns the picture's
                // rows upside down (t = 1 - v), so the rows' part is counted from the top.
                const float sx = static_cast<float>(t.w) / static_cast<float>(t.tw);
                const float sy = static_cast<float>(t.h) / static_cast<float>(t.th);
                uv = {uv.x * sx, 1 - sy + uv.y * sy, uv.w * sx, uv.h * sy};
            } else if (auto s = ShapeModes().find(it.picture->name); s != ShapeModes().end()) {
                mode = s->second;
            } else if ((tex = FileTexture(it.picture->name))) {
                mode = kTexture;
            }
        }
        if (mode == kSolid && !it.radial && it.color.a >= 1 && FillOpaque(it)) return;
        auto u = Use(mode, it.radial);
        if (!u) return;
        u->Set("uColor", it.color.r, it.color.g, it.color.b, it.color.a);
        if (mode == kTexture) u->Set("uUv", uv.x, uv.y, uv.w, uv.h);
        if (it.radial) {
            // The sweep starts at the middle of the origin edge.
            static constexpr std::array<float, 4> kStart = {-kPi / 2, 0, kPi / 2, kPi};
            u->Set("uFill", it.fillAmount);
            u->Set("uStart", kStart[static_cast<std::size_t>(std::clamp(it.fillOrigin, 0, 3))]);
            u->Set("uClockwise", it.fillClockwise ? 1 : 0);
        }
        if (mode == kSolid) tex = blank;
        if (tex) glBindTexture(GL_TEXTURE_2D, tex);
        Emit(*u, Turned(it.object, it.rect, screen), {it.rect.w, it.rect.h});
    }

    // An opaque, upright plain rectangle is a scissored clear of the pixels the quad would cover (those
    // whose centres lie inside it), the frame's alpha kept as blending keeps it: the same pixels at a
    // fraction of the cost on a software renderer, which would run the whole fragment shader for each.
    bool FillOpaque(const UiDrawItem& it) {
        const Quad q = Turned(it.object, it.rect, screen);
        if (q.px.y != 0 || q.py.x != 0 || q.px.x <= 0 || q.py.y <= 0) return false;
        auto edge = [](float v) { return static_cast<int>(std::ceil(v - 0.5f)); };
        const int x0 = std::max(0, edge(q.p0.x)),
                  x1 = std::min(static_cast<int>(screen.x), edge(q.p0.x + q.px.x));
        const int y0 = std::max(0, edge(q.p0.y)),
                  y1 = std::min(static_cast<int>(screen.y), edge(q.p0.y + q.py.y));
        if (x1 <= x0 || y1 <= y0) return true;
        glEnable(GL_SCISSOR_TEST);
        glScissor(x0, y0, x1 - x0, y1 - y0);
        glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_FALSE);
        glClearColor(it.color.r, it.color.g, it.color.b, 1);
        glClear(GL_COLOR_BUFFER_BIT);
        glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
        glDisable(GL_SCISSOR_TEST);
        return true;
    }

    // A text's texture drawn with its bottom-left corner at q, with the soft drop shadow that
    // light text gets so it reads over the bright road and sky.
    void EmitText(const TextTexture& tex, const Quad& q, Color color, float fontPx, bool shadow = true) {
        const float tw = static_cast<float>(tex.width), th = static_cast<float>(tex.height);
        auto u = Use(kText, false);
        if (!u) return;
        glBindTexture(GL_TEXTURE_2D, tex.texture);
        float luma = 0.299f * color.r + 0.587f * color.g + 0.114f * color.b;
        if (shadow && luma > 0.55f) {
            const float off = std::max(1.0f, fontPx / 24);
            Quad s = q;
            s.p0 = s.p0 + Vec2{off, -off};
            u->Set("uColor", 0.0f, 0.0f, 0.0f, color.a * 0.45f);
            Emit(*u, s, {tw, th});
        }
        u->Set("uColor", color.r, color.g, color.b, color.a);
        Emit(*u, q, {tw, th});
    }

    void DrawText(const UiDrawItem& it, TextCache& cache) {
        const TextTexture* tex = nullptr;
        auto placed = LayOutText(it.text, it.rect, it.fontPx, static_cast<int>(it.alignment), it.bold,
                                 [&](const TextStyle& style) -> std::optional<std::pair<int, int>> {
                                     tex = cache.Get(it.text, style);
                                     if (!tex) return std::nullopt;
                                     return std::make_pair(tex->width, tex->height);
                                 });
        if (!placed || !tex) return;
        EmitText(*tex, Turned(it.object, placed->box, screen), it.color, it.fontPx, it.shadow);
    }

    void Begin(Vec2 size) {
        screen = size;
        // Other code may have switched programs since the last pass, so the first Use has to bind
        // its own again.
        current = 0;
        // The screen size and time may have changed, so each program gets its shared uniforms
        // anew.
        ready.clear();
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        glViewport(0, 0, static_cast<GLsizei>(screen.x), static_cast<GLsizei>(screen.y));
        glDisable(GL_DEPTH_TEST);
        glDisable(GL_CULL_FACE);
        glEnable(GL_BLEND);
        // Colour is blended by the source alpha, while the alpha already in the framebuffer is
        // left unchanged.
        glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ZERO, GL_ONE);
        glActiveTexture(GL_TEXTURE0);
    }

    void Draw(Vec2 size, TextCache& cache) {
        UiDrawList list = UiDrawList::Collect(size);
        ReleaseExpired();
        // The pictures on screen before those only prepared, the first of them first.
        for (auto i = list.items.rbegin(); i != list.items.rend(); ++i)
            if (i->picture && i->picture->hasPixels()) Want(i->picture, true);
        for (const auto& prepared : Image::TakePrepared())
            if (auto pic = prepared.lock()) Want(pic, false);
        uploadMs = 0;
        // The first frame, the start, is kept as short as it can be: uploads begin with the next.
        const bool pump = draws++ > 0 && !uploads.empty();
        if (list.items.empty() && !pump) return;
        blank = cache.Blank();
        Begin(size);
        if (pump) Pump();
        for (const UiDrawItem& it : list.items) {
            if (it.kind == UiDrawItem::Kind::Text)
                DrawText(it, cache);
            else
                DrawImage(it);
        }
        glDisable(GL_BLEND);
    }

    void DrawPanel(Vec2 size, TextCache& cache, const std::vector<std::string>& lines) {
        const Panel panel = LayOutPanel(size, cache, lines);
        if (panel.texts.empty()) return;
        Begin(size);
        if (auto u = Use(ShapeModes().at(ui_pictures::kRounded), false)) {
            u->Set("uColor", 0.02f, 0.03f, 0.05f, 0.78f);
            const Rect& box = panel.box;
            Emit(*u, {{box.x, box.y}, {box.w, 0}, {0, box.h}}, {box.w, box.h});
        }
        for (std::size_t i = 0; i < panel.texts.size(); ++i) {
            const TextTexture* t = panel.texts[i];
            if (!t) continue;
            const float th = static_cast<float>(t->height), tw = static_cast<float>(t->width);
            const float y = std::round(panel.top - panel.pad - panel.lineH * static_cast<float>(i + 1));
            EmitText(*t, {{panel.box.x + panel.pad, y}, {tw, 0}, {0, th}}, {0.92f, 0.96f, 0.90f, 1},
                     panel.px);
        }
        glDisable(GL_BLEND);
    }
};

UiRenderer::UiRenderer() : impl_(std::make_unique<Impl>()) {}
// Defined here because unique_ptr needs the complete Impl to delete it, and the header only
// declares that type.
UiRenderer::~UiRenderer() = default;

// Uploads the shared quad, so it needs a current GL context and has to come before the first draw.
bool UiRenderer::Init(std::string& error) {
    return impl_->Init(error);
}

void UiRenderer::Draw(Vec2 screen, TextCache& text) {
    impl_->Draw(screen, text);
}

double UiRenderer::UploadMs() const {
    return impl_->uploadMs;
}

void UiRenderer::SetUploadsUnbounded(bool unbounded) {
    impl_->uploadsUnbounded = unbounded;
}

void UiRenderer::DrawPanel(Vec2 screen, TextCache& text, const std::vector<std::string>& lines) {
    impl_->DrawPanel(screen, text, lines);
}

Rect UiRenderer::PanelRect(Vec2 screen, TextCache& text, const std::vector<std::string>& lines) {
    return LayOutPanel(screen, text, lines).box;
}

}  // namespace rl::gfx

/*
 * Turns the engine's active objects into one OpenGL frame. Draw picks the quality level early,
 * because program variants, targets and passes depend on it; Gather then flattens the shapes and
 * texts, and Prepare culls and sorts the shapes and fills one instance buffer. The shadow pass and
 * the lit passes read runs of that buffer, so they have to come after Prepare, in the order shadow
 * map, opaque, sky, blended, texts. Passes set part of the GL state and inherit the rest, which
 * makes their order matter. A view drawn offscreen reaches the window last, through Finish.
 */
#include "platform/render/scene_renderer.h"

#include <epoxy/gl.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <map>
#include <string>
#include <tuple>
#include <vector>

#include "platform/core/engine.h"
#include "platform/core/gameobject.h"
#include "platform/core/log.h"
#include "platform/render/camera.h"
#include "platform/render/color_effect.h"
#include "platform/render/gl_util.h"
#include "platform/render/graphics_quality.h"
#include "platform/render/light.h"
#include "platform/render/mat4.h"
#include "platform/render/mesh_renderer.h"
#include "platform/render/scene_shaders.h"
#include "platform/render/text_cache.h"
#include "platform/render/text_mesh.h"

namespace rl::gfx {
namespace {

using Shape = MeshRenderer::Shape;
using Pattern = MeshRenderer::Pattern;
// Blob has to stay the last enumerator: this count sizes the mesh array and bounds the loop in
// Init that fills it, so a shape added after Blob would index past the end.
constexpr int kShapeCount = static_cast<int>(Shape::Blob) + 1;
constexpr float kShadowHalfExtent = 38;  // metres around the shadow focus
constexpr float kShadowDepth = 260;
// The resolution texts are rasterised at, not their size in the world, which DrawTexts derives
// from TextMesh::size.
constexpr int kWorldTextPixels = 96;

struct Sun {
    Vec3 toSun;  // unit vector towards the sun
    Vec3 travel;
    Color color;
    float intensity;
    Color ambient;
    float shadowStrength;
};

// One shape of the current frame. The mesh pointer is borrowed from the engine's component, so an
// item is good only until Gather clears the list for the next frame. Center and radius form the
// bounding sphere used for culling.
struct MeshItem {
    const MeshRenderer* mesh;
    Mat4 model;
    Vec3 center;
    float radius;
};

// What the lit and depth programs read per instance (attribute locations 2 to 12).
struct Instance {
    // All members are floats, 40 of them, so an instance takes 160 bytes. DrawBatch describes this
    // layout to OpenGL by offset and component count; a changed member needs a matching change
    // there and in the shaders' inputs.
    std::array<float, 16> model;
    std::array<float, 9> normal;
    std::array<float, 4> color;
    std::array<float, 4> pattern;  // colour, kind
    std::array<float, 4> params;   // pattern scale, emissive, shininess, blob
    std::array<float, 3> shapeScale;
};

// A run of instances of one shape and pattern in the frame's instance buffer.
struct Batch {
    Shape shape;
    int pattern;
    // Both count instances, not bytes; first indexes the buffer shared by all passes.
    std::size_t first, count;
};

struct TextItem {
    const TextMesh* text;
    Vec3 position;
    Quat rotation;
    Vec3 scale;
};

// The six clip planes in world space, taken from the rows of the view-projection matrix. A point
// is inside when -w <= x <= w in clip space, which splits into w + x >= 0 and w - x >= 0, and
// likewise for y and z; each of these is a plane whose coefficients are the last row plus or minus
// row i.
struct Frustum {
    std::array<std::array<float, 4>, 6> planes{};
    explicit Frustum(const Mat4& vp) {
        for (int i = 0; i < 3; ++i)
            for (int s = 0; s < 2; ++s) {
                // Planes go in pairs per axis: i = 1, s = 1 fills plane 3, which is w - y >= 0,
                // the top of the view.
                auto& p = planes[static_cast<std::size_t>(i * 2 + s)];
                float sign = s == 0 ? 1.0f : -1.0f;
                for (int c = 0; c < 4; ++c) p[static_cast<std::size_t>(c)] = vp(3, c) + sign * vp(i, c);
                // Dividing by the length of the normal turns the plane equation into a distance in
                // world units, which Sees can compare with a radius.
                float len = std::sqrt(p[0] * p[0] + p[1] * p[1] + p[2] * p[2]);
                if (len > 0)
                    for (float& v : p) v /= len;
            }
    }
    // Rejects a sphere only when it lies wholly behind one plane. A sphere near a corner of the
    // frustum can pass without being visible, which costs a draw but never drops a visible shape.
    bool Sees(Vec3 c, float r) const {
        for (auto& p : planes)
            if (p[0] * c.x + p[1] * c.y + p[2] * c.z + p[3] < -r) return false;
        return true;
    }
};

// Approximates the sRGB curve with a power of 2.2 and drops alpha: 0.5 becomes about 0.218. The
// factor k applies after the conversion, so it scales light linearly.
Vec3 Linear(Color c, float k = 1) {
    return {std::pow(c.r, 2.2f) * k, std::pow(c.g, 2.2f) * k, std::pow(c.b, 2.2f) * k};
}

// Settles the light for the frame, so the passes need not know whether a Light exists. Only
// shadowStrength is clamped; intensity and colours are passed on as they are.
Sun SunOf(const Light* light) {
    Sun s;
    if (light) {
        s.travel = light->transform().forward().Normalized();
        s.color = light->color;
        s.intensity = light->intensity;
        s.ambient = light->ambient;
        s.shadowStrength = std::clamp(light->shadowStrength, 0.0f, 1.0f);
    } else {
        Light d;                                              // the defaults of a light that nobody placed
        s.travel = Vec3{-0.55f, -0.47f, 0.69f}.Normalized();  // from behind on the right, low
        s.color = d.color;
        s.intensity = d.intensity;
        s.ambient = d.ambient;
        s.shadowStrength = d.shadowStrength;
    }
    // A normalised direction has length 1, so anything under 0.5 means there was no usable
    // direction. Straight down takes its place, since ShadowPass builds its axes from this vector.
    if (s.travel.Length() < 0.5f) s.travel = -Vec3::up();
    s.toSun = -s.travel;
    return s;
}

// A colour the shaders would otherwise turn linear for every pixel.
void SetLinear(const Uniforms& u, const char* name, Color c) {
    const Vec3 l = Linear(c);
    u.Set(name, l.x, l.y, l.z);
}

// The longest axis of the transformed unit shape: a scale of (2, 1, 4) gives 4, whatever the
// rotation. Gather uses it to size bounding spheres.
float MaxColumn(const Mat4& m) {
    float best = 0;
    for (int c = 0; c < 3; ++c)
        best = std::max(best, std::sqrt(m(0, c) * m(0, c) + m(1, c) * m(1, c) + m(2, c) * m(2, c)));
    return best;
}

}  // namespace

// Owns the GL objects and the lists reused between frames. Constructing it makes no GL calls;
// Init, Draw and the destructor do, so the context has to be current for those. A GL name of 0
// means not allocated.
struct SceneRenderer::Impl {
    // The programs of the current variants, built on first use.
    std::map<int, GLuint> programs;
    // Indexed by the value of Shape, which Init and DrawBatch both rely on.
    std::array<MeshBuffer, kShapeCount> meshes;
    MeshBuffer textQuad;  // a vertex array of its own, without the instance attributes
    // The core profile refuses to draw without a bound vertex array, even for the sky and post
    // triangles that read no attributes.
    GLuint emptyVao = 0;
    bool defaultDepth = false;  // the window's framebuffer has a depth buffer of its own

    // The offscreen view: allocated at the window's size and drawn into a part of it at a render
    // scale below 1. With multisampling it is resolved into `viewTex`.
    int targetW = 0, targetH = 0, targetSamples = -1;
    // A non-zero msFbo is also the sign that the scene is drawn multisampled: Draw renders into it
    // and Finish resolves it.
    GLuint msFbo = 0, msColor = 0, msDepth = 0;
    GLuint viewFbo = 0, viewTex = 0, viewDepth = 0;
    int shadowSize = 0;
    GLuint shadowFbo = 0, shadowTex = 0;
    GLuint instanceVbo = 0;
    // Replaced at the start of each drawn frame; the program getters, SetGrade and Finish read it
    // instead of taking a parameter.
    QualityLevel level = GraphicsQuality::Level(Quality::High);

    std::vector<MeshItem> meshItems;
    std::vector<Instance> instances;
    std::vector<Batch> casterBatches, opaqueBatches, blendedBatches;
    std::vector<TextItem> textItems;

    ~Impl() {
        for (auto& m : meshes) m.Release();
        textQuad.Release();
        for (auto& [key, p] : programs)
            if (p) glDeleteProgram(p);
        if (emptyVao) glDeleteVertexArrays(1, &emptyVao);
        ReleaseTargets();
        ReleaseShadowMap();
        if (instanceVbo) glDeleteBuffers(1, &instanceVbo);
    }

    bool Init(bool hasDefaultDepth, std::string& error) {
        defaultDepth = hasDefaultDepth;
        for (int i = 0; i < kShapeCount; ++i)
            meshes[static_cast<std::size_t>(i)].Upload(BuildShape(static_cast<Shape>(i)));
        textQuad.Upload(BuildShape(Shape::Quad));
        glGenVertexArrays(1, &emptyVao);
        glGenBuffers(1, &instanceVbo);
        (void)error;  // the programs are built on first use
        return true;
    }

    // ---- programs

    GLuint Program(int key, const char* name, const std::string& vertex, const std::string& fragment) {
        // A failed build is stored as 0 and found here on later calls, so its error is logged once
        // rather than on every frame.
        if (auto it = programs.find(key); it != programs.end()) return it->second;
        std::string error;
        GLuint p = BuildProgram(vertex, fragment, name, error);
        if (!p) Debug::LogError("renderer: " + error);
        programs[key] = p;
        return p;
    }

    // The program group of a pattern: asphalt and grass alone, the others together; 6: the blob.
    static int Group(int pattern, bool blob) {
        if (blob) return 6;
        const auto p = static_cast<Pattern>(pattern);
        return p == Pattern::Asphalt || p == Pattern::Grass ? pattern : 0;
    }

    // Builds the text placed before a shader's source; it starts with #version because GLSL allows
    // nothing but comments and blanks ahead of that. HAS(p) tells which patterns the variant
    // handles: for group 0 it expands to (0 || p == 0 || p == 1 || p == 4 || p == 5), for asphalt
    // to (0 || p == 2), and for the blob to (0).
    static std::string Head(int group, int taps, bool grade) {
        std::string has = "(0";
        for (int p = 0; p <= static_cast<int>(Pattern::Spokes); ++p)
            if (group != 6 && Group(p, false) == group) has += " || p == " + std::to_string(p);
        has += ")";
        return "#version 330 core\n#define HAS(p) " + has + "\n#define BLOB " + (group == 6 ? "1" : "0") +
               "\n#define SHADOW_TAPS " + std::to_string(taps) + "\n#define GRADE " + (grade ? "1" : "0") +
               "\n";
    }

    // Keys: kind * 1000 + group * 100 + taps * 10 + grade.
    GLuint Lit(int pattern, bool blob) {
        const int group = Group(pattern, blob);
        // Without a post pass the scene shaders grade the colours themselves, so the same shader
        // exists in two variants and the flag is part of the key.
        const bool grade = !level.postPass;
        // Asphalt with 4 taps and grading gives 1000 + 200 + 40 + 1 = 1241. The digits stay apart
        // as long as shadowTaps has one digit.
        const int key = 1000 + group * 100 + level.shadowTaps * 10 + (grade ? 1 : 0);
        return Program(key, "lit", kLitVertex,
                       Head(group, level.shadowTaps, grade) + kCommonGlsl + kLitFragment);
    }
    GLuint Depth() { return Program(2000, "depth", kDepthVertex, kDepthFragment); }
    GLuint Sky() {
        const bool grade = !level.postPass;
        return Program(3000 + (grade ? 1 : 0), "sky", kFullscreenVertex,
                       Head(0, 1, grade) + kCommonGlsl + kSkyFragment);
    }
    GLuint Text() {
        const bool grade = !level.postPass;
        return Program(4000 + (grade ? 1 : 0), "text", kTextVertex,
                       Head(0, 1, grade) + kCommonGlsl + kTextFragment);
    }
    GLuint Post() {
        return Program(5000, "post", kFullscreenVertex, std::string("#version 330 core\n") + kPostFragment);
    }

    // ---- targets

    void ReleaseShadowMap() {
        if (shadowFbo) glDeleteFramebuffers(1, &shadowFbo);
        if (shadowTex) glDeleteTextures(1, &shadowTex);
        shadowFbo = shadowTex = 0;
        shadowSize = 0;
    }

    // Makes a depth texture and framebuffer of the given size, or keeps the present ones if the
    // size is unchanged. On failure everything is released and shadowSize stays 0; Draw takes the
    // false as no shadows for this frame. Making a map leaves framebuffer 0 bound, so Draw calls
    // this before it binds its own target.
    bool EnsureShadowMap(int size) {
        if (size == shadowSize && shadowFbo) return true;
        ReleaseShadowMap();
        glGenTextures(1, &shadowTex);
        glBindTexture(GL_TEXTURE_2D, shadowTex);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT24, size, size, 0, GL_DEPTH_COMPONENT,
                     GL_UNSIGNED_INT, nullptr);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        // With comparison on, a lookup through a shadow sampler returns the result of comparing a
        // reference depth with the stored one, instead of the depth itself. Together with linear
        // filtering this lets the driver blend neighbouring results into softer edges.
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
        glGenFramebuffers(1, &shadowFbo);
        glBindFramebuffer(GL_FRAMEBUFFER, shadowFbo);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, shadowTex, 0);
        // There is no colour attachment, and in OpenGL 3.3 a draw or read buffer that names a
        // missing one makes the framebuffer incomplete.
        glDrawBuffer(GL_NONE);
        glReadBuffer(GL_NONE);
        const bool ok = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        if (!ok) {
            Debug::LogError("renderer: the shadow map framebuffer is incomplete; drawing without shadows");
            ReleaseShadowMap();
            return false;
        }
        shadowSize = size;
        return true;
    }

    void ReleaseTargets() {
        for (GLuint* f : {&msFbo, &viewFbo})
            if (*f) glDeleteFramebuffers(1, f);
        for (GLuint* r : {&msColor, &msDepth, &viewDepth})
            if (*r) glDeleteRenderbuffers(1, r);
        if (viewTex) glDeleteTextures(1, &viewTex);
        msFbo = viewFbo = msColor = msDepth = viewDepth = viewTex = 0;
        targetW = targetH = 0;
        // No sample count is -1, so the next EnsureTargets cannot mistake the released targets for
        // matching ones.
        targetSamples = -1;
    }

    static bool Complete() { return glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE; }

    // The offscreen targets for `samples` (0: none) at w x h. The single-sampled view texture
    // also takes the depth buffer when there is no multisampled one.
    void EnsureTargets(int w, int h, int samples) {
        if (w == targetW && h == targetH && samples == targetSamples && viewFbo) return;
        ReleaseTargets();
        // Runs at most once; the loop form only gives an early way out. Success breaks with
        // samples kept, while failure frees the partial set and leaves samples at 0, so the code
        // below builds the single-sampled targets.
        for (; samples > 0; samples = 0) {
            glGenRenderbuffers(1, &msColor);
            glBindRenderbuffer(GL_RENDERBUFFER, msColor);
            glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples, GL_RGBA8, w, h);
            glGenRenderbuffers(1, &msDepth);
            glBindRenderbuffer(GL_RENDERBUFFER, msDepth);
            glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples, GL_DEPTH_COMPONENT24, w, h);
            glGenFramebuffers(1, &msFbo);
            glBindFramebuffer(GL_FRAMEBUFFER, msFbo);
            glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, msColor);
            glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, msDepth);
            if (Complete()) break;
            ReleaseTargets();  // no multisampling on this driver: draw aliased
        }
        glGenTextures(1, &viewTex);
        glBindTexture(GL_TEXTURE_2D, viewTex);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        glGenFramebuffers(1, &viewFbo);
        glBindFramebuffer(GL_FRAMEBUFFER, viewFbo);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, viewTex, 0);
        // The scene needs a depth buffer in the framebuffer it is drawn into. With multisampling
        // that is msFbo, and the resolve copies colour only, so viewFbo goes without one.
        if (!msFbo) {
            glGenRenderbuffers(1, &viewDepth);
            glBindRenderbuffer(GL_RENDERBUFFER, viewDepth);
            glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, w, h);
            glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, viewDepth);
        }
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        targetW = w;
        targetH = h;
        targetSamples = msFbo ? samples : 0;
    }

    // Walks the objects and collects the active shapes and non-empty texts. Nothing is culled
    // here, because a shape outside the view may still throw a shadow into it.
    void Gather(Engine& engine) {
        meshItems.clear();
        textItems.clear();
        for (auto& o : engine.objects()) {
            if (o->IsDestroyed() || !o->activeInHierarchy()) continue;
            bool posed = false;
            Vec3 pos, scale;
            Quat rot;
            for (auto& c : o->components()) {
                if (!c->isActiveAndEnabled()) continue;
                auto* mr = dynamic_cast<MeshRenderer*>(c.get());
                auto* tm = mr ? nullptr : dynamic_cast<TextMesh*>(c.get());
                if (!mr && !tm) continue;
                // The pose is worked out at the first drawable component and shared by the
                // object's others, so objects with nothing to draw don't pay for it.
                if (!posed) {
                    const Transform& t = o->transform();
                    pos = t.position();
                    rot = t.rotation();
                    scale = t.lossyScale();
                    posed = true;
                }
                if (mr) {
                    // Read from the right: size scales the unit shape, offset moves it in the
                    // object's space, then the object's pose applies. With size 2, offset 1 and
                    // object scale 3 along x, the point 0.5 goes to 1, then 2, then 6 before
                    // rotation and position. The offset is thus scaled by the object but not by
                    // size.
                    Mat4 model =
                        Mat4::Pose(pos, rot, scale) * Mat4::Translate(mr->offset) * Mat4::Scale(mr->size);
                    // Half the diagonal of a unit cube is about 0.866, so 0.87 times the longest
                    // axis encloses any of the unit shapes, which are built around the origin.
                    // Long thin shapes get a generous sphere.
                    meshItems.push_back({mr, model, model.TransformPoint({}), MaxColumn(model) * 0.87f});
                } else if (!tm->text.empty()) {
                    textItems.push_back({tm, pos, rot, scale});
                }
            }
        }
    }

    // Picks the centre of the shadowed area, 38 * 0.6 = 22.8 metres ahead of the camera on the
    // ground plane, so that more of the map lies in view than behind. Pitch is ignored; a camera
    // looking straight up or down has no flat direction and falls back on the world's forward.
    static Vec3 ShadowFocus(Vec3 camPos, Vec3 camForward) {
        Vec3 flat{camForward.x, 0, camForward.z};
        flat = flat.Length() > 1e-3f ? flat.Normalized() : Vec3::forward();
        Vec3 focus = camPos + flat * (kShadowHalfExtent * 0.6f);
        focus.y = camPos.y - 2.5f;
        return focus;
    }

    // Draws the casters' depth as seen from the sun and returns the matrix from world space to
    // shadow map coordinates. It needs the batches from Prepare and a map from EnsureShadowMap,
    // since shadowSize is a divisor here. The shadow framebuffer and its viewport stay set on
    // return, and Draw replaces both.
    Mat4 ShadowPass(const Sun& sun, Vec3 focus) {
        Vec3 fwd = sun.travel;
        Vec3 right = Cross(Vec3::up(), fwd);
        // A vertical sun is parallel to up and the cross product vanishes, so the world's right
        // stands in.
        right = right.Length() > 1e-3f ? right.Normalized() : Vec3::right();
        Vec3 up = Cross(fwd, right);
        // Snap the map to whole texels so that shadow edges keep still while the camera moves.
        const float texel = 2 * kShadowHalfExtent / static_cast<float>(shadowSize);
        // With a map of 1900 texels one texel covers 76 / 1900 = 0.04 metres. A focus at 1.03
        // along right then snaps down to 1.0, so the map moves in whole texels and the same edges
        // fall on the same texels.
        float rx = std::floor(Dot(focus, right) / texel) * texel,
              uy = std::floor(Dot(focus, up) / texel) * texel;
        focus = focus + right * (rx - Dot(focus, right)) + up * (uy - Dot(focus, up));
        // Stepping back half of the depth range, 130 metres, puts the focus in its middle, so
        // casters between the sun and the area are caught as well as ground beyond it.
        Vec3 eye = focus - fwd * (kShadowDepth * 0.5f);
        Mat4 lightVp = Mat4::Ortho(-kShadowHalfExtent, kShadowHalfExtent, -kShadowHalfExtent,
                                   kShadowHalfExtent, 0.5f, kShadowDepth) *
                       Mat4::View(eye, right, up, fwd);

        glBindFramebuffer(GL_FRAMEBUFFER, shadowFbo);
        glViewport(0, 0, shadowSize, shadowSize);
        glClear(GL_DEPTH_BUFFER_BIT);
        glEnable(GL_DEPTH_TEST);
        glDepthFunc(GL_LESS);
        glDepthMask(GL_TRUE);
        // Planes and quads are a single sheet of triangles, so culling could drop them as casters
        // when the sun sees their back.
        glDisable(GL_CULL_FACE);
        glEnable(GL_POLYGON_OFFSET_FILL);
        // Pushes the stored depth slightly away from the sun. Otherwise rounding would make lit
        // surfaces fail the comparison against their own depth and show speckles.
        glPolygonOffset(1.5f, 3.0f);
        const GLuint program = Depth();
        glUseProgram(program);
        Uniforms u(program);
        u.SetMat4("uLightViewProj", lightVp.data());
        for (const Batch& b : casterBatches) DrawBatch(b);
        glDisable(GL_POLYGON_OFFSET_FILL);
        // Clip coordinates run from -1 to 1, texture coordinates and stored depth from 0 to 1:
        // halving and adding 0.5 takes -1 to 0 and 1 to 1.
        Mat4 bias = Mat4::Translate({0.5f, 0.5f, 0.5f}) * Mat4::Scale({0.5f, 0.5f, 0.5f});
        return bias * lightVp;
    }

    void SetGrade(const Uniforms& u) {
        // With a post pass Finish applies the saturation, and the scene programs are built with
        // GRADE 0.
        if (level.postPass) return;
        ColorEffect* fx = ColorEffect::Active();
        u.Set("uSaturation", fx ? std::clamp(fx->saturation, -1.0f, 1.0f) : 0.0f);
    }

    // The sky goes on the far plane after the opaque shapes: only the pixels they left open are shaded.
    void DrawSky(const Camera& cam, const Sun& sun, const Mat4& viewProj, Vec3 camPos) {
        glEnable(GL_DEPTH_TEST);
        // The depth buffer is cleared to the far value, 1 by default, and the sky lies exactly
        // there, so GL_LESS would reject it everywhere. The usual test and depth writes are
        // restored at the end for the passes that follow.
        glDepthFunc(GL_LEQUAL);
        glDepthMask(GL_FALSE);
        glDisable(GL_BLEND);
        glDisable(GL_CULL_FACE);
        const GLuint program = Sky();
        glUseProgram(program);
        Uniforms u(program);
        Mat4 inv = viewProj.Inverse();
        u.SetMat4("uInvViewProj", inv.data());
        u.Set("uCamPos", camPos.x, camPos.y, camPos.z);
        SetLinear(u, "uSkyTopLinear", cam.skyTop);
        SetLinear(u, "uHorizonLinear", cam.skyHorizon);
        u.Set("uSunDir", sun.toSun.x, sun.toSun.y, sun.toSun.z);
        Vec3 sc = Linear(sun.color, sun.intensity);
        u.Set("uSunColor", sc.x, sc.y, sc.z);
        SetGrade(u);
        glBindVertexArray(emptyVao);
        glDrawArrays(GL_TRIANGLES, 0, 3);
        glDepthFunc(GL_LESS);
        glDepthMask(GL_TRUE);
    }

    void SetLighting(const Uniforms& u, const Camera& cam, const Sun& sun, Vec3 camPos) {
        u.Set("uSunDir", sun.toSun.x, sun.toSun.y, sun.toSun.z);
        Vec3 sc = Linear(sun.color, sun.intensity);
        u.Set("uSunColor", sc.x, sc.y, sc.z);
        Vec3 amb = Linear(sun.ambient);
        u.Set("uAmbient", amb.x, amb.y, amb.z);
        // Light from below is 45% of the sky's ambient, tilted to a warmer tone: in all 0.495 of
        // its red, 0.45 of its green and 0.36 of its blue.
        Vec3 ground = Linear(sun.ambient, 0.45f);
        u.Set("uGroundColor", ground.x * 1.1f, ground.y, ground.z * 0.8f);
        u.Set("uCamPos", camPos.x, camPos.y, camPos.z);
        SetLinear(u, "uFogLinear", cam.skyHorizon);
        SetLinear(u, "uSkyTopLinear", cam.skyTop);
        u.Set("uFog", cam.fogStart, cam.fogEnd);
        u.Set("uShadowStrength", sun.shadowStrength);
        // shadowSize is 0 while no map exists, and the maximum keeps that from dividing by zero.
        u.Set("uShadowTexel", 1.0f / static_cast<float>(std::max(shadowSize, 1)));
    }

    static Instance InstanceOf(const MeshItem& it) {
        const MeshRenderer& m = *it.mesh;
        Instance in{};
        std::copy_n(it.model.data(), in.model.size(), in.model.begin());
        in.normal = NormalMatrix(it.model);
        in.color = {m.color.r, m.color.g, m.color.b, m.color.a};
        // The fourth component carries the pattern's number in place of the pattern colour's
        // alpha, which is not passed on.
        in.pattern = {m.patternColor.r, m.patternColor.g, m.patternColor.b, static_cast<float>(m.pattern)};
        // The limits hold whatever content sets: a pattern scale of zero or below becomes 0.01,
        // and emissive and shininess stay within 0 to 1.
        in.params = {std::max(m.patternScale, 0.01f), std::clamp(m.emissive, 0.0f, 1.0f),
                     std::clamp(m.shininess, 0.0f, 1.0f), m.shape == Shape::Blob ? 1.0f : 0.0f};
        for (int c = 0; c < 3; ++c)
            in.shapeScale[static_cast<std::size_t>(c)] =
                std::sqrt(it.model(0, c) * it.model(0, c) + it.model(1, c) * it.model(1, c) +
                          it.model(2, c) * it.model(2, c));
        return in;
    }

    // Appends the items as runs of equal shapes and patterns (keeping their order) and returns the runs.
    std::vector<Batch> AddBatches(const std::vector<const MeshItem*>& items) {
        std::vector<Batch> out;
        for (const MeshItem* it : items) {
            const int pattern = static_cast<int>(it->mesh->pattern);
            // Only neighbours are merged, so the caller's sorting decides how few draws result.
            // The start is the size of the shared list at that moment: after 10 casters, the items
            // Box, Box, Sphere of one pattern give the runs (first 10, count 2) and (first 12,
            // count 1).
            if (out.empty() || out.back().shape != it->mesh->shape || out.back().pattern != pattern)
                out.push_back({it->mesh->shape, pattern, instances.size(), 0});
            instances.push_back(InstanceOf(*it));
            ++out.back().count;
        }
        return out;
    }

    // Sorts the frame's shapes into the shadow casters, the opaque shapes (by pattern, which picks
    // the program, then by shape) and the blended ones (far to near), and uploads their instances
    // once for all passes.
    void Prepare(const Camera& cam, Vec3 camPos, Vec3 shadowFocus, const Frustum& frustum, bool shadows) {
        // These point into meshItems, which must not grow or shrink until the batches are built. A
        // shape can be in casters and also in one of the other two, and then has two instances.
        std::vector<const MeshItem*> casters, opaque, blended;
        // Past the end of the fog a shape is the fog's colour: leave it out.
        const float visible = std::min(cam.farClip, cam.fogEnd > cam.fogStart ? cam.fogEnd : cam.farClip);
        for (const MeshItem& it : meshItems) {
            const MeshRenderer& m = *it.mesh;
            // Tested before the view culling below, so a caster out of sight still throws its
            // shadow into view. Shapes less than half opaque throw none, as the map can't hold a
            // partial shadow.
            if (shadows && m.castShadow && m.shape != Shape::Blob && m.color.a >= 0.5f) {
                // Casters far outside the map's square throw no shadow into it (the sun is low,
                // so allow for long shadows towards the map).
                Vec3 d = it.center - shadowFocus;
                // Measured on the ground plane, ignoring height: 38 * 1.6 = 60.8 metres plus the
                // shape's own radius.
                if (std::sqrt(d.x * d.x + d.z * d.z) <= kShadowHalfExtent * 1.6f + it.radius)
                    casters.push_back(&it);
            }
            if (!frustum.Sees(it.center, it.radius) || Distance(it.center, camPos) > visible + it.radius)
                continue;
            (m.shape == Shape::Blob || m.color.a < 0.999f ? blended : opaque).push_back(&it);
        }
        auto byShape = [](const MeshItem* a, const MeshItem* b) { return a->mesh->shape < b->mesh->shape; };
        auto byPatternShape = [](const MeshItem* a, const MeshItem* b) {
            return std::tie(a->mesh->pattern, a->mesh->shape) < std::tie(b->mesh->pattern, b->mesh->shape);
        };
        // Sorting brings equal shapes together for AddBatches. The stable sort keeps equal items
        // in the order they were gathered, so it stays the same from frame to frame.
        std::stable_sort(casters.begin(), casters.end(), byShape);
        std::stable_sort(opaque.begin(), opaque.end(), byPatternShape);
        // Blending needs the farther shape drawn first, so distance wins over batching here, and
        // runs form only where neighbours happen to match.
        std::sort(blended.begin(), blended.end(), [&](const MeshItem* a, const MeshItem* b) {
            return Distance(a->center, camPos) > Distance(b->center, camPos);
        });
        instances.clear();
        casterBatches = AddBatches(casters);
        opaqueBatches = AddBatches(opaque);
        blendedBatches = AddBatches(blended);
        glBindBuffer(GL_ARRAY_BUFFER, instanceVbo);
        // Specifying the whole store again each frame lets the driver hand out fresh memory
        // instead of waiting for draws that still read the old contents.
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(instances.size() * sizeof(Instance)),
                     instances.data(), GL_STREAM_DRAW);
    }

    // Draws one run with a single instanced call. The attribute pointers live in the shape's
    // vertex array, which several batches and passes share, so they are set again for each run.
    void DrawBatch(const Batch& b) {
        const MeshBuffer& mesh = meshes[static_cast<std::size_t>(b.shape)];
        glBindVertexArray(mesh.vao);
        glBindBuffer(GL_ARRAY_BUFFER, instanceVbo);
        // OpenGL 3.3 has no draw call that starts at a given instance, so the start is put into
        // the pointers instead: a run beginning at instance 12 starts at byte 12 * 160 = 1920.
        const std::size_t base = b.first * sizeof(Instance);
        struct Attr {
            GLuint location;
            GLint size;
            std::size_t offset;
        };
        // A matrix input takes one location per column, hence four entries for the model matrix
        // and three for the normal matrix.
        const Attr attrs[] = {
            {2, 4, offsetof(Instance, model)},
            {3, 4, offsetof(Instance, model) + 4 * sizeof(float)},
            {4, 4, offsetof(Instance, model) + 8 * sizeof(float)},
            {5, 4, offsetof(Instance, model) + 12 * sizeof(float)},
            {6, 3, offsetof(Instance, normal)},
            {7, 3, offsetof(Instance, normal) + 3 * sizeof(float)},
            {8, 3, offsetof(Instance, normal) + 6 * sizeof(float)},
            {9, 4, offsetof(Instance, color)},
            {10, 4, offsetof(Instance, pattern)},
            {11, 4, offsetof(Instance, params)},
            {12, 3, offsetof(Instance, shapeScale)},
        };
        for (const Attr& a : attrs) {
            glEnableVertexAttribArray(a.location);
            glVertexAttribPointer(a.location, a.size, GL_FLOAT, GL_FALSE, sizeof(Instance),
                                  reinterpret_cast<const void*>(base + a.offset));
            // Advances the attribute once per instance rather than once per vertex.
            glVertexAttribDivisor(a.location, 1);
        }
        glDrawArraysInstanced(GL_TRIANGLES, 0, mesh.count, static_cast<GLsizei>(b.count));
    }

    // Makes the batch's program current (set up for this frame on its first use) and draws it.
    struct LitFrame {
        // These point at locals of Draw, so a LitFrame must not outlive the call.
        const Camera* cam;
        const Sun* sun;
        const Mat4* viewProj;
        const Mat4* shadowMat;
        Vec3 camPos;
        bool shadows;
        GLuint current = 0;
        // Programs that already have this frame's uniforms. Uniform values belong to the program
        // object and survive switching away, so once per frame is enough.
        std::vector<GLuint> ready;
    };

    // Does nothing if the batch's program is already current, which is why the opaque shapes are
    // sorted by pattern first. On a program's first use in the frame it also sets the camera,
    // light, fog and shadow uniforms.
    void UseLit(LitFrame& f, const Batch& b) {
        const GLuint program = Lit(b.pattern, b.shape == Shape::Blob);
        if (program == f.current) return;
        f.current = program;
        glUseProgram(program);
        if (std::find(f.ready.begin(), f.ready.end(), program) != f.ready.end()) return;
        f.ready.push_back(program);
        Uniforms u(program);
        u.SetMat4("uViewProj", f.viewProj->data());
        u.SetMat4("uShadowMat", f.shadowMat->data());
        SetLighting(u, *f.cam, *f.sun, f.camPos);
        SetGrade(u);
        u.Set("uShadowMap", 0);
        u.Set("uShadows", f.shadows ? 1 : 0);
    }

    void DrawOpaque(LitFrame& f) {
        glActiveTexture(GL_TEXTURE0);
        glBindTexture(GL_TEXTURE_2D, shadowTex);
        // The engine's frame is left-handed, so the view mirrors and outward faces wind clockwise.
        glEnable(GL_CULL_FACE);
        glCullFace(GL_BACK);
        glFrontFace(GL_CW);
        glDisable(GL_BLEND);
        for (const Batch& b : opaqueBatches) {
            UseLit(f, b);
            // These are flat sheets with a single face, so culling would make them vanish when
            // seen from behind.
            const bool twoSided = b.shape == Shape::Plane || b.shape == Shape::Quad;
            if (twoSided) glDisable(GL_CULL_FACE);
            DrawBatch(b);
            if (twoSided) glEnable(GL_CULL_FACE);
        }
    }

    // Contact shadows and see-through shapes, far to near, over the opaque ones and the sky.
    void DrawBlended(LitFrame& f) {
        glActiveTexture(GL_TEXTURE0);
        glBindTexture(GL_TEXTURE_2D, shadowTex);
        glEnable(GL_BLEND);
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        // Depth testing stays on, so opaque shapes still hide these, but without writes
        // overlapping see-through shapes don't cut holes in one another.
        glDepthMask(GL_FALSE);
        glDisable(GL_CULL_FACE);
        glEnable(GL_POLYGON_OFFSET_FILL);
        // Negative values pull the shapes towards the camera in depth, so a contact shadow lying
        // on the ground does not flicker against it.
        glPolygonOffset(-1.0f, -2.0f);
        // The sky pass may have bound its own program since the opaque shapes, which makes the
        // remembered one stale. Without the reset UseLit could skip a needed glUseProgram; the
        // ready list remains valid.
        f.current = 0;
        for (const Batch& b : blendedBatches) {
            UseLit(f, b);
            DrawBatch(b);
        }
        glDisable(GL_POLYGON_OFFSET_FILL);
        // glClear obeys the depth mask, and ShadowPass clears before it sets the mask itself, so
        // writes have to be on again here.
        glDepthMask(GL_TRUE);
    }

    // Draws each text as a textured quad, far to near, after the other blended shapes. Blending is
    // left on and culling off, and the passes that need something else set it.
    void DrawTexts(const Camera& cam, const Mat4& viewProj, Vec3 camPos, TextCache& cache) {
        if (textItems.empty()) return;
        std::sort(textItems.begin(), textItems.end(), [&](const TextItem& a, const TextItem& b) {
            return Distance(a.position, camPos) > Distance(b.position, camPos);
        });
        const GLuint program = Text();
        glUseProgram(program);
        Uniforms u(program);
        u.SetMat4("uViewProj", viewProj.data());
        u.Set("uCamPos", camPos.x, camPos.y, camPos.z);
        SetLinear(u, "uFogLinear", cam.skyHorizon);
        u.Set("uFog", cam.fogStart, cam.fogEnd);
        u.Set("uTex", 0);
        SetGrade(u);
        glActiveTexture(GL_TEXTURE0);
        glEnable(GL_BLEND);
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        glDepthMask(GL_FALSE);
        glDisable(GL_CULL_FACE);
        Quat camRot = cam.transform().rotation();
        for (const TextItem& it : textItems) {
            const TextMesh& t = *it.text;
            TextStyle style{.pixelSize = kWorldTextPixels,
                            .bold = t.bold,
                            .outline = t.outlineColor.a > 0 ? kWorldTextPixels / 14 : 0,
                            .align = 1,
                            .mipmaps = true};
            const TextTexture* tex = cache.Get(t.text, style);
            if (!tex) continue;
            float lineH = static_cast<float>(cache.LineHeight(kWorldTextPixels, t.bold));
            // TextMesh::size is the height of one line before the object's scale. With size 0.5, a
            // line height of 120 and a texture 480 x 240 pixels, the quad is 0.5 * 240 / 120 = 1
            // high and 2 wide, so further lines make the quad taller instead of shrinking the
            // letters.
            float h = t.size * static_cast<float>(tex->height) / std::max(lineH, 1.0f);
            float w = h * static_cast<float>(tex->width) / static_cast<float>(tex->height);
            // A text that faces the camera takes over the camera's rotation rather than turning
            // towards its position, so it stays parallel to the screen even at the edge of the
            // view.
            Mat4 model = Mat4::Pose(it.position, t.faceCamera ? camRot : it.rotation, it.scale) *
                         Mat4::Scale({w, h, 1});
            u.SetMat4("uModel", model.data());
            u.Set("uFill", t.color.r, t.color.g, t.color.b, t.color.a);
            u.Set("uOutline", t.outlineColor.r, t.outlineColor.g, t.outlineColor.b, t.outlineColor.a);
            glBindTexture(GL_TEXTURE_2D, tex->texture);
            textQuad.Draw();
        }
        glDepthMask(GL_TRUE);
    }

    // The view (vw x vh in the targets' corner) onto the window: through the grading pass, or
    // scaled up by a blit when the scene was graded as it was shaded.
    void Finish(int w, int h, int vw, int vh) {
        if (msFbo) {
            glBindFramebuffer(GL_READ_FRAMEBUFFER, msFbo);
            glBindFramebuffer(GL_DRAW_FRAMEBUFFER, viewFbo);
            // A multisampled source can't be scaled while it is resolved: both rectangles must
            // have the same size. Scaling to the window is therefore left to the second step.
            glBlitFramebuffer(0, 0, vw, vh, 0, 0, vw, vh, GL_COLOR_BUFFER_BIT, GL_NEAREST);
        }
        if (!level.postPass) {
            glBindFramebuffer(GL_READ_FRAMEBUFFER, viewFbo);
            glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
            glBlitFramebuffer(0, 0, vw, vh, 0, 0, w, h, GL_COLOR_BUFFER_BIT, GL_LINEAR);
            glBindFramebuffer(GL_FRAMEBUFFER, 0);
            return;
        }
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        glViewport(0, 0, w, h);
        glDisable(GL_DEPTH_TEST);
        glDisable(GL_BLEND);
        glDisable(GL_CULL_FACE);
        const GLuint program = Post();
        glUseProgram(program);
        Uniforms u(program);
        ColorEffect* fx = ColorEffect::Active();
        u.Set("uSaturation", fx ? std::clamp(fx->saturation, -1.0f, 1.0f) : 0.0f);
        u.Set("uScene", 0);
        const float tw = static_cast<float>(targetW), th = static_cast<float>(targetH);
        u.Set("uUvScale", static_cast<float>(vw) / tw, static_cast<float>(vh) / th);
        // The view may fill only a corner of the texture. At a width of 1440 in 1920 the scale is
        // 0.75 and the limit 1439.5 / 1920, the centre of the last drawn texel, so linear
        // filtering never mixes in the undrawn texels beyond it.
        u.Set("uUvMax", (static_cast<float>(vw) - 0.5f) / tw, (static_cast<float>(vh) - 0.5f) / th);
        glActiveTexture(GL_TEXTURE0);
        glBindTexture(GL_TEXTURE_2D, viewTex);
        glBindVertexArray(emptyVao);
        glDrawArrays(GL_TRIANGLES, 0, 3);
    }

    void Draw(Engine& engine, int w, int h, TextCache& cache) {
        Camera* cam = Camera::main();
        // With no camera or an empty window only a plain background is cleared. Returning here
        // also keeps the aspect ratio below from dividing by zero.
        if (!cam || w <= 0 || h <= 0) {
            glBindFramebuffer(GL_FRAMEBUFFER, 0);
            glViewport(0, 0, std::max(w, 1), std::max(h, 1));
            glClearColor(0.08f, 0.09f, 0.12f, 1);
            glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
            return;
        }
        level = GraphicsQuality::Level(GraphicsQuality::Current());
        const float scale = GraphicsQuality::RenderScale();
        // Rounds to whole pixels and stays between 1 and the window's size, because the targets
        // are no larger than the window: 1280 at a scale of 0.75 gives 960.
        const int vw = std::clamp(static_cast<int>(std::lround(static_cast<float>(w) * scale)), 1, w);
        const int vh = std::clamp(static_cast<int>(std::lround(static_cast<float>(h) * scale)), 1, h);
        Gather(engine);
        const bool sky = cam->clearFlags == CameraClearFlags::Skybox;
        if (!sky && meshItems.empty() && textItems.empty()) {
            // Nothing to draw but the background: no shadow map, no passes, only the clear.
            glBindFramebuffer(GL_FRAMEBUFFER, 0);
            glViewport(0, 0, w, h);
            glClearColor(cam->backgroundColor.r, cam->backgroundColor.g, cam->backgroundColor.b, 1);
            glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
            return;
        }
        // Without a grading pass and at the full size the view goes straight into the window.
        const bool direct = !level.postPass && level.samples == 0 && vw == w && vh == h && defaultDepth;
        if (direct)
            ReleaseTargets();
        else
            EnsureTargets(w, h, level.samples);
        const Transform& ct = cam->transform();
        Vec3 camPos = ct.position();
        Quat camRot = ct.rotation();
        Vec3 fwd = camRot * Vec3::forward(), up = camRot * Vec3::up(), right = camRot * Vec3::right();
        // Taken from the window rather than the rounded view, so the rounding can't distort the
        // picture.
        float aspect = static_cast<float>(w) / static_cast<float>(h);
        // The limits guard the projection against degenerate camera values: near and far both 0
        // become 0.01 and 1.
        Mat4 proj =
            Mat4::Perspective(std::clamp(cam->fieldOfView, 5.0f, 170.0f), aspect,
                              std::max(cam->nearClip, 0.01f), std::max(cam->farClip, cam->nearClip + 1));
        Mat4 viewProj = proj * Mat4::View(camPos, right, up, fwd);
        Sun sun = SunOf(FindObjectOfType<Light>());
        // EnsureShadowMap stands last so that the map is allocated only when there is a shadow to
        // draw. If it fails, the frame goes on without shadows and the matrix below stays the
        // identity.
        const bool shadows =
            sun.shadowStrength > 0 && !meshItems.empty() && EnsureShadowMap(level.shadowSize);
        const Vec3 focus = ShadowFocus(camPos, fwd);
        Prepare(*cam, camPos, focus, Frustum(viewProj), shadows);
        Mat4 shadowMat = shadows ? ShadowPass(sun, focus) : Mat4{};

        glBindFramebuffer(GL_FRAMEBUFFER, direct ? 0 : msFbo ? msFbo : viewFbo);
        glViewport(0, 0, vw, vh);
        // glClear ignores the viewport, so the scissor confines the clear to the part of the
        // target that is drawn.
        glEnable(GL_SCISSOR_TEST);
        glScissor(0, 0, vw, vh);
        const Color clear = sky ? cam->skyHorizon : cam->backgroundColor;
        glClearColor(clear.r, clear.g, clear.b, 1);
        glDepthMask(GL_TRUE);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        glDisable(GL_SCISSOR_TEST);
        glEnable(GL_DEPTH_TEST);
        glDepthFunc(GL_LESS);
        LitFrame f{&*cam, &sun, &viewProj, &shadowMat, camPos, shadows};
        DrawOpaque(f);
        if (sky) DrawSky(*cam, sun, viewProj, camPos);
        DrawBlended(f);
        DrawTexts(*cam, viewProj, camPos, cache);
        if (!direct) Finish(w, h, vw, vh);
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
    }
};

SceneRenderer::SceneRenderer() : impl_(std::make_unique<Impl>()) {}
// Defined here, where Impl is complete, because unique_ptr has to see the whole type to delete it.
SceneRenderer::~SceneRenderer() = default;

// Has to be called before Draw, which relies on the mesh buffers and vertex arrays made here.
// Shader errors don't show in the result: programs are built at first use and their failures go to
// the log.
bool SceneRenderer::Init(bool defaultFramebufferHasDepth, std::string& error) {
    return impl_->Init(defaultFramebufferHasDepth, error);
}

void SceneRenderer::Draw(Engine& engine, int width, int height, TextCache& text) {
    impl_->Draw(engine, width, height, text);
}

}  // namespace rl::gfx

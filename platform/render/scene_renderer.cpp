#include "platform/render/scene_renderer.h"

#define GL_GLEXT_PROTOTYPES 1
#include <GL/gl.h>
#include <GL/glext.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <vector>

#include "platform/core/engine.h"
#include "platform/core/gameobject.h"
#include "platform/render/camera.h"
#include "platform/render/color_effect.h"
#include "platform/render/gl_util.h"
#include "platform/render/light.h"
#include "platform/render/mat4.h"
#include "platform/render/mesh_renderer.h"
#include "platform/render/scene_shaders.h"
#include "platform/render/text_cache.h"
#include "platform/render/text_mesh.h"

namespace rl::gfx {
namespace {

using Shape = MeshRenderer::Shape;
constexpr int kShapeCount = static_cast<int>(Shape::Blob) + 1;
constexpr int kShadowSize = 2048;
constexpr float kShadowHalfExtent = 38;  // metres around the shadow focus
constexpr float kShadowDepth = 260;
constexpr int kWorldTextPixels = 96;

struct Sun {
    Vec3 toSun;  // unit vector towards the sun
    Vec3 travel;
    Color color;
    float intensity;
    Color ambient;
    float shadowStrength;
};

struct MeshItem {
    const MeshRenderer* mesh;
    Mat4 model;
    Vec3 center;
    float radius;
};

// What the lit and depth programs read per instance (attribute locations 2 to 12).
struct Instance {
    std::array<float, 16> model;
    std::array<float, 9> normal;
    std::array<float, 4> color;
    std::array<float, 4> pattern;  // colour, kind
    std::array<float, 4> params;   // pattern scale, emissive, shininess, blob
    std::array<float, 3> shapeScale;
};

// A run of instances of one shape in the frame's instance buffer.
struct Batch {
    Shape shape;
    std::size_t first, count;
};

struct TextItem {
    const TextMesh* text;
    Vec3 position;
    Quat rotation;
    Vec3 scale;
};

struct Frustum {
    std::array<std::array<float, 4>, 6> planes{};
    explicit Frustum(const Mat4& vp) {
        for (int i = 0; i < 3; ++i)
            for (int s = 0; s < 2; ++s) {
                auto& p = planes[static_cast<std::size_t>(i * 2 + s)];
                float sign = s == 0 ? 1.0f : -1.0f;
                for (int c = 0; c < 4; ++c) p[static_cast<std::size_t>(c)] = vp(3, c) + sign * vp(i, c);
                float len = std::sqrt(p[0] * p[0] + p[1] * p[1] + p[2] * p[2]);
                if (len > 0)
                    for (float& v : p) v /= len;
            }
    }
    bool Sees(Vec3 c, float r) const {
        for (auto& p : planes)
            if (p[0] * c.x + p[1] * c.y + p[2] * c.z + p[3] < -r) return false;
        return true;
    }
};

Vec3 Linear(Color c, float k = 1) {
    return {std::pow(c.r, 2.2f) * k, std::pow(c.g, 2.2f) * k, std::pow(c.b, 2.2f) * k};
}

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
    if (s.travel.Length() < 0.5f) s.travel = -Vec3::up();
    s.toSun = -s.travel;
    return s;
}

float MaxColumn(const Mat4& m) {
    float best = 0;
    for (int c = 0; c < 3; ++c)
        best = std::max(best, std::sqrt(m(0, c) * m(0, c) + m(1, c) * m(1, c) + m(2, c) * m(2, c)));
    return best;
}

}  // namespace

struct SceneRenderer::Impl {
    GLuint lit = 0, depth = 0, sky = 0, text = 0, post = 0;
    std::array<MeshBuffer, kShapeCount> meshes;
    MeshBuffer textQuad;  // a vertex array of its own, without the instance attributes
    GLuint emptyVao = 0;
    int width = 0, height = 0, samples = 4;
    GLuint msFbo = 0, msColor = 0, msDepth = 0;
    GLuint resolveFbo = 0, resolveTex = 0;
    GLuint shadowFbo = 0, shadowTex = 0;
    GLuint instanceVbo = 0;

    std::vector<MeshItem> meshItems;
    std::vector<Instance> instances;
    std::vector<Batch> casterBatches, opaqueBatches, blendedBatches;
    std::vector<TextItem> textItems;

    ~Impl() {
        for (auto& m : meshes) m.Release();
        textQuad.Release();
        for (GLuint p : {lit, depth, sky, text, post})
            if (p) glDeleteProgram(p);
        if (emptyVao) glDeleteVertexArrays(1, &emptyVao);
        ReleaseTargets();
        if (shadowFbo) glDeleteFramebuffers(1, &shadowFbo);
        if (shadowTex) glDeleteTextures(1, &shadowTex);
        if (instanceVbo) glDeleteBuffers(1, &instanceVbo);
    }

    bool Init(std::string& error) {
        const std::string head = "#version 330 core\n";
        lit = CompileProgram(kLitVertex, (head + kCommonGlsl + kLitFragment).c_str(), "lit", error);
        depth = lit ? CompileProgram(kDepthVertex, kDepthFragment, "depth", error) : 0;
        sky = depth ? CompileProgram(kFullscreenVertex, (head + kCommonGlsl + kSkyFragment).c_str(), "sky",
                                     error)
                    : 0;
        text = sky ? CompileProgram(kTextVertex, (head + kCommonGlsl + kTextFragment).c_str(), "text", error)
                   : 0;
        post = text ? CompileProgram(kFullscreenVertex, (head + kPostFragment).c_str(), "post", error) : 0;
        if (!post) return false;
        for (int i = 0; i < kShapeCount; ++i)
            meshes[static_cast<std::size_t>(i)].Upload(BuildShape(static_cast<Shape>(i)));
        textQuad.Upload(BuildShape(Shape::Quad));
        glGenVertexArrays(1, &emptyVao);
        glGenBuffers(1, &instanceVbo);
        return InitShadowMap(error);
    }

    bool InitShadowMap(std::string& error) {
        glGenTextures(1, &shadowTex);
        glBindTexture(GL_TEXTURE_2D, shadowTex);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT24, kShadowSize, kShadowSize, 0, GL_DEPTH_COMPONENT,
                     GL_UNSIGNED_INT, nullptr);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
        glGenFramebuffers(1, &shadowFbo);
        glBindFramebuffer(GL_FRAMEBUFFER, shadowFbo);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, shadowTex, 0);
        glDrawBuffer(GL_NONE);
        glReadBuffer(GL_NONE);
        bool ok = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        if (!ok) error = "the shadow map framebuffer is incomplete";
        return ok;
    }

    void ReleaseTargets() {
        if (msFbo) glDeleteFramebuffers(1, &msFbo);
        if (resolveFbo) glDeleteFramebuffers(1, &resolveFbo);
        if (msColor) glDeleteRenderbuffers(1, &msColor);
        if (msDepth) glDeleteRenderbuffers(1, &msDepth);
        if (resolveTex) glDeleteTextures(1, &resolveTex);
        msFbo = resolveFbo = msColor = msDepth = resolveTex = 0;
    }

    // The offscreen targets of the 3D view: multisampled colour and depth, resolved into
    // a texture that the grading pass reads.
    void EnsureTargets(int w, int h) {
        if (w == width && h == height && msFbo) return;
        ReleaseTargets();
        width = w;
        height = h;
        for (;;) {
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
            if (glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE || samples == 0) break;
            ReleaseTargets();
            samples = 0;  // no multisampling on this driver: draw aliased
        }
        glGenTextures(1, &resolveTex);
        glBindTexture(GL_TEXTURE_2D, resolveTex);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        glGenFramebuffers(1, &resolveFbo);
        glBindFramebuffer(GL_FRAMEBUFFER, resolveFbo);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, resolveTex, 0);
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
    }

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
                if (!posed) {
                    const Transform& t = o->transform();
                    pos = t.position();
                    rot = t.rotation();
                    scale = t.lossyScale();
                    posed = true;
                }
                if (mr) {
                    Mat4 model =
                        Mat4::Pose(pos, rot, scale) * Mat4::Translate(mr->offset) * Mat4::Scale(mr->size);
                    meshItems.push_back({mr, model, model.TransformPoint({}), MaxColumn(model) * 0.87f});
                } else if (!tm->text.empty()) {
                    textItems.push_back({tm, pos, rot, scale});
                }
            }
        }
    }

    static Vec3 ShadowFocus(Vec3 camPos, Vec3 camForward) {
        Vec3 flat{camForward.x, 0, camForward.z};
        flat = flat.Length() > 1e-3f ? flat.Normalized() : Vec3::forward();
        Vec3 focus = camPos + flat * (kShadowHalfExtent * 0.6f);
        focus.y = camPos.y - 2.5f;
        return focus;
    }

    Mat4 ShadowPass(const Sun& sun, Vec3 focus) {
        Vec3 fwd = sun.travel;
        Vec3 right = Cross(Vec3::up(), fwd);
        right = right.Length() > 1e-3f ? right.Normalized() : Vec3::right();
        Vec3 up = Cross(fwd, right);
        // Snap the map to whole texels so that shadow edges keep still while the camera moves.
        const float texel = 2 * kShadowHalfExtent / kShadowSize;
        float rx = std::floor(Dot(focus, right) / texel) * texel,
              uy = std::floor(Dot(focus, up) / texel) * texel;
        focus = focus + right * (rx - Dot(focus, right)) + up * (uy - Dot(focus, up));
        Vec3 eye = focus - fwd * (kShadowDepth * 0.5f);
        Mat4 lightVp = Mat4::Ortho(-kShadowHalfExtent, kShadowHalfExtent, -kShadowHalfExtent,
                                   kShadowHalfExtent, 0.5f, kShadowDepth) *
                       Mat4::View(eye, right, up, fwd);

        glBindFramebuffer(GL_FRAMEBUFFER, shadowFbo);
        glViewport(0, 0, kShadowSize, kShadowSize);
        glClear(GL_DEPTH_BUFFER_BIT);
        glEnable(GL_DEPTH_TEST);
        glDepthMask(GL_TRUE);
        glDisable(GL_CULL_FACE);
        glEnable(GL_POLYGON_OFFSET_FILL);
        glPolygonOffset(1.5f, 3.0f);
        glUseProgram(depth);
        Uniforms u(depth);
        u.SetMat4("uLightViewProj", lightVp.data());
        for (const Batch& b : casterBatches) DrawBatch(b);
        glDisable(GL_POLYGON_OFFSET_FILL);
        Mat4 bias = Mat4::Translate({0.5f, 0.5f, 0.5f}) * Mat4::Scale({0.5f, 0.5f, 0.5f});
        return bias * lightVp;
    }

    void DrawSky(const Camera& cam, const Sun& sun, const Mat4& viewProj, Vec3 camPos) {
        glDisable(GL_DEPTH_TEST);
        glDepthMask(GL_FALSE);
        glUseProgram(sky);
        Uniforms u(sky);
        Mat4 inv = viewProj.Inverse();
        u.SetMat4("uInvViewProj", inv.data());
        u.Set("uCamPos", camPos.x, camPos.y, camPos.z);
        u.Set("uSkyTop", cam.skyTop.r, cam.skyTop.g, cam.skyTop.b);
        u.Set("uHorizon", cam.skyHorizon.r, cam.skyHorizon.g, cam.skyHorizon.b);
        u.Set("uSunDir", sun.toSun.x, sun.toSun.y, sun.toSun.z);
        Vec3 sc = Linear(sun.color, sun.intensity);
        u.Set("uSunColor", sc.x, sc.y, sc.z);
        glBindVertexArray(emptyVao);
        glDrawArrays(GL_TRIANGLES, 0, 3);
        glDepthMask(GL_TRUE);
        glEnable(GL_DEPTH_TEST);
    }

    void SetLighting(const Uniforms& u, const Camera& cam, const Sun& sun, Vec3 camPos) {
        u.Set("uSunDir", sun.toSun.x, sun.toSun.y, sun.toSun.z);
        Vec3 sc = Linear(sun.color, sun.intensity);
        u.Set("uSunColor", sc.x, sc.y, sc.z);
        Vec3 amb = Linear(sun.ambient);
        u.Set("uAmbient", amb.x, amb.y, amb.z);
        Vec3 ground = Linear(sun.ambient, 0.45f);
        u.Set("uGroundColor", ground.x * 1.1f, ground.y, ground.z * 0.8f);
        u.Set("uCamPos", camPos.x, camPos.y, camPos.z);
        u.Set("uFogColor", cam.skyHorizon.r, cam.skyHorizon.g, cam.skyHorizon.b);
        u.Set("uSkyTop", cam.skyTop.r, cam.skyTop.g, cam.skyTop.b);
        u.Set("uFog", cam.fogStart, cam.fogEnd);
        u.Set("uShadowStrength", sun.shadowStrength);
        u.Set("uShadowTexel", 1.0f / kShadowSize);
    }

    static Instance InstanceOf(const MeshItem& it) {
        const MeshRenderer& m = *it.mesh;
        Instance in{};
        in.model = it.model.m;
        in.normal = NormalMatrix(it.model);
        in.color = {m.color.r, m.color.g, m.color.b, m.color.a};
        in.pattern = {m.patternColor.r, m.patternColor.g, m.patternColor.b, static_cast<float>(m.pattern)};
        in.params = {std::max(m.patternScale, 0.01f), std::clamp(m.emissive, 0.0f, 1.0f),
                     std::clamp(m.shininess, 0.0f, 1.0f), m.shape == Shape::Blob ? 1.0f : 0.0f};
        for (int c = 0; c < 3; ++c)
            in.shapeScale[static_cast<std::size_t>(c)] =
                std::sqrt(it.model(0, c) * it.model(0, c) + it.model(1, c) * it.model(1, c) +
                          it.model(2, c) * it.model(2, c));
        return in;
    }

    // Appends the items as runs of equal shapes (keeping their order) and returns the runs.
    std::vector<Batch> AddBatches(const std::vector<const MeshItem*>& items) {
        std::vector<Batch> out;
        for (const MeshItem* it : items) {
            if (out.empty() || out.back().shape != it->mesh->shape)
                out.push_back({it->mesh->shape, instances.size(), 0});
            instances.push_back(InstanceOf(*it));
            ++out.back().count;
        }
        return out;
    }

    // Sorts the frame's shapes into the shadow casters, the opaque shapes and the blended
    // ones (far to near), and uploads their instances once for all passes.
    void Prepare(const Camera& cam, Vec3 camPos, Vec3 shadowFocus, const Frustum& frustum, bool shadows) {
        std::vector<const MeshItem*> casters, opaque, blended;
        // Past the end of the fog a shape is the fog's colour: leave it out.
        const float visible = std::min(cam.farClip, cam.fogEnd > cam.fogStart ? cam.fogEnd : cam.farClip);
        for (const MeshItem& it : meshItems) {
            const MeshRenderer& m = *it.mesh;
            if (shadows && m.castShadow && m.shape != Shape::Blob && m.color.a >= 0.5f) {
                // Casters far outside the map's square throw no shadow into it (the sun is low,
                // so allow for long shadows towards the map).
                Vec3 d = it.center - shadowFocus;
                if (std::sqrt(d.x * d.x + d.z * d.z) <= kShadowHalfExtent * 1.6f + it.radius)
                    casters.push_back(&it);
            }
            if (!frustum.Sees(it.center, it.radius) || Distance(it.center, camPos) > visible + it.radius)
                continue;
            (m.shape == Shape::Blob || m.color.a < 0.999f ? blended : opaque).push_back(&it);
        }
        auto byShape = [](const MeshItem* a, const MeshItem* b) { return a->mesh->shape < b->mesh->shape; };
        std::stable_sort(casters.begin(), casters.end(), byShape);
        std::stable_sort(opaque.begin(), opaque.end(), byShape);
        std::sort(blended.begin(), blended.end(), [&](const MeshItem* a, const MeshItem* b) {
            return Distance(a->center, camPos) > Distance(b->center, camPos);
        });
        instances.clear();
        casterBatches = AddBatches(casters);
        opaqueBatches = AddBatches(opaque);
        blendedBatches = AddBatches(blended);
        glBindBuffer(GL_ARRAY_BUFFER, instanceVbo);
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(instances.size() * sizeof(Instance)),
                     instances.data(), GL_STREAM_DRAW);
    }

    void DrawBatch(const Batch& b) {
        const MeshBuffer& mesh = meshes[static_cast<std::size_t>(b.shape)];
        glBindVertexArray(mesh.vao);
        glBindBuffer(GL_ARRAY_BUFFER, instanceVbo);
        const std::size_t base = b.first * sizeof(Instance);
        struct Attr {
            GLuint location;
            GLint size;
            std::size_t offset;
        };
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
            glVertexAttribDivisor(a.location, 1);
        }
        glDrawArraysInstanced(GL_TRIANGLES, 0, mesh.count, static_cast<GLsizei>(b.count));
    }

    void DrawMeshes(const Camera& cam, const Sun& sun, const Mat4& viewProj, const Mat4& shadowMat,
                    Vec3 camPos, bool shadows) {
        glUseProgram(lit);
        Uniforms u(lit);
        u.SetMat4("uViewProj", viewProj.data());
        u.SetMat4("uShadowMat", shadowMat.data());
        SetLighting(u, cam, sun, camPos);
        glActiveTexture(GL_TEXTURE0);
        glBindTexture(GL_TEXTURE_2D, shadowTex);
        u.Set("uShadowMap", 0);
        u.Set("uShadows", shadows ? 1 : 0);

        // The engine's frame is left-handed, so the view mirrors and outward faces wind clockwise.
        glEnable(GL_CULL_FACE);
        glCullFace(GL_BACK);
        glFrontFace(GL_CW);
        for (const Batch& b : opaqueBatches) {
            const bool twoSided = b.shape == Shape::Plane || b.shape == Shape::Quad;
            if (twoSided) glDisable(GL_CULL_FACE);
            DrawBatch(b);
            if (twoSided) glEnable(GL_CULL_FACE);
        }
        // Contact shadows and see-through shapes, far to near, over the opaque ones.
        glEnable(GL_BLEND);
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        glDepthMask(GL_FALSE);
        glDisable(GL_CULL_FACE);
        glEnable(GL_POLYGON_OFFSET_FILL);
        glPolygonOffset(-1.0f, -2.0f);
        for (const Batch& b : blendedBatches) DrawBatch(b);
        glDisable(GL_POLYGON_OFFSET_FILL);
        glDepthMask(GL_TRUE);
    }

    void DrawTexts(const Camera& cam, const Mat4& viewProj, Vec3 camPos, TextCache& cache) {
        if (textItems.empty()) return;
        std::sort(textItems.begin(), textItems.end(), [&](const TextItem& a, const TextItem& b) {
            return Distance(a.position, camPos) > Distance(b.position, camPos);
        });
        glUseProgram(text);
        Uniforms u(text);
        u.SetMat4("uViewProj", viewProj.data());
        u.Set("uCamPos", camPos.x, camPos.y, camPos.z);
        u.Set("uFogColor", cam.skyHorizon.r, cam.skyHorizon.g, cam.skyHorizon.b);
        u.Set("uFog", cam.fogStart, cam.fogEnd);
        u.Set("uTex", 0);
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
            float h = t.size * static_cast<float>(tex->height) / std::max(lineH, 1.0f);
            float w = h * static_cast<float>(tex->width) / static_cast<float>(tex->height);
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

    void Grade(int w, int h) {
        glBindFramebuffer(GL_READ_FRAMEBUFFER, msFbo);
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, resolveFbo);
        glBlitFramebuffer(0, 0, w, h, 0, 0, w, h, GL_COLOR_BUFFER_BIT, GL_NEAREST);
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        glViewport(0, 0, w, h);
        glDisable(GL_DEPTH_TEST);
        glDisable(GL_BLEND);
        glDisable(GL_CULL_FACE);
        glUseProgram(post);
        Uniforms u(post);
        ColorEffect* fx = ColorEffect::Active();
        u.Set("uSaturation", fx ? std::clamp(fx->saturation, -1.0f, 1.0f) : 0.0f);
        u.Set("uScene", 0);
        glActiveTexture(GL_TEXTURE0);
        glBindTexture(GL_TEXTURE_2D, resolveTex);
        glBindVertexArray(emptyVao);
        glDrawArrays(GL_TRIANGLES, 0, 3);
    }

    void Draw(Engine& engine, int w, int h, TextCache& cache) {
        Camera* cam = Camera::main();
        if (!cam || w <= 0 || h <= 0) {
            glBindFramebuffer(GL_FRAMEBUFFER, 0);
            glViewport(0, 0, std::max(w, 1), std::max(h, 1));
            glClearColor(0.08f, 0.09f, 0.12f, 1);
            glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
            return;
        }
        EnsureTargets(w, h);
        Gather(engine);
        const Transform& ct = cam->transform();
        Vec3 camPos = ct.position();
        Quat camRot = ct.rotation();
        Vec3 fwd = camRot * Vec3::forward(), up = camRot * Vec3::up(), right = camRot * Vec3::right();
        float aspect = static_cast<float>(w) / static_cast<float>(h);
        Mat4 proj =
            Mat4::Perspective(std::clamp(cam->fieldOfView, 5.0f, 170.0f), aspect,
                              std::max(cam->nearClip, 0.01f), std::max(cam->farClip, cam->nearClip + 1));
        Mat4 viewProj = proj * Mat4::View(camPos, right, up, fwd);
        Sun sun = SunOf(FindObjectOfType<Light>());
        const bool shadows = sun.shadowStrength > 0;
        const Vec3 focus = ShadowFocus(camPos, fwd);
        Prepare(*cam, camPos, focus, Frustum(viewProj), shadows);
        Mat4 shadowMat = shadows ? ShadowPass(sun, focus) : Mat4{};

        glBindFramebuffer(GL_FRAMEBUFFER, msFbo);
        glViewport(0, 0, w, h);
        glClearColor(cam->skyHorizon.r, cam->skyHorizon.g, cam->skyHorizon.b, 1);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        DrawSky(*cam, sun, viewProj, camPos);
        DrawMeshes(*cam, sun, viewProj, shadowMat, camPos, shadows);
        DrawTexts(*cam, viewProj, camPos, cache);
        Grade(w, h);
    }
};

SceneRenderer::SceneRenderer() : impl_(std::make_unique<Impl>()) {}
SceneRenderer::~SceneRenderer() = default;

bool SceneRenderer::Init(std::string& error) {
    return impl_->Init(error);
}

void SceneRenderer::Draw(Engine& engine, int width, int height, TextCache& text) {
    impl_->Draw(engine, width, height, text);
}

}  // namespace rl::gfx

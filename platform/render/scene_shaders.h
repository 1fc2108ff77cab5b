/*
 * Shades the 3D scene in linear light and encodes it to display values only at the last step. A
 * finished program joins a vertex text, which carries its own #version line, with a fragment text.
 * The lit, sky and text fragments call helpers from kCommonGlsl, so that text must come before
 * them, with the macros its #if lines test already defined. A frame's depth-only program fills the
 * shadow map that the lit program then samples, while the sky and the grading pass share one
 * full-screen triangle. Fog uses the same curve on shapes and on text, so both fade alike with
 * distance.
 */
#pragma once
// GLSL of the 3D pass. The programs are built in variants by the macros set before these
// texts: HAS(p) (whether the program draws the surface detail p of MeshRenderer::Pattern), BLOB
// (1: the contact-shadow blob), SHADOW_TAPS (1, 4 or 9 filtered shadow-map lookups) and GRADE (1:
// the colour grade is applied as each pixel is shaded, for levels without a grading pass). A
// software renderer runs every branch of a shader for every pixel, so the patterns that cover the
// most pixels (asphalt, grass) have programs of their own; the small ones share one, since every
// program also costs the driver memory and time to build.

constexpr const char* kCommonGlsl = R"(
vec3 toLinear(vec3 c) { return pow(max(c, vec3(0.0)), vec3(2.2)); }
vec3 toDisplay(vec3 c) { return pow(clamp(c, 0.0, 1.0), vec3(1.0 / 2.2)); }
#if GRADE
uniform float uSaturation;
vec3 grade(vec3 c) {
    float luma = dot(c, vec3(0.299, 0.587, 0.114));
    return max(mix(vec3(luma), c, 1.0 + uSaturation), vec3(0.0));
}
#else
vec3 grade(vec3 c) { return c; }
#endif
float hash(vec2 p) {
    p = fract(p * vec2(123.34, 456.21));
    p += dot(p, p + 45.32);
    return fract(p.x * p.y);
}
float vnoise(vec2 p) {
    vec2 i = floor(p), f = fract(p);
    f = f * f * (3.0 - 2.0 * f);
    return mix(mix(hash(i), hash(i + vec2(1, 0)), f.x), mix(hash(i + vec2(0, 1)), hash(i + vec2(1, 1)), f.x), f.y);
}
)";

// Places one instance and hands its surface on. The matrices arrive as columns, and the normal
// matrix comes separately so that uneven scaling does not tilt the normals. Values that are the
// same over a whole shape are passed flat; their names and qualifiers must match the inputs of
// kLitFragment. vLocal stays unscaled, and the shape's scale travels beside it for patterns
// measured in real size. uShadowMat must take world positions straight to 0..1 texture space,
// because the fragment stage only divides by w.
constexpr const char* kLitVertex = R"(#version 330 core
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec3 aNormal;
// One shape instance: its pose, its normal matrix and its surface.
layout(location = 2) in vec4 iModel0;
layout(location = 3) in vec4 iModel1;
layout(location = 4) in vec4 iModel2;
layout(location = 5) in vec4 iModel3;
layout(location = 6) in vec3 iNormal0;
layout(location = 7) in vec3 iNormal1;
layout(location = 8) in vec3 iNormal2;
layout(location = 9) in vec4 iColor;
layout(location = 10) in vec4 iPattern;    // colour, kind
layout(location = 11) in vec4 iParams;     // pattern scale, emissive, shininess, blob
layout(location = 12) in vec3 iShapeScale;
uniform mat4 uViewProj;
uniform mat4 uShadowMat;
out vec3 vWorld;
out vec3 vNormal;
out vec3 vLocal;
out vec3 vLocalN;
out vec4 vShadow;
flat out vec4 vColor;
flat out vec4 vPattern;
flat out vec4 vParams;
flat out vec3 vShapeScale;
void main() {
    mat4 model = mat4(iModel0, iModel1, iModel2, iModel3);
    vec4 w = model * vec4(aPos, 1.0);
    vWorld = w.xyz;
    vNormal = mat3(iNormal0, iNormal1, iNormal2) * aNormal;
    vLocal = aPos;
    vLocalN = aNormal;
    vShadow = uShadowMat * w;
    vColor = iColor;
    vPattern = iPattern;
    vParams = iParams;
    vShapeScale = iShapeScale;
    gl_Position = uViewProj * w;
}
)";

// Points outside the shadow map count as lit, and shadows fade in over its outer tenth: 0.05 from
// an edge gives half strength. The bias grows from 0.0002 facing the sun to 0.0008 edge-on,
// against self-shadowing. The checker samples 0.01 inside the surface: a face at exactly 1.0 with
// scale 1 floors to 0 everywhere instead of flickering between 0 and 1. Patterns 2 and 3 use world
// x/z, so they run on across neighbouring shapes, and their fine grain fades as fwidth grows.
// Emission is mixed in before fog, so glowing shapes fade with distance too.
constexpr const char* kLitFragment = R"(
in vec3 vWorld;
in vec3 vNormal;
in vec3 vLocal;
in vec3 vLocalN;
in vec4 vShadow;
flat in vec4 vColor;
flat in vec4 vPattern;
flat in vec4 vParams;
flat in vec3 vShapeScale;
uniform vec3 uSunDir;
uniform vec3 uSunColor;
uniform vec3 uAmbient;
uniform vec3 uGroundColor;
uniform vec3 uCamPos;
uniform vec3 uFogLinear;    // the fog's and the sky's colours, already linear
uniform vec3 uSkyTopLinear;
uniform vec2 uFog;
uniform sampler2DShadow uShadowMap;
uniform float uShadowStrength;
uniform float uShadowTexel;
uniform int uShadows;
out vec4 fragColor;

float shadowAt(vec3 n) {
    if (uShadows == 0) return 1.0;
    vec3 p = vShadow.xyz / vShadow.w;
    if (p.x <= 0.0 || p.x >= 1.0 || p.y <= 0.0 || p.y >= 1.0 || p.z >= 1.0) return 1.0;
    float bias = 0.0002 + 0.0006 * (1.0 - clamp(dot(n, uSunDir), 0.0, 1.0));
#if SHADOW_TAPS >= 9
    float s = 0.0;
    for (int x = -1; x <= 1; x++)
        for (int y = -1; y <= 1; y++)
            s += texture(uShadowMap, vec3(p.xy + vec2(x, y) * uShadowTexel * 1.5, p.z - bias));
    s /= 9.0;
#elif SHADOW_TAPS >= 4
    vec2 o = vec2(uShadowTexel * 0.75);
    float s = texture(uShadowMap, vec3(p.xy + vec2(-o.x, -o.y), p.z - bias)) +
              texture(uShadowMap, vec3(p.xy + vec2(o.x, -o.y), p.z - bias)) +
              texture(uShadowMap, vec3(p.xy + vec2(-o.x, o.y), p.z - bias)) +
              texture(uShadowMap, vec3(p.xy + vec2(o.x, o.y), p.z - bias));
    s *= 0.25;
#else
    float s = texture(uShadowMap, vec3(p.xy, p.z - bias));
#endif
    vec2 e = min(p.xy, 1.0 - p.xy);
    return mix(1.0, s, clamp(min(e.x, e.y) * 10.0, 0.0, 1.0));
}

float fogAt(float d) {
    float f = clamp((d - uFog.x) / max(uFog.y - uFog.x, 1.0), 0.0, 1.0);
    return f * f * (3.0 - 2.0 * f);
}

void main() {
    vec4 surface = vColor;
    vec3 patColor = vPattern.rgb;
    float patScale = vParams.x, emissive = vParams.y, shininess = vParams.z;
    vec3 shapeScale = vShapeScale;
    float dist = length(vWorld - uCamPos);
#if BLOB
    float r = length(vLocal.xz) * 2.0;
    float a = (1.0 - smoothstep(0.2, 1.0, r)) * surface.a * (1.0 - fogAt(dist));
    fragColor = vec4(grade(toDisplay(toLinear(surface.rgb))), a);
#else
    vec3 n = normalize(vNormal);
    if (!gl_FrontFacing) n = -n;
    vec3 base = surface.rgb;
    vec3 sp = vLocal * shapeScale - vLocalN * 0.01;
    float shin = shininess;
    bool glass = false;
    int pattern = int(vPattern.a + 0.5);
#if HAS(1)
    if (pattern == 1) {
        vec3 c = floor(sp / patScale);
        base = mix(base, patColor, mod(c.x + c.y + c.z, 2.0));
    }
#endif
#if HAS(2)
    if (pattern == 2) {
        vec2 q = vWorld.xz;
        float fw = length(fwidth(q));
        float speck = (hash(floor(q * 16.0)) - 0.5) * 0.22 * clamp(1.0 - fw * 8.0, 0.0, 1.0);
        float blotch = (vnoise(q * 0.3) - 0.5) * 0.22 + (vnoise(q * 2.3) - 0.5) * 0.12 * clamp(1.0 - fw, 0.0, 1.0);
        base *= 1.0 + speck + blotch;
    }
#endif
#if HAS(3)
    if (pattern == 3) {
        vec2 q = vWorld.xz;
        float fw = length(fwidth(q));
        float stripe = mod(floor(q.y / patScale), 2.0);
        float nz = (vnoise(q * 0.12) - 0.5) * 0.35 + (hash(floor(q * 9.0)) - 0.5) * 0.25 * clamp(1.0 - fw * 4.0, 0.0, 1.0);
        base *= (0.9 + 0.16 * stripe) * (1.0 + nz);
    }
#endif
#if HAS(4)
    if (pattern == 4) glass = abs(vLocalN.y) < 0.6 && vLocal.y > -0.3;
#endif
#if HAS(5)
    if (pattern == 5) {
        if (abs(vLocalN.x) > 0.5) {
            float r = length(vLocal.yz) * 2.0;
            float a = atan(vLocal.z, vLocal.y);
            float spoke = smoothstep(0.5, 0.8, cos(a * 5.0)) * (1.0 - step(0.64, r));
            float rim = step(0.6, r) * (1.0 - step(0.7, r));
            float hub = 1.0 - step(0.16, r);
            float metal = max(max(rim, hub), spoke);
            if (r < 0.7) base = mix(base * 0.6, patColor, metal);
            if (r < 0.7) shin = mix(0.2, 0.8, metal);
        }
    }
#endif
    vec3 baseLinear = toLinear(base);
    vec3 albedo = glass ? toLinear(vec3(0.10, 0.14, 0.20)) : baseLinear;
    vec3 V = normalize(uCamPos - vWorld);
    float sh = shadowAt(n);
    float lit = max(dot(n, uSunDir), 0.0) * mix(1.0, sh, uShadowStrength);
    vec3 hemi = mix(uGroundColor, uAmbient, n.y * 0.5 + 0.5) * mix(1.0, 0.8 + 0.2 * sh, uShadowStrength);
    vec3 col = albedo * (hemi + uSunColor * lit);
    if (glass) shin = 1.0;
    vec3 H = normalize(uSunDir + V);
    float spec = pow(max(dot(n, H), 0.0), mix(6.0, 140.0, shin)) * shin * lit;
    float fres = pow(1.0 - max(dot(n, V), 0.0), 4.0);
    vec3 r = reflect(-V, n);
    vec3 env = r.y < 0.0 ? uFogLinear * 0.35 : mix(uFogLinear, uSkyTopLinear, clamp(r.y * 1.5, 0.0, 1.0));
    col += uSunColor * spec * 1.2 + env * (0.03 + 0.45 * fres) * shin;
    col = mix(col, baseLinear * 1.6, emissive);
    col = mix(col, uFogLinear, fogAt(dist));
    fragColor = vec4(grade(toDisplay(col)), surface.a);
#endif
}
)";

// Reads the pose from the same attribute locations as kLitVertex, so one instance layout can feed
// both programs. Locations 0 and 2 to 5 have to change in both texts together, or shadows would
// part from their shapes.
constexpr const char* kDepthVertex = R"(#version 330 core
layout(location = 0) in vec3 aPos;
layout(location = 2) in vec4 iModel0;
layout(location = 3) in vec4 iModel1;
layout(location = 4) in vec4 iModel2;
layout(location = 5) in vec4 iModel3;
uniform mat4 uLightViewProj;
void main() { gl_Position = uLightViewProj * mat4(iModel0, iModel1, iModel2, iModel3) * vec4(aPos, 1.0); }
)";

// Empty because the depth written by the rasterizer is the whole result; there is no colour
// output.
constexpr const char* kDepthFragment = R"(#version 330 core
void main() {}
)";

// Makes a triangle from gl_VertexID alone, so a draw of three vertices needs no vertex buffer.
// Vertices 0, 1 and 2 land at (-1,-1), (3,-1) and (-1,3), which covers the screen without a
// diagonal seam. Its depth is exactly 1, so over a buffer cleared to 1 the depth test has to
// accept equal values.
constexpr const char* kFullscreenVertex = R"(#version 330 core
out vec2 vNdc;
void main() {
    vec2 p = vec2(float((gl_VertexID << 1) & 2), float(gl_VertexID & 2)) * 2.0 - 1.0;
    vNdc = p;
    // On the far plane: drawn after the opaque shapes, the sky fills only what they left open.
    gl_Position = vec4(p, 1.0, 1.0);
}
)";

// Turns each pixel into a view ray by unprojecting its far-plane point and subtracting the camera.
// Layers are painted back to front: gradient, clouds, sun, far hills, near hills, so the hills
// hide the sun. The max() in the cloud projection keeps the divisor above zero at the horizon.
// Ridge heights are compared with the ray's y, and their frequencies must stay whole numbers so
// that the outline meets itself where atan jumps from pi to -pi. Below the horizon the result is
// the plain horizon colour.
constexpr const char* kSkyFragment = R"(
in vec2 vNdc;
uniform mat4 uInvViewProj;
uniform vec3 uCamPos;
uniform vec3 uSkyTopLinear;
uniform vec3 uHorizonLinear;
uniform vec3 uSunDir;
uniform vec3 uSunColor;
out vec4 fragColor;
float ridge(float az, float base, float a1, float f1, float a2, float f2, float a3, float f3) {
    return base + a1 * sin(az * f1 + 0.7) + a2 * sin(az * f2 + 2.1) + a3 * sin(az * f3 + 0.3);
}
void main() {
    vec4 w = uInvViewProj * vec4(vNdc, 1.0, 1.0);
    vec3 dir = normalize(w.xyz / w.w - uCamPos);
    vec3 top = uSkyTopLinear, hor = uHorizonLinear;
    float y = dir.y;
    vec3 sky = mix(hor, top, pow(clamp(y, 0.0, 1.0), 0.5));
    // Soft clouds, thicker towards the horizon.
    vec2 cp = dir.xz / max(y + 0.08, 0.02) * 1.6;
    float cl = vnoise(cp * 0.8 + vec2(3.1, 1.7)) * 0.6 + vnoise(cp * 2.1) * 0.3 + vnoise(cp * 5.3) * 0.1;
    cl = smoothstep(0.55, 0.85, cl) * smoothstep(0.0, 0.12, y) * 0.55;
    sky = mix(sky, mix(hor, vec3(1.0, 0.93, 0.85), 0.6), cl);
    float sd = max(dot(dir, uSunDir), 0.0);
    sky += uSunColor * (pow(sd, 900.0) * 4.0 + pow(sd, 48.0) * 0.35 + pow(sd, 5.0) * 0.12);
    // Two ranges of distant hills in the haze.
    float az = atan(dir.z, dir.x);
    float aa = fwidth(y) * 1.5;
    float far = ridge(az, 0.040, 0.018, 3.0, 0.011, 7.0, 0.005, 19.0);
    float near = ridge(az + 1.3, 0.020, 0.010, 5.0, 0.007, 11.0, 0.004, 31.0);
    vec3 farCol = mix(hor, toLinear(vec3(0.55, 0.58, 0.72)), 0.55);
    vec3 nearCol = mix(hor, toLinear(vec3(0.32, 0.42, 0.40)), 0.6);
    float haze = smoothstep(-0.004, 0.03, y);
    sky = mix(sky, mix(hor, farCol, haze), 1.0 - smoothstep(far - aa, far + aa, y));
    sky = mix(sky, mix(hor, nearCol, haze), 1.0 - smoothstep(near - aa, near + aa, y));
    if (y < 0.0) sky = hor;
    fragColor = vec4(grade(toDisplay(sky)), 1.0);
}
)";

// Expects a quad from -0.5 to 0.5. The v coordinate is flipped because a text texture's first row
// is the top of the text: the corner (-0.5, 0.5) reads (0, 0).
constexpr const char* kTextVertex = R"(#version 330 core
layout(location = 0) in vec3 aPos;
uniform mat4 uModel;
uniform mat4 uViewProj;
out vec2 vUv;
out vec3 vWorld;
void main() {
    vUv = vec2(aPos.x + 0.5, 0.5 - aPos.y);
    vec4 w = uModel * vec4(aPos, 1.0);
    vWorld = w.xyz;
    gl_Position = uViewProj * w;
}
)";

// The outline counts only where the fill leaves room, so the sum of both never exceeds 1 while the
// tints' alphas do not: fill coverage 0.25 over a full outline gives 0.25 + 0.75. Dividing by that
// sum yields a colour not multiplied by alpha, which calls for ordinary source-alpha blending. The
// discard comes first, since it also keeps the division away from zero.
constexpr const char* kTextFragment = R"(
in vec2 vUv;
in vec3 vWorld;
uniform sampler2D uTex;
uniform vec4 uFill;
uniform vec4 uOutline;
uniform vec3 uCamPos;
uniform vec3 uFogLinear;
uniform vec2 uFog;
out vec4 fragColor;
void main() {
    vec2 c = texture(uTex, vUv).rg;
    float fa = c.r * uFill.a, oa = c.g * uOutline.a * (1.0 - c.r);
    float a = fa + oa;
    if (a < 0.004) discard;
    vec3 col = (toLinear(uFill.rgb) * fa + toLinear(uOutline.rgb) * oa) / a;
    float d = length(vWorld - uCamPos);
    float f = clamp((d - uFog.x) / max(uFog.y - uFog.x, 1.0), 0.0, 1.0);
    col = mix(col, uFogLinear, f * f * (3.0 - 2.0 * f));
    fragColor = vec4(grade(toDisplay(col)), a);
}
)";

// Works on colours already encoded for display, with the same saturation formula as grade(), so
// the scene must be drawn with GRADE 0 or it would be graded twice. A view filling 1280 of a 1600
// pixel wide texture has a uUvScale.x of 0.8. The darkening towards the edges exists only here:
// the centre keeps its brightness and a corner, at v of about 1.35, drops to roughly 80%.
constexpr const char* kPostFragment = R"(
in vec2 vNdc;
uniform sampler2D uScene;
uniform float uSaturation;
uniform vec2 uUvScale;  // the part of the texture the view was drawn into
uniform vec2 uUvMax;    // half a texel inside that part, so no pixel outside it bleeds in
out vec4 fragColor;
void main() {
    vec2 uv = min((vNdc * 0.5 + 0.5) * uUvScale, uUvMax);
    vec3 c = texture(uScene, uv).rgb;
    float luma = dot(c, vec3(0.299, 0.587, 0.114));
    c = max(mix(vec3(luma), c, 1.0 + uSaturation), vec3(0.0));
    float v = length(vNdc * vec2(0.9, 1.0));
    c *= 1.0 - 0.22 * smoothstep(0.6, 1.5, v);
    fragColor = vec4(c, 1.0);
}
)";

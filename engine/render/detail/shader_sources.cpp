#include "engine/render/detail/shader_sources.h"

namespace engine::render_detail {

// The lit program comes in variants: the renderer puts "#version 300 es" and a line
// "#define TEXTURED", "#define SHADOWED" or "#define GLINT" for each feature a draw needs
// in front of these sources, so a plain matte surface pays for no texture, shadow or
// highlight it does not show. Everything that is flat across a face (sunlight falling on
// it, the sky's fill, the depth used for fog) is worked out per vertex; a software
// rasteriser spends most of its frame in fragment shaders.
//
// Vertex attribute slots shared by every mesh program: 0 position, 1 normal, 2 uv, 3..6 world matrix.
const char* const kLitVertex = R"(
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec2 aUv;
layout(location = 3) in mat4 aWorld;

uniform mat4 uViewProj;
uniform vec4 uColor;        // linear albedo, alpha
uniform vec3 uToLight;      // unit, towards the sun
uniform vec3 uLightColor;   // linear, strength included
uniform vec3 uAmbient;      // linear
uniform vec3 uCameraPos;
uniform vec3 uCameraForward;
#ifdef TEXTURED
uniform vec2 uUvScale;
out vec2 vUv;
#endif
#ifdef SHADOWED
uniform mat4 uShadowNear;   // world to the near cascade's texture position and depth
uniform mat4 uShadowFar;    // the same for the far cascade
uniform vec2 uNormalOffset; // per cascade (m)
out vec3 vShadowNear;
out vec3 vShadowFar;
#endif
#ifdef GLINT
out vec3 vNormal;
out vec3 vToEye;
#endif

out vec3 vSun;     // albedo times the sunlight falling on the surface, before shadowing
out vec3 vFill;    // albedo times the sky's fill light
out float vDepth;  // distance in front of the camera (m)

void main() {
  vec4 world = aWorld * vec4(aPosition, 1.0);
  mat3 m = mat3(aWorld);
  // The cofactor matrix keeps normals square to the surface under uneven scale, without an inverse.
  mat3 cofactor = mat3(cross(m[1], m[2]), cross(m[2], m[0]), cross(m[0], m[1]));
  vec3 normal = normalize(cofactor * aNormal);
  vSun = uColor.rgb * uLightColor * max(dot(normal, uToLight), 0.0);
  // The sky lights upward faces a little more than downward ones.
  vFill = uColor.rgb * uAmbient * (0.8 + 0.2 * normal.y);
  vDepth = dot(world.xyz - uCameraPos, uCameraForward);
#ifdef TEXTURED
  vUv = aUv * uUvScale;
#endif
#ifdef SHADOWED
  // Looking the shadow up a little off the surface keeps it from shadowing itself in stripes.
  vShadowNear = (uShadowNear * vec4(world.xyz + normal * uNormalOffset.x, 1.0)).xyz;
  vShadowFar = (uShadowFar * vec4(world.xyz + normal * uNormalOffset.y, 1.0)).xyz;
#endif
#ifdef GLINT
  vNormal = normal;
  vToEye = uCameraPos - world.xyz;
#endif
  gl_Position = uViewProj * world;
}
)";

const char* const kLitFragment = R"(
precision highp float;
precision highp sampler2DShadow;

in vec3 vSun;
in vec3 vFill;
in float vDepth;

uniform vec4 uColor;        // linear albedo, alpha
uniform vec3 uEmission;     // linear
uniform vec3 uFogColor;     // screen colour
uniform vec2 uFog;          // fog amount = depth * x + y, clamped; zero when fog is off
#ifdef TEXTURED
in vec2 vUv;
uniform sampler2D uTexture;
uniform float uAlphaCutoff;
#endif
#ifdef SHADOWED
in vec3 vShadowNear;
in vec3 vShadowFar;
uniform sampler2DShadow uShadowMap;
uniform float uCascadeSplit; // depth where the far cascade takes over
uniform vec2 uShadowFade;    // shadow fade = depth * x + y, clamped
#endif
#ifdef GLINT
in vec3 vNormal;
in vec3 vToEye;
uniform vec3 uToLight;
uniform vec3 uLightColor;
uniform float uGlint;       // strength of the sun's highlight
#endif

out vec4 fragColor;

void main() {
#ifdef TEXTURED
  vec4 picture = texture(uTexture, vUv);
  float alpha = uColor.a * picture.a;
  if (alpha < uAlphaCutoff) discard;
  // Gamma 2 throughout: pow() costs a software rasteriser far more than a multiply.
  vec3 albedo = picture.rgb * picture.rgb;
#else
  float alpha = uColor.a;
  vec3 albedo = vec3(1.0);
#endif
  float sun = 1.0;
#ifdef SHADOWED
  // One filtered compare is a 2x2 soft lookup; past the map's depth range nothing is shadowed.
  vec3 p = vDepth < uCascadeSplit ? vShadowNear : vShadowFar;
  float lit = p.z > 1.0 ? 1.0 : texture(uShadowMap, p);
  sun = mix(lit, 1.0, clamp(vDepth * uShadowFade.x + uShadowFade.y, 0.0, 1.0));
#endif
  vec3 light = albedo * (vSun * sun + vFill) + uEmission;
#ifdef GLINT
  vec3 n = normalize(vNormal);
  float h = max(dot(n, normalize(uToLight + normalize(vToEye))), 0.0);
  float h2 = h * h, h4 = h2 * h2, h8 = h4 * h4, h32 = h8 * h8;
  h32 *= h32;
  light += uLightColor * (h32 * h8 * uGlint * sun * step(0.0, dot(n, uToLight)));  // h^40
#endif
  vec3 color = sqrt(clamp(light, 0.0, 1.0));
  fragColor = vec4(mix(color, uFogColor, clamp(vDepth * uFog.x + uFog.y, 0.0, 1.0)), alpha);
}
)";

const char* const kDepthVertex = R"(#version 300 es
layout(location = 0) in vec3 aPosition;
layout(location = 3) in mat4 aWorld;
uniform mat4 uLightViewProj;
void main() {
  gl_Position = uLightViewProj * (aWorld * vec4(aPosition, 1.0));
}
)";

const char* const kDepthFragment = R"(#version 300 es
precision mediump float;
void main() {}
)";

// The sky: a dome of unit directions around the camera, drawn at the far plane behind
// everything. Its gradient, horizon haze and the sun's wide glow change slowly across the
// sky, so they are worked out per vertex and the fragments only pass the colour on.
// Rings crowd the horizon, where the gradient turns fastest.
const char* const kSkyVertex = R"(#version 300 es
layout(location = 0) in vec3 aDirection;
uniform mat4 uViewProj;
uniform vec3 uTop;
uniform vec3 uHorizon;
uniform vec3 uGround;
uniform vec3 uToSun;
uniform vec3 uSunColor;     // zero when the sun's disc is off
uniform float uFogOn;
uniform vec3 uFogColor;
out vec3 vColor;

void main() {
  float height = aDirection.y;
  vec3 sky = height >= 0.0 ? mix(uHorizon, uTop, sqrt(height))
                           : mix(uHorizon, uGround, smoothstep(0.0, 0.12, -height));
  float t = max(dot(aDirection, uToSun), 0.0);
  float t2 = t * t, t8 = t2 * t2 * t2 * t2;
  sky += uSunColor * (t8 * t2 * 0.22);  // towardsSun^10
  // Haze at the horizon matches the fog, so distant ground melts into the sky.
  sky = mix(sky, uFogColor, uFogOn * (1.0 - smoothstep(0.0, 0.18, abs(height))) * 0.85);
  vColor = clamp(sky, 0.0, 1.0);
  // A direction (w = 0) ignores where the camera stands; z = w puts it on the far plane.
  gl_Position = (uViewProj * vec4(aDirection, 0.0)).xyww;
}
)";

const char* const kSkyFragment = R"(#version 300 es
precision mediump float;
in vec3 vColor;
out vec4 fragColor;
void main() { fragColor = vec4(vColor, 1.0); }
)";

// The sun's disc and tight glow: a square of sky around the sun, added over the dome.
// Corners come from gl_VertexID; uSpan is the tangent of the square's half-angle.
const char* const kSunVertex = R"(#version 300 es
uniform mat4 uViewProj;
uniform vec3 uToSun;
uniform vec3 uRight;        // square to uToSun
uniform vec3 uUp;           // square to both
uniform float uSpan;
out vec3 vDirection;
void main() {
  vec2 corner = vec2(float(gl_VertexID & 1) * 2.0 - 1.0, float(gl_VertexID >> 1) * 2.0 - 1.0);
  vDirection = uToSun + (uRight * corner.x + uUp * corner.y) * uSpan;
  gl_Position = (uViewProj * vec4(vDirection, 0.0)).xyww;
}
)";

const char* const kSunFragment = R"(#version 300 es
precision highp float;
in vec3 vDirection;
uniform vec3 uToSun;
uniform vec3 uSunColor;
uniform float uFogOn;
out vec4 fragColor;
void main() {
  vec3 ray = normalize(vDirection);
  float t = max(dot(ray, uToSun), 0.0);
  float disc = smoothstep(0.99955, 0.99975, t);
  float t4 = t * t * t * t, t16 = t4 * t4 * t4 * t4, t64 = t16 * t16 * t16 * t16;
  float glow = t64 * t64 * t64 * t64 * 0.3;  // towardsSun^256
  // The horizon haze swallows a low sun as it swallows the sky behind it.
  float haze = uFogOn * (1.0 - smoothstep(0.0, 0.18, abs(ray.y))) * 0.85;
  fragColor = vec4(uSunColor * ((disc + glow) * (1.0 - haze)), 1.0);
}
)";

const char* const kParticleVertex = R"(#version 300 es
layout(location = 0) in vec2 aCorner;
layout(location = 3) in vec3 aCentre;
uniform mat4 uViewProj;
uniform vec3 uRight;
uniform vec3 uUp;
uniform float uSize;
uniform vec3 uCameraPos;
out vec2 vCorner;
out float vDepth;
void main() {
  vec3 p = aCentre + (uRight * aCorner.x + uUp * aCorner.y) * (0.5 * uSize);
  vCorner = aCorner;
  vDepth = distance(p, uCameraPos);
  gl_Position = uViewProj * vec4(p, 1.0);
}
)";

const char* const kParticleFragment = R"(#version 300 es
precision mediump float;
in vec2 vCorner;
in float vDepth;
uniform vec4 uColor;
uniform vec3 uFogColor;
uniform vec2 uFog;          // fog amount = distance * x + y, clamped; zero when fog is off
out vec4 fragColor;
void main() {
  float alpha = uColor.a * (1.0 - smoothstep(0.45, 1.0, length(vCorner)));
  if (alpha < 0.01) discard;
  fragColor = vec4(mix(uColor.rgb, uFogColor, clamp(vDepth * uFog.x + uFog.y, 0.0, 1.0)), alpha);
}
)";

const char* const kOverlayVertex = R"(#version 300 es
layout(location = 0) in vec2 aPosition;
layout(location = 1) in vec2 aUv;
layout(location = 2) in vec4 aColor;
uniform vec2 uScreenSize;
out vec2 vUv;
out vec4 vColor;
void main() {
  vUv = aUv;
  vColor = aColor;
  vec2 ndc = aPosition / uScreenSize * 2.0 - 1.0;
  gl_Position = vec4(ndc.x, -ndc.y, 0.0, 1.0);
}
)";

const char* const kOverlayFragment = R"(#version 300 es
precision mediump float;
in vec2 vUv;
in vec4 vColor;
uniform sampler2D uTexture;
out vec4 fragColor;
void main() {
  fragColor = texture(uTexture, vUv) * vColor;
}
)";

// A square over the whole screen, drawn as a strip of two triangles with its corners from gl_VertexID
// and no buffers; the plainest texture copy there is.
const char* const kUpscaleVertex = R"(#version 300 es
uniform vec2 uUvMax;
out vec2 vUv;
void main() {
  vec2 corner = vec2(float(gl_VertexID & 1), float(gl_VertexID >> 1));
  vUv = corner * uUvMax;
  gl_Position = vec4(corner * 2.0 - 1.0, 0.0, 1.0);
}
)";

const char* const kUpscaleFragment = R"(#version 300 es
precision mediump float;
uniform sampler2D uTexture;
in vec2 vUv;
out vec4 fragColor;
void main() { fragColor = texture(uTexture, vUv); }
)";

}  // namespace engine::render_detail

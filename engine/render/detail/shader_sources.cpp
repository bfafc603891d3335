#include "engine/render/detail/shader_sources.h"

namespace engine::render_detail {

// Vertex attribute slots shared by every mesh program: 0 position, 1 normal, 2 uv, 3..6 world matrix.
const char* const kLitVertex = R"(#version 300 es
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec2 aUv;
layout(location = 3) in mat4 aWorld;

uniform mat4 uViewProj;
uniform mat4 uLightViewProj;
uniform vec2 uUvScale;
uniform float uNormalOffset;

out vec3 vWorldPos;
out vec3 vNormal;
out vec2 vUv;
out vec3 vShadowPos;

void main() {
  vec4 world = aWorld * vec4(aPosition, 1.0);
  mat3 m = mat3(aWorld);
  // The cofactor matrix keeps normals square to the surface under uneven scale, without an inverse.
  mat3 cofactor = mat3(cross(m[1], m[2]), cross(m[2], m[0]), cross(m[0], m[1]));
  vec3 normal = normalize(cofactor * aNormal);
  vWorldPos = world.xyz;
  vNormal = normal;
  vUv = aUv * uUvScale;
  // Looking the shadow up a little off the surface keeps it from shadowing itself in stripes.
  vec4 shadow = uLightViewProj * vec4(world.xyz + normal * uNormalOffset, 1.0);
  vShadowPos = shadow.xyz * 0.5 + 0.5;
  gl_Position = uViewProj * world;
}
)";

const char* const kLitFragment = R"(#version 300 es
precision highp float;
precision highp sampler2DShadow;

in vec3 vWorldPos;
in vec3 vNormal;
in vec2 vUv;
in vec3 vShadowPos;

uniform sampler2D uTexture;
uniform sampler2DShadow uShadowMap;
uniform vec4 uColor;        // linear albedo, alpha
uniform vec3 uEmission;     // linear
uniform vec3 uToLight;      // unit, towards the sun
uniform vec3 uLightColor;   // linear, strength included
uniform vec3 uAmbient;      // linear
uniform vec3 uCameraPos;
uniform vec3 uFogColor;     // screen colour
uniform vec3 uFog;          // start, end, on
uniform vec4 uShadow;       // on, texel size, fade start, fade end
uniform float uAlphaCutoff;

out vec4 fragColor;

float sunVisibility() {
  if (uShadow.x < 0.5) return 1.0;
  vec3 p = vShadowPos;
  if (p.x < 0.0 || p.y < 0.0 || p.x > 1.0 || p.y > 1.0 || p.z > 1.0) return 1.0;
  // Two filtered taps (each a 2x2 compare) give a soft edge about two texels wide; four cost a slow
  // software rasteriser a seventh of its frame for little to see.
  vec2 texel = vec2(uShadow.y);
  float sum = 2.0 * texture(uShadowMap, vec3(p.xy + vec2(-0.8, -0.3) * texel, p.z));
  sum += 2.0 * texture(uShadowMap, vec3(p.xy + vec2(0.8, 0.3) * texel, p.z));
  float fade = smoothstep(uShadow.z, uShadow.w, distance(vWorldPos, uCameraPos));
  return mix(sum * 0.25, 1.0, fade);
}

void main() {
  vec4 picture = texture(uTexture, vUv);
  // Gamma 2 throughout: pow() costs a software rasteriser far more than a multiply.
  vec4 base = uColor * vec4(picture.rgb * picture.rgb, picture.a);
  if (base.a < uAlphaCutoff) discard;
  vec3 n = normalize(vNormal);
  float facing = dot(n, uToLight);
  float sun = max(facing, 0.0) * sunVisibility();
  vec3 toEye = normalize(uCameraPos - vWorldPos);
  float h = max(dot(n, normalize(uToLight + toEye)), 0.0);
  float h2 = h * h, h4 = h2 * h2, h8 = h4 * h4, h32 = h8 * h8;
  h32 *= h32;
  float glint = h32 * h8 * 0.12 * step(0.0, facing);  // h^40
  // The sky lights upward faces a little more than downward ones.
  float skyShare = 0.8 + 0.2 * n.y;
  vec3 light = base.rgb * (uLightColor * sun + uAmbient * skyShare) + uLightColor * (glint * sun) + uEmission;
  vec3 color = sqrt(clamp(light, 0.0, 1.0));
  if (uFog.z > 0.5) {
    float depth = distance(vWorldPos, uCameraPos);
    color = mix(color, uFogColor, clamp((depth - uFog.x) / max(uFog.y - uFog.x, 0.001), 0.0, 1.0));
  }
  fragColor = vec4(color, base.a);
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

// One triangle that covers the screen, drawn at the far plane behind everything.
// The view ray is worked out per corner: far-plane point minus the camera, both scaled by the
// point's w, is linear across the screen, so the fragments only normalise it.
const char* const kSkyVertex = R"(#version 300 es
uniform mat4 uInvViewProj;
uniform vec3 uCameraPos;
out vec3 vRay;
void main() {
  vec2 corner = vec2(float((gl_VertexID & 1) << 2) - 1.0, float((gl_VertexID & 2) << 1) - 1.0);
  vec4 far = uInvViewProj * vec4(corner, 1.0, 1.0);
  vRay = far.xyz - uCameraPos * far.w;
  gl_Position = vec4(corner, 1.0, 1.0);
}
)";

const char* const kSkyFragment = R"(#version 300 es
precision highp float;
in vec3 vRay;
uniform vec3 uTop;
uniform vec3 uHorizon;
uniform vec3 uGround;
uniform vec3 uToSun;
uniform vec3 uSunColor;
uniform float uSunOn;
uniform vec3 uFogColor;
uniform float uFogOn;
out vec4 fragColor;

void main() {
  vec3 ray = normalize(vRay);
  float height = ray.y;
  vec3 sky = height >= 0.0 ? mix(uHorizon, uTop, sqrt(height))
                           : mix(uHorizon, uGround, smoothstep(0.0, 0.12, -height));
  float towardsSun = max(dot(ray, uToSun), 0.0);
  float disc = smoothstep(0.99955, 0.99975, towardsSun);
  float t2 = towardsSun * towardsSun, t8 = t2 * t2 * t2 * t2, t64 = t8 * t8 * t8 * t8 * t8 * t8 * t8 * t8;
  float t256 = t64 * t64 * t64 * t64;
  float glow = t8 * t2 * 0.22 + t256 * 0.3;  // towardsSun^10 and ^256
  sky += uSunColor * (disc + glow) * uSunOn;
  // Haze at the horizon matches the fog, so distant ground melts into the sky.
  sky = mix(sky, uFogColor, uFogOn * (1.0 - smoothstep(0.0, 0.18, abs(height))) * 0.85);
  fragColor = vec4(clamp(sky, 0.0, 1.0), 1.0);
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
uniform vec3 uFog;
out vec4 fragColor;
void main() {
  float alpha = uColor.a * (1.0 - smoothstep(0.45, 1.0, length(vCorner)));
  if (alpha < 0.01) discard;
  vec3 color = uColor.rgb;
  if (uFog.z > 0.5) {
    float fog = clamp((vDepth - uFog.x) / max(uFog.y - uFog.x, 0.001), 0.0, 1.0);
    color = mix(color, uFogColor, fog);
  }
  fragColor = vec4(color, alpha);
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

}  // namespace engine::render_detail

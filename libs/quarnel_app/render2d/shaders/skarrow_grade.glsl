#version 450 core
// The arena's colour grade on the world camera's image: contrast-adaptive sharpening on the
// five-texel cross, vibrance, an S-curve, warmth and a light vignette, blended in by the master
// amount. Works on the values as stored; every read is an integer texel load. Drawn with the
// engine's full-screen vertex stage.
//   binding 0 screen_texture + binding 1 sampler (combined, not sampled) -> GL sampler binding 0
//   binding 2 params                                                     -> GL uniform binding 0
#ifdef FRAGMENT
layout(location = 0) in vec2 uv;
layout(location = 0) out vec4 out_color;

layout(binding = 0) uniform sampler2D screen_texture;
layout(std140, binding = 0) uniform Params {
    vec4 params;  // master amount, sharpening, vibrance, S-curve blend
};

const vec3 WARM = vec3(1.012, 1.0, 0.985);
const float VIGNETTE = 0.08;

vec3 tap(ivec2 p) {
    ivec2 last = textureSize(screen_texture, 0) - ivec2(1);
    return clamp(texelFetch(screen_texture, clamp(p, ivec2(0), last), 0).rgb, 0.0, 1.0);
}

void main() {
    ivec2 p = ivec2(gl_FragCoord.xy);
    vec4 src = texelFetch(screen_texture, p, 0);
    if (params.x <= 0.0) {
        out_color = src;
        return;
    }
    vec3 b = tap(p + ivec2(0, -1));
    vec3 d = tap(p + ivec2(-1, 0));
    vec3 e = tap(p);
    vec3 f = tap(p + ivec2(1, 0));
    vec3 h = tap(p + ivec2(0, 1));
    vec3 mn = min(min(min(b, d), min(e, f)), h);
    vec3 mx = max(max(max(b, d), max(e, f)), h);
    vec3 room = min(mn, vec3(1.0) - mx) / max(mx, vec3(1e-5));
    vec3 amp = sqrt(clamp(room, 0.0, 1.0));
    vec3 w = amp * (-1.0 / mix(8.0, 5.0, params.y));
    vec3 c = clamp(((b + d + f + h) * w + e) / (vec3(1.0) + 4.0 * w), 0.0, 1.0);

    float l = dot(c, vec3(0.2126, 0.7152, 0.0722));
    float sat = max(max(c.r, c.g), c.b) - min(min(c.r, c.g), c.b);
    c = mix(vec3(l), c, 1.0 + params.z * (1.0 - sat));

    c = mix(c, c * c * (3.0 - 2.0 * c), params.w);
    c = c * WARM;
    vec2 q = (uv - vec2(0.5)) * 2.0;
    c = c * (1.0 - VIGNETTE * clamp(dot(q, q) - 0.5, 0.0, 1.0));
    out_color = vec4(mix(src.rgb, clamp(c, 0.0, 1.0), params.x), src.a);
}
#endif

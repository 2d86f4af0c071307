#version 450 core
// The world frame's full-screen glow: a quarter-size downsample, two four-tap Gaussian passes, and
// the combine (glow, haze, ghost look, optional dither) with the frame's one gamma-to-linear decode.
// The warped combine samples scene and blur through the underwater sine table. Drawn with the
// engine's full-screen vertex stage (uv 0,0 at the target's top left).
#ifdef FRAGMENT
layout(location = 0) in vec2 uv;
layout(location = 0) out vec4 out_color;

layout(binding = 0) uniform sampler2D in_tex;

#if defined(ENTRY_fs_downsample)
void main() {
    vec2 t = 1.0 / vec2(textureSize(in_tex, 0));
    // Each tap is clamped before summing: over-white scene values would square into hard discs.
    vec4 a = min(texture(in_tex, uv + vec2(-1.5, -1.5) * t), vec4(1.0));
    vec4 b = min(texture(in_tex, uv + vec2(0.5, -1.5) * t), vec4(1.0));
    vec4 c = min(texture(in_tex, uv + vec2(0.5, 0.5) * t), vec4(1.0));
    vec4 d = min(texture(in_tex, uv + vec2(-1.5, 0.5) * t), vec4(1.0));
    out_color = (a + b + c + d) * 0.25;
}
#elif defined(ENTRY_fs_gauss_h) || defined(ENTRY_fs_gauss_v)
void main() {
#ifdef ENTRY_fs_gauss_h
    vec2 t = vec2(1.0 / float(textureSize(in_tex, 0).x), 0.0);
#else
    vec2 t = vec2(0.0, 1.0 / float(textureSize(in_tex, 0).y));
#endif
    out_color = texture(in_tex, uv - 2.5 * t) * 0.125 + texture(in_tex, uv - 0.5 * t) * 0.375 +
                texture(in_tex, uv + 0.5 * t) * 0.375 + texture(in_tex, uv + 2.5 * t) * 0.125;
}
#else
layout(binding = 1) uniform sampler2D blur_tex;
layout(binding = 2) uniform sampler2D wave_tex;
layout(std140, binding = 0) uniform FfxCombine {
    vec4 lane;  // glow weight, death gate, haze mix, dither switch
    vec4 wave;  // the two wave phases, reserved, reserved
} ffx;

vec3 srgb_decode(vec3 d) {
    vec3 lo = d / 12.92;
    vec3 hi = pow((d + 0.055) / 1.055, vec3(2.4));
    return mix(hi, lo, lessThanEqual(d, vec3(0.04045)));
}

vec4 combine(vec2 at, vec2 pixel) {
    vec4 s = texture(in_tex, at);
    vec3 sg = clamp(s.rgb, 0.0, 1.0);
    vec3 b = max(texture(blur_tex, at).rgb, vec3(0.0));
    float w = ffx.lane.x;
    vec3 o;
    if (ffx.lane.y > 0.0) {
        // The ghost look: a grey-blue tone of the glowed luminance (the blue weight is 0.144).
        vec3 g = sg + w * b * b;
        float luma = clamp(dot(g, vec3(0.299, 0.587, 0.144)), 0.0, 1.0);
        float p = clamp(4.0 * luma * (1.0 - luma), 0.0, 1.0);
        o = min(vec3(luma) + vec3(83.0, 147.0, 168.0) / 255.0 * p, vec3(1.0));
    } else {
        vec3 hazed = mix(sg, min(b, vec3(1.0)), ffx.lane.z);
        o = min(hazed + w * b * b, vec3(1.0));
    }
    vec3 d = o;
    if (ffx.lane.w >= 0.5) {
        float v = 171.0 * pixel.x + 231.0 * pixel.y;
        d += (fract(vec3(v) / vec3(103.0, 71.0, 97.0)) - 0.5) / 255.0;
    }
    d = clamp(d, 0.0, 1.0);
#ifdef GAMMA_OUT
    return vec4(d * s.a, s.a);
#else
    return vec4(srgb_decode(d), s.a);
#endif
}

void main() {
#ifdef ENTRY_fs_combine_wave
    vec2 size = vec2(textureSize(in_tex, 0));
    const float c = cos(0.174532925), sn = sin(0.174532925);
    vec2 t = vec2(c * uv.x - sn * uv.y, sn * uv.x + c * uv.y) * vec2(size.x / 128.0, 0.88 * size.y / 128.0) + ffx.wave.xy;
    vec2 d = (texture(wave_tex, t).rg - 0.5) * 2.0;
    out_color = combine(uv + d * 3.0 / size, gl_FragCoord.xy);
#else
    out_color = combine(uv, gl_FragCoord.xy);
#endif
}
#endif
#endif

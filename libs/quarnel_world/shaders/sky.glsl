#version 450 core
// The sky dome: a vertical gradient through the Light table's sky rings by elevation, with the
// dawn and dusk warp that pulls the low rings toward the zenith or ring 1 around the sun's azimuth.
// Colours are the raw gamma bytes of the table; nothing is decoded.
//
// GL bindings: view 0, sky colours 5. Takes sky_vertex's outputs.

#ifdef FRAGMENT
layout(location = 0) in vec3 v_world;
#include "embedded://engine/render/shaders/view.glsl"
layout(std140, binding = 5) uniform SkyColors {
    vec4 sky0;  // zenith, 90°
    vec4 sky1;  // 16.8°
    vec4 sky2;  // 9.8°
    vec4 sky3;  // 3.7°
    vec4 sky4;  // 1.8°
    vec4 fog;   // the horizon and below
    vec4 warp;  // x strength S (0 off), y sun azimuth (radians)
} sky;
layout(location = 0) out vec4 out_color;

const float kPi = 3.14159265358979;

// The warp's glow by azimuth phase, linear between wrap-around keys.
float glow(float phase) {
    const float keys[7] = float[7](0.125, 0.375, 0.5, 0.625, 0.75, 0.875, 1.125);
    const float vals[7] = float[7](1.0, 0.0, -0.5, -0.7, -0.5, 0.0, 1.0);
    float p = phase - floor(phase);
    if (p < 0.125) p += 1.0;
    for (int i = 0; i < 6; ++i)
        if (p <= keys[i + 1]) return mix(vals[i], vals[i + 1], (p - keys[i]) / (keys[i + 1] - keys[i]));
    return vals[6];
}

vec3 warped(vec3 c, float g, float s) {
    if (g >= 0.0) return mix(c, sky.sky1.rgb, (1.0 - g) * s * s);
    return mix(mix(c, sky.sky1.rgb, s), sky.sky0.rgb, 0.7 * (-g) * s * s);
}

void main() {
    vec3 dir = normalize(v_world - view.camera.xyz);
    float e = degrees(asin(clamp(dir.y, -1.0, 1.0)));
    vec3 ring[4] = vec3[4](sky.sky1.rgb, sky.sky2.rgb, sky.sky3.rgb, sky.sky4.rgb);
    float s = sky.warp.x;
    if (s > 0.0) {
        float a = fract((atan(dir.z, dir.x) - sky.warp.y) / (2.0 * kPi) + 0.125);
        float k = floor(24.0 * a);
        float f = 24.0 * a - k;
        float g0 = glow(k / 24.0), g1 = glow((k + 1.0) / 24.0);
        for (int i = 0; i < 4; ++i) ring[i] = mix(warped(ring[i], g0, s), warped(ring[i], g1, s), f);
    }
    vec3 c;
    if (e <= 0.0) c = sky.fog.rgb;
    else if (e <= 1.8) c = mix(sky.fog.rgb, ring[3], e / 1.8);
    else if (e <= 3.7) c = mix(ring[3], ring[2], (e - 1.8) / 1.9);
    else if (e <= 9.8) c = mix(ring[2], ring[1], (e - 3.7) / 6.1);
    else if (e <= 16.8) c = mix(ring[1], ring[0], (e - 9.8) / 7.0);
    else c = mix(ring[0], sky.sky0.rgb, (e - 16.8) / 73.2);
    out_color = vec4(c, 1.0);
}
#endif

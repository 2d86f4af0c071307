#version 450 core
// Sun, moons and glare. Discs fade in over a band above the horizon (in sine of elevation) and are
// cut below it; a glare is never clipped and draws additively with alpha 0. The texture is decoded
// on sampling, so the colour is encoded back to gamma before output.
//
// GL bindings: view 0, standard material 2 (base colour, cutoff), base texture unit 3, the
// celestial fade and span 5. Takes sky_vertex's outputs.

#ifdef FRAGMENT
layout(location = 0) in vec3 v_world;
layout(location = 2) in vec2 v_uv;
#include "embedded://engine/render/shaders/view.glsl"
layout(std140, binding = 2) uniform Material {
    vec4 base_color;
    vec4 params;  // x: alpha cutoff
} material;
layout(binding = 3) uniform sampler2D base_texture;
layout(std140, binding = 5) uniform Celestial {
    vec4 celestial;  // x ramp slope, y brightness (rgb), z 0 disc / 1 glare, w alpha above the band
    vec4 span;       // x bottom, y top of the quad in sine of elevation
} fade;
layout(location = 0) out vec4 out_color;

float ramp(float y) {
    float r = y * fade.celestial.x;
    return r < 1.0 ? clamp(r, 0.0, 1.0) : fade.celestial.w;
}

vec3 to_gamma(vec3 c) {
    c = max(c, vec3(0.0));
    return mix(1.055 * pow(c, vec3(1.0 / 2.4)) - 0.055, 12.92 * c, lessThanEqual(c, vec3(0.0031308)));
}

void main() {
    vec4 c = texture(base_texture, v_uv) * material.base_color;
    if (c.a < material.params.x) discard;
    float a = c.a;
    bool glare = fade.celestial.z >= 0.5;
    if (!glare) {
        float y = normalize(v_world - view.camera.xyz).y;
        if (y <= 0.0) {
            a = 0.0;
        } else {
            float yb = max(fade.span.x, 0.0);
            float t = clamp((y - yb) / max(fade.span.y - yb, 1e-6), 0.0, 1.0);
            a *= mix(ramp(yb), ramp(fade.span.y), t);
        }
    }
    vec3 rgb = to_gamma(c.rgb) * a * fade.celestial.y;
    out_color = glare ? vec4(rgb, 0.0) : vec4(rgb, a);
}
#endif

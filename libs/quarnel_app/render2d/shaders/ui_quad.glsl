#version 450 core
#extension GL_ARB_shader_draw_parameters : require
// The interface quad material: every interface batch. Texels are turned back into their display
// bytes, tinted and premultiplied in that domain, and written display-referred for a premultiplied
// blend; only the alpha-test arm writes linear colour. The batch tint is the complement of the
// mesh tag, four bytes low first.
//   view                        -> GL uniform binding 0, meshes -> GL storage binding 1
//   quad_texture (bindings 1,2) -> GL sampler binding 0
//   mask_texture (bindings 5,6) -> GL sampler binding 1
//   uniforms 0, 3, 4, 7-11      -> one block, GL uniform binding 5
#ifdef VERTEX
layout(location = 0) in vec3 position;
#ifdef HAS_UV
layout(location = 2) in vec2 uv;
#endif
#ifdef HAS_COLOR
layout(location = 5) in vec4 color;
#endif
#include "embedded://engine/render/shaders/mesh_view.glsl"
layout(location = 0) out vec2 v_uv;
layout(location = 1) out vec4 v_color;
layout(location = 2) flat out vec4 v_tint;

void main() {
    uint index = min(uint(gl_BaseInstanceARB) + uint(gl_InstanceID), uint(meshes.length()) - 1u);
    MeshData mesh = meshes[index];
    gl_Position = view.clip_from_world * (mesh.world_from_local * vec4(position, 1.0));
#ifdef HAS_UV
    v_uv = uv;
#else
    v_uv = vec2(0.0);
#endif
#ifdef HAS_COLOR
    v_color = color;
#else
    v_color = vec4(1.0);
#endif
    uint t = ~mesh.tag.x;
    v_tint = vec4(float(t & 255u), float((t >> 8) & 255u), float((t >> 16) & 255u), float(t >> 24)) / 255.0;
}
#endif

#ifdef FRAGMENT
layout(location = 0) in vec2 v_uv;
layout(location = 1) in vec4 v_color;
layout(location = 2) flat in vec4 v_tint;
layout(location = 0) out vec4 out_color;

layout(binding = 0) uniform sampler2D quad_texture;
layout(binding = 1) uniform sampler2D mask_texture;
layout(std140, binding = 5) uniform UiQuad {
    vec4 mask_rect;  // physical pixels; max x <= min x: no mask
    vec4 uv_clamp;   // u min, v min, u max, v max; min > max leaves an axis unclamped
    uint additive;
    uint circular;
    uint desaturate;
    uint premultiplied;
    float alpha_ref;
    uint gamma_texel;
} quad;

#include "srgb.glsl"

void main() {
    // Without branches, so that the texture derivatives stay valid.
    vec2 lo = min(quad.uv_clamp.xy, quad.uv_clamp.zw);
    vec2 hi = max(quad.uv_clamp.xy, quad.uv_clamp.zw);
    bvec2 on = lessThanEqual(quad.uv_clamp.xy, quad.uv_clamp.zw);
    vec2 at = mix(v_uv, clamp(v_uv, lo, hi), vec2(on));
    vec4 t = texture(quad_texture, at);
    vec4 c = v_color * v_tint;

    if (quad.alpha_ref > 0.0) {
        if (t.a * c.a < quad.alpha_ref) discard;
        out_color = vec4(srgb_to_linear(t.rgb) * c.rgb, 1.0);
        return;
    }

    vec3 texel = quad.gamma_texel != 0u ? t.rgb : linear_to_srgb(t.rgb);
    vec3 rgb = texel * c.rgb;
    if (quad.desaturate != 0u) rgb = vec3(dot(texel, vec3(0.299, 0.587, 0.114)));
    float k = c.a;
    if (quad.circular != 0u) k *= 1.0 - smoothstep(0.48, 0.5, distance(v_uv, vec2(0.5)));
    if (quad.mask_rect.z > quad.mask_rect.x) {
        vec2 muv = (gl_FragCoord.xy - quad.mask_rect.xy) / (quad.mask_rect.zw - quad.mask_rect.xy);
        float inside = all(greaterThanEqual(muv, vec2(0.0))) && all(lessThanEqual(muv, vec2(1.0))) ? 1.0 : 0.0;
        float m = textureLod(mask_texture, clamp(muv, 0.0, 1.0), 0.0).a;
        k *= m * inside;
    }
    float a = t.a * k;
    float weight = quad.premultiplied != 0u ? k : a;
    out_color = quad.additive != 0u ? vec4(rgb * weight, 0.0) : vec4(rgb * weight, a);
}
#endif

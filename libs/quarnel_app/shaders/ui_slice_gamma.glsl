#version 450 core
// The nine-slice and tiling shader of the node interface, writing display-referred colour: tint
// and texel are each encoded to their display bytes and multiplied there.
//   view (group 0 binding 0) -> GL uniform binding 0; globals (binding 1, not read) -> GL uniform binding 1
//   texture + sampler (group 1 bindings 0, 1) -> GL sampler binding 0
#ifdef VERTEX
layout(location = 0) in vec3 position;
layout(location = 1) in vec2 uv;
layout(location = 2) in vec4 color;
layout(location = 3) in vec4 texture_slices;
layout(location = 4) in vec4 target_slices;
layout(location = 5) in vec4 repeat_counts;
layout(location = 6) in vec4 atlas_rect;
layout(std140, binding = 0) uniform View {
    mat4 clip_from_world;
    vec4 camera;
} view;
layout(location = 0) out vec2 v_uv;
layout(location = 1) out vec4 v_color;
layout(location = 2) flat out vec4 v_texture_slices;
layout(location = 3) flat out vec4 v_target_slices;
layout(location = 4) flat out vec4 v_repeat;
layout(location = 5) flat out vec4 v_atlas;

void main() {
    gl_Position = view.clip_from_world * vec4(position, 1.0);
    v_uv = uv;
    v_color = color;
    v_texture_slices = texture_slices;
    v_target_slices = target_slices;
    v_repeat = repeat_counts;
    v_atlas = atlas_rect;
}
#endif

#ifdef FRAGMENT
layout(location = 0) in vec2 v_uv;
layout(location = 1) in vec4 v_color;
layout(location = 2) flat in vec4 v_texture_slices;
layout(location = 3) flat in vec4 v_target_slices;
layout(location = 4) flat in vec4 v_repeat;
layout(location = 5) flat in vec4 v_atlas;
layout(location = 0) out vec4 out_color;

layout(binding = 0) uniform sampler2D slice_texture;

vec3 linear_to_srgb(vec3 c) {
    vec3 lo = c * 12.92;
    vec3 hi = 1.055 * pow(max(c, vec3(0.0)), vec3(1.0 / 2.4)) - 0.055;
    return mix(hi, lo, lessThanEqual(c, vec3(0.0031308)));
}

float map_axis(float p, float il, float ih, float tl, float th, float r) {
    if (p < il) return (p / il) * tl;
    if (p > ih) return th + ((p - ih) / (1.0 - ih)) * (1.0 - th);
    // A centre of no width (a node just as wide as its two corners) divides by no zero.
    return tl + fract(r * (p - il) / max(ih - il, 1e-6)) * (th - tl);
}

void main() {
    bool centre = all(greaterThanEqual(v_uv, v_target_slices.xy)) && all(lessThanEqual(v_uv, v_target_slices.zw));
    vec2 r = centre ? v_repeat.zw : v_repeat.xy;
    vec2 mapped = vec2(map_axis(v_uv.x, v_target_slices.x, v_target_slices.z, v_texture_slices.x, v_texture_slices.z, r.x),
                       map_axis(v_uv.y, v_target_slices.y, v_target_slices.w, v_texture_slices.y, v_texture_slices.w, r.y));
    vec2 at = v_atlas.xy + mapped * (v_atlas.zw - v_atlas.xy);
    vec4 texel = texture(slice_texture, at);
    out_color = vec4(linear_to_srgb(v_color.rgb) * linear_to_srgb(texel.rgb), v_color.a * texel.a);
}
#endif

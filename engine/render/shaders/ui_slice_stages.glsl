// The nine-slice pipeline's stages: sliced and tiled image nodes, one quad per node. uv runs 0…1
// over the node; the fragment stage maps it through the target's dividing lines onto the texture's
// (corners kept, sides and centre stretched or repeated `repeat` times) and then into the image's
// atlas rectangle. The including file first defines its colour rule,
// `vec4 ui_tint(vec4 tint, vec4 texel)` (ui_tint.glsl is the engine's).
#include "ui_varying.glsl"
layout(location = 0) UI_VARYING vec2 v_uv;
layout(location = 1) UI_VARYING vec4 v_color;
layout(location = 2) flat UI_VARYING vec4 v_texture_slices;
layout(location = 3) flat UI_VARYING vec4 v_target_slices;
layout(location = 4) flat UI_VARYING vec4 v_repeat;
layout(location = 5) flat UI_VARYING vec4 v_atlas;

#ifdef VERTEX
layout(location = 0) in vec3 position;
layout(location = 1) in vec2 uv;
layout(location = 2) in vec4 color;
layout(location = 3) in vec4 texture_slices;  // dividing lines in the texture: left, top, right, bottom
layout(location = 4) in vec4 target_slices;   // the same over the node
layout(location = 5) in vec4 repeat;          // side x, side y, centre x, centre y
layout(location = 6) in vec4 atlas_rect;      // u min, v min, u max, v max
#include "view.glsl"
// The frame's globals sit at GL uniform binding 1 for a replacement that reads them; unused here.

void main() {
    v_uv = uv;
    v_color = color;
    v_texture_slices = texture_slices;
    v_target_slices = target_slices;
    v_repeat = repeat;
    v_atlas = atlas_rect;
    gl_Position = view.clip_from_world * vec4(position, 1.0);
}
#endif

#ifdef FRAGMENT
layout(binding = 0) uniform sampler2D slice_texture;
layout(location = 0) out vec4 out_color;

// A centre of no width (a node just as wide as its two corners) divides by no zero.
float map_axis(float p, float il, float ih, float tl, float th, float r) {
    if (p < il) return (p / il) * tl;
    if (ih < p) return th + ((p - ih) / (1.0 - ih)) * (1.0 - th);
    return tl + fract(r * (p - il) / max(ih - il, 1e-6)) * (th - tl);
}

void main() {
    bool centre = v_target_slices.x <= v_uv.x && v_uv.x <= v_target_slices.z && v_target_slices.y <= v_uv.y &&
                  v_uv.y <= v_target_slices.w;
    vec2 r = centre ? v_repeat.zw : v_repeat.xy;
    vec2 mapped = vec2(map_axis(v_uv.x, v_target_slices.x, v_target_slices.z, v_texture_slices.x, v_texture_slices.z, r.x),
                       map_axis(v_uv.y, v_target_slices.y, v_target_slices.w, v_texture_slices.y, v_texture_slices.w, r.y));
    vec2 atlas_uv = v_atlas.xy + mapped * (v_atlas.zw - v_atlas.xy);
    out_color = ui_tint(v_color, texture(slice_texture, atlas_uv));
}
#endif

// The interface-node pipeline's stages: plain and textured node quads, glyphs and borders. Each
// quad carries its node's size, corner radii and border widths, and each vertex its point relative
// to the node's centre, so the fragment stage cuts the rounded box (or the border ring) by signed
// distance. The output has straight alpha (the pipeline blends source alpha over one minus source
// alpha). The including file first defines its colour rule, `vec4 ui_tint(vec4 tint)` for plain
// quads and `vec4 ui_tint(vec4 tint, vec4 texel)` for textured ones (ui_tint.glsl is the engine's).
//   flags: 1 textured, 2 right vertex, 4 bottom vertex, 256 left border, 512 top border,
//          1024 right border, 2048 bottom border, 4096 drawn through a transform
// Built with UI_LOOKS the stages are those of box shadows and gradients instead (ui_looks_stages.glsl),
// under the same colour rule.
#ifdef UI_LOOKS
#include "ui_looks_stages.glsl"
#else
#include "ui_varying.glsl"
layout(location = 0) UI_VARYING vec2 v_uv;
layout(location = 1) UI_VARYING vec4 v_color;
layout(location = 2) flat UI_VARYING uint v_flags;
layout(location = 3) flat UI_VARYING vec4 v_radius;
layout(location = 4) flat UI_VARYING vec4 v_border;
layout(location = 5) flat UI_VARYING vec2 v_size;
layout(location = 6) UI_VARYING vec2 v_point;

#ifdef VERTEX
layout(location = 0) in vec3 position;
layout(location = 1) in vec2 uv;
layout(location = 2) in vec4 color;
layout(location = 3) in uint flags;
layout(location = 4) in vec4 radius;  // top left, top right, bottom right, bottom left
layout(location = 5) in vec4 border;  // left, top, right, bottom
layout(location = 6) in vec2 size;
layout(location = 7) in vec2 point;   // relative to the node's centre
#include "view.glsl"

void main() {
    v_uv = uv;
    v_color = color;
    v_flags = flags;
    v_radius = radius;
    v_border = border;
    v_size = size;
    v_point = point;
    gl_Position = view.clip_from_world * vec4(position, 1.0);
}
#endif

#ifdef FRAGMENT
layout(binding = 0) uniform sampler2D node_texture;
layout(location = 0) out vec4 out_color;

const uint TEXTURED = 1u;
const uint BORDER_LEFT = 256u, BORDER_TOP = 512u, BORDER_RIGHT = 1024u, BORDER_BOTTOM = 2048u;
const uint BORDER_ANY = BORDER_LEFT | BORDER_TOP | BORDER_RIGHT | BORDER_BOTTOM;
const uint TRANSFORMED = 4096u;

#include "ui_rounded_box.glsl"

// A quad that draws one side of a border covers the point only where that side is the nearest; a
// side without width divides by no zero, and on a tie every flagged nearest side covers the point.
bool nearest_border_active(vec2 p, vec2 size, vec4 width, uint flags) {
    if ((flags & BORDER_ANY) == BORDER_ANY) return true;
    vec2 o = clamp(p + 0.49999 * size, vec2(0.0), size);
    vec4 w = max(width, vec4(1e-6));
    float left = o.x / w.x, top = o.y / w.y, right = (size.x - o.x) / w.z, bottom = (size.y - o.y) / w.w;
    float m = min(min(left, top), min(right, bottom));
    return ((flags & BORDER_LEFT) != 0u && m == left) || ((flags & BORDER_TOP) != 0u && m == top) ||
           ((flags & BORDER_RIGHT) != 0u && m == right) || ((flags & BORDER_BOTTOM) != 0u && m == bottom);
}

void main() {
    vec4 texel = texture(node_texture, v_uv);
    vec4 color = (v_flags & TEXTURED) != 0u ? ui_tint(v_color, texel) : ui_tint(v_color);
    float inner = sd_inset_rounded_box(v_point, v_size, v_radius, v_border);
    if ((v_flags & TRANSFORMED) != 0u) inner = view_distance(inner);
    if ((v_flags & BORDER_ANY) != 0u) {
        float outer = sd_rounded_box(v_point, v_size, v_radius);
        if ((v_flags & TRANSFORMED) != 0u) outer = view_distance(outer);
        float d = max(outer, -inner);
#ifdef ANTI_ALIAS
        float t = outer < inner ? antialias(d) : 1.0 - step(0.0, d);
#else
        float t = 1.0 - step(0.0, d);
#endif
        float edge = nearest_border_active(v_point, v_size, v_border, v_flags) ? 1.0 : 0.0;
        out_color = vec4(color.rgb, clamp(color.a * t * edge, 0.0, 1.0));
    } else {
#ifdef ANTI_ALIAS
        float t = antialias(inner);
#else
        float t = 1.0 - step(0.0, inner);
#endif
        out_color = vec4(color.rgb, clamp(color.a * t, 0.0, 1.0));
    }
}
#endif
#endif  // UI_LOOKS

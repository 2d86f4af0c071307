#version 450 core
// The node interface's node shader, writing display-referred colour: tint and texel are each
// encoded to their display bytes and multiplied there, as the served game's interface multiplied
// bytes. The rounded-box shape and the borders are the node pipeline's own. Returns straight alpha.
//   view (group 0 binding 0)                  -> GL uniform binding 0
//   texture + sampler (group 1 bindings 0, 1) -> GL sampler binding 0
#ifdef VERTEX
layout(location = 0) in vec3 position;
layout(location = 1) in vec2 uv;
layout(location = 2) in vec4 color;
layout(location = 3) in uint flags;
layout(location = 4) in vec4 radius;  // top left, top right, bottom right, bottom left
layout(location = 5) in vec4 border;  // left, top, right, bottom
layout(location = 6) in vec2 size;
layout(location = 7) in vec2 point;
layout(std140, binding = 0) uniform View {
    mat4 clip_from_world;
    vec4 camera;
} view;
layout(location = 0) out vec2 v_uv;
layout(location = 1) out vec4 v_color;
layout(location = 2) flat out uint v_flags;
layout(location = 3) flat out vec4 v_radius;
layout(location = 4) flat out vec4 v_border;
layout(location = 5) flat out vec2 v_size;
layout(location = 6) out vec2 v_point;

void main() {
    gl_Position = view.clip_from_world * vec4(position, 1.0);
    v_uv = uv;
    v_color = color;
    v_flags = flags;
    v_radius = radius;
    v_border = border;
    v_size = size;
    v_point = point;
}
#endif

#ifdef FRAGMENT
layout(location = 0) in vec2 v_uv;
layout(location = 1) in vec4 v_color;
layout(location = 2) flat in uint v_flags;
layout(location = 3) flat in vec4 v_radius;
layout(location = 4) flat in vec4 v_border;
layout(location = 5) flat in vec2 v_size;
layout(location = 6) in vec2 v_point;
layout(location = 0) out vec4 out_color;

layout(binding = 0) uniform sampler2D node_texture;

const uint TEXTURED = 1u;
const uint BORDER_LEFT = 256u;
const uint BORDER_TOP = 512u;
const uint BORDER_RIGHT = 1024u;
const uint BORDER_BOTTOM = 2048u;
const uint BORDER_ALL = BORDER_LEFT | BORDER_TOP | BORDER_RIGHT | BORDER_BOTTOM;

vec3 linear_to_srgb(vec3 c) {
    vec3 lo = c * 12.92;
    vec3 hi = 1.055 * pow(max(c, vec3(0.0)), vec3(1.0 / 2.4)) - 0.055;
    return mix(hi, lo, lessThanEqual(c, vec3(0.0031308)));
}

// Signed distance to a rounded box centred at 0; the radius is picked by quadrant (y down).
float sd_rounded_box(vec2 p, vec2 size, vec4 r) {
    vec2 top_bottom = p.y > 0.0 ? r.wz : r.xy;  // bottom pair: bottom left, bottom right
    float rr = p.x > 0.0 ? top_bottom.y : top_bottom.x;
    vec2 q = abs(p) - 0.5 * size + rr;
    return length(max(q, vec2(0.0))) + min(max(q.x, q.y), 0.0) - rr;
}

float sd_inset_rounded_box(vec2 p, vec2 size, vec4 r, vec4 inset) {
    vec2 inner_size = size - inset.xy - inset.zw;
    vec2 inner_center = inset.xy + 0.5 * inner_size - 0.5 * size;
    vec2 inner_point = p - inner_center;
    float limit = 0.5 * min(inner_size.x, inner_size.y);
    vec4 ir = vec4(r.x - max(inset.x, inset.y),   // top left
                   r.y - max(inset.z, inset.y),   // top right
                   r.z - max(inset.z, inset.w),   // bottom right
                   r.w - max(inset.x, inset.w));  // bottom left
    ir = clamp(ir, vec4(0.0), vec4(max(limit, 0.0)));
    return sd_rounded_box(inner_point, inner_size, ir);
}

// Whether the edge nearest to the point carries a border flag.
float nearest_border_active(vec2 p, vec2 size, vec4 width, uint flags) {
    if ((flags & BORDER_ALL) == BORDER_ALL) return 1.0;
    vec2 o = clamp(p + 0.49999 * size, vec2(0.0), size);
    // A side without width never divides by zero; on a tie every flagged nearest side covers the
    // point, as in the engine's own node shader, so the two draw the same shape.
    vec4 d = vec4(o.x, o.y, size.x - o.x, size.y - o.y) / max(width, vec4(1e-6));
    float m = min(min(d.x, d.y), min(d.z, d.w));
    bool on = ((flags & BORDER_LEFT) != 0u && m == d.x) || ((flags & BORDER_TOP) != 0u && m == d.y) ||
              ((flags & BORDER_RIGHT) != 0u && m == d.z) || ((flags & BORDER_BOTTOM) != 0u && m == d.w);
    return on ? 1.0 : 0.0;
}

void main() {
    vec4 texel = texture(node_texture, v_uv);
    vec3 tint = linear_to_srgb(v_color.rgb);
    vec4 color = (v_flags & TEXTURED) != 0u ? vec4(tint * linear_to_srgb(texel.rgb), v_color.a * texel.a)
                                            : vec4(tint, v_color.a);
    float inner = sd_inset_rounded_box(v_point, v_size, v_radius, v_border);
    if ((v_flags & BORDER_ALL) != 0u) {
        float outer = sd_rounded_box(v_point, v_size, v_radius);
        float dist = max(outer, -inner);
#ifdef ANTI_ALIAS
        float t = outer < inner ? clamp(0.5 - dist, 0.0, 1.0) : 1.0 - step(0.0, dist);
#else
        float t = 1.0 - step(0.0, dist);
#endif
        float edge = nearest_border_active(v_point, v_size, v_border, v_flags);
        out_color = vec4(color.rgb, clamp(color.a * t * edge, 0.0, 1.0));
        return;
    }
#ifdef ANTI_ALIAS
    float t = clamp(0.5 - inner, 0.0, 1.0);
#else
    float t = 1.0 - step(0.0, inner);
#endif
    out_color = vec4(color.rgb, clamp(color.a * t, 0.0, 1.0));
}
#endif

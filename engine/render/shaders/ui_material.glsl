#version 450 core
// The vertex stage of interface materials: one quad over the node. The material's fragment stage
// receives uv (0…1 across the node, top left first), the node's size (physical pixels), its border
// widths (left, top, right, bottom) and corner radii (top left, top right, bottom right, bottom left).
// Materials read their uniform block at GL uniform binding 2 and their textures at their own units.
#ifdef VERTEX
layout(location = 0) in vec3 position;
layout(location = 1) in vec2 uv;
layout(location = 2) in vec2 size;
layout(location = 3) in vec4 border;
layout(location = 4) in vec4 radius;
#include "view.glsl"
layout(location = 0) out vec2 v_uv;
layout(location = 1) flat out vec2 v_size;
layout(location = 2) flat out vec4 v_border;
layout(location = 3) flat out vec4 v_radius;

void main() {
    v_uv = uv;
    v_size = size;
    v_border = border;
    v_radius = radius;
    gl_Position = view.clip_from_world * vec4(position, 1.0);
}
#endif

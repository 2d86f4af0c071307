#version 450 core
#extension GL_ARB_shader_draw_parameters : require
// The vertex stage of the sky dome, star dome, cloud layer and celestial quads: the standard mesh
// vertex without morphs or skinning, except that clip z is pinned to 0. Under reverse-Z that is
// depth 0 for any w, so with the greater-or-equal test a sky fragment survives only where the
// depth buffer still holds its clear value; the sky draws after the world without writing depth per
// fragment and keeps early depth rejection.
//
// GL bindings: view 0, meshes 1. Outputs: world position 0, normal 1, uv 2, vertex colour 3.

#ifdef VERTEX
layout(location = 0) in vec3 position;
layout(location = 1) in vec3 normal;
layout(location = 2) in vec2 uv;
#ifdef HAS_VERTEX_COLOR
layout(location = 5) in vec4 color;
#endif
#include "embedded://engine/render/shaders/mesh_view.glsl"
layout(location = 0) out vec3 v_world;
layout(location = 1) out vec3 v_normal;
layout(location = 2) out vec2 v_uv;
layout(location = 3) out vec4 v_color;

void main() {
    uint index = min(uint(gl_BaseInstanceARB) + uint(gl_InstanceID), uint(meshes.length()) - 1u);
    vec4 world = meshes[index].world_from_local * vec4(position, 1.0);
    v_world = world.xyz;
    v_normal = mat3(meshes[index].normal_from_local) * normal;
    v_uv = uv;
#ifdef HAS_VERTEX_COLOR
    v_color = color;
#else
    v_color = vec4(1.0);
#endif
    gl_Position = view.clip_from_world * world;
    gl_Position.z = 0.0;
}
#endif

#version 450 core
#extension GL_ARB_shader_draw_parameters : require
// The standard material: base colour (times vertex colour and base texture), alpha modes opaque,
// mask (CUTOFF) and blend, one directional light over an ambient term unless UNLIT. Vertex inputs
// sit at the engine's fixed locations; a mesh without one gets its neutral value (HAS_* off).
#ifdef VERTEX
layout(location = 0) in vec3 position;
#ifdef HAS_NORMAL
layout(location = 1) in vec3 normal;
#endif
#ifdef HAS_UV
layout(location = 2) in vec2 uv;
#endif
#ifdef HAS_COLOR
layout(location = 5) in vec4 color;
#endif
#include "mesh_view.glsl"
layout(location = 0) out vec3 v_normal;
layout(location = 1) out vec2 v_uv;
layout(location = 2) out vec4 v_color;

void main() {
    // The index comes from the draw: keep it inside the buffer.
    uint index = min(uint(gl_BaseInstanceARB) + uint(gl_InstanceID), uint(meshes.length()) - 1u);
    MeshData mesh = meshes[index];
    vec4 world = mesh.world_from_local * vec4(position, 1.0);
    gl_Position = view.clip_from_world * world;
#ifdef HAS_NORMAL
    v_normal = mat3(mesh.normal_from_local) * normal;
#else
    v_normal = vec3(0.0, 0.0, 1.0);
#endif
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
}
#endif

#ifdef FRAGMENT
layout(location = 0) in vec3 v_normal;
layout(location = 1) in vec2 v_uv;
layout(location = 2) in vec4 v_color;
layout(location = 0) out vec4 out_color;
layout(std140, binding = 2) uniform Material {
    vec4 base_color;
    vec4 params;  // x: alpha cutoff
} material;
layout(std140, binding = 4) uniform Lights {
    vec4 direction;  // towards the light
    vec4 color;
    vec4 ambient;
} lights;
#ifdef HAS_TEXTURE
layout(binding = 3) uniform sampler2D base_texture;
#endif

void main() {
    vec4 c = material.base_color * v_color;
#ifdef HAS_TEXTURE
    c *= texture(base_texture, v_uv);
#endif
#ifdef ALPHA_MASK
    if (c.a < material.params.x) discard;
    c.a = 1.0;
#endif
#ifndef UNLIT
    float d = max(dot(normalize(v_normal), normalize(lights.direction.xyz)), 0.0);
    c.rgb *= lights.ambient.rgb + lights.color.rgb * d;
#endif
#ifdef OPAQUE
    c.a = 1.0;
#endif
    out_color = c;
}
#endif

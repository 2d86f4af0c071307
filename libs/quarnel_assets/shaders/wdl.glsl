#version 450 core
#extension GL_ARB_shader_draw_parameters : require
// The low-detail horizon: untextured and unlit, the flat scene fog colour (white with fog off),
// starting 33 yards inside the far-clip wall and pinned in depth just behind anything the detailed
// world draws on the wall, yet in front of the sky at depth 0.
//
// GL bindings: view 0, meshes 1, the shared light buffer 6.

#ifdef MISSING_ATTRIBUTE
#error "wdl: the mesh lacks an attribute this shader reads"
#endif

#include "game_light.glsl"

const float kOverlap = 33.0;
const float kDepthPush = 0.999;

#ifdef VERTEX
layout(location = 0) in vec3 position;
#include "embedded://engine/render/shaders/mesh_view.glsl"
layout(location = 0) out float v_eye_depth;
layout(location = 1) flat out float v_wall_depth;

void main() {
    uint index = min(uint(gl_BaseInstanceARB) + uint(gl_InstanceID), uint(meshes.length()) - 1u);
    vec4 world = meshes[index].world_from_local * vec4(position, 1.0);
    gl_Position = view.clip_from_world * world;
    v_eye_depth = gl_Position.w;
    // The projection's w row is the eye depth as a function of the world point: its gradient is the
    // view direction, so the point on the wall straight ahead is camera + g × far / |g|².
    mat4 m = view.clip_from_world;
    vec3 g = vec3(m[0][3], m[1][3], m[2][3]);
    float far_clip = game_light.fog_params.w;
    v_wall_depth = 1.0;
    if (far_clip > 0.0 && dot(g, g) > 0.0) {
        vec4 wall = m * vec4(view.camera.xyz + g * (far_clip / dot(g, g)), 1.0);
        v_wall_depth = wall.z / wall.w;
    }
}
#endif

#ifdef FRAGMENT
layout(location = 0) in float v_eye_depth;
layout(location = 1) flat in float v_wall_depth;
layout(location = 0) out vec4 out_color;

void main() {
    float far_clip = game_light.fog_params.w;
    if (far_clip > 0.0 && v_eye_depth < far_clip - kOverlap) discard;
    vec3 c = game_light.fog_color.w > 0.5 ? game_light.fog_color.rgb : vec3(1.0);
    out_color = vec4(c, 1.0);
    gl_FragDepth = far_clip > 0.0 ? min(gl_FragCoord.z, kDepthPush * v_wall_depth) : gl_FragCoord.z;
}
#endif

#version 450 core
#extension GL_ARB_shader_draw_parameters : require
// Terrain cells: up to four tiled ground layers splatted by the chunk's alpha map, lit per vertex
// the way fixed-function terrain was (ambient, sun, the three nearest point lights, a sun specular
// masked by the texture's sheen alpha), darkened by the baked shadow map, fogged linearly on the
// planar eye depth. Colour stays in raw gamma bytes throughout.
//
// GL bindings: view 0, meshes 1, terrain parameters 5, the shared light buffer 6, layer array unit
// 4, alpha array unit 5, shadow array unit 7.

#ifdef MISSING_ATTRIBUTE
#error "terrain: the mesh lacks an attribute this shader reads"
#endif

#include "game_light.glsl"

layout(std140, binding = 5) uniform TerrainParams {
    vec4 params;  // x: layer repetitions per chunk
} terrain;

#ifdef VERTEX
layout(location = 0) in vec3 position;
layout(location = 1) in vec3 normal;
layout(location = 2) in vec2 uv;
layout(location = 3) in vec2 uv_1;
layout(location = 5) in vec4 color;
#include "embedded://engine/render/shaders/mesh_view.glsl"

layout(location = 0) out vec3 v_primary;
layout(location = 1) out vec3 v_specular;
layout(location = 2) out vec2 v_uv;
layout(location = 3) flat out vec2 v_maps;
layout(location = 4) flat out vec4 v_layers;
layout(location = 5) out float v_eye_depth;

const float kCell = 533.33333 / 16.0;
const float kHalf = 32.0 * 533.33333;
const float kReach = 33.570166;

void main() {
    uint index = min(uint(gl_BaseInstanceARB) + uint(gl_InstanceID), uint(meshes.length()) - 1u);
    MeshData mesh = meshes[index];
    vec4 world = mesh.world_from_local * vec4(position, 1.0);
    gl_Position = view.clip_from_world * world;
    // A perspective projection's w is the planar eye depth.
    v_eye_depth = gl_Position.w;

    vec3 n = normalize(mat3(mesh.normal_from_local) * normal);
    vec3 L = -normalize(game_light.light_sun.xyz);
    vec3 V = normalize(view.camera.xyz - world.xyz);
    vec3 H = normalize(L + V);
    v_specular = clamp(game_light.light_spec.rgb * pow(max(dot(n, H), 0.0), game_light.light_spec.w), 0.0, 1.0);

    // The three nearest point lights around the centre of the chunk under this vertex.
    vec2 cell_index = floor((vec2(kHalf) + world.xz) / kCell);
    vec3 anchor = vec3((cell_index.x + 0.5) * kCell - kHalf, world.y, (cell_index.y + 0.5) * kCell - kHalf);
    int count = clamp(int(game_light.point_count.x), 0, 256);
    int best[3] = int[3](-1, -1, -1);
    float best_d[3] = float[3](3.4e38, 3.4e38, 3.4e38);
    for (int i = 0; i < count; ++i) {
        vec3 p = game_light.points[2 * i].xyz;
        vec3 d = p - anchor;
        if (max(abs(d.x), abs(d.z)) > kReach) continue;
        float dd = dot(d, d);
        // Strictly nearer only: on a tie the earlier light keeps its place.
        if (dd < best_d[0]) {
            best_d[2] = best_d[1]; best[2] = best[1];
            best_d[1] = best_d[0]; best[1] = best[0];
            best_d[0] = dd; best[0] = i;
        } else if (dd < best_d[1]) {
            best_d[2] = best_d[1]; best[2] = best[1];
            best_d[1] = dd; best[1] = i;
        } else if (dd < best_d[2]) {
            best_d[2] = dd; best[2] = i;
        }
    }
    vec3 points_sum = vec3(0.0);
    for (int k = 0; k < 3; ++k) {
        if (best[k] < 0) continue;
        vec3 to_light = game_light.points[2 * best[k]].xyz - world.xyz;
        float d = length(to_light);
        vec3 dir = to_light / max(d, 1e-4);
        points_sum += game_light.points[2 * best[k] + 1].rgb * max(dot(n, dir), 0.0) / (0.7 * d + 0.03 * d * d);
    }
    v_primary = clamp(game_light.light_ambient.rgb + game_light.light_diffuse.rgb * max(dot(n, L), 0.0) + points_sum, 0.0, 1.0);
    v_uv = uv;
    v_maps = uv_1;
    v_layers = color;
}
#endif

#ifdef FRAGMENT
// The view block for its mip bias (camera.w), which every texture sample here adds.
#include "embedded://engine/render/shaders/view.glsl"
layout(location = 0) in vec3 v_primary;
layout(location = 1) in vec3 v_specular;
layout(location = 2) in vec2 v_uv;
layout(location = 3) flat in vec2 v_maps;
layout(location = 4) flat in vec4 v_layers;
layout(location = 5) in float v_eye_depth;
layout(location = 0) out vec4 out_color;

layout(binding = 4) uniform sampler2DArray layer_array;
layout(binding = 5) uniform sampler2DArray alpha_array;
layout(binding = 7) uniform sampler2DArray shadow_array;

void main() {
    float far_clip = game_light.fog_params.w;
    if (far_clip > 0.0 && v_eye_depth > far_clip) discard;

    // Layer indices come from vertex data: keep them inside the arrays.
    float layer_top = float(textureSize(layer_array, 0).z - 1);
    vec4 layers = clamp(floor(v_layers + 0.5), 0.0, layer_top);
    float alpha_index = clamp(floor(v_maps.x + 0.5), 0.0, float(textureSize(alpha_array, 0).z - 1));
    vec2 tiled = v_uv * terrain.params.x;
    vec4 t0 = texture(layer_array, vec3(tiled, layers.x), view.camera.w);
    vec4 t1 = texture(layer_array, vec3(tiled, layers.y), view.camera.w);
    vec4 t2 = texture(layer_array, vec3(tiled, layers.z), view.camera.w);
    vec4 t3 = texture(layer_array, vec3(tiled, layers.w), view.camera.w);
    // Kept half a texel in, so a repeating sampler never wraps across the chunk edge.
    vec2 alpha_uv = clamp(v_uv, vec2(0.5 / 64.0), vec2(1.0 - 0.5 / 64.0));
    vec4 a = texture(alpha_array, vec3(alpha_uv, alpha_index));
    vec4 splat = mix(mix(mix(t0, t1, a.r), t2, a.g), t3, a.b);

    float lit = 1.0;
    if (v_maps.y >= 0.0) {
        float shadow_index = clamp(floor(v_maps.y + 0.5), 0.0, float(textureSize(shadow_array, 0).z - 1));
        lit = 1.0 - textureLod(shadow_array, vec3(alpha_uv, shadow_index), 0.0).r;
    }
    vec3 result = clamp(splat.rgb * v_primary * (0.3 * lit + 0.7) + v_specular * splat.a * lit, 0.0, 1.0);
    if (game_light.fog_color.w > 0.5) {
        float start = game_light.fog_params.x, end = game_light.fog_params.y;
        float f = clamp((end - v_eye_depth) / max(end - start, 0.001), 0.0, 1.0);
        result = mix(game_light.fog_color.rgb, result, f);
    }
    out_color = vec4(result, 1.0);
}
#endif

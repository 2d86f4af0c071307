#version 450 core
#extension GL_ARB_shader_draw_parameters : require
// Liquid surfaces, one arm per renderer: terrain water tinted by a depth swatch built from the
// zone's water colours, WMO exterior water lit by the sun, unlit WMO interior pools, and opaque
// fullbright magma and slime. Every arm flips its animation frame at 24 per second and fogs
// linearly on the planar eye depth.
//
// GL bindings: view 0, meshes 1, liquid parameters 5, the shared light buffer 6, frame array unit 4.

#ifdef MISSING_ATTRIBUTE
#error "liquid: the mesh lacks an attribute this shader reads"
#endif

#include "game_light.glsl"

layout(std140, binding = 5) uniform LiquidParams {
    vec4 kind;   // fullbright, ocean, interior fog allowed, sheen shininess
    vec4 path;   // x: 0 terrain, 1 WMO exterior, 2 WMO interior
    vec4 anim;   // y frame count, z scroll, w clock enable
    vec4 clock;  // x: seconds
} liquid;

#ifdef VERTEX
layout(location = 0) in vec3 position;
layout(location = 1) in vec3 normal;
layout(location = 2) in vec2 uv;
layout(location = 3) in vec2 uv_1;
#ifdef HAS_COLOR
layout(location = 5) in vec4 color;
#endif
#include "embedded://engine/render/shaders/mesh_view.glsl"
layout(location = 0) out vec3 v_normal;
layout(location = 1) out vec2 v_uv;
layout(location = 2) out float v_depth;
layout(location = 3) out vec4 v_color;
layout(location = 4) out vec3 v_sheen;
layout(location = 5) out float v_eye_depth;
layout(location = 6) flat out uint v_interior_fog;

void main() {
    uint index = min(uint(gl_BaseInstanceARB) + uint(gl_InstanceID), uint(meshes.length()) - 1u);
    MeshData mesh = meshes[index];
    vec4 world = mesh.world_from_local * vec4(position, 1.0);
    gl_Position = view.clip_from_world * world;
    v_eye_depth = gl_Position.w;
    vec3 n = normalize(mat3(mesh.normal_from_local) * normal);
    vec3 L = -normalize(game_light.light_sun.xyz);
    vec3 V = normalize(view.camera.xyz - world.xyz);
    vec3 H = normalize(L + V);
    v_sheen = game_light.light_spec.rgb * pow(max(dot(n, H), 0.0), max(liquid.kind.w, 1.0));
    v_normal = n;
    v_uv = uv;
    v_depth = uv_1.x;
#ifdef HAS_COLOR
    v_color = color;
#else
    v_color = vec4(1.0);
#endif
    v_interior_fog = (mesh.tag.x >> 30) & 1u;
}
#endif

#ifdef FRAGMENT
// The view block for its mip bias (camera.w), which every texture sample here adds.
#include "embedded://engine/render/shaders/view.glsl"
layout(location = 0) in vec3 v_normal;
layout(location = 1) in vec2 v_uv;
layout(location = 2) in float v_depth;
layout(location = 3) in vec4 v_color;
layout(location = 4) in vec3 v_sheen;
layout(location = 5) in float v_eye_depth;
layout(location = 6) flat in uint v_interior_fog;
layout(location = 0) out vec4 out_color;
layout(binding = 4) uniform sampler2DArray frames;

vec3 fog(vec3 c) {
    bool interior = liquid.kind.z > 0.5 && v_interior_fog != 0u;
    vec4 fc = interior ? game_light.wmo_fog_color : game_light.fog_color;
    vec4 fp = interior ? game_light.wmo_fog_params : game_light.fog_params;
    if (fc.w <= 0.5) return c;
    float f = clamp((fp.y - v_eye_depth) / max(fp.y - fp.x, 0.001), 0.0, 1.0);
    return mix(fc.rgb, c, f);
}

// Row i of the 64-row swatch between the shallow and the deep colour, in byte steps. Row 63 stops
// short of the deep colour; the ocean's row 63 is 90 % of that row, fully opaque.
vec4 swatch_row(vec4 c0, vec4 c1, float i, bool ocean) {
    vec4 row = c0 + floor(i * (c1 - c0) / 64.0);
    if (ocean && i >= 63.0) row = vec4(floor(row.rgb * 0.9), 255.0);
    return row / 255.0;
}

void main() {
    float far_clip = game_light.fog_params.w;
    if (far_clip > 0.0 && v_eye_depth > far_clip) discard;
    float t = liquid.anim.w * liquid.clock.x;
    float count = max(floor(liquid.anim.y), 1.0);
    float frame = floor(t * 24.0);
    // Written out, not %: the clock may run backwards to a negative time.
    frame = frame - count * floor(frame / count);
    frame = clamp(frame, 0.0, float(textureSize(frames, 0).z - 1));
    vec2 uv = v_uv;
    uv.y += liquid.anim.z * fract(t / 10.0);
    vec4 detail = texture(frames, vec3(uv, frame), view.camera.w);
    if (liquid.kind.x > 0.5) {
        out_color = vec4(fog(detail.rgb), 1.0);
        return;
    }
    float depth = clamp(v_depth, 0.0, 1.0);
    bool ocean = liquid.kind.y > 0.5;
    vec4 shallow = ocean ? game_light.water[2] : game_light.water[0];
    vec4 deep = ocean ? game_light.water[3] : game_light.water[1];
    float vertex_alpha = mix(shallow.a, deep.a, depth);
    vec3 L = -normalize(game_light.light_sun.xyz);
    vec3 n = normalize(v_normal);
    if (liquid.path.x > 1.5) {
        vec3 c = clamp(v_color.rgb + detail.rgb, 0.0, 1.0);
        out_color = vec4(fog(c), clamp(vertex_alpha + detail.a, 0.0, 1.0));
        return;
    }
    vec3 primary = clamp(game_light.light_ambient.rgb + game_light.light_diffuse.rgb * max(dot(n, L), 0.0), 0.0, 1.0);
    if (liquid.path.x > 0.5) {
        vec3 c = primary * deep.rgb + detail.rgb + v_sheen * detail.a;
        out_color = vec4(fog(c), vertex_alpha);
        return;
    }
    vec4 c0 = vec4(floor(shallow.rgb * 255.0 + 0.5), floor(shallow.a * 255.0));
    vec4 c1 = vec4(floor(deep.rgb * 255.0 + 0.5), floor(deep.a * 255.0));
    float s = clamp(depth * 64.0 - 0.5, 0.0, 63.0);
    float i0 = floor(s);
    vec4 swatch = mix(swatch_row(c0, c1, i0, ocean), swatch_row(c0, c1, min(i0 + 1.0, 63.0), ocean), s - i0);
    vec3 c = primary * swatch.rgb + detail.rgb + (v_sheen + 0.25) * detail.a;
    out_color = vec4(fog(c), swatch.a);
}
#endif

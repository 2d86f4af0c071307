#version 450 core
#extension GL_ARB_shader_draw_parameters : require
// Models, WMO groups and ground clutter. Lights and fogs in gamma space on the texel bytes as
// authored: M2 batches with the sun's spherical-harmonics lobe, WMO surfaces and clutter with a
// clamped ambient-plus-diffuse term, interior props and scene rigs with their light probe; per-batch
// fog colour policies; raw gamma out.
//
// GL bindings: view 0, meshes 1, standard material 2 (base colour, cutoff), base texture unit 3,
// model parameters 5, the shared light buffer 6. Joint index/weight at locations 6/7, the merged
// fade sphere at 8 and its probe slot at 9.

#ifdef MISSING_ATTRIBUTE
#error "game_model: the mesh lacks an attribute this variant reads"
#endif

#include "game_light.glsl"

layout(std140, binding = 5) uniform ModelParams {
    vec4 clutter_fade;  // ramp start, ramp end, marker bits, clutter flag
    vec4 model_flags;   // WMO surface, fade twin, interior, unlit fullbright
    vec4 sun_scale;     // shade selector, WMO batch order, uv offset
    vec4 tint;          // rgb, interior batch class
    vec4 sidn;          // night glow rgb, WINDOW
    vec4 anim_slots;    // uv scroll, tint delta, texture affine, tile clip rows
} model;

const uint kNoDepthWrite = 1u, kAdditive = 4u, kOpaque = 8u, kMod = 128u, kMod2x = 256u, kPrime = 512u,
           kTwinCut = 1024u, kFarCopy = 2048u, kEnvMap = 4096u;

uint marker_bits() { return uint(max(model.clutter_fade.z, 0.0)); }
// Rows named by data: kept inside their tables, since GL does not bound storage reads.
vec4 matanim_row(float r) { return game_light.matanim[clamp(int(r), 0, 2047)]; }
uint rig_slot(uint tag) { return min((tag >> 19) & 0x7FFu, 2047u); }
vec4 probe_row(uint slot, int r) { return game_light.prop_probes[min(slot, 8191u) * 7u + uint(r)]; }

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
#ifdef QUARNEL_RIG_SKIN
layout(location = 6) in uvec4 joint_index;
layout(location = 7) in vec4 joint_weight;
#endif
#ifdef QUARNEL_MERGED_FADE
layout(location = 8) in vec4 fade_sphere;
#endif
#ifdef QUARNEL_MERGED_SLOT
layout(location = 9) in uint merged_slot;
#endif
#include "embedded://engine/render/shaders/mesh_view.glsl"

layout(location = 0) out vec3 v_normal;
layout(location = 1) out vec2 v_uv;
layout(location = 2) out vec4 v_color;
layout(location = 3) out vec3 v_world;
layout(location = 4) out vec3 v_points;
layout(location = 5) out float v_eye_depth;
layout(location = 6) out float v_merged_fade;
layout(location = 7) flat out uint v_tag;
layout(location = 8) flat out uint v_slot;

const float kCell = 533.33333 / 16.0;
const float kHalf = 32.0 * 533.33333;

vec3 safe_normalize(vec3 v) { return dot(v, v) <= 1e-12 ? vec3(0.0) : normalize(v); }

// Sphere-map coordinates from the reflection of the eye ray in view space: P the view position
// (the view's rotation of the camera-relative position), N the view normal.
vec2 env_map_uv(vec3 view_pos, vec3 n) {
    vec3 N = safe_normalize(mat3(view.view_from_world) * n);
    vec3 R = safe_normalize(view_pos - 2.0 * dot(view_pos, N) * N);
    return R.xy * 0.5 + 0.5;
}

void main() {
    uint index = min(uint(gl_BaseInstanceARB) + uint(gl_InstanceID), uint(meshes.length()) - 1u);
    MeshData mesh = meshes[index];
    uint tag = mesh.tag.x;
    uint bits = marker_bits();
    vec3 n_in = vec3(0.0, 0.0, 1.0);
#ifdef HAS_NORMAL
    n_in = normal;
#endif
#ifdef QUARNEL_RIG_SKIN
    // Three palette rows per bone (a 3 × 4 affine) from the rig's base row, measured from the
    // rig origin.
    // The slot's word holds the rig's first bone (low 17 bits) and its bone count (above them);
    // a joint past the rig's last bone takes the last one.
    uint slot = rig_slot(tag);
    uint word = game_light.rig_table[slot / 4u][slot % 4u];
    uint base = word & 0x1FFFFu;
    uint count = word >> 17u;
    mat4 frame = mat4(0.0);
    for (int j = 0; j < 4; ++j) {
        uint joint = min(uint(joint_index[j]), count == 0u ? 0u : count - 1u);
        uint bone = min(base + joint, 131071u) * 3u;
        mat4 rows = mat4(game_light.palettes[bone], game_light.palettes[bone + 1u], game_light.palettes[bone + 2u], vec4(0, 0, 0, 1));
        frame += transpose(rows) * joint_weight[j];
    }
    frame[3].w = 1.0;
    vec3 origin = game_light.rig_origin[slot].xyz;
    vec3 local = (frame * vec4(position, 1.0)).xyz;
    mat3 m3 = mat3(frame);
    // The inverse transpose by the adjugate: no division, so a degenerate frame stays finite.
    mat3 adj = mat3(cross(m3[1], m3[2]), cross(m3[2], m3[0]), cross(m3[0], m3[1]));
    vec3 n = safe_normalize(adj * n_in);
#else
    // The mesh's world matrix with its translation taken out as the frame origin.
    vec3 origin = mesh.world_from_local[3].xyz;
    vec3 local = mat3(mesh.world_from_local) * position;
    vec3 n = safe_normalize(mat3(mesh.normal_from_local) * n_in);
#endif
    vec3 anchor = origin;
    // Composed relative to the camera: no single-precision product mixes a world position far
    // from the origin with the view transform, which only turns the small offset.
    vec3 p_cam = local + (origin - view.camera.xyz);
    vec3 world = p_cam + view.camera.xyz;
    vec3 view_pos = mat3(view.view_from_world) * p_cam;
    gl_Position = view.clip_from_view * vec4(view_pos, 1.0);
    v_eye_depth = gl_Position.w;
    // A later WMO batch wins the greater-or-equal test by n units in the last place.
    gl_Position.z *= 1.0 + model.sun_scale.y * 1.1920929e-7;
#ifdef QUARNEL_SKY_DEPTH
    gl_Position.z = 0.0;
#endif
    v_merged_fade = 1.0;
#ifdef QUARNEL_MERGED_FADE
    {
        float radius = fade_sphere.w;
        if (radius <= 7.0) {
            float d = length(view.camera.xz - fade_sphere.xz);
            float start = radius <= 0.5 ? 40.0 : (radius <= 2.5 ? 100.0 : 150.0);
            float range = radius <= 0.5 ? 10.0 : (radius <= 2.5 ? 25.0 : 50.0);
            v_merged_fade = clamp(1.0 - ((d - radius) - start) / range, 0.0, 1.0);
            if (v_merged_fade <= 0.0) gl_Position = vec4(0.0, 0.0, 2.0, 1.0);
        }
    }
#endif
    v_slot = 0u;
#ifdef QUARNEL_MERGED_SLOT
    v_slot = merged_slot;
#endif
    bool clutter = model.clutter_fade.w > 0.5;
    bool wmo = model.model_flags.x > 0.5;
    bool interior = model.model_flags.z > 0.5;
    v_points = vec3(0.0);
    if (!wmo && !interior) {
        if (clutter) {
            vec2 cell_index = floor((vec2(kHalf) + world.xz) / kCell);
            anchor = vec3((cell_index.x + 0.5) * kCell - kHalf, world.y, (cell_index.y + 0.5) * kCell - kHalf);
        }
        int count = clamp(int(game_light.point_count.x), 0, 256);
        int best[3] = int[3](-1, -1, -1);
        float best_d[3] = float[3](3.4e38, 3.4e38, 3.4e38);
        for (int i = 0; i < count; ++i) {
            vec4 p = game_light.points[2 * i];
            vec3 d = p.xyz - anchor;
            float dd = dot(d, d);
            if (dd > p.w * p.w) continue;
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
        for (int k = 0; k < 3; ++k) {
            if (best[k] < 0) continue;
            vec3 to_light = game_light.points[2 * best[k]].xyz - world;
            float d = length(to_light);
            vec3 dir = to_light / max(d, 1e-4);
            v_points += game_light.points[2 * best[k] + 1].rgb * max(dot(n, dir), 0.0) / max(0.7 * d + 0.03 * d * d, 1e-6);
        }
    }
    v_normal = n;
    v_world = world;
    v_tag = tag;
#ifdef HAS_UV
    v_uv = uv;
#else
    v_uv = vec2(0.0);
#endif
    if ((bits & kEnvMap) != 0u) v_uv = env_map_uv(view_pos, n);
#ifdef HAS_COLOR
    v_color = color;
#else
    v_color = vec4(1.0);
#endif
}
#endif

#ifdef FRAGMENT
// The view block for its mip bias (camera.w), which every texture sample here adds.
#include "embedded://engine/render/shaders/view.glsl"
layout(location = 0) in vec3 v_normal;
layout(location = 1) in vec2 v_uv;
layout(location = 2) in vec4 v_color;
layout(location = 3) in vec3 v_world;
layout(location = 4) in vec3 v_points;
layout(location = 5) in float v_eye_depth;
layout(location = 6) in float v_merged_fade;
layout(location = 7) flat in uint v_tag;
layout(location = 8) flat in uint v_slot;
layout(location = 0) out vec4 out_color;
layout(std140, binding = 2) uniform Material {
    vec4 base_color;
    vec4 params;  // x: alpha cutoff
} material;
#ifdef HAS_TEXTURE
layout(binding = 3) uniform sampler2D base_texture;
#endif

vec3 sh_lobe(vec3 n, float intensity) {
    vec4 q = vec4(n.x * n.y, n.y * n.z, n.z * n.z, n.x * n.z);
    float band = n.x * n.x - n.y * n.y;
    vec3 c10[3] = vec3[3](game_light.sh_c10_r.xyz, game_light.sh_c10_g.xyz, game_light.sh_c10_b.xyz);
    vec4 c13[3] = vec4[3](game_light.sh_c13_r, game_light.sh_c13_g, game_light.sh_c13_b);
    vec3 amb = vec3(game_light.sh_c10_r.w, game_light.sh_c10_g.w, game_light.sh_c10_b.w);
    vec3 r;
    for (int c = 0; c < 3; ++c)
        r[c] = amb[c] + intensity * game_light.grade[c + 1] + intensity * (dot(c10[c], n) + dot(c13[c], q) + game_light.sh_c16[c] * band);
    return clamp(r, 0.0, 1.0);
}

vec3 probe_light(uint slot, vec3 n) {
    vec4 q = vec4(n.x * n.y, n.y * n.z, n.z * n.z, n.x * n.z);
    float band = n.x * n.x - n.y * n.y;
    vec4 row6 = probe_row(slot, 6);
    vec3 r;
    for (int c = 0; c < 3; ++c) r[c] = dot(probe_row(slot, c), vec4(n, 1.0)) + dot(probe_row(slot, 3 + c), q) + row6[c] * band;
    return clamp(r, 0.0, 1.0);
}

void main() {
    uint bits = marker_bits();
    uint tag = v_tag;
    uint slot = rig_slot(tag);
    bool wmo = model.model_flags.x > 0.5;
    bool clutter = model.clutter_fade.w > 0.5;
    bool interior = model.model_flags.z > 0.5;
    bool unlit = model.model_flags.w > 0.5;
    float selector = model.sun_scale.x;
    float klass = model.tint.w;

    if (model.anim_slots.w > 0.5) {
        vec4 clip = matanim_row(model.anim_slots.w);
        if (gl_FragCoord.x < clip.x || gl_FragCoord.y < clip.y || gl_FragCoord.x > clip.z || gl_FragCoord.y > clip.w) discard;
    }
    float far_clip = game_light.fog_params.w;
    if (far_clip > 0.0 && v_eye_depth > far_clip) discard;
#ifdef QUARNEL_WATER_CLIP
    {
        vec4 pair = game_light.water_clip[slot / 2u];
        vec2 clip = (slot % 2u) == 0u ? pair.xy : pair.zw;
        float side = clip.y;
        if (side != 0.0) {
            if ((bits & kFarCopy) != 0u) side = -side;
            if (side * (v_world.y - clip.x) < 0.0) discard;
        }
    }
#endif
    vec2 uv = v_uv;
    if ((bits & kEnvMap) == 0u) {
        vec2 t = uv + model.sun_scale.zw + matanim_row(model.anim_slots.x).xy;
        vec4 aff = matanim_row(model.anim_slots.z);
        float ct = aff.x + 1.0, st = aff.y;
        vec2 d = (t - 0.5) * vec2(aff.z + 1.0, aff.w + 1.0);
        uv = 0.5 + vec2(d.x * ct - d.y * st, d.x * st + d.y * ct);
    }
    vec4 texel = vec4(1.0);
#ifdef HAS_TEXTURE
    texel = texture(base_texture, uv, view.camera.w + (clutter ? 0.25 : 0.0));
#endif
    vec4 base = material.base_color * texel * v_color;
#if defined(HAS_COLOR)
    if (wmo) base.a = material.base_color.a * texel.a;
#endif
    if (clutter) {
        base = texel * v_color;
        float u = (v_eye_depth - model.clutter_fade.x) / max(model.clutter_fade.y - model.clutter_fade.x, 0.001);
        base.a *= clamp((254.0 - 256.0 * u) / 255.0, 0.0, 252.0 / 255.0);
    }
    uint payload = tag & 0x3FFFFFFFu;
    float fade = payload == 0u ? 1.0 : float(payload & 63u) / 63.0;
    fade *= v_merged_fade;
    uint tint_word = game_light.rig_tint[slot / 4u][slot % 4u];
    vec3 body = tint_word == 0u ? vec3(1.0) : vec3((tint_word >> 16) & 255u, (tint_word >> 8) & 255u, tint_word & 255u) / 255.0;
    if ((bits & kTwinCut) != 0u && base.a < 224.0 / 255.0) discard;
    float alpha = base.a * fade;
#ifdef ALPHA_MASK
    if (alpha < material.params.x) discard;
#endif

    vec3 n = v_normal;
    vec3 L = -normalize(game_light.light_sun.xyz);
    float ndl = max(dot(n, L), 0.0);
    vec3 plain = clamp(game_light.light_ambient.rgb + game_light.light_diffuse.rgb * ndl, 0.0, 1.0);
    float ground = (tag >> 6) & 255u;
    bool prop = interior && !wmo;
    float shade = prop ? 0.0 : ground / 255.0;
    float intensity = (selector >= 0.5 && selector < 0.85) ? 1.0 : min(2.5 - 2.0 * max(selector < 0.5 ? 1.0 : 0.0, shade), 1.0);
    vec3 exterior = (game_light.light_sun.w > 0.5 && !clutter && !wmo) ? sh_lobe(n, intensity) : plain;
    vec3 wmo_interior = plain;
    if (model.sidn.w > 0.5) {
        vec3 mid = (game_light.light_ambient.rgb + game_light.light_diffuse.rgb) * 0.5;
        wmo_interior = clamp(mid + 16.0 / 255.0 + mid * ndl, 0.0, 1.0);
    }
    if (klass > 1.5) wmo_interior = mix(vec3(1.0), wmo_interior, v_color.a);
    else if (klass > 0.5) wmo_interior = vec3(1.0);
    uint probe_slot = v_slot;
#ifndef QUARNEL_MERGED_SLOT
    probe_slot = (tag >> 6) & 0x1FFFu;
#endif
    vec3 light;
    if (selector >= 1.5) light = probe_light(probe_slot, n);
    else if (interior) light = wmo ? wmo_interior : probe_light(probe_slot, n);
    else light = exterior;

    vec3 glow = model.sidn.rgb * game_light.grade.x;
    if (klass > 1.5) glow *= v_color.a;
    else if (klass > 0.5) glow = vec3(0.0);
    vec3 highlight = (tag & 0x80000000u) != 0u ? game_light.light_ambient.rgb : vec3(0.0);

    vec3 tint = model.tint.rgb + matanim_row(model.anim_slots.y).rgb;
    vec3 albedo = base.rgb * tint;
    vec3 colour;
    bool has_vc = false;
#ifdef HAS_COLOR
    has_vc = true;
#endif
    if ((bits & (kMod | kMod2x)) != 0u && !wmo) {
        colour = base.rgb;
    } else if (unlit) {
        if (wmo) colour = albedo * body;
        else {
            vec3 constant = has_vc ? v_color.rgb * tint : tint;
            vec3 tex = has_vc ? base.rgb / max(v_color.rgb, vec3(1.0 / 255.0)) : base.rgb;
            colour = tex * clamp(constant * body + highlight, 0.0, 1.0);
        }
    } else if (wmo && has_vc) {
        vec3 tex = base.rgb / max(v_color.rgb, vec3(1.0 / 255.0));
        if (klass > 0.5 && klass <= 1.5) colour = clamp(tex * tint * v_color.rgb * (1.0 + 4.0 * v_color.a), 0.0, 1.0);
        else colour = tex * tint * clamp(v_color.rgb * (light + v_points) + glow + highlight, 0.0, 1.0);
    } else {
        colour = albedo * clamp(body * (light + v_points) + glow + highlight, 0.0, 1.0);
    }

    bool interior_fog = (tag & 0x40000000u) != 0u;
    vec4 fog_c = interior_fog ? game_light.wmo_fog_color : game_light.fog_color;
    vec4 fog_p = interior_fog ? game_light.wmo_fog_params : game_light.fog_params;
    uint policy = (bits >> 4) & 7u;
    if (fog_c.w > 0.5 && policy != 4u) {
        vec3 fc = policy == 1u ? vec3(0.0) : policy == 2u ? vec3(1.0) : policy == 3u ? vec3(128.0 / 255.0) : fog_c.rgb;
        float f = clamp((fog_p.y - v_eye_depth) / max(fog_p.y - fog_p.x, 0.001), 0.0, 1.0);
        colour = mix(fc, colour, f);
    }
    if ((bits & kAdditive) != 0u) colour *= alpha;
    if ((bits & kMod2x) != 0u) colour = mix(vec3(0.5), colour, fade);
    else if ((bits & kMod) != 0u) colour = mix(vec3(1.0), colour, fade);
    out_color = vec4(colour, (bits & kOpaque) != 0u ? 1.0 : alpha);
}
#endif

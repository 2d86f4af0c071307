#version 450 core
// The static-geometry pass: whole cells of terrain doodads, props and WMO groups in one draw, each
// item's texture layer, batch order, window glow and flags in a record of the `recs` buffer chosen
// by the low 16 bits of the vertex word. Vertices are recentred on the cell's origin so that large
// world coordinates keep their precision.
//
// GL bindings: static view 0, cell 5, the shared light buffer 6, records 7, the texture array on
// units 4 (repeating sampler) and 5 (clamping sampler): GL pairs one sampler with one unit, so the
// one array is bound twice. Vertex input: position 0 (3), normal 1 (3), uv 2 (2), word 3 (u32),
// anchor 4 (3, cell-relative like the position), colour 5 (4).

#include "game_light.glsl"

layout(std140, binding = 0) uniform StaticView {
    mat4 view_from_world;
    mat4 clip_from_view;
    vec4 camera;  // xyz position, w mip bias
} view;
layout(std140, binding = 5) uniform Cell {
    vec4 origin;
} cell;
layout(std430, binding = 7) readonly buffer Recs {
    uvec4 recs[];  // x layer, y batch order, z window glow r | g << 8 | b << 16, w flags
};

const uint kWrapU = 1u << 16, kWrapV = 1u << 17, kUnlit = 1u << 18, kNoFog = 1u << 19, kShadeLit = 1u << 20,
           kTextured = 1u << 21, kWmo = 1u << 22, kInterior = 1u << 23, kInteriorLit = 1u << 24,
           kTransition = 1u << 25, kWindow = 1u << 26, kVertexColor = 1u << 27, kMatte = 1u << 28;

uvec4 record(uint word) {
    // GL does not bound storage reads: clamp the data-driven index.
    return recs[min(word & 0xFFFFu, uint(recs.length()) - 1u)];
}

#ifdef VERTEX
layout(location = 0) in vec3 position;
layout(location = 1) in vec3 normal;
layout(location = 2) in vec2 uv;
layout(location = 3) in uint word;
layout(location = 4) in vec3 anchor;
layout(location = 5) in vec4 color;
layout(location = 0) out vec3 v_world;
layout(location = 1) out vec3 v_normal;
layout(location = 2) out vec2 v_uv;
layout(location = 3) flat out uint v_word;
layout(location = 4) out vec4 v_color;
layout(location = 5) out vec3 v_point;
layout(location = 6) out float v_eye_depth;

vec3 point_light(vec3 world, vec3 anchor_world, vec3 n) {
    uint count = min(uint(max(game_light.point_count.x, 0.0)), 256u);
    int best[3] = int[3](-1, -1, -1);
    float best_d2[3] = float[3](0.0, 0.0, 0.0);
    for (uint i = 0u; i < count; ++i) {
        vec4 p = game_light.points[2u * i];
        vec3 to = p.xyz - anchor_world;
        float d2 = dot(to, to);
        if (p.w * p.w < d2) continue;
        // Strictly nearer displaces, so an earlier light wins a tie.
        for (int k = 0; k < 3; ++k) {
            if (best[k] < 0 || d2 < best_d2[k]) {
                for (int j = 2; j > k; --j) {
                    best[j] = best[j - 1];
                    best_d2[j] = best_d2[j - 1];
                }
                best[k] = int(i);
                best_d2[k] = d2;
                break;
            }
        }
    }
    vec3 sum = vec3(0.0);
    for (int k = 0; k < 3; ++k) {
        if (best[k] < 0) continue;
        uint i = uint(best[k]);
        vec3 to = game_light.points[2u * i].xyz - world;
        float d = length(to);
        vec3 l = to / max(d, 1e-4);
        sum += game_light.points[2u * i + 1u].rgb * max(dot(n, l), 0.0) / (0.7 * d + 0.03 * d * d);
    }
    return sum;
}

void main() {
    uvec4 rec = record(word);
    v_word = word;
    if ((rec.w & 1u) != 0u) {
        gl_Position = vec4(0.0, 0.0, 2.0, 1.0);
        v_world = vec3(0.0);
        v_normal = vec3(0.0, 1.0, 0.0);
        v_uv = vec2(0.0);
        v_color = vec4(1.0);
        v_point = vec3(0.0);
        v_eye_depth = 0.0;
        return;
    }
    vec3 world = position + cell.origin.xyz;
    vec3 rel = mat3(view.view_from_world) * (position + (cell.origin.xyz - view.camera.xyz));
    gl_Position = view.clip_from_view * vec4(rel, 1.0);
    // A later authored batch wins a coplanar depth tie whatever the draw order.
    gl_Position.z *= 1.0 + float(rec.y) * 1.1920929e-7;
    v_world = world;
    v_normal = normal;
    v_uv = uv;
    v_color = color;
    v_eye_depth = -rel.z;
    v_point = (word & (kWmo | kInterior)) != 0u ? vec3(0.0) : point_light(world, anchor + cell.origin.xyz, normal);
}
#endif

#ifdef FRAGMENT
layout(location = 0) in vec3 v_world;
layout(location = 1) in vec3 v_normal;
layout(location = 2) in vec2 v_uv;
layout(location = 3) flat in uint v_word;
layout(location = 4) in vec4 v_color;
layout(location = 5) in vec3 v_point;
layout(location = 6) in float v_eye_depth;
layout(binding = 4) uniform sampler2DArray samp_repeat;
layout(binding = 5) uniform sampler2DArray samp_clamp;
layout(location = 0) out vec4 out_color;

vec4 base_texel(uvec4 rec, uint word) {
    // Derivatives before any branch, scaled by the mip bias; every sample uses them.
    float scale = exp2(view.camera.w);
    vec2 dx = dFdx(v_uv) * scale, dy = dFdy(v_uv) * scale;
    if ((word & kTextured) == 0u) return vec4(1.0);
    float layer = float(rec.x);
    bool wu = (word & kWrapU) != 0u, wv = (word & kWrapV) != 0u;
    if (wu && wv) return textureGrad(samp_repeat, vec3(v_uv, layer), dx, dy);
    if (!wu && !wv) return textureGrad(samp_clamp, vec3(v_uv, layer), dx, dy);
    vec2 half_texel = 0.5 / vec2(textureSize(samp_repeat, 0).xy);
    vec2 uv = v_uv;
    if (!wu) uv.x = clamp(uv.x, half_texel.x, 1.0 - half_texel.x);
    if (!wv) uv.y = clamp(uv.y, half_texel.y, 1.0 - half_texel.y);
    return textureGrad(samp_repeat, vec3(uv, layer), dx, dy);
}

vec3 unpack_rgb(uint c) {
    return vec3(float(c & 0xFFu), float((c >> 8) & 0xFFu), float((c >> 16) & 0xFFu)) / 255.0;
}

void main() {
    uint word = v_word;
    uvec4 rec = record(word);
    float wall = game_light.fog_params.w;
    if (wall > 0.0 && v_eye_depth > wall) discard;
    vec4 base = base_texel(rec, word);
#ifdef GX_CUTOUT
    if (base.a < 0.8784314) discard;
#endif
    float len2 = dot(v_normal, v_normal);
    vec3 n = len2 > 1e-12 ? v_normal * inversesqrt(len2) : vec3(0.0);
    vec3 l = -normalize(game_light.light_sun.xyz);
    float ndl = max(dot(n, l), 0.0);
    vec3 ambient = game_light.light_ambient.rgb, diffuse = game_light.light_diffuse.rgb;
    vec3 lit = clamp(ambient + diffuse * ndl, 0.0, 1.0);
    bool has_vc = (word & kVertexColor) != 0u;
    vec4 vc = has_vc ? v_color : vec4(1.0);
    vec3 folded = has_vc ? base.rgb * vc.rgb : base.rgb;
    bool interior = (word & kInterior) != 0u;
    vec3 rgb;
    if ((word & kUnlit) != 0u) {
        rgb = folded;
    } else if ((word & kWmo) != 0u) {
        vec3 unfolded = folded / max(vc.rgb, vec3(1.0 / 255.0));
        if (interior && (word & kInteriorLit) != 0u && (word & kTransition) == 0u && has_vc) {
            rgb = clamp(unfolded * vc.rgb * (1.0 + 4.0 * vc.a), 0.0, 1.0);
        } else {
            vec3 light = lit;
            float weight = 1.0;
            if (interior) {
                vec3 m = 0.5 * (ambient + diffuse);
                vec3 base_light = (word & kWindow) != 0u ? clamp(m + 16.0 / 255.0 + m * ndl, 0.0, 1.0) : lit;
                if ((word & kTransition) != 0u) {
                    light = mix(vec3(1.0), base_light, vc.a);
                    weight = vc.a;
                } else if ((word & kInteriorLit) != 0u) {
                    light = vec3(1.0);
                    weight = 0.0;
                } else {
                    light = base_light;
                }
            }
            vec3 glow = unpack_rgb(rec.z) * game_light.grade.x * weight;
            vec3 primary = clamp(vc.rgb * (light + v_point) + glow, 0.0, 1.0);
            rgb = unfolded * primary;
        }
    } else if (interior) {
        uint p = 7u * ((rec.w >> 1) & 0x1FFFu);
        vec4 q = vec4(n.x * n.y, n.y * n.z, n.z * n.z, n.x * n.z);
        float d = n.x * n.x - n.y * n.y;
        vec3 probe;
        for (int k = 0; k < 3; ++k) {
            uint r = p + uint(k);
            probe[k] = clamp(dot(game_light.prop_probes[r], vec4(n, 1.0)) + dot(game_light.prop_probes[r + 3u], q) +
                                 game_light.prop_probes[p + 6u][k] * d,
                             0.0, 1.0);
        }
        rgb = folded * clamp(probe + v_point, 0.0, 1.0);
    } else {
        float intensity = (word & kMatte) != 0u ? 1.0 : min((word & kShadeLit) != 0u ? 2.5 : 0.5, 1.0);
        vec3 light = lit;
        if (game_light.light_sun.w > 0.5) {
            vec4 q = vec4(n.x * n.y, n.y * n.z, n.z * n.z, n.x * n.z);
            float d = n.x * n.x - n.y * n.y;
            vec4 c10[3] = vec4[3](game_light.sh_c10_r, game_light.sh_c10_g, game_light.sh_c10_b);
            vec4 c13[3] = vec4[3](game_light.sh_c13_r, game_light.sh_c13_g, game_light.sh_c13_b);
            for (int k = 0; k < 3; ++k)
                light[k] = clamp(c10[k].w + game_light.grade[k + 1] * intensity +
                                     intensity * (dot(c10[k].xyz, n) + dot(c13[k], q) + game_light.sh_c16[k] * d),
                                 0.0, 1.0);
        }
        rgb = folded * clamp(light + v_point, 0.0, 1.0);
    }
    if ((word & kNoFog) == 0u) {
        bool wmo_fog = (rec.w & (1u << 14)) != 0u;
        vec4 fc = wmo_fog ? game_light.wmo_fog_color : game_light.fog_color;
        vec4 fp = wmo_fog ? game_light.wmo_fog_params : game_light.fog_params;
        if (fc.w > 0.5) rgb = mix(fc.rgb, rgb, clamp((fp.y - v_eye_depth) / max(fp.y - fp.x, 0.001), 0.0, 1.0));
    }
    out_color = vec4(rgb, 1.0);
}
#endif

#version 450 core
// The effect lane: particles, ribbons and decals. Positions arrive relative to the camera so that
// single-precision stays exact far from the world origin; decals (DECAL_WORLD_CLIP) arrive
// absolute, since they must tie the ground within their depth bias. Texture and vertex colour
// multiply as gamma bytes; the blend variant picks the output the pipeline's blend state expects.
//
// GL bindings: effect view 0, parameters 5, the shared light buffer 6, effect texture unit 4.
// Vertex input: position 0 (3 floats), uv 1 (2), colour 2 (4).

#include "game_light.glsl"

layout(std140, binding = 0) uniform EffectView {
    mat4 clip_from_world;
    mat4 view_from_world;
    mat4 clip_from_view;
    vec4 camera;  // xyz position, w mip bias
} view;

#ifdef VERTEX
layout(location = 0) in vec3 position;
layout(location = 1) in vec2 uv;
layout(location = 2) in vec4 color;
layout(location = 0) out vec2 v_uv;
layout(location = 1) out vec4 v_color;
layout(location = 2) out float v_eye_depth;

void main() {
#ifdef DECAL_WORLD_CLIP
    gl_Position = view.clip_from_world * vec4(position, 1.0);
    v_eye_depth = -(view.view_from_world * vec4(position, 1.0)).z;
#else
    vec3 v = mat3(view.view_from_world) * position;
    gl_Position = view.clip_from_view * vec4(v, 1.0);
    v_eye_depth = -v.z;
#endif
    v_uv = uv;
    v_color = color;
}
#endif

#ifdef FRAGMENT
layout(location = 0) in vec2 v_uv;
layout(location = 1) in vec4 v_color;
layout(location = 2) in float v_eye_depth;
layout(binding = 4) uniform sampler2D effect_texture;
layout(std140, binding = 5) uniform GameParams {
    vec4 fog;   // x colour policy (0 off, 1 scene, 2 black, 3 white, 4 grey); y forced fog; z, w start, end
    vec4 clip;  // pixel rectangle min x, min y, max x, max y; whole target when max x <= min x
} game_params;
layout(location = 0) out vec4 out_color;

const float kGrey = 128.0 / 255.0;

float fog_factor(float start, float end_) {
    return clamp((end_ - v_eye_depth) / max(end_ - start, 0.001), 0.0, 1.0);
}

void main() {
    vec4 r = game_params.clip;
    if (r.z > r.x && (gl_FragCoord.x < r.x || gl_FragCoord.y < r.y || gl_FragCoord.x > r.z || gl_FragCoord.y > r.w))
        discard;
#ifdef QUARNEL_PARTICLE_FLAT
    out_color = vec4(1.0, 0.0, 1.0, 1.0);
#else
    float wall = game_light.fog_params.w;
    if (wall > 0.0 && v_eye_depth > wall) discard;
    vec4 c = texture(effect_texture, v_uv, view.camera.w) * v_color;
#ifdef BLEND_ALPHAKEY
    if (c.a < 224.0 / 255.0) discard;
#endif
    vec3 rgb = c.rgb;
#ifdef EFFECT_LIT
    vec3 l = -normalize(game_light.light_sun.xyz);
    rgb *= clamp(game_light.light_ambient.rgb + game_light.light_diffuse.rgb * max(l.y, 0.0), 0.0, 1.0);
#endif
    float policy = game_params.fog.x;
    if (game_light.fog_color.w > 0.5 && policy > 0.5) {
        vec3 fc = game_light.fog_color.rgb;
        if (policy > 3.5) fc = vec3(kGrey);
        else if (policy > 2.5) fc = vec3(1.0);
        else if (policy > 1.5) fc = vec3(0.0);
        rgb = mix(fc, rgb, fog_factor(game_light.fog_params.x, game_light.fog_params.y));
    }
    if (game_params.fog.y > 0.5) rgb = mix(vec3(kGrey), rgb, fog_factor(game_params.fog.z, game_params.fog.w));
#if defined(BLEND_ADD)
    out_color = vec4(rgb * c.a, 0.0);
#elif defined(BLEND_OPAQUE) || defined(BLEND_ALPHAKEY) || defined(BLEND_MOD2X)
    out_color = vec4(rgb, 1.0);
#elif defined(BLEND_MULTIPLY)
    out_color = vec4(rgb * c.a, c.a);
#else
    out_color = vec4(rgb, c.a);
#endif
#endif
}
#endif

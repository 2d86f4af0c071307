// The node stages built with UI_LOOKS: box shadows and background gradients. Each quad carries the
// box of its look (size, corner radii) and each vertex its point relative to that box's centre.
// A shadow fades the box's edge by a Gaussian of deviation params.x. A gradient is drawn one quad
// per pair of neighbouring stops, over the whole box; each quad paints only the points whose
// position lies in its segment [params.x, params.y) (the first also those before it, the last
// those beyond), so every point is painted once. The position is coord.x along a linear gradient's
// line, or the angle of coord (clockwise from the top, less the start angle params.w, within one
// turn) around a conic gradient's centre. The two stops' colours (colour, colour_end) mix in Oklab
// with premultiplied alpha, at the weight the hint params.z bends. The result passes through the
// including file's colour rule `vec4 ui_tint(vec4 tint)`, with straight alpha.
//   flags: 1 shadow, 2 linear gradient, 4 conic gradient, 8 first segment, 16 last segment,
//          32 drawn through a transform (sharp edges smoothed over the view's pixels)
#include "ui_varying.glsl"
layout(location = 0) UI_VARYING vec2 v_point;
layout(location = 1) UI_VARYING vec2 v_coord;
layout(location = 2) flat UI_VARYING vec4 v_color;
layout(location = 3) flat UI_VARYING vec4 v_color_end;
layout(location = 4) flat UI_VARYING uint v_flags;
layout(location = 5) flat UI_VARYING vec4 v_radius;
layout(location = 6) flat UI_VARYING vec2 v_size;
layout(location = 7) flat UI_VARYING vec4 v_params;

#ifdef VERTEX
layout(location = 0) in vec3 position;
layout(location = 1) in vec2 point;
layout(location = 2) in vec4 color;
layout(location = 3) in vec4 color_end;
layout(location = 4) in uint flags;
layout(location = 5) in vec4 radius;  // top left, top right, bottom right, bottom left
layout(location = 6) in vec2 size;
layout(location = 7) in vec2 coord;
layout(location = 8) in vec4 params;
#include "view.glsl"

void main() {
    v_point = point;
    v_coord = coord;
    v_color = color;
    v_color_end = color_end;
    v_flags = flags;
    v_radius = radius;
    v_size = size;
    v_params = params;
    gl_Position = view.clip_from_world * vec4(position, 1.0);
}
#endif

#ifdef FRAGMENT
layout(location = 0) out vec4 out_color;

const uint LOOK_SHADOW = 1u, LOOK_CONIC = 4u, LOOK_FIRST = 8u, LOOK_LAST = 16u, LOOK_TRANSFORMED = 32u;
const float TURN = 6.283185307179586;

#include "ui_rounded_box.glsl"

// The error function to about 1e-4 (Winitzki's approximation).
float erf_approx(float x) {
    float x2 = x * x;
    const float a = 0.147;
    return sign(x) * sqrt(1.0 - exp(-x2 * (1.2732395447 + a * x2) / (1.0 + a * x2)));
}

float cbrt(float x) {
    return sign(x) * pow(abs(x), 1.0 / 3.0);
}
vec3 oklab_from_linear(vec3 c) {
    float l = cbrt(0.4122214708 * c.r + 0.5363325363 * c.g + 0.0514459929 * c.b);
    float m = cbrt(0.2119034982 * c.r + 0.6806995451 * c.g + 0.1073969566 * c.b);
    float s = cbrt(0.0883024619 * c.r + 0.2817188376 * c.g + 0.6299787005 * c.b);
    return vec3(0.2104542553 * l + 0.7936177850 * m - 0.0040720468 * s, 1.9779984951 * l - 2.4285922050 * m + 0.4505937099 * s,
                0.0259040371 * l + 0.7827717662 * m - 0.8086757660 * s);
}
vec3 linear_from_oklab(vec3 c) {
    float l = c.x + 0.3963377774 * c.y + 0.2158037573 * c.z;
    float m = c.x - 0.1055613458 * c.y - 0.0638541728 * c.z;
    float s = c.x - 0.0894841775 * c.y - 1.2914855480 * c.z;
    l = l * l * l;
    m = m * m * m;
    s = s * s * s;
    return vec3(4.0767416621 * l - 3.3077115913 * m + 0.2309699292 * s, -1.2684380046 * l + 2.6097574011 * m - 0.3413193965 * s,
                -0.0041960863 * l - 0.7034186147 * m + 1.7076147010 * s);
}

// The stops' own colours at the ends, exactly; a transparent stop takes the other's hue.
vec4 mix_stops(vec4 a, vec4 b, float w) {
    if (w <= 0.0) return a;
    if (w >= 1.0) return b;
    vec4 pa = vec4(oklab_from_linear(a.rgb) * a.a, a.a), pb = vec4(oklab_from_linear(b.rgb) * b.a, b.a);
    vec4 m = mix(pa, pb, w);
    return m.a > 0.0 ? vec4(linear_from_oklab(m.xyz / m.a), m.a) : vec4(0.0);
}

// The weight of the second stop at fraction f of the way, bent so that it is a half at the hint.
float hinted(float f, float hint) {
    if (f <= 0.0 || f >= 1.0 || hint == 0.5) return f;
    return pow(f, log(0.5) / log(hint));
}

float coverage_of(float d) {
#ifdef ANTI_ALIAS
    return antialias(d);
#else
    return 1.0 - step(0.0, d);
#endif
}

void main() {
    float d = sd_rounded_box(v_point, v_size, v_radius);
    // A blur is part of the look and scales with it; only a sharp edge is smoothed over view pixels.
    float sharp = (v_flags & LOOK_TRANSFORMED) != 0u ? view_distance(d) : d;
    vec4 color;
    float coverage;
    if ((v_flags & LOOK_SHADOW) != 0u) {
        float sigma = v_params.x;
        coverage = sigma > 0.0 ? 0.5 - 0.5 * erf_approx(d / (sigma * 1.4142135624)) : coverage_of(sharp);
        color = v_color;
    } else {
        float pos = v_coord.x;
        if ((v_flags & LOOK_CONIC) != 0u) {
            float a = v_coord == vec2(0.0) ? 0.0 : atan(v_coord.x, -v_coord.y) - v_params.w;
            pos = a - TURN * floor(a / TURN);
        }
        float from = v_params.x, to = v_params.y;
        if ((v_flags & LOOK_FIRST) == 0u && pos < from) discard;
        if ((v_flags & LOOK_LAST) == 0u && pos >= to) discard;
        float f = to > from ? clamp((pos - from) / (to - from), 0.0, 1.0) : step(to, pos);
        color = mix_stops(v_color, v_color_end, hinted(f, v_params.z));
        coverage = coverage_of(sharp);
    }
    color = ui_tint(color);
    out_color = vec4(color.rgb, clamp(color.a * coverage, 0.0, 1.0));
}
#endif

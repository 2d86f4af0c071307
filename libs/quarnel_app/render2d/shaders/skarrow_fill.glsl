#version 450 core
// The arena overlays' gradient fill: a vertical three-stop or a radial ramp mixed in Oklab, an
// optional soft elliptical light, a dither of half a target byte against banding, rounded corners.
// The stops are linear; like every interface lane of the program the fill writes display-referred
// colour (the sRGB encoding, which the interface gamma pass decodes once), so the dither moves each
// pixel by at most half a byte of what is stored. Returning the linear value instead would have the
// gamma pass decode it a second time: every stop would show darker than the colour it was made
// from (an sRGB 0.5 grey as 0.21). Straight alpha; a fragment of an interface
// material (the node's uv, size, border and radii from the interface-material vertex stage; the
// pixel position from gl_FragCoord).
//   group 1 binding 2 Fill -> GL uniform binding 5
#ifdef FRAGMENT
layout(location = 0) in vec2 uv;
layout(location = 1) flat in vec2 size;
layout(location = 2) flat in vec4 border;
layout(location = 3) flat in vec4 radius;
layout(location = 0) out vec4 out_color;

layout(std140, binding = 5) uniform Fill {
    vec4 a;        // top, or centre of a radial ramp
    vec4 b;        // middle stop of a vertical ramp
    vec4 c;        // bottom, or farthest corner of a radial ramp
    vec4 glow;     // rgb and peak alpha (0: off)
    vec4 glow_at;  // centre uv, radii as fractions of the height
    vec4 shape;    // corner radius / height, mode (< 0.5 vertical), middle stop, unused
} fill;

vec3 to_oklab(vec3 rgb) {
    vec3 lms = vec3(0.4122214708 * rgb.r + 0.5363325363 * rgb.g + 0.0514459929 * rgb.b,
                    0.2119034982 * rgb.r + 0.6806995451 * rgb.g + 0.1073969566 * rgb.b,
                    0.0883024619 * rgb.r + 0.2817188376 * rgb.g + 0.6299787005 * rgb.b);
    lms = pow(max(lms, vec3(0.0)), vec3(1.0 / 3.0));
    return vec3(0.2104542553 * lms.x + 0.7936177850 * lms.y - 0.0040720468 * lms.z,
                1.9779984951 * lms.x - 2.4285922050 * lms.y + 0.4505937099 * lms.z,
                0.0259040371 * lms.x + 0.7827717662 * lms.y - 0.8086757660 * lms.z);
}

vec3 from_oklab(vec3 lab) {
    vec3 lms = vec3(lab.x + 0.3963377774 * lab.y + 0.2158037573 * lab.z,
                    lab.x - 0.1055613458 * lab.y - 0.0638541728 * lab.z,
                    lab.x - 0.0894841775 * lab.y - 1.2914855480 * lab.z);
    lms = lms * lms * lms;
    vec3 rgb = vec3(4.0767416621 * lms.x - 3.3077115913 * lms.y + 0.2309699292 * lms.z,
                    -1.2684380046 * lms.x + 2.6097574011 * lms.y - 0.3413193965 * lms.z,
                    -0.0041960863 * lms.x - 0.7034186147 * lms.y + 1.7076147010 * lms.z);
    return max(rgb, vec3(0.0));
}

vec4 mix_ok(vec4 x, vec4 y, float t) {
    t = clamp(t, 0.0, 1.0);
    vec3 rgb = from_oklab(mix(to_oklab(x.rgb), to_oklab(y.rgb), t));
    return vec4(rgb, mix(x.a, y.a, t));
}

vec3 srgb_encode(vec3 c) {
    vec3 lo = c * 12.92;
    vec3 hi = 1.055 * pow(max(c, vec3(0.0)), vec3(1.0 / 2.4)) - 0.055;
    return mix(hi, lo, lessThanEqual(c, vec3(0.0031308)));
}

// Interleaved gradient noise.
float ign(vec2 p) {
    return fract(52.9829189 * fract(dot(p, vec2(0.06711056, 0.00583715))));
}

void main() {
    vec4 col;
    if (fill.shape.y < 0.5) {
        float t = uv.y;
        // The stop never reaches the ends, so neither half divides by zero.
        float m = clamp(fill.shape.z, 0.001, 0.999);
        col = t < m ? mix_ok(fill.a, fill.b, t / m) : mix_ok(fill.b, fill.c, (t - m) / (1.0 - m));
    } else {
        vec2 p = (uv - vec2(0.5)) * size;
        col = mix_ok(fill.a, fill.c, length(p) / max(length(size * 0.5), 1.0));
    }
    vec3 rgb = col.rgb;
    float alpha = col.a;
    if (fill.glow.a > 0.0) {
        vec2 radii = max(fill.glow_at.zw * size.y, vec2(1.0));
        float d = length((uv - fill.glow_at.xy) * size / radii);
        float g = fill.glow.a * clamp(1.0 - d, 0.0, 1.0);
        float a2 = g + col.a * (1.0 - g);
        rgb = (fill.glow.rgb * g + col.rgb * col.a * (1.0 - g)) / max(a2, 1e-4);
        alpha = a2;
    }
    float n = ign(gl_FragCoord.xy) - 0.5;
    vec3 shown = clamp(srgb_encode(rgb) + n / 255.0, 0.0, 1.0);
    alpha = clamp(alpha + n / 255.0, 0.0, 1.0);
    if (fill.shape.x > 0.0) {
        vec2 p = (uv - vec2(0.5)) * size;
        vec2 half_size = size * 0.5;
        float r = fill.shape.x * size.y;
        vec2 q = abs(p) - half_size + r;
        float sd = length(max(q, vec2(0.0))) + min(max(q.x, q.y), 0.0) - r;
        alpha *= clamp(0.5 - sd, 0.0, 1.0);
    }
    out_color = vec4(shown, alpha);
}
#endif

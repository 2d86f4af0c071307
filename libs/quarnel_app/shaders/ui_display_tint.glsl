// The program's colour rule for interface quads, display-referred: tint and texel are each encoded to
// their display bytes and multiplied there, as the served game's interface multiplied bytes; the
// interface gamma pass decodes the result once. Alpha stays straight.
vec3 linear_to_srgb(vec3 c) {
    vec3 lo = c * 12.92;
    vec3 hi = 1.055 * pow(max(c, vec3(0.0)), vec3(1.0 / 2.4)) - 0.055;
    return mix(hi, lo, lessThanEqual(c, vec3(0.0031308)));
}
vec4 ui_tint(vec4 tint) {
    return vec4(linear_to_srgb(tint.rgb), tint.a);
}
vec4 ui_tint(vec4 tint, vec4 texel) {
    return vec4(linear_to_srgb(tint.rgb) * linear_to_srgb(texel.rgb), tint.a * texel.a);
}

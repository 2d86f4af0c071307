// The program's colour rule for interface quads, display-referred: tint and texel are each encoded to
// their display bytes and multiplied there, as the served game's interface multiplied bytes; the
// interface gamma pass decodes the result once. Alpha stays straight.
#include "srgb.glsl"
vec4 ui_tint(vec4 tint) {
    return vec4(linear_to_srgb(tint.rgb), tint.a);
}
vec4 ui_tint(vec4 tint, vec4 texel) {
    return vec4(linear_to_srgb(tint.rgb) * linear_to_srgb(texel.rgb), tint.a * texel.a);
}

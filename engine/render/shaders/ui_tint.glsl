// The engine's colour rule for interface quads: colours stay linear and a texel multiplies its tint.
vec4 ui_tint(vec4 tint) {
    return tint;
}
vec4 ui_tint(vec4 tint, vec4 texel) {
    return tint * texel;
}

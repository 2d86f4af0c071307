#version 450 core
// The arena HUD's cooldown sweep: a dark pie from 12 o'clock clockwise over the remaining fraction,
// with a soft edge just inside the moving line. A fragment of an interface material.
//   group 1 binding 2 Sweep -> GL uniform binding 5
#ifdef FRAGMENT
layout(location = 0) in vec2 uv;
layout(location = 0) out vec4 out_color;

layout(std140, binding = 5) uniform Sweep {
    float sweep;  // 1 just cast, 0 ready
};

const float TAU = 6.283185307179586;

void main() {
    vec2 p = uv - vec2(0.5);
    // Clockwise from 12 o'clock; y grows downwards.
    float ang = atan(p.x, -p.y);
    if (ang < 0.0) ang += TAU;
    float d = sweep * TAU - ang;
    float alpha = smoothstep(0.0, 0.05, d) * 0.55;
    out_color = vec4(0.0, 0.0, 0.0, alpha);
}
#endif

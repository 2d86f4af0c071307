#version 450 core
// One triangle that covers the whole target, for full-screen passes. uv (0,0) is the top-left
// corner of the target (the device renders with an upper-left origin).
#ifdef VERTEX
layout(location = 0) out vec2 uv;

void main() {
    // Vertices (0,0), (0,2), (2,0) in uv: counter-clockwise on screen, so back-face culling keeps it.
    uv = vec2(float(gl_VertexID & 2), float((gl_VertexID << 1) & 2));
    gl_Position = vec4(uv.x * 2.0 - 1.0, 1.0 - uv.y * 2.0, 0.0, 1.0);
}
#endif

// The engine's per-view block, as the render layer writes it for every camera (GL uniform binding
// 0): the clip-from-world matrix, the camera's position (xyz) and the view's mip bias (w).
layout(std140, binding = 0) uniform View {
    mat4 clip_from_world;
    vec4 camera;
} view;

// The engine's per-view block, as the render layer writes it for every camera (GL uniform binding
// 0): the clip-from-world matrix and the camera's position.
layout(std140, binding = 0) uniform View {
    mat4 clip_from_world;
    vec4 camera;
} view;

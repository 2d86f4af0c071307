// The engine's per-view block, as the render layer writes it for every camera (GL uniform binding
// 0): the clip-from-world matrix, the camera's position (xyz) and the view's mip bias (w), then the
// view matrix and the projection apart, for shaders that compose positions relative to the camera
// (only the view matrix's rotation is used with those: the camera position takes its translation).
layout(std140, binding = 0) uniform View {
    mat4 clip_from_world;
    vec4 camera;
    mat4 view_from_world;
    mat4 clip_from_view;
} view;

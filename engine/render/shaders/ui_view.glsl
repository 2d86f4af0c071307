// The interface camera's view block, read by the vertex stages of the node, nine-slice and
// interface-material pipelines at GL uniform binding 0.
layout(std140, binding = 0) uniform View {
    mat4 clip_from_world;
    vec4 camera;
} view;

// The engine's per-view block and per-mesh records as the world's vertex stages read them (GL
// bindings 0 and 1, the layout the render layer writes); one declaration for every world shader.
layout(std140, binding = 0) uniform View {
    mat4 clip_from_world;
    vec4 camera;
} view;
struct MeshData {
    mat4 world_from_local;
    mat4 normal_from_local;
    uvec4 tag;
};
layout(std430, binding = 1) readonly buffer Meshes {
    MeshData meshes[];
};

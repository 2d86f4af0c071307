// The per-view block and the per-mesh records as mesh vertex stages read them (GL bindings 0 and 1,
// the layout the render layer writes); one declaration for every mesh shader.
#include "view.glsl"
struct MeshData {
    mat4 world_from_local;
    mat4 normal_from_local;
    uvec4 tag;
};
// One entry per drawn mesh, in drawing order; a draw names its first entry by its first instance
// and its instances take the entries after it, so the buffer is bound once for the whole pass.
layout(std430, binding = 1) readonly buffer Meshes {
    MeshData meshes[];
};

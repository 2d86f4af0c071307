#version 450 core
// The nine-slice and tiling shader of the node interface, writing display-referred colour: the
// engine's slice stages with the program's colour rule.
//   view (group 0 binding 0) -> GL uniform binding 0; globals (binding 1, not read) -> GL uniform binding 1
//   texture + sampler (group 1 bindings 0, 1) -> GL sampler binding 0
#include "ui_display_tint.glsl"
#include "embedded://engine/render/shaders/ui_slice_stages.glsl"

#version 450 core
// The node interface's node shader, writing display-referred colour: the engine's node stages (the
// rounded box and the borders) with the program's colour rule.
//   view (group 0 binding 0)                  -> GL uniform binding 0
//   texture + sampler (group 1 bindings 0, 1) -> GL sampler binding 0
#include "ui_display_tint.glsl"
#include "embedded://engine/render/shaders/ui_node_stages.glsl"

#version 450 core
// The interface-node pipeline: the shared node stages with the engine's colour rule (colours arrive
// linear and leave straight). A replacement shader includes ui_node_stages.glsl after its own rule.
#include "ui_tint.glsl"
#include "ui_node_stages.glsl"

#version 450 core
// The nine-slice pipeline: the shared slice stages with the engine's colour rule. A replacement
// shader includes ui_slice_stages.glsl after its own rule.
#include "ui_tint.glsl"
#include "ui_slice_stages.glsl"

#version 450 core
// The interface gamma decode: the player-UI camera's display-referred image, ramped by the display
// gamma, turned into light so that the sRGB-encoding target stores exactly the ramped byte. Drawn
// with the engine's full-screen vertex stage.
//   binding 0 screen_texture + sampler (combined) -> GL sampler binding 0
//   binding 2 ramp (x gamma, yzw padding)        -> GL uniform binding 0
#ifdef FRAGMENT
layout(location = 0) in vec2 uv;
layout(location = 0) out vec4 out_color;

layout(binding = 0) uniform sampler2D screen_texture;
layout(std140, binding = 0) uniform Ramp {
    vec4 ramp;
};

#include "srgb.glsl"

void main() {
    vec4 ui = texture(screen_texture, uv);
    vec3 rgb = ui.rgb;
    // Gamma 1 is an exact identity; the floor keeps the power defined at black.
    if (ramp.x != 1.0) rgb = pow(max(rgb, vec3(1e-6)), vec3(ramp.x));
    out_color = vec4(srgb_to_linear(rgb), ui.a);
}
#endif

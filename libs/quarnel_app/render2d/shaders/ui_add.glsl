#version 450 core
// The additive highlight of the glue screens: the part `rect` of the highlight art over the node,
// re-encoded to the stored sRGB bytes so that the additive blend adds the encoded values.
//   binding 0 texture + binding 1 sampler (combined) -> GL sampler binding 0
//   binding 2 rect                                   -> GL uniform binding 5
#ifdef FRAGMENT
layout(location = 0) in vec2 uv;
layout(location = 0) out vec4 out_color;

layout(binding = 0) uniform sampler2D add_texture;
layout(std140, binding = 5) uniform AddUi {
    vec4 rect;  // u min, v min, u max, v max
};

#include "srgb.glsl"

void main() {
    vec2 at = rect.xy + (rect.zw - rect.xy) * uv;
    vec4 texel = texture(add_texture, at);
    out_color = vec4(linear_to_srgb(texel.rgb), texel.a);
}
#endif

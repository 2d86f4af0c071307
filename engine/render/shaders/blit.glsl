#version 450 core
// Copies a texture onto the target viewport, texel for texel when the sizes agree. Used with the
// full-screen vertex shader (its uv runs 0…1 over the viewport, top left first).
#ifdef FRAGMENT
layout(location = 0) in vec2 uv;
layout(location = 0) out vec4 out_color;
layout(binding = 0) uniform sampler2D source;

void main() {
    out_color = texture(source, uv);
}
#endif

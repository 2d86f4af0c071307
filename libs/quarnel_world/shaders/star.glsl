#version 450 core
// The star dome: premultiplied white in gamma, its strength the texture's alpha times the
// material colour's alpha (set every frame as night falls).
//
// GL bindings: standard material 2 (base colour), base texture unit 3. Takes sky_vertex's outputs.

#ifdef FRAGMENT
layout(location = 2) in vec2 v_uv;
layout(std140, binding = 2) uniform Material {
    vec4 base_color;
    vec4 params;
} material;
layout(binding = 3) uniform sampler2D base_texture;
layout(location = 0) out vec4 out_color;

void main() {
    float a = texture(base_texture, v_uv).a * material.base_color.a;
    out_color = vec4(a);
}
#endif

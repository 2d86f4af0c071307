#version 450 core
// The cloud layer: the texture's colour is already final gamma; premultiplied by its alpha, times
// the vertex colour's alpha where the dome carries one (its rim fade).
//
// GL bindings: cloud texture unit 4 (texture and sampler share it). Takes sky_vertex's outputs.

#ifdef FRAGMENT
layout(location = 2) in vec2 v_uv;
layout(location = 3) in vec4 v_color;
layout(binding = 4) uniform sampler2D cloud_tex;
layout(location = 0) out vec4 out_color;

void main() {
    vec4 t = texture(cloud_tex, v_uv);
    float a = t.a;
#ifdef HAS_VERTEX_COLOR
    a *= v_color.a;
#endif
    out_color = vec4(t.rgb * a, a);
}
#endif

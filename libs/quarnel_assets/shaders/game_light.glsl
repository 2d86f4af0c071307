// The shared light buffer as every world shader reads it (std430, GL binding 6): the lighting rows,
// point lights, probes, then the rig table and tints, rig origins, material-animation rows, the
// water-clip table and the palettes. Its byte layout is the region table of materials/light_buffer;
// the world shaders include this one declaration so they cannot disagree.
layout(std430, binding = 6) readonly buffer GameLight {
    vec4 light_ambient;
    vec4 light_diffuse;
    vec4 light_sun;
    vec4 light_spec;
    vec4 fog_color;
    vec4 fog_params;
    vec4 sh_c10_r;
    vec4 sh_c10_g;
    vec4 sh_c10_b;
    vec4 sh_c13_r;
    vec4 sh_c13_g;
    vec4 sh_c13_b;
    vec4 sh_c16;
    vec4 water[4];
    vec4 grade;
    vec4 wmo_fog_color;
    vec4 wmo_fog_params;
    vec4 point_count;
    vec4 points[512];
    vec4 prop_probes[57344];
    uvec4 rig_table[512];
    uvec4 rig_tint[512];
    vec4 rig_origin[2048];
    vec4 matanim[2048];
    vec4 water_clip[1024];
    vec4 palettes[];
} game_light;

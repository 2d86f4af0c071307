// Rounded boxes by signed distance, for the node stages: negative inside, in pixels.
// Signed distance to a box of `size` centred on the origin whose corner radius is picked by quadrant.
float sd_rounded_box(vec2 p, vec2 size, vec4 corners) {
    vec2 pair = 0.0 < p.y ? corners.wz : corners.xy;  // bottom pair as (left, right)
    float r = 0.0 < p.x ? pair.y : pair.x;
    vec2 q = abs(p) - 0.5 * size + r;
    return length(max(q, vec2(0.0))) + min(max(q.x, q.y), 0.0) - r;
}

// The same for the box shrunk by the insets (left, top, right, bottom); each inner radius is the
// outer one less the wider of its two borders, kept within half the smaller inner side.
float sd_inset_rounded_box(vec2 p, vec2 size, vec4 radius, vec4 inset) {
    vec2 inner_size = size - inset.xy - inset.zw;
    vec2 inner_center = inset.xy + 0.5 * inner_size - 0.5 * size;
    vec4 r = radius - vec4(max(inset.x, inset.y), max(inset.z, inset.y), max(inset.z, inset.w), max(inset.x, inset.w));
    float half_min = 0.5 * min(inner_size.x, inner_size.y);
    r = clamp(r, vec4(0.0), vec4(max(half_min, 0.0)));
    return sd_rounded_box(p - inner_center, inner_size, r);
}

// A distance in the node's own pixels as pixels of the view, for a node drawn scaled or turned
// (the flag that says so is the same on the whole quad, so the derivatives are taken evenly).
float view_distance(float d) {
    float g = length(vec2(dFdx(d), dFdy(d)));
    return g > 0.0 ? d / g : d;
}

float antialias(float d) {
    return clamp(0.5 - d, 0.0, 1.0);
}

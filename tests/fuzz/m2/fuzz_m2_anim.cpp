// Skeleton, animation sequences, global-sequence bones, spins and the grip pose over arbitrary bytes.
#include <cstddef>
#include <cstdint>

#include "quarnel_m2/models/anim/animations.hpp"
#include "quarnel_m2/models/anim/global_bones.hpp"
#include "quarnel_m2/models/anim/skeleton.hpp"
#include "quarnel_m2/models/m2_batches.hpp"

// Runs the animation parsers one after another on the same bytes, and calls methods on what they
// return so that code working on parsed values is reached too. Nothing is compared, so only a
// crash or a sanitizer report counts as a failure.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace quarnel_m2::models::anim;
    const quarnel_m2::Bytes bytes(data, size);
    // The lookup runs only when a skeleton was parsed; the parsers below run either way.
    if (auto s = parse_m2_skeleton(bytes)) (void)s->billboard_host(0);
    (void)parse_m2_attachments(bytes);
    (void)parse_m2_cch_marker(bytes);
    (void)parse_m2_string_anchors(bytes);
    for (const auto& a : parse_m2_animations(bytes)) (void)a.is_rest_pose();
    (void)parse_m2_global_sequence_bones(bytes);
    // One fixed sample per spin evaluates its parsed data, which parsing alone might not touch.
    for (const auto& [bone, spin] : m2_bone_spins(bytes)) (void)spin.sample(0.7f);
    static const uint16_t fingers[] = {0, 1, 5};
    (void)hand_grip_finger_poses(bytes, fingers);
    (void)quarnel_m2::models::m2_batches::m2_sequence_visible_textures(bytes, 0);
    return 0;
}

// The static side of an M2 rig: one SkeletonBone per bone with its billboard mode and how it
// inherits its parent's transform, the attachment points by slot, the event markers, and the
// single named events "$CCH" and the bowstring anchors "$WTT"/"$WTB".
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

#include "engine/core/error.hpp"
#include "quarnel_m2/models/types.hpp"
#include "quarnel_m2/types.hpp"

namespace quarnel_m2::models::anim {

using types::BillboardKind;

// How a bone takes its parent's transform (flag bits 0x1, 0x2, 0x4).
struct ParentArm {
    bool skip_translation = false;  // bit 0x1
    // 0 full basis; 1 basis without scale; 2 scale without rotation; 3 identity
    uint8_t basis_mode = 0;
    bool operator==(const ParentArm&) const = default;
};

struct SkeletonBone {
    Vec3 pivot{};
    int16_t parent = -1;
    int16_t key_bone_id = -1;
    std::optional<BillboardKind> billboard;
    std::optional<ParentArm> parent_arm;  // none: takes all of the parent's transform
    bool operator==(const SkeletonBone&) const = default;
};

std::optional<ParentArm> parent_arm_of(uint32_t bone_flags);

struct Skeleton {
    std::vector<SkeletonBone> bones;
    // The nearest billboarded bone at or above `bone`; none past the root, out of range or in a
    // parent cycle.
    [[nodiscard]] std::optional<uint16_t> billboard_host(uint16_t bone) const;
};

struct M2Attachment {
    uint16_t id = 0;  // the slot: index into the model's attachment lookup
    uint16_t bone = 0;
    Vec3 position{};
    bool operator==(const M2Attachment&) const = default;
};

struct EventMarker {
    std::array<uint8_t, 4> identifier{};
    Vec3 position{};
    uint16_t bone = 0;
    bool operator==(const EventMarker&) const = default;
};

struct Anchor {
    uint16_t bone = 0;
    Vec3 position{};
    bool operator==(const Anchor&) const = default;
};
struct StringAnchors {
    Anchor top, bottom;
    bool operator==(const StringAnchors&) const = default;
};

engine::Result<Skeleton> parse_m2_skeleton(Bytes bytes);
engine::Result<std::vector<M2Attachment>> parse_m2_attachments(Bytes bytes);
engine::Result<std::vector<EventMarker>> parse_m2_event_markers(Bytes bytes);
// These two read the header themselves; a file too short for the event reference answers none.
std::optional<Anchor> parse_m2_cch_marker(Bytes bytes);
std::optional<StringAnchors> parse_m2_string_anchors(Bytes bytes);

}  // namespace quarnel_m2::models::anim

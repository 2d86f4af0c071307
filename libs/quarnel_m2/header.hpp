// Offsets of the M2 header fields that the readers use (format versions 256 to 263).
#pragma once

#include <cstdint>

namespace quarnel_m2::header {

// parse_m2 reads this before it tests the full header length, so it relies on just the first 8
// bytes of the file.
inline constexpr uint64_t version = 0x004;
inline constexpr uint64_t global_sequences = 0x014;
inline constexpr uint64_t animations = 0x01C;
inline constexpr uint64_t animation_lookup = 0x024;
inline constexpr uint64_t playable_animations = 0x02C;
// The next offset listed is 16 bytes on, not 8, so offsets can't be worked out by stepping one
// array reference at a time.
inline constexpr uint64_t bones = 0x034;
inline constexpr uint64_t vertices = 0x044;
inline constexpr uint64_t views = 0x04C;
inline constexpr uint64_t colors = 0x054;
inline constexpr uint64_t textures = 0x05C;
inline constexpr uint64_t transparencies = 0x064;
inline constexpr uint64_t texture_flipbooks = 0x06C;
inline constexpr uint64_t texture_transforms = 0x074;
inline constexpr uint64_t materials = 0x084;
inline constexpr uint64_t texture_lookup = 0x094;
inline constexpr uint64_t texture_unit_lookup = 0x09C;
inline constexpr uint64_t transparency_lookup = 0x0A4;
inline constexpr uint64_t texture_transform_lookup = 0x0AC;
// The two corners and the radius lie without gaps: 0x0B4 + 12 = 0x0C0, + 12 = 0x0CC, + 4 = 0x0D0.
inline constexpr uint64_t bbox_min = 0x0B4;
inline constexpr uint64_t bbox_max = 0x0C0;
inline constexpr uint64_t bounding_radius = 0x0CC;
inline constexpr uint64_t collision_bbox_min = 0x0D0;
inline constexpr uint64_t collision_bbox_max = 0x0DC;
inline constexpr uint64_t collision_radius = 0x0E8;
inline constexpr uint64_t collision_triangles = 0x0EC;
inline constexpr uint64_t collision_vertices = 0x0F4;
inline constexpr uint64_t attachments = 0x104;
inline constexpr uint64_t attachment_lookup = 0x10C;
inline constexpr uint64_t events = 0x114;
// Equal to min_size (0x11C = 284), so a header that passes the length test may end before this
// field and those after it; reading them needs a bounds check of its own.
inline constexpr uint64_t lights = 0x11C;
inline constexpr uint64_t cameras = 0x124;
inline constexpr uint64_t camera_lookup = 0x12C;
inline constexpr uint64_t ribbon_emitters = 0x134;
inline constexpr uint64_t particle_emitters = 0x13C;

// The shortest header parse_m2 accepts: through the event array reference.
inline constexpr uint64_t min_size = 284;

// Record sizes.
inline constexpr uint64_t sequence_size = 68;
// 12 bytes of plain fields, three tracks at 12, 40 and 68, then the pivot at 96: 96 + 12 = 108.
inline constexpr uint64_t bone_size = 108;
inline constexpr uint64_t vertex_size = 48;
inline constexpr uint64_t view_size = 44;
inline constexpr uint64_t color_size = 56;
inline constexpr uint64_t texture_size = 16;
inline constexpr uint64_t transparency_size = 28;
inline constexpr uint64_t texture_transform_size = 84;
inline constexpr uint64_t material_size = 4;
inline constexpr uint64_t attachment_size = 48;
// Ends with the reference to the event times: 36 + 8 = 44.
inline constexpr uint64_t event_size = 44;
inline constexpr uint64_t light_size = 212;
inline constexpr uint64_t camera_size = 124;
inline constexpr uint64_t track_size = 28;

}  // namespace quarnel_m2::header

/*
 * Turns the parsed M2 model into plain lists of bones, attachments and event markers, and finds a
 * few named events directly in the raw bytes. The list readers go through parse_model and pass its
 * error on. The named-event readers skip the full parse and share walk_events, whose callback
 * decides when to stop.
 */
#include "quarnel_m2/models/anim/skeleton.hpp"

#include <cstring>

#include "quarnel_m2/header.hpp"
#include "quarnel_m2/model.hpp"
#include "quarnel_m2/models/anim/parse_context.hpp"

namespace quarnel_m2::models::anim {

std::optional<ParentArm> parent_arm_of(uint32_t flags) {
    // With none of the three bits set the bone inherits everything, which is expressed as no arm.
    // Flags 0x5 give skip_translation and mode (5 >> 1) & 3 = 2.
    if (!(flags & 0x7)) return std::nullopt;
    return ParentArm{(flags & 0x1) != 0, uint8_t((flags >> 1) & 3)};
}

std::optional<uint16_t> Skeleton::billboard_host(uint16_t bone) const {
    size_t cur = bone;
    // The count bounds the climb, so a parent cycle without a billboard ends in none instead of
    // looping forever.
    for (size_t examined = 0; examined <= bones.size(); ++examined) {
        if (cur >= bones.size()) return std::nullopt;
        if (bones[cur].billboard) return uint16_t(cur);
        const int16_t parent = bones[cur].parent;
        if (parent < 0) return std::nullopt;
        cur = size_t(parent);
    }
    return std::nullopt;
}

engine::Result<Skeleton> parse_m2_skeleton(Bytes b) {
    auto m = parse_model(b);
    if (!m) return std::unexpected(m.error());
    Skeleton s;
    s.bones.reserve(m->bones.size());
    for (const M2Bone& bone : m->bones)
        s.bones.push_back(
            {bone.pivot, bone.parent, bone.key_bone_id, types::billboard_kind_of(bone.flags), parent_arm_of(bone.flags)});
    return s;
}

engine::Result<std::vector<M2Attachment>> parse_m2_attachments(Bytes b) {
    auto m = parse_model(b);
    if (!m) return std::unexpected(m.error());
    std::vector<M2Attachment> out;
    for (size_t i = 0; i < m->attachment_lookup.size(); ++i) {
        const uint16_t k = m->attachment_lookup[i];
        // Empty slots and indices past the attachments are dropped, so ids in the result can have
        // gaps. Two slots may name the same attachment and then both appear.
        if (k == 0xFFFF || k >= m->attachments.size()) continue;
        out.push_back({uint16_t(i), m->attachments[k].bone, m->attachments[k].position});
    }
    return out;
}

engine::Result<std::vector<EventMarker>> parse_m2_event_markers(Bytes b) {
    auto m = parse_model(b);
    if (!m) return std::unexpected(m.error());
    std::vector<EventMarker> out;
    out.reserve(m->events.size());
    for (const auto& e : m->events) out.push_back({e.identifier, e.position, e.bone});
    return out;
}

namespace {

// Walks the event records in file order until one runs past the end or `count` are seen.
template <class Each>
void walk_events(Bytes b, Each&& each) {
    const ArrayRef ev = array_ref(b, header::events);
    for (uint64_t i = 0; i < ev.count; ++i) {
        const uint64_t r = ev.offset + header::event_size * i;
        if (!fits(b, r, header::event_size)) return;
        if (!each(r)) return;
    }
}

// The position read is unchecked: the caller must know that the record fits, as walk_events
// ensures before it calls back. The bone is stored as 32 bits and narrowed to 16.
Anchor anchor_at(Bytes b, uint64_t r) { return {uint16_t(rd_u32(b, r + 8)), rd_vec3_unchecked(b, r + 12)}; }

}  // namespace

std::optional<Anchor> parse_m2_cch_marker(Bytes b) {
    // The header must be long enough before walk_events reads the event reference from it.
    if (b.size() < header::min_size) return std::nullopt;
    std::optional<Anchor> found;
    walk_events(b, [&](uint64_t r) {
        if (std::memcmp(b.data() + r, "$CCH", 4) != 0) return true;
        found = anchor_at(b, r);
        // Stopping here makes the first match win when the event is repeated.
        return false;
    });
    return found;
}

std::optional<StringAnchors> parse_m2_string_anchors(Bytes b) {
    if (b.size() < header::min_size || array_ref(b, header::events).count == 0) return std::nullopt;
    std::optional<Anchor> top, bottom;
    walk_events(b, [&](uint64_t r) {
        if (std::memcmp(b.data() + r, "$WT", 3) == 0) {
            if (b[r + 3] == 'B') bottom = anchor_at(b, r);
            else if (b[r + 3] == 'T') top = anchor_at(b, r);
        }
        // The walk goes on to the end, so a repeated top or bottom event replaces the earlier one.
        // Both must be found for an answer.
        return true;
    });
    if (!top || !bottom) return std::nullopt;
    return StringAnchors{*top, *bottom};
}

}  // namespace quarnel_m2::models::anim

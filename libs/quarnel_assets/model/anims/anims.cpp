/*
 * Answers which clip to play for an animation id, by linear scans in which the first match in
 * table order wins. Returned pointers and indices refer to the clips vector, so they hold only
 * while it is unchanged. The idle lookups build on each other: stand id, then index, then clip,
 * then sequence.
 */
#include "quarnel_assets/model/anims/anims.hpp"

#include <bitset>

namespace quarnel_assets::model::anims {

const AnimClip* ModelAnimations::find(uint16_t id) const {
    for (const auto& c : clips)
        if (c.animation_id == id) return &c;
    return nullptr;
}

// With frequencies 10 and 20, roll 15 skips the first clip, leaves 5 and picks the second; roll 30
// passes both and returns the first. Null means no clip has the id.
const AnimClip* ModelAnimations::pick_variation(uint16_t id, uint16_t roll) const {
    const AnimClip* first = nullptr;
    uint32_t left = roll;
    for (const auto& c : clips) {
        if (c.animation_id != id) continue;
        if (!first) first = &c;
        if (left < c.frequency) return &c;
        left -= c.frequency;
    }
    return first;
}

const AnimClip* ModelAnimations::preferred_clip(bool prefer, uint16_t id) const {
    if (prefer)
        if (const auto* c = find(id)) return c;
    if (const auto* c = find(0)) return c;
    return clips.empty() ? nullptr : &clips.front();
}

std::pair<uint16_t, uint16_t> ModelAnimations::resolve(uint16_t id,
                                                       const quarnel_formats::anim_data::AnimDataCatalog& catalog) const {
    if (playable.empty()) return {id, 0};
    // The table's answer is not checked against the clips, so find() may still return null for it.
    if (id < playable.size()) return {uint16_t(playable[id].fallback_id), playable[id].flags};
    std::bitset<208> visited;
    uint16_t cur = id;
    for (;;) {
        if (find(cur)) return {cur, 0};
        // The range test must come first, because the bitset holds ids 0 to 207 and its index
        // operator does not check bounds.
        if (cur > 207 || visited[cur]) return {0, 0};
        visited[cur] = true;
        const auto next = catalog.fallback(cur);
        if (!next) return {0, 0};
        cur = *next;
    }
}

uint16_t ModelAnimations::stand_id() const { return playable.empty() ? 0 : uint16_t(playable.front().fallback_id); }

std::optional<size_t> ModelAnimations::idle_clip_index() const {
    if (clips.empty()) return std::nullopt;
    const uint16_t stand = stand_id();
    for (size_t i = 0; i < clips.size(); ++i)
        if (clips[i].animation_id == stand) return i;
    return 0;
}

const AnimClip* ModelAnimations::idle_clip() const {
    const auto i = idle_clip_index();
    return i ? &clips[*i] : nullptr;
}

std::optional<size_t> ModelAnimations::idle_seq() const {
    const auto* c = idle_clip();
    return c ? std::optional<size_t>(c->sequence) : std::nullopt;
}

}  // namespace quarnel_assets::model::anims

/*
 * Computes what a model tile's animation shows at a given moment and drives its player to match.
 * pane_time turns the pane's milliseconds into seconds, sequence_index finds the sequence, and the
 * row functions sample the tracks at those times. Rows of the texture transform hold differences
 * from a rest state, so unanimated rotation and scale give zeros. drive_player keeps tile.armed in
 * step with the wanted animation, and the text functions describe the results.
 */
#include "quarnel_app/interface/ui_models/animate.hpp"

#include <algorithm>

#include <fmt/format.h>

#include "engine/anim/player.hpp"
#include "quarnel_app/session/vec_text.hpp"
#include "quarnel_bytes/debug_float.hpp"
#include "quarnel_world/mat_anim_table.hpp"

namespace quarnel_app::ui_models {

namespace ka = quarnel_m2::models::key_anim;

PaneTime pane_time(const ModelPaneFrame& pane) {
    // Without a play head no animation is wanted, but the clock is still set for the tracks.
    PaneTime t;
    if (pane.play_head) {
        t.wanted = uint16_t(pane.play_head->second);
        t.seconds = float(double(pane.play_head->first) / 1000.0);
    }
    t.clock = double(pane.clock) / 1000.0;
    return t;
}

std::optional<size_t> sequence_index(const Tile& tile, std::span<const quarnel_assets::m2::M2SequenceInfo> sequences,
                                     std::optional<uint16_t> wanted) {
    if (!wanted) return std::nullopt;
    // The tile's own nodes are asked first; the model's list covers animations the tile has no
    // node for.
    if (const auto it = tile.seq_nodes.find(*wanted); it != tile.seq_nodes.end()) return it->second.second;
    const auto it = std::find_if(sequences.begin(), sequences.end(),
                                 [&](const quarnel_assets::m2::M2SequenceInfo& s) { return s.animation_id == *wanted; });
    if (it == sequences.end()) return std::nullopt;
    // The model's own index, which the tracks are kept by: the list leaves out sequences without
    // duration, so a position in it can name an earlier sequence.
    return size_t(it->sequence);
}

namespace {

template <class T>
std::optional<T> sample_seq(const ka::SeqLoops<T>* loops, std::optional<size_t> sequence, float seconds, double clock) {
    if (!loops) return std::nullopt;
    const ka::KeyAnim<T>* track = loops->seq(sequence);
    if (!track) return std::nullopt;
    return track->sample(track_time(*track, seconds, clock));
}

// Rounds to the nearest 1/4096: 0.3 becomes 1229/4096, about 0.30005.
float quantised(float v) { return std::round(v * 4096.0f) / 4096.0f; }

}  // namespace

glm::vec4 translation_row(const UvPart& part, std::optional<size_t> sequence, float seconds, double clock) {
    quarnel_m2::Vec2 uv{0, 0};
    // A track of the part's own wins over the per-sequence ones; with neither, the offset is zero
    // before the base is taken off.
    if (part.translation) uv = part.translation->sample(track_time(*part.translation, seconds, clock));
    else if (auto s = sample_seq(part.translation_seq.get(), sequence, seconds, clock)) uv = *s;
    return {quantised(uv[0]) - part.base[0], quantised(uv[1]) - part.base[1], 0.0f, 0.0f};
}

glm::vec4 affine_row(const UvPart& part, std::optional<size_t> sequence, float seconds, double clock) {
    const quarnel_m2::Vec4 q = sample_seq(part.rotation.get(), sequence, seconds, clock).value_or(quarnel_m2::Vec4{0, 0, 0, 1});
    const quarnel_m2::Vec2 s = sample_seq(part.scale.get(), sequence, seconds, clock).value_or(quarnel_m2::Vec2{1, 1});
    const float qz = q[2], qw = q[3];
    // For a unit turn about z, 1 - 2z² is the cosine and 2zw the sine of the angle. A quarter turn
    // has z = w = 0.7071 and gives -1 and 1; no turn gives 0 and 0.
    return {(1.0f - 2.0f * qz * qz) - 1.0f, 2.0f * qz * qw, s[0] - 1.0f, s[1] - 1.0f};
}

// Two opposite corners: origin (10, 20) with size (64, 32) gives (10, 20, 74, 52).
glm::vec4 clip_row(const Cell& cell) {
    const float x = float(cell.origin[0]), y = float(cell.origin[1]);
    return {x, y, x + float(cell.size[0]), y + float(cell.size[1])};
}

PlayerStep player_step(std::optional<uint16_t> armed, std::optional<uint16_t> wanted) {
    if (armed && wanted && *armed == *wanted) return PlayerStep::Seek;
    if (!armed && !wanted) return PlayerStep::Skip;
    // Also reached when just one of the two is empty, so an animation that is no longer wanted
    // gets stopped.
    return PlayerStep::Restart;
}

void drive_player(Tile& tile, engine::AnimationPlayer& player, const PaneTime& time) {
    const PlayerStep step = player_step(tile.armed, time.wanted);
    if (step == PlayerStep::Skip) return;
    if (step == PlayerStep::Restart) {
        player.stop_all();
        if (!time.wanted) {
            tile.armed.reset();
            return;
        }
        // Started paused, since seek_to below sets its time on each call.
        if (const auto it = tile.seq_nodes.find(*time.wanted); it != tile.seq_nodes.end())
            player.play(it->second.first).paused = true;
        // Set even when the tile has no node for it, so the next call seeks instead of stopping
        // everything again.
        tile.armed = time.wanted;
    }
    if (!tile.armed) return;
    const auto it = tile.seq_nodes.find(*tile.armed);
    if (it == tile.seq_nodes.end()) return;
    if (engine::ActiveAnimation* active = player.animation_mut(it->second.first)) active->seek_to(time.seconds);
}

namespace {
std::string row_text(std::optional<uint16_t> slot, const quarnel_world::mat_anim_table::MatAnimTable& table) {
    if (!slot) return "None";
    glm::vec4 r(0.0f);
    // A slot beyond the table prints as zeros instead of being read.
    if (*slot < quarnel_world::mat_anim_table::kSlots) r = table.row(*slot);
    const float row[4] = {r.x, r.y, r.z, r.w};
    return "Some(" + floats_debug(row) + ")";
}
}  // namespace

std::string rows_text(const Tile& tile, const quarnel_world::mat_anim_table::MatAnimTable& table) {
    std::string out;
    for (size_t i = 0; i < tile.uv_parts.size(); ++i) {
        const UvPart& p = *tile.uv_parts[i];
        if (i) out += ", ";
        out += fmt::format("t={} a={}", row_text(p.trans_slot, table), row_text(p.affine_slot, table));
    }
    return out;
}

std::string light_text(const Tile& tile, const TileRig* rig) {
    // Without a rig or a light in that slot, enabled and omni print as question marks.
    if (!rig || tile.light_slot >= rig->lights.size()) return fmt::format("slot{} enabled=? omni=? fog=None", tile.light_slot);
    const TileLightKey& k = rig->lights[tile.light_slot].key;
    std::string fog = "None";
    if (k.fog)
        fog = fmt::format("Some(ModelFog {{ color: {}, near: {}, far: {} }})", k.fog->color,
                          quarnel_bytes::debug_float(k.fog->near), quarnel_bytes::debug_float(k.fog->far));
    return fmt::format("slot{} enabled={} omni={} fog={}", tile.light_slot, k.light.enabled, k.light.omni, fog);
}

}  // namespace quarnel_app::ui_models

// A model pane's animation comes from the interface, not the engine clock: each frame the pane
// reports a play head (sequence and milliseconds) and a model clock. These turn them into the
// tile's animation player state, global sequences, part alphas, texture-coordinate rows, clip row
// and emitter settings, and park the tiles that got no cell.
#pragma once

#include <cmath>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "quarnel_app/game/ui_models/tiles.hpp"
#include "quarnel_assets/m2/effects.hpp"
#include "quarnel_m2/models/key_anim.hpp"
#include "quarnel_ui/script/modelframe/panes.hpp"
#include "quarnel_world/mat_anim_table.hpp"

namespace engine {
class AnimationPlayer;
}

namespace quarnel_app::ui_models {

using quarnel_ui::script::modelframe::ModelPaneFrame;

// The interface's clock for one pane this frame.
struct PaneTime {
    std::optional<uint16_t> wanted;  // the play head's sequence id
    float seconds = 0;               // the play head's time
    double clock = 0;                // the model clock, seconds
};
PaneTime pane_time(const ModelPaneFrame& pane);

// The sequence record the wanted sequence plays: the one stored with it in the tile, else the
// model's first record of that id, else none.
std::optional<size_t> sequence_index(const Tile& tile, std::span<const quarnel_assets::m2::M2SequenceInfo> sequences,
                                     std::optional<uint16_t> wanted);

// The time a track is sampled at: the model clock wrapped into a global-sequence track's loop,
// else the play head's time.
template <class T>
float track_time(const quarnel_m2::models::key_anim::KeyAnim<T>& track, float seconds, double clock) {
    if (track.global && track.loop_len > 0) return float(std::fmod(clock, double(track.loop_len)));
    return seconds;
}

// The table rows of one UV part.
glm::vec4 translation_row(const UvPart& part, std::optional<size_t> sequence, float seconds, double clock);
glm::vec4 affine_row(const UvPart& part, std::optional<size_t> sequence, float seconds, double clock);
// A cell's clip row: (x, y, x + w, y + h).
glm::vec4 clip_row(const Cell& cell);

// What the animation player is asked to do this frame.
enum class PlayerStep : uint8_t { Skip, Seek, Restart };
PlayerStep player_step(std::optional<uint16_t> armed, std::optional<uint16_t> wanted);

// Applies the play head to a tile's player: restarts it (stopped, then paused on the wanted
// sequence's node) when the sequence changed, and seeks the armed sequence.
void drive_player(Tile& tile, engine::AnimationPlayer& player, const PaneTime& time);

// The trace's rows text: "t=… a=…" per UV part, joined by ", ".
std::string rows_text(const Tile& tile, const quarnel_world::mat_anim_table::MatAnimTable& table);
// The trace's light text: the tile's light slot and the flags and optional fog of the light it
// was made for, every field of the fog written, so that slots whose fogs differ read apart.
std::string light_text(const Tile& tile, const TileRig* rig);

}  // namespace quarnel_app::ui_models

// The health plates' frame: which units near the player carry a plate, in which order, where each
// plate goes on the screen without overlapping the plates placed before it, and what each shows; the
// result goes to the interface's plate pool. Beside it the display switches the interface's Show/Hide
// functions queue, and the pure rules the frame is made of.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "quarnel_app/game/vplates.hpp"
#include "quarnel_ui/script/nameplate/state.hpp"

namespace engine {
class World;
}

namespace quarnel_app::vplates {

using PlateMetrics = quarnel_ui::script::nameplate::PlateMetrics;
using PlateState = quarnel_ui::script::nameplate::PlateState;
using Rgb = std::array<float, 3>;

// Plates stand over units at most this far from the player (yards, squared).
inline constexpr float kPlateReachSquared = 400.0f;
// The plate's anchor stands this far above the unit's overhead point.
inline constexpr float kPlateLift = 0.6666667f;
// A plate whose unit is not the selection while another unit is.
inline constexpr float kDimmedAlpha = 0.6980392f;

// The screen diagonal the plate sizes follow: the diagonal itself up to 1280, half of the rest past it.
float plate_basis(float width, float height);
// The thirteen plate sizes for that basis and interface scale, in the pool's order.
PlateMetrics plate_metrics(float basis, float ui_scale);
// How many levels below the player a unit may be before its level turns grey.
uint32_t grey_level(uint32_t player_level);
// The level text's colour for a unit of `level` (none: unknown) seen by a player of `player_level`.
Rgb level_colour(std::optional<uint32_t> level, uint32_t player_level);
// The health bar's colour for a reaction rung (0 hated … 6 exalted).
Rgb bar_colour(uint8_t rung, bool is_player);
// Whether the plate shows the skull in place of the level: a boss record (`boss_rank`: the creature
// record is known, the unit is no pet or charm and the record's rank is 3), or a hostile unit ten or
// more levels above the player.
bool shows_skull(bool boss_rank, uint8_t rung, uint32_t level, uint32_t player_level);
// The switches after a frame's queued writes (bit 0x01 enemy, 0x08 friendly).
VPlateMode mode_after_writes(VPlateMode mode, uint8_t set_mask, uint8_t clear_mask);

// The squared distance of a plate's screen point from the place plates crowd toward first.
float crowd_key(float x, float y, float width, float height);
// Sorts items by key ascending, stably, with the keys compared as a total order (no NaN upsets it).
template <class T>
struct Keyed {
    float key = 0;
    T item;
};
void order_by_key(std::vector<Keyed<size_t>>& items);

// Applies the switch writes the interface queued this frame.
void apply_plate_verbs(engine::World& world);
// The per-frame plate pass: VPlates, PlateHover and PlateClicks for this frame, and the pool's
// synchronisation (or its retirement while the switches are off or the world is not in view).
void drive_vplates(engine::World& world);

}  // namespace quarnel_app::vplates

// The name-plate pool the script model keeps: the plate frames over units in the world, what each
// one shows, the metrics it was laid out with, and the clicks and display switches waiting for the
// game side. Plates are ordinary interface frames; the pool only remembers which frame is which.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "quarnel_ui/widget/handles.hpp"

namespace quarnel_ui::script::model {
class Model;
}  // namespace quarnel_ui::script::model

namespace quarnel_ui::script::nameplate {

using widget::FrameHandle;
using widget::RegionHandle;

// The sizes of the current screen, in interface units, handed in with every synchronisation.
struct PlateMetrics {
    float plate_width = 0;
    float plate_height = 0;
    float bar_x = 0;  // the bar's left edge right of the plate's left edge
    float bar_y = 0;  // the bar's bottom edge above the plate's bottom edge
    float bar_width = 0;
    float bar_height = 0;
    float corner_inset_x = 0;   // level text and skull centre: this far left of the bottom-right corner
    float corner_offset_y = 0;  // ... and this far above it
    float skull_size = 0;
    float raid_icon_size = 0;
    float name_height = 0;
    float level_height = 0;
    float shadow_offset = 0;  // the texts' shadow: this far right of and below the text
};

// Whether two metrics agree in every value; a NaN never agrees, so NaN metrics lay out every time.
[[nodiscard]] bool same_metrics(const PlateMetrics& a, const PlateMetrics& b);

// What the game side shows for one unit.
struct PlateState {
    std::string name;  // empty when unknown
    std::optional<uint32_t> level;
    uint64_t guid = 0;  // the key the pool matches plates by
    float x = 0;  // the plate's top centre, from the bottom-left corner of "WorldFrame"
    float y = 0;
    float health = 0;
    float health_max = 1;  // never negative; the game side sends at least 1
    std::array<float, 3> bar_color{1, 1, 1};
    std::array<float, 3> level_color{1, 1, 1};
    float alpha = 1;
    bool show_raid_icon = false;
    uint8_t raid_icon_index = 0;  // 0 to 7, meaningful only with show_raid_icon
    bool show_skull = false;      // the skull instead of the level
    bool highlight = false;       // brighten the bar
    bool hovered = false;         // yellow name and glow
};

struct SyncEffects;

// One plate of the pool: its frames and regions, the state it applied last (absent: vacant) and
// the metrics of its last layout.
struct Plate {
    std::optional<PlateState> state;
    std::optional<PlateMetrics> laid_out_with;
    FrameHandle frame{};  // a Button whose parent is "WorldFrame"
    RegionHandle border{};
    RegionHandle glow{};
    RegionHandle name_text{};
    RegionHandle level_text{};
    RegionHandle skull_icon{};
    RegionHandle raid_icon{};
    FrameHandle bar{};  // a StatusBar whose parent is the plate frame
    RegionHandle bar_fill{};

    // Places and sizes the plate's parts for the metrics and records them as its layout.
    static void lay_out(model::Model& model, size_t index, const PlateMetrics& metrics);
    // Hides a live plate (appending the visibility changes) and makes it vacant; a vacant plate is
    // left alone. by_guid is the caller's business.
    static void retire(model::Model& model, size_t index, std::vector<FrameHandle>& visibility_changes);
};

// A click on a live plate, for the game side.
struct NamePlateClick {
    std::string button;  // the button name OnClick received
    uint64_t guid = 0;
    bool operator==(const NamePlateClick&) const = default;
};

// Display-switch bits of the Lua functions.
inline constexpr uint8_t enemy_plates_bit = 0x01;
inline constexpr uint8_t friend_plates_bit = 0x08;

// The pool. The hit-test veto itself is the model's `nameplate_hit_veto`; the pointer's hit test
// asks `vetoes`, which reads `by_frame`.
struct NamePlates {
    std::vector<Plate> plates;  // creation order; an index is a plate's identity; never shrinks
    std::vector<NamePlateClick> clicks;  // oldest first
    std::optional<PlateMetrics> metrics;  // of the last synchronisation
    std::unordered_map<uint64_t, size_t> by_guid;  // unit -> live plate
    std::unordered_map<FrameHandle, size_t> by_frame;  // plate frame -> plate, live or vacant
    uint8_t show_bits = 0;  // switches turned on since the game side last took them
    uint8_t hide_bits = 0;  // switches turned off since then; never shares a bit with show_bits
    // The last mouse setting the game side gave the pool; plates created later start with it.
    // Absent: new plates keep a Button's default.
    std::optional<bool> mouse_enabled;

    // The live plate a frame belongs to, or none (not a plate frame, or vacant).
    [[nodiscard]] const Plate* live_plate_of(FrameHandle frame) const;
    // Turns a display switch on or off; only the last call for a bit since the last take counts.
    void switch_on(uint8_t bit);
    void switch_off(uint8_t bit);
};

// What one synchronisation hands from the model to the event side, in order.
struct SyncEffects {
    std::vector<FrameHandle> visibility_changes;
    std::vector<std::pair<FrameHandle, float>> value_changes;  // bar, value to report
};

}  // namespace quarnel_ui::script::nameplate

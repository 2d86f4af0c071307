// One synchronisation of the plate pool with the units the game side lists: matching by unit,
// retiring the plates of units that left, and writing only what changed on each plate.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <unordered_set>
#include <variant>
#include <vector>

#include "quarnel_ui/layout.hpp"
#include "quarnel_ui/script/model.hpp"
#include "quarnel_ui/script/nameplate/nameplate.hpp"
#include "quarnel_ui/script/nameplate/plate_parts.hpp"
#include "quarnel_ui/script/nameplate/state.hpp"
#include "quarnel_ui/script/types.hpp"
#include "quarnel_ui/widget.hpp"

namespace quarnel_ui::script::nameplate {

namespace plate_sync_detail {

// The bar's brightening for a highlighted unit, as a 32-bit float (1.1860465).
constexpr float highlight_gain = 51.0f / 43.0f;

// Written as a negated equality so that a NaN component counts as a difference and the colour is
// written again.
bool plate_colors_differ(const std::array<float, 3>& a, const std::array<float, 3>& b) {
    return !(a[0] == b[0] && a[1] == b[1] && a[2] == b[2]);
}

// The vacant plate with the lowest index, or a new one at the end of the pool. Within one
// synchronisation plates are only taken after the retirements, so the lowest vacancy only moves up
// and the scan resumes at `from`.
size_t vacant_or_new_plate(model::Model& model, FrameHandle world_frame, size_t& from,
                           std::vector<FrameHandle>& changes) {
    // The returned index is not marked as taken here. sync must store the unit's state before the
    // next call, or the scan would stop at the same plate again.
    auto& plates = model.nameplates->plates;
    for (; from < plates.size(); ++from) {
        if (!plates[from].state) return from;
    }
    from = create_plate(model, world_frame, changes);
    return from;
}

// Anchors the plate's top centre to the world frame's bottom-left corner: x 400 and y 300 put it
// 400 right of and 300 above that corner.
void set_plate_position(model::Model& model, const Plate& plate, FrameHandle world_frame, float x, float y) {
    const ids::ScriptId world = model.frame_id(world_frame);
    layout::LayoutInput& input = model.layout_inputs[plate.frame];
    const bool had_anchors = !input.anchors.empty();
    input.anchors = {layout::Anchor{world, x, y, layout::point::Top, layout::point::BottomLeft}};
    // A reused plate still has its anchor to the world frame, so just its offset moves. A new
    // plate had none, and its anchor targets go from an empty list to the world frame.
    if (had_anchors) {
        model.touch_layout_frame(plate.frame);
    } else {
        const ids::ScriptId targets[] = {world};
        model.touch_layout_retarget_frame(plate.frame, {}, targets);
    }
}

void set_plate_health(model::Model& model, const Plate& plate, float health, float health_max,
                      SyncEffects& effects) {
    widget::Frame* record = model.arena.frame_mut(plate.bar);
    auto* bar = record ? std::get_if<widget::kinds::StatusBarState>(&record->state) : nullptr;
    if (bar != nullptr) {
        // The game side promises a maximum of at least 1; anything else still leaves a sane range.
        const float max = health_max >= 0 ? health_max : 0.0f;
        // A negative or NaN maximum has become 0 by now, so the clamp's lower bound cannot exceed
        // its upper one. NaN health needs its own test because a clamp would let it through.
        bar->min = 0;
        bar->max = max;
        bar->value = std::isnan(health) ? 0.0f : std::clamp(health, 0.0f, max);
    }
    // The event carries the health as the unit sent it, while the bar keeps the clamped value: 120
    // of 100 is stored as 100 and reported as 120.
    effects.value_changes.emplace_back(plate.bar, health);
}

// The gain multiplies the three colours and leaves alpha at 1. Results are not capped: a
// highlighted 0.5 becomes about 0.593 and a 1 about 1.186.
void set_plate_bar_color(model::Model& model, const Plate& plate, const PlateState& unit) {
    const float k = unit.highlight ? highlight_gain : 1.0f;
    types::RegionData& fill = model.region_data[plate.bar_fill];
    fill.vertex_color = types::Color{unit.bar_color[0] * k, unit.bar_color[1] * k, unit.bar_color[2] * k, 1};
    fill.color_override = true;
}

// What SetTextColor stores on a font string.
void set_plate_text_color(types::RegionData& data, types::Color color) {
    data.text_color = color;
    data.vertex_color = color;
    data.color_override = true;
}

// New text changes the measured size, so the region is marked for both measuring and layout.
void set_plate_name(model::Model& model, const Plate& plate, const std::string& name) {
    model.region_data[plate.name_text].text = name;
    model.touch_measure(plate.name_text);
    model.touch_layout_region(plate.name_text);
}

// Name colour and glow change together: yellow with the glow shown, or white with it hidden.
void set_plate_hover(model::Model& model, const Plate& plate, bool hovered) {
    set_plate_text_color(model.region_data[plate.name_text],
                         hovered ? types::Color{1, 1, 0, 1} : types::Color{1, 1, 1, 1});
    model.region_data[plate.glow].hidden = !hovered;
}

void set_plate_level(model::Model& model, const Plate& plate, const PlateState& unit) {
    types::RegionData& level = model.region_data[plate.level_text];
    types::RegionData& skull = model.region_data[plate.skull_icon];
    // The skull wins over a known level. The level text may go stale behind it, but when the skull
    // goes away show_skull differs and this function runs again. With neither skull nor level,
    // both regions are hidden.
    if (unit.show_skull) {
        level.hidden = true;
        skull.hidden = false;
    } else if (unit.level) {
        level.text = std::to_string(*unit.level);
        set_plate_text_color(level, types::Color{unit.level_color[0], unit.level_color[1], unit.level_color[2], 1});
        level.hidden = false;
        skull.hidden = true;
        model.touch_measure(plate.level_text);
        model.touch_layout_region(plate.level_text);
    } else {
        level.hidden = true;
        skull.hidden = true;
    }
}

void set_plate_raid_icon(model::Model& model, const Plate& plate, const PlateState& unit) {
    types::RegionData& icon = model.region_data[plate.raid_icon];
    // The old texture coordinates stay on a hidden icon; showing it again counts as a change and
    // rewrites them.
    if (!unit.show_raid_icon) {
        icon.hidden = true;
        return;
    }
    // The icons sit in a 4 x 4 sheet, row by row.
    const float column = float(unit.raid_icon_index % 4) / 4.0f;
    // Index 6 gives column 0.5 and row 0.25, so the rectangle spans 0.5 to 0.75 across and 0.25 to
    // 0.5 down. Indexes 0 to 7 use the first two rows.
    const float row = float(unit.raid_icon_index / 4) / 4.0f;
    icon.tex_coords = types::TexCoords{types::TexCoords::Rect{column, column + 0.25f, row, row + 0.25f}};
    icon.hidden = false;
}

}  // namespace plate_sync_detail

// Compares the unit with the plate's stored state and calls a setter for each group that differs.
// The index must be in range, and the stored state must stay untouched until the end because
// `before` points into it.
void apply_state(model::Model& model, size_t index, FrameHandle world_frame, const PlateState& unit,
                 SyncEffects& effects) {
    using namespace plate_sync_detail;
    const Plate& plate = model.nameplates->plates[index];
    const PlateState* before = plate.state ? &*plate.state : nullptr;
    // The null test comes first, so the comparison is not run for a plate without a state, and
    // every group is written.
    const auto differs = [before](auto field) { return before == nullptr || field(*before); };

    // The plate is positioned before it is shown, so a reused one does not appear at its former
    // unit's place.
    if (differs([&](const PlateState& b) { return !(b.x == unit.x && b.y == unit.y); }))
        set_plate_position(model, plate, world_frame, unit.x, unit.y);
    if (before == nullptr) {
        const widget::ChangeList shown = model.arena.set_shown(plate.frame, true);
        effects.visibility_changes.insert(effects.visibility_changes.end(), shown.begin(), shown.end());
        model.arena.set_alpha(plate.frame, unit.alpha);
    } else if (!(before->alpha == unit.alpha)) {
        model.arena.set_alpha(plate.frame, unit.alpha);
    }
    if (differs([&](const PlateState& b) { return !(b.health == unit.health && b.health_max == unit.health_max); }))
        set_plate_health(model, plate, unit.health, unit.health_max, effects);
    if (differs([&](const PlateState& b) {
            return plate_colors_differ(b.bar_color, unit.bar_color) || b.highlight != unit.highlight;
        }))
        set_plate_bar_color(model, plate, unit);
    if (differs([&](const PlateState& b) { return b.name != unit.name; })) set_plate_name(model, plate, unit.name);
    if (differs([&](const PlateState& b) { return b.hovered != unit.hovered; }))
        set_plate_hover(model, plate, unit.hovered);
    if (differs([&](const PlateState& b) {
            return b.level != unit.level || b.show_skull != unit.show_skull ||
                   plate_colors_differ(b.level_color, unit.level_color);
        }))
        set_plate_level(model, plate, unit);
    // The index matters just while the icon is shown both before and after; a change behind a
    // hidden icon needs no write.
    if (differs([&](const PlateState& b) {
            return b.show_raid_icon != unit.show_raid_icon ||
                   (b.show_raid_icon && unit.show_raid_icon && b.raid_icon_index != unit.raid_icon_index);
        }))
        set_plate_raid_icon(model, plate, unit);
}

// Retires first, then gives each listed unit its plate, lays it out if needed and applies the
// state, and at last lays out the remaining plates. The effects keep this order, so hides of
// departed units come before changes for listed ones.
SyncEffects sync(model::Model& model, FrameHandle world_frame, const PlateMetrics& metrics,
                 std::span<const PlateState> units) {
    SyncEffects effects;
    NamePlates& pool = model.nameplates;
    // Must be worked out before the next line overwrites the metrics of the last synchronisation.
    const bool metrics_changed = !pool.metrics || !same_metrics(*pool.metrics, metrics);
    pool.metrics = metrics;

    // Units no longer listed lose their plates first, so the vacancies can serve the new units.
    std::unordered_set<uint64_t> listed;
    listed.reserve(units.size());
    for (const PlateState& unit : units) listed.insert(unit.guid);
    // The departures are copied out first, since erasing from `by_guid` inside the loop over it
    // would invalidate the iterator in use.
    std::vector<std::pair<uint64_t, size_t>> gone;
    for (const auto& [guid, index] : pool.by_guid) {
        if (!listed.contains(guid)) gone.emplace_back(guid, index);
    }
    // In pool order, so the events do not depend on the map's iteration order.
    std::sort(gone.begin(), gone.end(), [](const auto& a, const auto& b) { return a.second < b.second; });
    for (const auto& [guid, index] : gone) {
        pool.by_guid.erase(guid);
        Plate::retire(model, index, effects.visibility_changes);
    }

    size_t vacancy_scan = 0;
    for (const PlateState& unit : units) {
        size_t index = 0;
        // A unit that already has a plate keeps it. If a guid is listed twice, the second entry
        // finds the plate of the first and its values replace them.
        if (const auto found = pool.by_guid.find(unit.guid); found != pool.by_guid.end()) {
            index = found->second;
        } else {
            index = plate_sync_detail::vacant_or_new_plate(model, world_frame, vacancy_scan,
                                                           effects.visibility_changes);
            pool.by_guid.emplace(unit.guid, index);
        }
        // The reference is taken after the plate was chosen, because creating one can move the
        // vector's storage.
        const Plate& plate = pool.plates[index];
        if (!plate.laid_out_with || !same_metrics(*plate.laid_out_with, metrics)) Plate::lay_out(model, index, metrics);
        apply_state(model, index, world_frame, unit, effects);
        // Stored after apply_state, which needed the old state for its comparison. This also marks
        // the plate as live for the next vacancy scan.
        pool.plates[index].state = unit;
    }

    // Live plates were brought up to date above, so this pass is for the vacant ones; they are
    // then ready when a later unit takes them.
    if (metrics_changed) {
        for (size_t i = 0; i < pool.plates.size(); ++i) {
            const Plate& plate = pool.plates[i];
            if (!plate.laid_out_with || !same_metrics(*plate.laid_out_with, metrics)) Plate::lay_out(model, i, metrics);
        }
    }
    return effects;
}

}  // namespace quarnel_ui::script::nameplate

// The health bar under a unit tooltip (the frame named after the tooltip with "StatusBar" added)
// and its refresh when the game side stores a new snapshot of the unit a tooltip shows. Only the
// bar follows the unit; the text lines stay as they were built.
#include "quarnel_ui/script/tooltip_unit/tooltip_unit.hpp"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "quarnel_ui/script/event.hpp"
#include "quarnel_ui/script/model.hpp"
#include "quarnel_ui/script/unit/state.hpp"
#include "quarnel_ui/widget.hpp"
#include "quarnel_ui/widget/kinds.hpp"

namespace quarnel_ui::script::tooltip_unit {

namespace health_bar_detail {

// A move of the bar smaller than this is no change (one step of a float near 1).
constexpr float value_epsilon = 1.1920929e-7f;

// The bar frame of a live, named tooltip; none without a name or without a live frame of that name.
std::optional<widget::FrameHandle> bar_of(const model::Model& model, widget::FrameHandle tooltip) {
    const widget::Frame* record = model.arena.frame(tooltip);
    if (record == nullptr || !record->name) return std::nullopt;
    const std::optional<widget::FrameHandle> bar = model.arena.lookup(*record->name + "StatusBar");
    if (!bar || !model.arena.is_live(*bar)) return std::nullopt;
    return bar;
}

}  // namespace health_bar_detail

void update_bar(lua_State* L, widget::FrameHandle tooltip, uint32_t health, uint32_t max) {
    std::optional<float> moved_to;
    ids::ScriptId bar_id = 0;
    {
        model::ModelMut model = model::borrow_mut(L);
        const std::optional<widget::FrameHandle> bar = health_bar_detail::bar_of(*model, tooltip);
        if (!bar) return;
        auto* state = std::get_if<widget::kinds::StatusBarState>(&model->arena.frame_mut(*bar)->state);
        if (state != nullptr) {
            const uint32_t top = std::max<uint32_t>(max, 1);
            const float value = static_cast<float>(std::min(health, top));
            const bool changed = std::fabs(state->value - value) > health_bar_detail::value_epsilon;
            state->min = 0.0f;
            state->max = static_cast<float>(top);
            state->value = value;
            if (changed) {
                moved_to = value;
                bar_id = model->frame_id(*bar);
            }
        }
        // The bar is shown without OnShow, as the tooltip hides it without OnHide.
        static_cast<void>(model->arena.set_shown(*bar, state != nullptr));
    }
    if (moved_to) event::fire_value_changed(L, bar_id, moved_to);
}

void on_unit_push(lua_State* L, std::string_view token) {
    std::vector<widget::FrameHandle> showing;
    uint32_t health = 0;
    uint32_t max_health = 0;
    {
        const model::ModelRef model = model::borrow(L);
        const unit::UnitState* stored = model->pushed_unit(token);
        if (stored == nullptr || !stored->exists || stored->guid == 0) return;
        const uint64_t guid = stored->guid;
        health = stored->health;
        max_health = stored->max_health;
        for (const widget::FrameHandle frame : model->arena.tooltips) {
            if (!model->frame_id_of(frame)) continue;
            const widget::Frame* record = model->arena.frame(frame);
            if (record == nullptr || record->kind != widget::FrameKind::GameTooltip) continue;
            const auto* tip = std::get_if<widget::kinds::TooltipState>(&record->state);
            if (tip != nullptr && tip->subject == guid) showing.push_back(frame);
        }
    }
    for (const widget::FrameHandle frame : showing) update_bar(L, frame, health, max_health);
}

}  // namespace quarnel_ui::script::tooltip_unit

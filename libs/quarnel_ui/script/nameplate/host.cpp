// The host operations of the name plates for the game side, and the click notes the buttons send.
// Each operation changes the model in one borrow and fires the frames' scripts after releasing it.
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "quarnel_ui/script.hpp"
#include "quarnel_ui/script/event.hpp"
#include "quarnel_ui/script/model.hpp"
#include "quarnel_ui/script/nameplate/nameplate.hpp"
#include "quarnel_ui/script/nameplate/state.hpp"
#include "quarnel_ui/script/statusbar/statusbar.hpp"
#include "quarnel_ui/widget.hpp"
#include "quarnel_ui/script/model/slot_name.hpp"

namespace quarnel_ui::script::nameplate {

// Turns the script id into a frame and then into its plate; a click is dropped when the id is
// unknown, the frame is dead or no live plate owns it.
void note_click(lua_State* L, ids::ScriptId frame_id, std::string_view button_name) {
    auto model = model::borrow_mut(L);
    const std::optional<FrameHandle> frame = model->frames_by_id.get(frame_id);
    if (!frame || !model->arena.is_live(*frame)) return;
    const Plate* plate = model->nameplates->live_plate_of(*frame);
    if (plate == nullptr) return;
    // Name and guid are copied at the moment of the click, so the queued note does not depend on
    // what the plate shows later.
    model->nameplates->clicks.push_back(NamePlateClick{std::string(button_name), plate->state->guid});
}

}  // namespace quarnel_ui::script::nameplate

namespace quarnel_ui::script {

void UiScript::sync_nameplates(const nameplate::PlateMetrics& metrics, std::span<const nameplate::PlateState> units) {
    lua_State* L = lua();
    // Declared outside the block so that it outlives the borrow: the scripts fired below may call
    // methods that borrow the model themselves.
    nameplate::SyncEffects effects;
    {
        auto model = model_mut();
        const std::optional<widget::FrameHandle> world = model->arena.lookup("WorldFrame");
        // Without a live WorldFrame nothing is synced and no script fires.
        if (!world || !model->arena.is_live(*world)) return;
        effects = nameplate::sync(*model, *world, metrics, units);
    }
    // Visibility scripts run before the value scripts, so a bar's value handler runs after the
    // show and hide handlers of the same sync.
    event::fire_visibility_changes(L, effects.visibility_changes);
    for (const auto& [bar, value] : effects.value_changes) statusbar::fire_engine_value_changed(L, bar, value);
}

void UiScript::retire_nameplates() {
    lua_State* L = lua();
    std::vector<widget::FrameHandle> changes;
    {
        auto model = model_mut();
        // The guid lookup is emptied first, so no unit still leads to a plate while the plates are
        // being retired.
        model->nameplates->by_guid.clear();
        for (size_t i = 0; i < model->nameplates->plates.size(); ++i) nameplate::Plate::retire(*model, i, changes);
    }
    event::fire_visibility_changes(L, changes);
}

size_t UiScript::nameplate_pool_len() const { return model::host_borrow(lua())->nameplates->plates.size(); }

std::optional<uint64_t> UiScript::hovered_nameplate() const {
    const auto model = model::host_borrow(lua());
    // None covers both cases: nothing is hovered, or the hovered frame belongs to no live plate.
    if (!model->hover) return std::nullopt;
    const nameplate::Plate* plate = model->nameplates->live_plate_of(*model->hover);
    if (plate == nullptr) return std::nullopt;
    return plate->state->guid;
}

void UiScript::set_nameplate_mouse(bool enabled) {
    auto model = model_mut();
    // Kept, so plates made later take the mouse the same way.
    model->nameplates->mouse_enabled = enabled;
    for (const nameplate::Plate& plate : model->nameplates->plates) {
        // Plates whose frame has died are skipped.
        if (model->arena.is_live(plate.frame)) model->arena.set_mouse_enabled(plate.frame, enabled);
    }
}

// Hands over the clicks in the order they were noted and leaves an empty queue, so each is
// delivered once.
std::vector<nameplate::NamePlateClick> UiScript::take_nameplate_clicks() {
    return std::exchange(model_mut()->nameplates->clicks, {});
}

// Show bits come first in the pair, hide bits second. Both are read and zeroed under one borrow,
// so a request is reported once.
std::pair<uint8_t, uint8_t> UiScript::take_nameplate_bit_writes() {
    auto model = model_mut();
    return {std::exchange(model->nameplates->show_bits, uint8_t{0}),
            std::exchange(model->nameplates->hide_bits, uint8_t{0})};
}

}  // namespace quarnel_ui::script

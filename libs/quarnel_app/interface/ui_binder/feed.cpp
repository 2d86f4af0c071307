/*
 * Shows the innkeeper's offer to the interface and returns the player's answer. The feed publishes
 * whether an offer is pending every frame but opens the dialog only while show_pending is raised;
 * the drain reads the innkeeper from the same state and does not clear it.
 */
#include "quarnel_app/interface/ui_binder/feed.hpp"

#include "quarnel_app/session/net/io/command.hpp"
#include "quarnel_ui/script.hpp"
#include "quarnel_ui/script/types.hpp"
#include "quarnel_ui/strings.hpp"

namespace quarnel_app::ui_binder {

std::string binder_area_text(std::optional<uint32_t> area, const quarnel_formats::area_table::AreaTableCatalog* catalog,
                             const std::optional<std::string>& home_inn) {
    if (area && catalog)
        if (const auto* row = catalog->get(*area)) {
            // The parent zone is tried only when the area's own name is empty. A row with no name
            // and parent 0, like an area without a row, falls through to the inn's word.
            if (!row->name.empty()) return row->name;
            if (row->parent_id != 0)
                if (const auto parent = catalog->name(row->parent_id); parent && !parent->empty())
                    return std::string(*parent);
        }
    return home_inn.value_or(std::string());
}

void feed_binder(ScriptHost vm, engine::ResMut<BinderState> state,
                 engine::Option<engine::Res<quarnel_world::terrain::CurrentArea>> area,
                 engine::Option<engine::Res<area::AreaTableRes>> areas) {
    if (!vm) return;
    quarnel_ui::script::UiScript& ui = (*vm).bypass_change_detection();
    ui.set_binder_pending(state.get().npc.has_value());
    if (!state.get().show_pending) return;
    // Lowered before the event fires, so the dialog opens once per offer, while npc stays set for
    // the drain. Without a script host this point is not reached, and the offer waits to be shown.
    state.edit().show_pending = false;
    const std::string place = binder_area_text(area ? (*area)->id : std::nullopt, areas ? &***areas : nullptr,
                                               quarnel_ui::strings::global(ui.lua(), "HOME_INN"));
    ui.fire_event("CONFIRM_BINDER", {quarnel_ui::script::types::ScriptValue(place)});
}

void drain_binder(ScriptHost vm, engine::Res<BinderState> state, Commands commands) {
    if (!vm) return;
    // Taken before the offer is checked, so confirmations made without an offer are used up and
    // cannot apply to a later one.
    const uint32_t confirms = (*vm).bypass_change_detection().take_binder_confirms();
    const std::optional<uint64_t> innkeeper = state->npc;
    if (confirms == 0 || !innkeeper) return;
    for (uint32_t n = 0; n < confirms; ++n) {
        if (commands)
            (void)(*commands).bypass_change_detection().send(
                ::quarnel_app::net::ClientCommand::make<::quarnel_app::net::ClientCommandKind::BinderActivate>(
                    *innkeeper));
    }
}

}  // namespace quarnel_app::ui_binder

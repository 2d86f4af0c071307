/*
 * Selects the catalogue rows that fit the current scope, resolves them and hands the interpreter
 * the complete list. To avoid doing so each frame, feed_world_state_ui remembers, per interpreter,
 * the world-state revision and defence-channel answer it last pushed. That answer is kept in the
 * system's local state and worked out again only when the channel state changes.
 */
#include "quarnel_app/interface/world_state_ui/feed.hpp"

#include "quarnel_app/interface/ui_chat/channels.hpp"
#include "quarnel_app/session/world_state/world_states.hpp"
#include "quarnel_app/interface/world_state_ui/plugin.hpp"
#include "quarnel_ui/script.hpp"

namespace quarnel_app::world_state_ui {

namespace {

// Area 0 in a row stands for any area. A display type other than the two named here is never
// shown.
bool applies(const WorldStateUiRow& row, std::pair<uint32_t, uint32_t> scope, bool in_defense) {
    const auto [map, area] = scope;
    if (row.map_id != quarnel_formats::world_state_ui::kEveryMap && row.map_id != map) return false;
    if (row.area_id != 0 && row.area_id != area) return false;
    return row.display_type == kAlwaysShown || (row.display_type == kDefenseShown && in_defense);
}

}  // namespace

bool in_defense_channel(const ui_chat::channels::ChannelState& channels) {
    constexpr uint32_t kWanted = ui_chat::channels::kZoneNamed | ui_chat::channels::kDefense;
    for (const auto& slot : channels.slots) {
        if (!slot) continue;
        const auto* row = channels.channels.row_for_name(slot->name);
        // Both bits must be on the same row; testing for a nonzero result would also accept a
        // channel that has only one of them.
        if (row && (row->flags & kWanted) == kWanted) return true;
    }
    return false;
}

std::vector<WorldStateUiView> shown_rows(const WorldStateUiCatalog& catalog, const world_state::WorldStates& values,
                                         bool in_defense) {
    std::vector<WorldStateUiView> out;
    if (!values.scope) return out;
    for (const auto& [id, row] : catalog.rows())
        if (applies(row, *values.scope, in_defense)) out.push_back(resolve(row, values));
    return out;
}

void feed_world_state_ui(engine::Option<engine::NonSendMut<quarnel_ui::script::UiScript>> host,
                         engine::Option<engine::Res<WorldStateUiRes>> catalog,
                         engine::Option<engine::Res<world_state::WorldStates>> values,
                         engine::Option<engine::Res<ui_chat::channels::ChannelState>> channels,
                         engine::Local<WorldStateUiFeed> feed) {
    // Comes before the early return so that the answer stays current while there is no interpreter
    // or catalogue yet.
    if (channels && (*channels).is_changed()) feed->in_defense_channel = in_defense_channel((*channels).get());
    if (!host || !catalog) return;
    // Without the network session nothing is known: no values, no scope.
    static const world_state::WorldStates kNoValues{};
    const world_state::WorldStates& current = values ? (*values).get() : kNoValues;

    const std::pair<uint64_t, bool> now{current.revision, feed->in_defense_channel};
    // A reference into the memo, so the assignment below records the push. An interpreter without
    // a record holds an empty optional, which equals no pair, so its first pass always pushes,
    // even an empty list.
    auto& last = feed->pushed.get((*host).get());
    if (last == now) return;
    last = now;
    (*host).edit().set_world_state_ui(shown_rows((*catalog)->catalog, current, feed->in_defense_channel));
}

}  // namespace quarnel_app::world_state_ui

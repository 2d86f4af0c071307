// What the player asks of the loot window, and its closing. Once per frame, after the interface's
// input, the drain releases the loot when the player starts to move, takes the clicked rows, the
// bind-on-pickup confirmations, the master-loot hand-outs and the close request the interface
// queued, checks each against the open loot and asks the server; a loot that has become empty is
// released. The drain only asks: the server's answers change the window. Beside it, the kneel over
// the object the player loots.
#pragma once

#include <cstdint>

#include "engine/ecs/query.hpp"
#include "engine/ecs/system_param.hpp"
#include "quarnel_app/game/ui_loot/close.hpp"
#include "quarnel_app/interface/ui_loot/feed.hpp"
#include "quarnel_app/game/ui_loot/move_start.hpp"
#include "quarnel_app/game/ui_loot/state.hpp"

namespace quarnel_app::ui_loot {

// Walking away leaves a loot open when it is an item's (its GUID's top 16 bits are 0x4000), or when
// it is of loot type 4 and still holds coins or an item not yet taken.
[[nodiscard]] bool stays_open_on_move(const LootState& state);

// The player kneels over a dead (or health-less) unit or player, and over any game object but a
// fishing bobber.
[[nodiscard]] bool kneels_over(const ::quarnel_app::net::NetEntity& entity, const ::quarnel_app::net::ObjectStore& store);

// Everything the drain reads and writes besides the interface.
struct LootRequestState {
    engine::ResMut<LootState> state;
    engine::ResMut<LootLatch> latch;
    engine::ResMut<LootMoveStart> move_start;
    engine::Res<items::Items> items;
    Candidates candidates;
    using bundle =
        engine::Bundle<decltype(state), decltype(latch), decltype(move_start), decltype(items), decltype(candidates)>;
};

// The window's requests in the order move-start release, clicks, confirmations, hand-outs, close
// request, auto-release. Without an interface only the move-start release runs.
void drain_loot(engine::Option<engine::NonSendMut<quarnel_ui::script::UiScript>> host, LootRequestState loot,
                engine::Option<engine::ResMut<::quarnel_app::net::NetCommands>> commands, PickupSounds sounds,
                DeadUnitDeselect deselect);

// LootKneel follows the object the latch holds; written only when it changes.
void resolve_loot_kneel(engine::Res<LootLatch> latch, engine::Option<engine::Res<::quarnel_app::net::GuidIndex>> index,
                        engine::Query<const ::quarnel_app::net::NetEntity&, const ::quarnel_app::net::ObjectStore&> objects,
                        engine::ResMut<LootKneel> kneel);

}  // namespace quarnel_app::ui_loot

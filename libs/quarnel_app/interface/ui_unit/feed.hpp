// The unit feed: once per frame it builds the views of the player, the target, the target's target
// and the NPC the player deals with, pushes each into the script host when it differs from what the
// interface holds, and fires the unit events of every token whose view changed. In the same pass it
// feeds the player's own values and their events (experience, rest, level, the extra action bars,
// entering the world, the target, combat, the PvP wish, the worn display, combo points).
//
// A feed gate of ten labelled inputs skips the pass on frames in which nothing it reads changed;
// what the feed pushed is remembered in `UnitFeedState`, so that a value is pushed and an event fired
// only on a difference. A new or reloaded interface starts the memo over and is told everything.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>

#include "engine/ecs/system_param.hpp"
#include "quarnel_app/session/net/messages.hpp"
#include "quarnel_app/session/net/types.hpp"
#include "quarnel_app/interface/ui_action/errors.hpp"
#include "quarnel_app/interface/ui_script/gate/gate.hpp"
#include "quarnel_app/interface/ui_script/gate/watch.hpp"
#include "quarnel_app/interface/ui_unit/held/chain_feed.hpp"
#include "quarnel_app/interface/ui_unit/snapshot.hpp"

namespace quarnel_app::names {
struct NameCache;
}
namespace quarnel_app::net {
struct NetCommands;
struct Reputations;
}  // namespace quarnel_app::net
namespace quarnel_app::net::motion::facing {
struct InteractNpc;
}
namespace quarnel_app::target {
struct Selection;
}
namespace quarnel_app::target::relations {
struct Factions;
}
namespace quarnel_app::ui_guild {
struct GuildState;
}
namespace quarnel_app::ui_party {
struct GroupState;
}
namespace quarnel_ui::script {
class UiScript;
}

namespace quarnel_app::ui_unit {

using UnitGuids = quarnel_ui::script::unit::UnitGuids;

// The player's rest values as last pushed.
struct RestSnapshot {
    uint32_t rested_xp = 0;
    uint8_t rest_state = 0;
    uint32_t player_flags = 0;
    bool operator==(const RestSnapshot&) const = default;
};

struct ComboPoints {
    uint8_t points = 0;
    uint64_t holder = 0;
    bool operator==(const ComboPoints&) const = default;
};

// What the unit feed last pushed into the interpreter it last fed. A change of interpreter restores
// every start value except `cloak_hidden` and `faction_warned`.
struct UnitFeedState {
    ui_script::gate::Watch names_seen;  // the name cache's change counter
    ui_script::gate::Watch guild_seen;  // the guild state's change counter
    std::optional<uint64_t> target_seen;  // the selection last announced by "PLAYER_TARGET_CHANGED"
    std::optional<ComboPoints> combo;
    std::optional<RestSnapshot> rest;
    std::optional<uint32_t> level;
    // The last view per token: "player", "target", "targettarget" and "npc".
    std::unordered_map<std::string, UnitState> units;
    std::optional<std::pair<uint32_t, uint32_t>> xp;  // (current, next level)
    std::optional<uint8_t> bar_toggles;
    std::optional<bool> helm_hidden;  // none: unknown
    bool cloak_hidden = false;        // never read before it is first stored
    bool entered = false;             // "PLAYER_ENTERING_WORLD" has been fired
    std::optional<bool> in_combat;
    std::optional<bool> pvp_desired;
    uint64_t vm = 0;  // the session number of the interpreter last fed; 0: none
    bool faction_warned = false;

    // Back to the start values for another interpreter, keeping the two values that outlive one.
    void reset_for(uint64_t session);
};

// The stores the feed reads: every entity's, those changed since the last run (items left out), the
// GUIDs removed and the frame's changed update fields.
struct UnitStores {
    engine::Query<const net::ObjectStore&> all;
    held::ChangedUnitStores changed;
    engine::RemovedComponents<net::Guid> removed;
    engine::MessageReader<net::FieldChanged> fields;
    using bundle = engine::Bundle<decltype(all), decltype(changed), decltype(removed), decltype(fields)>;
};

// The player's entity as the feed reads it.
using SelfStores = engine::Query<const net::ObjectStore&, const net::Guid&, engine::With<net::SelfPlayer>>;

void feed_units(engine::Option<engine::NonSendMut<quarnel_ui::script::UiScript>> host, SnapshotTables tables,
                SelfStores self, engine::Res<target::Selection> selection,
                engine::Option<engine::Res<net::GuidIndex>> index, UnitStores stores,
                engine::ResMut<UnitFeedState> state, engine::Res<names::NameCache> names,
                engine::Option<engine::ResMut<net::NetCommands>> net,
                engine::Option<engine::Res<target::relations::Factions>> factions,
                engine::Res<net::Reputations> reputations, engine::Res<ui_party::GroupState> group,
                ui_action::MessageSink sink, engine::Res<ui_guild::GuildState> guilds,
                engine::Option<engine::Res<net::motion::facing::InteractNpc>> npc,
                engine::Option<engine::MessageReader<net::EnteredWorldMessage>> entered);

// Fires the unit events of one token from its old view (none: every comparison counts as a
// difference) and its new one, each with the token as its one argument; the three flag events follow
// only the field edges of the frame.
void fire_transitions(quarnel_ui::script::UiScript& vm, std::string_view token, const UnitState* old,
                      const UnitState& now, const net::FieldEdges& edges);

// The steps of the pass that feed the player's own values, each an edge against the memo.
namespace player_values {

// What the steps read and write: the script host, the gate, the player's fields (none without a
// player entity) and the memo. A step pushes through `push`, which audits the push and marks the
// host changed, and stores through `store`, which notes that the memo changed.
struct PlayerPass {
    engine::NonSendMut<quarnel_ui::script::UiScript>& host;
    const ui_script::gate::Gate& gate;
    const ObjectFields* player = nullptr;
    UnitFeedState& memo;
    bool stored = false;

    quarnel_ui::script::UiScript& push(std::string_view label);
    UnitFeedState& store() {
        stored = true;
        return memo;
    }
};

// Before the gate: the billing rested time of the last unread world entry.
void billing_rested_time(engine::NonSendMut<quarnel_ui::script::UiScript>& host,
                         engine::Option<engine::MessageReader<net::EnteredWorldMessage>>& entered);
void experience(PlayerPass& pass);
void rest_snapshot(PlayerPass& pass, ui_action::MessageSink& sink);
void level_edge(PlayerPass& pass, ui_action::MessageSink& sink);
void bar_toggles(PlayerPass& pass);
// "PLAYER_ENTERING_WORLD" when a player appears; the reset of the player edges when it goes.
void entering_world(PlayerPass& pass);
void target_changed(PlayerPass& pass, std::optional<uint64_t> target);
void combat(PlayerPass& pass);
void pvp_desired(PlayerPass& pass, ui_action::MessageSink& sink);
void worn_display(PlayerPass& pass);
void combo_points(PlayerPass& pass);

}  // namespace player_values

}  // namespace quarnel_app::ui_unit

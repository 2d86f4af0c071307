// The views of the units the interface reaches only through chains of "target" suffixes
// (party1target, targettargettarget, raid12targettarget): the script host resolves such chains
// against the GUIDs it holds and lists the GUIDs at their ends; this feed answers with one view per
// end, keyed by GUID, and withdraws the views no longer wanted. It fires no event: the interface
// learns of chain changes through its own unit events.
#pragma once

#include <cstdint>
#include <unordered_map>
#include <vector>

#include "engine/ecs/system_param.hpp"
#include "quarnel_app/session/items/countdowns.hpp"
#include "quarnel_app/session/net/types.hpp"
#include "quarnel_app/interface/ui_script/gate/watch.hpp"
#include "quarnel_app/game/ui_script/vm_memo.hpp"
#include "quarnel_app/interface/ui_unit/snapshot.hpp"

namespace quarnel_app::names {
struct NameCache;
}
namespace quarnel_app::net {
struct NetCommands;
struct Reputations;
}
namespace quarnel_app::target::relations {
struct Factions;
}
namespace quarnel_app::ui_party {
struct GroupState;
}
namespace quarnel_ui::script {
class UiScript;
}

namespace quarnel_app::ui_unit::held {

// What the feed last pushed into one interpreter.
struct ChainMemo {
    ui_script::gate::Watch names_seen;  // the name cache's change counter
    std::vector<uint64_t> ends;         // as the script host last reported them
    std::unordered_map<uint64_t, UnitState> fed;
};

// Entities whose store changed since the system last ran, items left out.
using ChangedUnitStores =
    engine::Query<engine::Entity, engine::Changed<net::ObjectStore>, engine::Without<items::ItemObject>>;

void feed_chain_units(engine::Option<engine::NonSendMut<quarnel_ui::script::UiScript>> host, SnapshotTables tables,
                      engine::Option<engine::Res<net::GuidIndex>> index,
                      engine::Query<const net::ObjectStore&> stores, engine::Res<names::NameCache> names,
                      engine::Option<engine::ResMut<net::NetCommands>> net,
                      engine::Option<engine::Res<target::relations::Factions>> factions,
                      engine::Res<net::Reputations> reputations, engine::Res<ui_party::GroupState> group,
                      engine::Query<const net::ObjectStore&, engine::With<net::SelfPlayer>> self,
                      ChangedUnitStores changed, engine::RemovedComponents<net::Guid> removed,
                      engine::Local<ui_script::VmMemo<ChainMemo>> memo);

}  // namespace quarnel_app::ui_unit::held

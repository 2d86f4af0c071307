/*
 * Keeps the script interface supplied with views of the units at the ends of its unit chains,
 * addressed by GUID instead of by token. The interpreter names the GUIDs it wants, a gate skips
 * frames in which no input moved, and the GUIDs that resolve to a held unit or player get a view.
 * The memo's fed map records what was pushed: entries without a view are cleared first, then new
 * or differing views are pushed. No unit events are fired here.
 */
#include "quarnel_app/interface/ui_unit/held/chain_feed.hpp"

#include <map>
#include <utility>

#include "quarnel_app/session/names/names.hpp"
#include "quarnel_app/session/net/io/writer.hpp"
#include "quarnel_app/session/net/session_world.hpp"
#include "quarnel_app/game/target/relations.hpp"
#include "quarnel_app/session/ui_party/group_state.hpp"
#include "quarnel_app/interface/ui_script/gate/gate.hpp"
#include "quarnel_app/interface/ui_unit/held/held_units.hpp"
#include "quarnel_ui/script.hpp"

namespace quarnel_app::ui_unit::held {

namespace {

constexpr std::string_view kFeed = "feed_chain_units";

}  // namespace

void feed_chain_units(engine::Option<engine::NonSendMut<quarnel_ui::script::UiScript>> host, SnapshotTables tables,
                      engine::Option<engine::Res<net::GuidIndex>> index,
                      engine::Query<const net::ObjectStore&> stores, engine::Res<names::NameCache> names,
                      engine::Option<engine::ResMut<net::NetCommands>> net,
                      engine::Option<engine::Res<target::relations::Factions>> factions,
                      engine::Res<net::Reputations> reputations, engine::Res<ui_party::GroupState> group,
                      engine::Query<const net::ObjectStore&, engine::With<net::SelfPlayer>> self,
                      ChangedUnitStores changed, engine::RemovedComponents<net::Guid> removed,
                      engine::Local<ui_script::VmMemo<ChainMemo>> memo) {
    if (!host) return;
    auto& vm = *host;
    auto [m, reset] = memo->get_reset(vm.get());
    std::vector<uint64_t> ends = vm.get().chain_end_guids();

    // Vectors compare in order, so the same GUIDs in another order also open the gate; the fed map
    // then keeps unchanged views from being pushed again.
    const bool ends_moved = ends != m.ends;
    // Asked outside the || chain below, so that short-circuiting cannot leave the watch behind.
    const bool names_moved = m.names_seen.changed(names->generation, false);
    const bool stores_moved = !changed.is_empty();
    const bool guid_removed = !removed.is_empty();
    (void)removed.read();
    const bool any = ends_moved || names_moved || reset || stores_moved || guid_removed || reputations.is_changed() ||
                     group.is_changed() || (factions && (*factions).is_changed());
    const ui_script::gate::Gate gate(any);
    if (gate.closed()) return;

    const auto player = self.begin() != self.end() ? &std::get<0>(*self.begin()).fields : nullptr;
    const CreatureTypeSources creature_types = tables.creature_types(*names);
    const HeldUnits context{*names,
                            net ? &(*net).bypass_change_detection() : nullptr,
                            *reputations,
                            *group,
                            factions ? &(*factions).get() : nullptr,
                            player,
                            tables.classes(),
                            creature_types};

    // The ends in view as units or players, each with its view; the others get none.
    std::map<uint64_t, UnitState> views;
    for (const uint64_t guid : ends) {
        const net::ObjectStore* store = held_store(index ? &(*index).get() : nullptr, stores, guid);
        if (!store) continue;
        const uint8_t type = store->fields.object_type();
        if (type != object_type::kUnit && type != object_type::kPlayer) continue;
        // A GUID listed twice is kept once, as emplace leaves an existing key alone.
        views.emplace(guid, context.state(store->fields, guid));
    }

    // Withdraws what was fed earlier but has no view now, because the chain end changed or its
    // object is gone. The iterator is advanced by hand, since erase invalidates the erased one and
    // returns the next.
    for (auto it = m.fed.begin(); it != m.fed.end();) {
        if (views.contains(it->first)) {
            ++it;
            continue;
        }
        ui_script::gate::audit(gate, kFeed, "a chain end's clear");
        vm.edit().set_unit_by_guid(it->first, std::nullopt);
        it = m.fed.erase(it);
    }
    for (auto& [guid, view] : views) {
        const auto it = m.fed.find(guid);
        if (it != m.fed.end() && it->second == view) continue;
        ui_script::gate::audit(gate, kFeed, "a chain end's snapshot");
        vm.edit().set_unit_by_guid(guid, view);
        // The move comes after the push, which still needs the view; the local map is not read for
        // this entry again.
        m.fed.insert_or_assign(guid, std::move(view));
    }
    // Stored past the gate without loss: differing ends open it, so a closed gate means the two
    // lists were equal.
    m.ends = std::move(ends);
}

}  // namespace quarnel_app::ui_unit::held

/*
 * Copies raid-target messages into the shared GroupState resource. One handler takes both event
 * kinds, and both paths end in apply_raid_target, which checks the icon index; registration
 * creates the resource before adding the handlers that edit it.
 */
#include "quarnel_app/ui_party/raid_targets.hpp"

#include "quarnel_app/net/handlers/registry.hpp"
#include "quarnel_app/ui_party/group_state.hpp"

namespace quarnel_app::ui_party {

namespace group = quarnel_protocol::messages::group;

void apply_raid_target(GroupState& g, const group::RaidTargetSet& one) {
    // Icon 7 is stored and icon 8 ignored. Only the named slot changes, so a unit already under
    // another icon keeps that one too.
    if (one.icon < g.raid_targets.size()) g.raid_targets[one.icon] = one.guid;
}

void apply_raid_targets(GroupState& g, const group::RaidTargetList& list) {
    // Without this, icons missing from the list would keep their old units. If the list names an
    // icon twice, the later entry wins.
    g.raid_targets.fill(0);
    for (const auto& t : list.targets) apply_raid_target(g, t);
}

namespace {

namespace ev = quarnel_protocol::events;
using K = ev::SessionEventKind;

void on_raid_target(engine::In<ev::SessionEvent> e, engine::ResMut<GroupState> group) {
    // The set and the list share one payload type; the event kind tells them apart.
    if (e->kind() == K::RaidTargetList) {
        if (const auto* list = e->get<group::RaidTargetList>()) apply_raid_targets(*group, *list);
    } else if (const auto* one = e->get<group::RaidTargetSet>()) {
        apply_raid_target(*group, *one);
    }
}

void on_session_end(engine::In<ev::SessionEvent>, engine::ResMut<GroupState> group) { group.edit().clear_session(); }

}  // namespace

void register_raid_target_handlers(engine::App& app) {
    app.world().init_resource<GroupState>();
    quarnel_app::net::handlers::NetHandlerApp(app)
        .net_handler(K::RaidTargetSet, "quarnel_app::ui_party::net::on_raid_target", &on_raid_target)
        .net_handler(K::RaidTargetList, "quarnel_app::ui_party::net::on_raid_target", &on_raid_target)
        .net_handler(K::Disconnected, "quarnel_app::ui_party::net::on_session_end", &on_session_end);
}

void UiPartyPlugin::build(engine::App& app) { register_raid_target_handlers(app); }

}  // namespace quarnel_app::ui_party

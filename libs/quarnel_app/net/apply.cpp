#include "quarnel_app/net/apply.hpp"

#include "quarnel_app/net/handlers/registry.hpp"

namespace quarnel_app::net::apply {

void apply_net_updates(engine::World& world) {
    std::vector<quarnel_protocol::events::SessionEvent> events;
    if (auto* net = world.res_mut_untracked<NetEvents>()) {
        // Only what is queued now: events sent while these are delivered wait for the next frame.
        size_t queued = net->rx.len();
        while (queued-- > 0) {
            auto e = net->rx.try_recv();
            if (!e) break;
            events.push_back(std::move(*e));
        }
    }
    handlers::dispatch(world, std::move(events));
}

void tag_self_player(engine::Commands commands, engine::Res<SelfGuid> self,
                     engine::Query<engine::Entity, const Guid&, engine::Without<SelfPlayer>> candidates) {
    if (!self->guid) return;
    for (auto [e, guid] : candidates)
        if (guid.value == *self->guid) commands.entity(e).insert(SelfPlayer{});
}

}  // namespace quarnel_app::net::apply

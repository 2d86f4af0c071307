#include "quarnel_app/session/net/apply.hpp"

#include "quarnel_app/session/net/handlers/registry.hpp"
#include "quarnel_app/session/net/motion/facing.hpp"
#include "quarnel_app/session/net/motion/remote.hpp"
#include "quarnel_app/session/net/motion/spline.hpp"
#include "quarnel_app/session/net/plugin.hpp"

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

void register_net_chain(engine::App& app) {
    // The systems that need the world's collision (the swim verdicts and the ground clamp after the
    // paths are sampled, the relayed units' extrapolation after their blocks are drained) join this
    // chain from the game's motion (net/motion/systems.hpp).
    app.add_systems(engine::Update, engine::group(engine::system<&apply_net_updates>("quarnel_app::net::apply::apply_net_updates"),
                                                  engine::system<&tag_self_player>("quarnel_app::net::apply::tag_self_player"),
                                                  engine::system<&motion::spline::sample_splines>("quarnel_app::net::motion::spline::sample_splines"))
                                        .chain()
                                        .in_set(NetStage)
                                        .in_set(NetChain));
    app.add_systems(engine::Update, engine::group(engine::system<&motion::remote::drain_pending_moves>("quarnel_app::net::motion::remote::drain_pending_moves"),
                                                  engine::system<&motion::facing::drive_display_facing>("quarnel_app::net::motion::facing::drive_display_facing"))
                                        .chain()
                                        .after<&motion::spline::sample_splines>()
                                        .in_set(NetStage)
                                        .in_set(NetChain));
}

}  // namespace quarnel_app::net::apply

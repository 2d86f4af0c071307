// The motion of the replicated units that needs the world's collision, joined to the session's
// network chain: the swim verdicts and the ground clamp run after the paths are sampled and before
// the relayed blocks are drained, the relayed units' extrapolation after the drain and before the
// displayed facing. The programs install it with the network plug-in.
#pragma once

#include <string>

#include "engine/app/plugin.hpp"
#include "quarnel_app/session/net/plugin.hpp"

namespace engine {
class App;
}

namespace quarnel_app::net::motion {

void register_motion_systems(engine::App& app);

// The network plug-in with the motion systems above (under the network plug-in's name).
struct NetWithMotion final : engine::Plugin {
    NetPlugin net;

    explicit NetWithMotion(NetPlugin plugin) : net(std::move(plugin)) {}
    std::string name() const override { return net.name(); }
    void build(engine::App& app) override;
};

}  // namespace quarnel_app::net::motion

// The motion of the replicated units that needs the world's collision, joined to the session's
// network chain: the swim verdicts and the ground clamp run after the paths are sampled and before
// the relayed blocks are drained, the relayed units' extrapolation after the drain and before the
// displayed facing. The programs hand it to the network plug-in (NetPluginOptions::motion).
#pragma once

namespace engine {
class App;
}

namespace quarnel_app::net::motion {

void register_motion_systems(engine::App& app);

}  // namespace quarnel_app::net::motion

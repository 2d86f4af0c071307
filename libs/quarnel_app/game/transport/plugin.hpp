// Transports: boats and zeppelins on the timetables of their taxi paths, lifts on their keyframes,
// and what stands on their decks.
//
// Files:
//   components (session floor)  the anchors, seeds, riders and armed transports, the shared timetables
//   clock                       a transport's phase from its anchor
//   deck_pose                   the sample at a phase and how it is written onto the transport
//   motion                      setup_taxi_nodes (Startup, after the asset set); arm_transports,
//                               tick_transports
//   riders                      the riders' systems and the player's ride across map changes
//   plugin                      this plug-in
// Update, one chain between WorldStage::Net and WorldStage::Input: arm_transports,
// reseek_ridden_transport_at_worldport, tick_transports, watch_ridden_transport_map, the deck
// colliders placed where their transports now are (so that later casts in the frame see them there),
// compose_riders, ground_deck_riders. stamp_ride_frames runs in Update after PlayerControlSet.
#pragma once

#include <string>

#include "engine/app/plugin.hpp"

namespace quarnel_app::transport {

struct TransportPlugin final : engine::Plugin {
    std::string name() const override { return "quarnel_app::transport::TransportPlugin"; }
    void build(engine::App& app) override;
};

}  // namespace quarnel_app::transport

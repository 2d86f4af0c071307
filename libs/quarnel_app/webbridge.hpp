// The automation bridge (command channel and state snapshots) and the post-start-up signal; neither
// has anything to do in this program yet.
#pragma once

#include <string>

#include "engine/app/plugin.hpp"
#include "engine/ecs/fwd.hpp"
#include "quarnel_world/build_id.hpp"

namespace quarnel_app {

namespace webbridge {
struct WebBridgePlugin final : engine::Plugin {
    std::string name() const override { return "quarnel_app::webbridge::WebBridgePlugin"; }
    void build(engine::App&) override {}
};
}  // namespace webbridge

namespace webprogress {
inline void signal_startup() {}
}  // namespace webprogress

namespace skarrow::update {
// Installs a staged self-update for the next launch; there is none to install in this program.
inline void on_exit(engine::App&) {}
// The check for a newer build and its per-frame pick-up; there is no update service to ask.
inline bool startup(const quarnel_world::build_id::BuildId&, engine::World&) { return false; }
inline void poll_line() {}
}  // namespace skarrow::update

}  // namespace quarnel_app

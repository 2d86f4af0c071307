// Instance notices and instance reset: the server's raid-instance warnings, saved notices and reset
// results as lines of the chat frame, the current map's instance type for the interface and whether
// it may offer to reset instances, and the reset requests it makes.
//
// Files:
//   state  InstanceState and LockoutLine
//   net    the six instance messages
//   lines  the notices' texts, the dungeon left last, the feed and the drain
// Systems, in order: clear_witness_on_logout, track_instance_state, feed_instance (UiFeed);
// drain_instance (after UiInput); one-shot handlers of net.
#pragma once

#include <string>

#include "engine/app/app.hpp"
#include "engine/app/plugin.hpp"

namespace quarnel_app::ui_instance {

struct UiInstancePlugin final : engine::Plugin {
    std::string name() const override { return "quarnel_app::ui_instance::UiInstancePlugin"; }
    void build(engine::App& app) override;
};

}  // namespace quarnel_app::ui_instance

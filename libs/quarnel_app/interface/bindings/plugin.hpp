// The bindings module in the application: the keyboard-layout recording, the dispatch state and the
// binding files, the dispatch systems in the world and the save of requested sets.
//
// Files:
//   chord (session floor)      the served game's key vocabulary and the parse of a binding's key text
//   dispatch (game floor)      the chord-to-command table and the frame step firing commands from presses
//   layout (session floor)     the layout-following key names, learnt from the window's keyboard events
//   plugin                     this plug-in
//   script_input (game floor)  what the interface's movement and action verbs leave for movement and camera
//   store (session floor)      the three binding sets, saved per user as diffs against the defaults
// Systems, in order (Update): sync_dispatch -> latch_and_dispatch (chained, in UiInput), then
// drain_binding_requests after UiInput.
#pragma once

#include <string>

#include "engine/app/plugin.hpp"
#include "engine/ecs/label.hpp"

namespace quarnel_app::bindings {

inline const engine::SetLabel BindingSet = engine::declare_set("BindingSet");

struct BindingsPlugin final : engine::Plugin {
    std::string name() const override { return "quarnel_app::bindings::BindingsPlugin"; }
    void build(engine::App& app) override;
};

}  // namespace quarnel_app::bindings

// The bindings module in the application: the keyboard-layout recording, the dispatch state and the
// binding files, the dispatch systems in the world and the save of requested sets.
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

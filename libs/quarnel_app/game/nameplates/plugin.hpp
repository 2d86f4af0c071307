// The name labels' table of contents: the registry, the switches and the anchor trace; the setting
// observer; the Update systems that decide the labels and drop the mesh cache on a map change; the
// PostUpdate system that places them.
#pragma once

#include <string>

#include "engine/app/plugin.hpp"
#include "engine/ecs/fwd.hpp"

namespace quarnel_app::cvars {
struct CvarChanged;
}

namespace quarnel_app::nameplates {

struct NameConfig;
void on_cvar(engine::Trigger<cvars::CvarChanged> change, engine::ResMut<NameConfig> config);

struct NameplatesPlugin final : engine::Plugin {
    std::string name() const override { return "quarnel_app::nameplates::NameplatesPlugin"; }
    void build(engine::App& app) override;
};

}  // namespace quarnel_app::nameplates

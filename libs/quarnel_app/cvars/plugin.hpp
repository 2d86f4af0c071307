// The settings plug-in: the store, the start-up load, the per-frame announcements and the saves.
#pragma once

#include <string>

#include "engine/app/plugin.hpp"
#include "engine/ecs/fwd.hpp"
#include "engine/ecs/label.hpp"

namespace quarnel_app::cvars {

inline const engine::SetLabel CvarLoad = engine::declare_set("CvarLoad");

// Announces the queued changes through the frame's commands, and hands the values for the script
// side over (discarded while no script host exists).
void sync_cvars(engine::World& world);

struct CvarPlugin final : engine::Plugin {
    std::string name() const override { return "quarnel_app::cvars::CvarPlugin"; }
    void build(engine::App& app) override;
};

}  // namespace quarnel_app::cvars

// The settings plug-in: the store, the start-up load, the per-frame announcements and the saves.
//
// Files:
//   file     config.toml: read once at start, rewritten from the store; the start-up overrides
//   plugin   this plug-in
//   store    the cvar store: the built-in rows and addon rows, and the change announcements
//   table    the built-in cvars in table order
// Systems, in order: Startup load_config (CvarLoad); Update sync_cvars; Last save_config_when_quiet
// (before the exit set); on exit save_config_on_exit.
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

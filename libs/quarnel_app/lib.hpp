// The entry points and the one start-up sequence. `run_skarrow` starts the arena mode (the
// executable's own entry), `run` the online client at the login screen; both end in `launch`, which
// assembles the application, runs the main loop and returns its exit status.
#pragma once

#include <functional>
#include <optional>

#include <string>

#include "engine/app/plugin.hpp"
#include "engine/platform/window.hpp"
#include "quarnel_world/build_id.hpp"

namespace quarnel_app {

using BuildId = quarnel_world::build_id::BuildId;
// A one-shot operation on the application, run after every other plug-in (before the developer
// probes); giving one marks the build as extended.
using ExtraStep = std::function<void(engine::App&)>;

int run(const BuildId& build, std::optional<ExtraStep> extra = std::nullopt);
int run_skarrow(const BuildId& build, std::optional<ExtraStep> extra = std::nullopt);
int launch(const BuildId& build, std::optional<ExtraStep> extra = std::nullopt);

// ---- the decisions of the start-up, for tests ----
// QUARNEL_HOVER_LOG_REPORT set, or QUARNEL_CAPTURE or QUARNEL_PROBE exactly "list".
bool listing_run();
// A capture run's environment: QUARNEL_CLUTTER_DENSITY "0" always, QUARNEL_NO_ANIM_LOD "1" unless
// it is set; a write the platform refuses stops the program.
void prepare_capture_environment();
// The primary window for the mode and the background test.
engine::platform::Window primary_window(bool arena, bool background);
// Forgets the arena flag (tests run both entry points in one process).
void reset_arena_flag_for_tests();

// The developer plug-ins around the game group; their builds add nothing.
struct DevToolsPlugin final : engine::Plugin {
    std::string name() const override { return "quarnel_app::DevToolsPlugin"; }
    void build(engine::App&) override {}
};
struct DevProbesPlugin final : engine::Plugin {
    std::string name() const override { return "quarnel_app::DevProbesPlugin"; }
    void build(engine::App&) override {}
};

}  // namespace quarnel_app

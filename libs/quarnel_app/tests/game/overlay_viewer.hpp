// The world viewer at 640 × 360 over the fixture installation with the player interface pass, its
// text and one overlay feature, for the overlay pictures on the GPU. Held by the test for its
// whole body: the environment, then the parked-material reset, then the app.
#pragma once

#include <filesystem>
#include <memory>

#include "engine/app/app.hpp"
#include "engine/app/main_schedule.hpp"
#include "engine/app/plugin.hpp"
#include "engine/core/env.hpp"
#include "engine/ecs/system_param.hpp"
#include "quarnel_app/render2d/shaders/plugin.hpp"
#include "quarnel_app/tests/game/golden_picture.hpp"
#include "quarnel_app/render2d/ui_pass/plugin.hpp"
#include "quarnel_app/render2d/ui_text/engine/gpu.hpp"
#include "quarnel_app/game/world_backdrop/plugin.hpp"
#include "quarnel_world/worldview/worldview.hpp"

namespace quarnel_app::testing::golden {

struct OverlayViewer {
    engine::env::ScopedEnv env;
    ParkedReset parked;
    engine::App app;

    OverlayViewer(const std::filesystem::path& data, std::unique_ptr<engine::Plugin> feature) : env(vars(data)) {
        quarnel_world::worldview::boot(app, {"0.0.1", "test", "test", "test", "", "test", "", false});
        quarnel_app::shaders::plugin(app);
        app.add_plugin(quarnel_app::ui_pass::PlayerUiPlugin{});
        app.add_plugin(std::make_unique<quarnel_app::ui_text::engine::gpu::UiTextPlugin>());
        app.add_plugin(std::move(feature));
        app.add_systems(engine::Update, engine::system<&quarnel_app::world_backdrop::claim_backdrop>(
                                            "quarnel_app::world_backdrop::claim_backdrop"));
    }

private:
    static EnvVars vars(const std::filesystem::path& data) {
        EnvVars vars = viewer_scene_env(data, true);
        for (auto& [name, value] : vars)
            if (name == "QUARNEL_WIN") value = "640x360";
        return vars;
    }
};

}  // namespace quarnel_app::testing::golden

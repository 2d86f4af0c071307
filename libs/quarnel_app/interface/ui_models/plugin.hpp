// The model-tile plug-in: the atlas and driver state, the tile cameras and light pool at start-up,
// and every frame the clean-up on an interface change, the tile driver, the composition into the
// interface quad pass, the variant reaping and the atlas dump.
#pragma once

#include <string>

#include "engine/app/plugin.hpp"

namespace quarnel_app::ui_models {

struct UiModelsPlugin final : engine::Plugin {
    std::string name() const override { return "quarnel_app::ui_models::UiModelsPlugin"; }
    void build(engine::App& app) override;
    // The render device for the tile light buffers, once it exists.
    void finish(engine::App& app) override;
};

}  // namespace quarnel_app::ui_models

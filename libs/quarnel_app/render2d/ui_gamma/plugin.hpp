// The interface gamma pass: the one place where the interface's display-referred values become
// light. Every camera with a `UiGammaLane` has its finished image decoded once per frame with the
// display gamma (the console variable "gamma") and written to its target.
#pragma once

#include "engine/app/plugin.hpp"

namespace quarnel_app::ui_gamma {

struct UiGammaPlugin final : engine::Plugin {
    std::string name() const override { return "UiGammaPlugin"; }
    void build(engine::App& app) override;
};

}  // namespace quarnel_app::ui_gamma

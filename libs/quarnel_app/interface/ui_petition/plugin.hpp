// The guild charter module: the registrar window and the shown charter with their server events, the
// charter records asked once per id, the walk-away close of the registrar, the feed that shows both
// to the interface and the drain of the interface's charter requests.
#pragma once

#include <string>

#include "engine/app/app.hpp"

namespace quarnel_app::ui_petition {

struct UiPetitionPlugin final : engine::Plugin {
    std::string name() const override { return "quarnel_app::ui_petition::UiPetitionPlugin"; }
    void build(engine::App& app) override;
};

}  // namespace quarnel_app::ui_petition

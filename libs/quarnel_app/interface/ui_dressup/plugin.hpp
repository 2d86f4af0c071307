// The dressing room's game side: the interface's dress-up frames try items on a model of the player.
//
// Files:
//   room   the items tried on, the try-ons waiting for their template, the model's verbs
//   scene  what the model shows: worn items and try-ons, hidden helm and cloak, weapons that fit
//   feed   feed_dressup, which hands the scene to the dress-up preview
// Systems: Update feed_dressup (UiFeed).
#pragma once

#include <string>

#include "engine/app/app.hpp"

namespace quarnel_app::ui_dressup {

struct DressUpUiPlugin final : engine::Plugin {
    std::string name() const override { return "quarnel_app::ui_dressup::DressUpUiPlugin"; }
    void build(engine::App& app) override;
};

}  // namespace quarnel_app::ui_dressup

// The pet panel's model and combat statistics: the pet's model booth turned the way the panel's
// model frame asks, and the pet's statistics fed into the script host.
//
// Files:
//   feed    the pet doll feed and its memo
//   plugin  this plug-in
// Systems: Update feed_pet_doll (UnitFeed).
#pragma once

#include <string>

#include "engine/app/app.hpp"
#include "engine/app/plugin.hpp"

namespace quarnel_app::ui_pet_doll {

struct UiPetDollPlugin final : engine::Plugin {
    std::string name() const override { return "quarnel_app::ui_pet_doll::UiPetDollPlugin"; }
    void build(engine::App& app) override;
};

}  // namespace quarnel_app::ui_pet_doll

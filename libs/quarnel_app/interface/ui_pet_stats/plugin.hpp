// The pet panel's game side: the pet's family, diet, icon, happiness, loyalty, experience and
// training points pushed into the interface, and the pet tables the pet panels share.
//
// Files:
//   tables    the two pet table resources and the family and loyalty lookups in them
//   snapshot  the panel's snapshot from the update fields, and which of its parts changed
//   feed      feed_pet_stats
//   plugin    this plug-in
// Systems: Update feed_pet_stats in UnitFeed and PetSnapshot, which runs before the pet bar feed.
#pragma once

#include <string>

#include "engine/app/app.hpp"
#include "engine/app/plugin.hpp"
#include "engine/ecs/label.hpp"

namespace quarnel_app::ui_pet_stats {

inline const engine::SetLabel PetSnapshot = engine::declare_set("quarnel_app::ui_pet_stats::PetSnapshot");

struct UiPetStatsPlugin final : engine::Plugin {
    std::string name() const override { return "quarnel_app::ui_pet_stats::UiPetStatsPlugin"; }
    void build(engine::App& app) override;
};

}  // namespace quarnel_app::ui_pet_stats

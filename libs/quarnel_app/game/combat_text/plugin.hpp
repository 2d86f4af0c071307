// The floating combat text feature: its resources, the spawn message, the damage-text switches'
// settings observer, and in the interface's overlay set the texts of swings and missed missiles
// followed by the drawing system.
#pragma once

#include <string>

#include "engine/app/plugin.hpp"
#include "engine/ecs/fwd.hpp"
#include "quarnel_app/game/combat_text/law.hpp"

namespace quarnel_app::cvars {
struct CvarChanged;
}

namespace quarnel_app::combat_text {

// Follows "CombatDamage", "PetMeleeDamage" and "PetSpellDamage" (any case): a switch is on exactly
// when its trimmed value reads as a decimal number other than zero. Other names change nothing;
// true when a switch changed.
bool apply_gate_setting(law::DamageTextGates& gates, const cvars::CvarChanged& change);

void on_cvar(engine::Trigger<cvars::CvarChanged> change, engine::ResMut<law::DamageTextGates> gates);

struct CombatTextPlugin final : engine::Plugin {
    std::string name() const override { return "quarnel_app::combat_text::CombatTextPlugin"; }
    void build(engine::App& app) override;
};

}  // namespace quarnel_app::combat_text

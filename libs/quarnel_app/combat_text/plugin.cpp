/*
 * Keeps the damage-text switches in line with the settings and registers the system that floats
 * the texts. A changed setting arrives through an observer, is tried on a copy of the switches and
 * is stored only when one of them flips. The text system runs each Update inside the UiQuadAppend
 * set.
 */
#include "quarnel_app/combat_text/plugin.hpp"

#include "engine/app/app.hpp"
#include "engine/app/main_schedule.hpp"
#include "engine/ecs/observer.hpp"
#include "engine/ecs/system_param.hpp"
#include "engine/ecs/world.hpp"
#include "quarnel_app/combat_text/float.hpp"
#include "quarnel_app/cvars/store.hpp"
#include "quarnel_app/ui_pass/quad.hpp"
#include "quarnel_app/ui_unit/combat_text.hpp"

namespace quarnel_app::combat_text {

// False means there is nothing to store: the setting is none of the three, or its switch already
// has that value.
bool apply_gate_setting(ui_unit::DamageTextGates& gates, const cvars::CvarChanged& change) {
    bool* gate = nullptr;
    if (change.is("CombatDamage")) {
        gate = &gates.combat_damage;
    } else if (change.is("PetMeleeDamage")) {
        gate = &gates.pet_melee;
    } else if (change.is("PetSpellDamage")) {
        gate = &gates.pet_spell;
    }
    if (!gate) return false;
    const bool on = change.flag();
    if (*gate == on) return false;
    *gate = on;
    return true;
}

void on_cvar(engine::Trigger<cvars::CvarChanged> change, engine::ResMut<ui_unit::DamageTextGates> gates) {
    // Working on a copy keeps edit() for real changes; unrelated settings leave the resource
    // unwritten.
    ui_unit::DamageTextGates next = gates.get();
    if (apply_gate_setting(next, change.event())) gates.edit() = next;
}

void CombatTextPlugin::build(engine::App& app) {
    app.init_resource<WorldTexts>();
    app.init_resource<FloatTextPass>();
    app.init_resource<ui_unit::DamageTextGates>();
    // The arena and the spell results write the message too; whoever comes first adds it.
    if (!app.world().has_resource<engine::Messages<ui_unit::CombatTextSpawn>>()) app.add_message<ui_unit::CombatTextSpawn>();
    app.add_observer("quarnel_app::combat_text::on_cvar", &on_cvar);
    app.add_systems(engine::Update, engine::system<&float_combat_text>("quarnel_app::combat_text::float_combat_text")
                                        .in_set(ui_pass::UiQuadAppend));
}

}  // namespace quarnel_app::combat_text

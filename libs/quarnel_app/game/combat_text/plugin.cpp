/*
 * Wires floating combat text into the app: its resources, its messages, the settings observer and
 * the three chained systems. A changed setting reaches `on_cvar`, which updates the switches that
 * the two senders read when they next run. The senders write `CombatTextSpawn` messages, and the
 * drawing system runs last to pick them up.
 */
#include "quarnel_app/game/combat_text/plugin.hpp"

#include "engine/app/app.hpp"
#include "engine/app/main_schedule.hpp"
#include "engine/ecs/observer.hpp"
#include "engine/ecs/system_param.hpp"
#include "engine/ecs/world.hpp"
#include "quarnel_app/game/combat_text/float.hpp"
#include "quarnel_app/game/combat_text/law.hpp"
#include "quarnel_app/session/creature_anim/messages.hpp"
#include "quarnel_app/session/cvars/store.hpp"
#include "quarnel_app/game/entities/missile.hpp"
#include "quarnel_app/render2d/ui_pass/quad.hpp"

namespace quarnel_app::combat_text {

// Returns true only when a switch really flipped. False covers both a setting that is not one of
// the three and one that repeats the current value, such as "on" for a switch already on.
bool apply_gate_setting(law::DamageTextGates& gates, const cvars::CvarChanged& change) {
    bool* gate = nullptr;
    if (change.is("CombatDamage")) {
        gate = &gates.combat_damage;
    } else if (change.is("PetMeleeDamage")) {
        gate = &gates.pet_melee_damage;
    } else if (change.is("PetSpellDamage")) {
        gate = &gates.pet_spell_damage;
    }
    if (!gate) return false;
    const bool on = change.flag();
    if (*gate == on) return false;
    *gate = on;
    return true;
}

void on_cvar(engine::Trigger<cvars::CvarChanged> change, engine::ResMut<law::DamageTextGates> gates) {
    // Works on a copy so that `edit()` is called only for a real change; unrelated settings leave
    // the resource untouched.
    law::DamageTextGates next = gates.get();
    if (apply_gate_setting(next, change.event())) gates.edit() = next;
}

void CombatTextPlugin::build(engine::App& app) {
    app.init_resource<WorldTexts>();
    app.init_resource<FloatTextPass>();
    // Both senders take this resource as a plain `Res`, not an `Option`, so it must exist before
    // they run. All switches start on.
    app.init_resource<law::DamageTextGates>();
    // The arena, the spell results, the animation driver and the missiles add these too; a second
    // call keeps the buffer.
    app.add_message<CombatTextSpawn>();
    app.add_message<creature_anim::SwingImpact>();
    app.add_message<entities::missile::MissileMiss>();
    app.add_observer("quarnel_app::combat_text::on_cvar", &on_cvar);
    // The texts written by the two senders are drawn in the same frame.
    app.add_systems(engine::Update,
                    engine::group(engine::system<&law::melee_impact_text>("quarnel_app::combat_text::melee_impact_text"),
                                  engine::system<&law::missile_miss_text>("quarnel_app::combat_text::missile_miss_text"),
                                  engine::system<&float_combat_text>("quarnel_app::combat_text::float_combat_text"))
                        .chain()
                        .in_set(ui_pass::UiQuadAppend));
}

}  // namespace quarnel_app::combat_text

// The combat-text plug-in: the damage-text switches follow their settings in any case of the name,
// on exactly for a trimmed decimal number other than zero; other settings leave them alone.
#include "quarnel_app/game/combat_text/law.hpp"
#include "quarnel_app/game/combat_text/plugin.hpp"

#include <gtest/gtest.h>

#include "engine/app/app.hpp"
#include "engine/ecs/world.hpp"
#include "quarnel_app/session/cvars/store.hpp"

namespace game_combat_text_plugin_test_file {

namespace {

using quarnel_app::cvars::CvarChanged;
using quarnel_app::combat_text::law::DamageTextGates;

struct Gates {
    bool combat, melee, spell;
    bool operator==(const Gates&) const = default;
};

Gates of(const DamageTextGates& g) { return {g.combat_damage, g.pet_melee_damage, g.pet_spell_damage}; }

TEST(CombatTextPlugin, TheSwitchesFollowTheirSettings) {
    struct Case {
        const char* name;
        const char* value;
        Gates after;
    };
    // In order, each case from the state the one before it left.
    const Case cases[] = {
        {"CombatDamage", "0", {false, true, true}},
        {"CombatDamage", " 1 ", {true, true, true}},
        {"COMBATDAMAGE", "0.0", {false, true, true}},
        {"combatdamage", "-2.5", {true, true, true}},
        {"CombatDamage", "on", {false, true, true}},
        {"CombatDamage", "1x", {false, true, true}},
        {"CombatDamage", "", {false, true, true}},
        {"CombatDamage", "1e1", {true, true, true}},
        {"PetMeleeDamage", "0", {true, false, true}},
        {"petspelldamage", "\t0\n", {true, false, false}},
        {"PetSpellDamage", "3", {true, false, true}},
        {"CombatDamageX", "0", {true, false, true}},
        {"Combat", "0", {true, false, true}},
    };
    engine::App app;
    app.add_plugin(std::make_unique<quarnel_app::combat_text::CombatTextPlugin>());
    ASSERT_EQ(of(*app.world().res<DamageTextGates>()), (Gates{true, true, true}));
    for (const Case& c : cases) {
        app.world().trigger(CvarChanged{c.name, "", c.value});
        EXPECT_EQ(of(*app.world().res<DamageTextGates>()), c.after) << c.name << " = \"" << c.value << "\"";
    }
}

}  // namespace
}  // namespace game_combat_text_plugin_test_file

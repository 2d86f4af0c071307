// The plug-ins that own what the spell plug-in's handlers and systems write: the lids, the aura
// durations, the spell book's learned list, the pet bar, the cast bar and the combat texts. The game
// group installs all of them beside the spell plug-in; a test that builds a smaller group adds them
// last through this, in the group's order (those the test has added itself are kept).
#pragma once

#include <algorithm>
#include <string>
#include <vector>

#include "engine/app/app.hpp"
#include "quarnel_app/game/combat_text/plugin.hpp"
#include "quarnel_app/game/go_anim/plugin.hpp"
#include "quarnel_app/interface/ui_aura/plugin.hpp"
#include "quarnel_app/interface/ui_cast/plugin.hpp"
#include "quarnel_app/interface/ui_pet/plugin.hpp"
#include "quarnel_app/interface/ui_spellbook/plugin.hpp"

namespace road_test {

inline void add_spell_owners(engine::App& app) {
    const std::string go_anim = "quarnel_app::go_anim::plugin";
    const std::vector<std::string> added = app.plugin_names();
    if (std::ranges::find(added, go_anim) == added.end()) app.add_plugin(go_anim, &quarnel_app::go_anim::plugin);
    if (!app.is_plugin_added<quarnel_app::ui_aura::UiAuraPlugin>()) app.add_plugin(quarnel_app::ui_aura::UiAuraPlugin{});
    if (!app.is_plugin_added<quarnel_app::ui_spellbook::UiSpellbookPlugin>())
        app.add_plugin(quarnel_app::ui_spellbook::UiSpellbookPlugin{});
    if (!app.is_plugin_added<quarnel_app::ui_pet::UiPetPlugin>()) app.add_plugin(quarnel_app::ui_pet::UiPetPlugin{});
    if (!app.is_plugin_added<quarnel_app::ui_cast::UiCastPlugin>()) app.add_plugin(quarnel_app::ui_cast::UiCastPlugin{});
    if (!app.is_plugin_added<quarnel_app::combat_text::CombatTextPlugin>())
        app.add_plugin(quarnel_app::combat_text::CombatTextPlugin{});
}

}  // namespace road_test

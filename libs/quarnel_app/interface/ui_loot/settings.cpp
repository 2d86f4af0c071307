/*
 * Settings changes arrive one at a time, and the switches that loot code reads from LootConfig are
 * updated here, leaving it untouched otherwise.
 */
#include "quarnel_app/interface/ui_loot/settings.hpp"

#include "quarnel_app/session/cvars/store.hpp"

namespace quarnel_app::ui_loot {

void on_cvar(engine::Trigger<cvars::CvarChanged> change, engine::ResMut<LootConfig> config) {
    const auto& c = change.event();
    if (c.is("autoLootDefault")) config.edit().auto_loot_default = c.flag();
    else if (c.is("showLootSpam")) config.edit().show_loot_spam = c.flag();
}

}  // namespace quarnel_app::ui_loot

// The game side of the character sheet and the skill panel: the paper doll's facing, the weapon
// enchantments, the combat statistics, the inventory and bank-bag slot views, the skill rows, the
// skill-up chat lines and the abandon requests.
//
// Files:
//   combat_stats  a unit's fields as its combat statistics, and the statistics events
//   slot_views    one inventory slot's view, and the ammunition slot's
//   feed          feed_char and its memo
//   skills        feed_skills, watch_skill_ups, drain_skill_abandons and the skill chat line
// Systems: UiFeed feed_char (before the container feed), watch_skill_ups, feed_skills; after UiInput
// drain_skill_abandons.
#pragma once

#include <string>

#include "engine/app/app.hpp"

namespace quarnel_app::ui_char {

struct UiCharPlugin final : engine::Plugin {
    std::string name() const override { return "quarnel_app::ui_char::UiCharPlugin"; }
    void build(engine::App& app) override;
};

}  // namespace quarnel_app::ui_char

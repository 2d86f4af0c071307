// The spell a quest teaches or casts as its reward, as the interface shows it: the spell table's name
// and icon, and whether it is a trade skill's spell. The quest-giver dialog and the quest log's
// details both show it.
#pragma once

#include <cstdint>
#include <optional>

#include "quarnel_ui/script/quest/state.hpp"

namespace quarnel_app::ui_action {
struct Spells;
}

namespace quarnel_app::ui_quest {

// None for spell id 0. A spell the table lacks (or no table at all) still shows, with its id only.
std::optional<quarnel_ui::script::quest::QuestRewardSpell> reward_spell_view(uint32_t spell_id,
                                                                             const ui_action::Spells* spells);

}  // namespace quarnel_app::ui_quest

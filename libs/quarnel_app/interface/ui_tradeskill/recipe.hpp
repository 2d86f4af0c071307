// One recipe of a profession window built from its spell: the reagents with what the player carries,
// the required focus and tools, how many one cast makes and how hard the recipe is at the player's
// skill. The craft window builds its crafts from the same parts.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "quarnel_app/session/net/io/writer.hpp"
#include "quarnel_app/session/net/types.hpp"
#include "quarnel_formats/skill_lines.hpp"
#include "quarnel_formats/spells/display.hpp"
#include "quarnel_protocol/messages/fields.hpp"
#include "quarnel_ui/script/tradeskill/state.hpp"

namespace quarnel_formats::spell_focus {
class SpellFocusCatalog;
}
namespace quarnel_app::entities {
struct ItemDisplays;
}
namespace quarnel_app::items {
struct Items;
struct ItemSubClasses;
}  // namespace quarnel_app::items

namespace quarnel_app::ui_tradeskill {

using quarnel_formats::spells::SpellDisplay;
using quarnel_protocol::messages::update_object::fields::ObjectFields;
using quarnel_protocol::messages::update_object::fields::PlayerSkillSlot;
using quarnel_ui::script::tradeskill::TradeSkillDifficulty;
using quarnel_ui::script::tradeskill::TradeSkillReagent;
using quarnel_ui::script::tradeskill::TradeSkillRecipe;
using quarnel_ui::script::tradeskill::TradeSkillTool;

inline constexpr uint32_t kEffectCreateItem = 24;
inline constexpr uint32_t kAttrTradeSpell = 0x20;

// What a recipe reads besides its spell. The item templates are asked from the server once when
// missing.
struct RecipeSources {
    const ObjectFields& player;
    const ::quarnel_app::net::Objects& objects;
    const items::Items& items;
    ::quarnel_app::net::NetCommands* commands = nullptr;
    const quarnel_formats::spell_focus::SpellFocusCatalog* focus = nullptr;
    const entities::ItemDisplays* displays = nullptr;
    const items::ItemSubClasses* subclasses = nullptr;
};

// The skill line's name, or "Skill <id>" without its row.
[[nodiscard]] std::string line_name(const quarnel_formats::skill_lines::SkillLineCatalog& lines, uint32_t line);

// The first present slot 0…127 holding the skill line.
[[nodiscard]] std::optional<PlayerSkillSlot> skill_slot(const ObjectFields& player, uint32_t line);

// The skill-up class at the value: trivial from the higher rank on, easy from the middle, medium
// from the lower rank (which stands 25 below the higher one when the row leaves it 0).
[[nodiscard]] TradeSkillDifficulty difficulty(const quarnel_formats::skill_lines::SlaInfo& ability, uint32_t value);

// How many items one cast makes, (minimum, maximum); 1 and 1 for a recipe that creates nothing.
[[nodiscard]] std::pair<uint32_t, uint32_t> made_count(const SpellDisplay& spell);

struct Reagents {
    std::vector<TradeSkillReagent> list;
    uint32_t makeable = 0;  // how often the carried reagents suffice; 0 without reagents
};
[[nodiscard]] Reagents reagents_of(const SpellDisplay& spell, const RecipeSources& from);

// The spell focus (always present: nearness is not tested), then each required tool item whose
// template is known, present when carried.
[[nodiscard]] std::vector<TradeSkillTool> tools_of(const SpellDisplay& spell, const RecipeSources& from);

// The inventory icon of the item; none while its template or display row is unknown.
[[nodiscard]] std::optional<std::string> item_icon(uint32_t item, const RecipeSources& from);

// The whole recipe; `cooldown_ms` is what remains of the spell's cooldown.
[[nodiscard]] TradeSkillRecipe trade_skill_recipe(const SpellDisplay& spell,
                                                  const quarnel_formats::skill_lines::SlaInfo& ability,
                                                  uint32_t skill_value, uint32_t cooldown_ms,
                                                  const RecipeSources& from);

}  // namespace quarnel_app::ui_tradeskill

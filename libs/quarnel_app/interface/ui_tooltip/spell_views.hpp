// The spell tooltip views of the player's book and of the pet's book: every line's text (name and
// rank, cost, range, cast time, cooldown, the equipped-item and form requirements, reagents, the
// combat chance and the substituted descriptions), made from the spell table, the interface's global
// strings and a few fixed English pieces. While a view is built its `Deps` record fills with what it
// read, so the feed can build it again exactly when one of those inputs changes.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "quarnel_app/interface/ui_tooltip/spell_deps.hpp"
#include "quarnel_ui/script/tooltip_spell/state.hpp"
#include "quarnel_ui/strings.hpp"

namespace quarnel_formats::skill_lines {
class SkillLineCatalog;
}
namespace quarnel_app::items {
struct ItemSubClasses;
}
namespace quarnel_app::ui_action {
struct Spells;
}

namespace quarnel_app::ui_tooltip::spell_feed {

using SpellTooltipView = quarnel_ui::script::tooltip_spell::SpellTooltipView;
using BuiltViews = std::vector<std::pair<uint32_t, SpellTooltipView>>;

// What one call of `build_views` reads besides the spell table. The objects, the template cache and
// the modifiers are required; every other source may be missing and then leaves its part out.
struct ViewInputs {
    // Pet mode: the pet's update fields when the pet object is known.
    const ObjectFields* pet_fields = nullptr;
    const ::quarnel_app::net::Objects* objects = nullptr;
    const items::Items* items = nullptr;
    ::quarnel_app::net::NetCommands* commands = nullptr;  // asks for missing item templates
    const spell::mods::SpellModifiers* modifiers = nullptr;
    quarnel_ui::strings::Lookup global;  // the interface's global strings
    std::optional<std::string> home_name;
    const ObjectFields* player = nullptr;
    const items::ItemSubClasses* subclasses = nullptr;
    const quarnel_formats::skill_lines::SkillLineCatalog* skill_lines = nullptr;
    RangeFacts caster = RangeFacts::no_caster();
    std::optional<RangeFacts> target;  // the caster's attack target
    uint8_t form = 0;                  // the caster's shapeshift form
};

// The views of the known ids, in list order; an id the catalog lacks gives nothing. Each built id's
// `Deps` replaces its entry in the player or pet map of `memory`, and the reagents it lists join the
// reagent memory.
BuiltViews build_views(std::span<const uint32_t> ids, const ui_action::Spells& spells, const ViewInputs& inputs,
                       SpellFeedMemory& memory, bool for_pet);

}  // namespace quarnel_app::ui_tooltip::spell_feed

// An item as the interface's tooltips and GetItemInfo read it: the cached query answer with the
// names the game's tables give its class, sub-class, requirements and icon, and the described texts
// of its spells with their "$" tokens filled in for this player. The item template and item set
// feeds build their views from here.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "quarnel_protocol/messages/items.hpp"
#include "quarnel_ui/script/item_stats/state.hpp"
#include "quarnel_ui/strings.hpp"

namespace quarnel_formats::itemclass {
class ItemClassCatalog;
}
namespace quarnel_formats::itemsubclass {
class ItemSubClassCatalog;
}
namespace quarnel_formats::skill_lines {
class SkillLineCatalog;
}
namespace quarnel_formats::factions {
class FactionCatalog;
}
namespace quarnel_formats::items {
class ItemDisplayCatalog;
}
namespace quarnel_protocol::messages::update_object::fields {
class ObjectFields;
}
namespace quarnel_app::spell::mods {
class SpellModifiers;
}
namespace quarnel_app::ui_action {
struct Spells;
}

namespace quarnel_app::ui_items::feed {

using ItemInfo = quarnel_protocol::messages::items::ItemInfo;
using ItemTemplateView = quarnel_ui::script::item_stats::ItemTemplateView;

// Spell id → the player's effective skill value in the skill line the spell belongs to.
using SkillValueLookup = std::function<uint32_t(uint32_t spell)>;

// The skill-value lookup over the player's 128 skill slots: the first slot of the spell's line
// counts; 0 without the skill tables, the player or a slot of that line.
SkillValueLookup skill_values(const quarnel_protocol::messages::update_object::fields::ObjectFields* player,
                              const quarnel_formats::skill_lines::SkillLineCatalog* lines);

// What a spell's described text is filled from besides the spell's own record. Every source may be
// missing; a missing lookup answers nothing.
struct SpellTextSources {
    const ui_action::Spells* spells = nullptr;
    SkillValueLookup skill_value;
    std::optional<std::string> bind_location;  // the name the zone token reads, when the caller has one
    const spell::mods::SpellModifiers* modifiers = nullptr;
    quarnel_ui::strings::Lookup global;  // the interface's global strings
};

// The spell's description with its tokens filled in; nothing without the spell table, the spell,
// a description, or when the text comes out empty.
std::optional<std::string> spell_desc_text(uint32_t spell_id, const SpellTextSources& from);

// Whether the spell's description holds a "$" token, so that its text depends on the player.
bool spell_has_tokens(const ui_action::Spells* spells, uint32_t spell_id);

// The tables that name a template's parts; each may be missing, which leaves its fields absent.
struct TemplateCatalogs {
    const quarnel_formats::itemclass::ItemClassCatalog* classes = nullptr;
    const quarnel_formats::itemsubclass::ItemSubClassCatalog* subclasses = nullptr;
    const quarnel_formats::skill_lines::SkillLineCatalog* skill_lines = nullptr;
    const quarnel_formats::factions::FactionCatalog* factions = nullptr;
    const quarnel_formats::items::ItemDisplayCatalog* displays = nullptr;
};

// The interface's view of one cached template. Nothing fails: a missing table, row, name, global
// or description leaves only its own field absent or empty.
ItemTemplateView template_view(const ItemInfo& info, const TemplateCatalogs& catalogs, const SpellTextSources& text);

// Whether any spell of the template has a description with a "$" token.
bool template_has_tokens(const ItemInfo& info, const ui_action::Spells* spells);

}  // namespace quarnel_app::ui_items::feed

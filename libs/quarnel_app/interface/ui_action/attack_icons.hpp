// The icons of the Attack and Shoot actions, which follow what the player holds: the melee attack
// shows the shapeshift form's icon or the main-hand weapon's, the ranged auto-repeat shot the ranged
// weapon's; and whether an aura-backed toggle spell is on. The action bar feed and the pet bar ask.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "quarnel_formats/spells/forms.hpp"

namespace quarnel_formats::items {
class ItemDisplayCatalog;
}
namespace quarnel_formats::spells {
struct SpellDisplay;
}
namespace quarnel_protocol::messages::update_object::fields {
class ObjectFields;
}
namespace quarnel_app::net {
struct NetCommands;
class Objects;
}  // namespace quarnel_app::net
namespace quarnel_app::items {
struct Items;
}

namespace quarnel_app::ui_action {

using quarnel_protocol::messages::update_object::fields::ObjectFields;

// The icon of an empty or disarmed hand.
inline constexpr std::string_view kBareHandIcon = "Interface\\Buttons\\Spell-Reset";
inline constexpr uint32_t kEffectMeleeAttack = 78;
inline constexpr uint32_t kAttrRanged = 0x2;        // attributes
inline constexpr uint32_t kAttrEx2AutoRepeat = 0x20;  // attributes_ex2

// Where a held item's icon is looked up: the item objects, the template cache (which asks the server
// once through `commands` for a template it lacks) and the display records, when loaded.
struct HeldIconTables {
    const ::quarnel_app::net::Objects& objects;
    const items::Items& items;
    const quarnel_formats::items::ItemDisplayCatalog* displays = nullptr;
    ::quarnel_app::net::NetCommands* commands = nullptr;
};

// The spell's first effect is the melee attack.
[[nodiscard]] bool is_melee_attack(const quarnel_formats::spells::SpellDisplay& spell);
// A ranged shot that repeats by itself (Shoot, the wand).
[[nodiscard]] bool is_ranged_auto_repeat(const quarnel_formats::spells::SpellDisplay& spell);

// The Attack action's icon: the current form's icon when the form table has one; else, disarmed with
// a known weapon in the main hand, the bare hand; else the main-hand item's display icon, or the bare
// hand.
[[nodiscard]] std::string melee_auto_attack_icon(const ObjectFields& player,
                                                 const quarnel_formats::spells::forms::ShapeshiftForms* forms,
                                                 const HeldIconTables& tables);
// The Shoot action's icon: the ranged slot's display icon, none for a thrown weapon, an unknown
// template or a missing display record.
[[nodiscard]] std::optional<std::string> ranged_weapon_icon(const ObjectFields& player, const HeldIconTables& tables);
// The weapon icon a spell shows: the melee attack's or the ranged shot's, none for any other spell
// or without the player's fields.
[[nodiscard]] std::optional<std::string> auto_attack_icon(const quarnel_formats::spells::SpellDisplay& spell,
                                                          const ObjectFields* player,
                                                          const quarnel_formats::spells::forms::ShapeshiftForms* forms,
                                                          const HeldIconTables& tables);

// A toggle spell (one with an active icon) whose aura is on the player with its first flag bit set.
[[nodiscard]] bool active_action_toggle(uint32_t spell_id, const quarnel_formats::spells::SpellDisplay& spell,
                                        const ObjectFields& player);

}  // namespace quarnel_app::ui_action

/*
 * Finds the icon of an attack spell by following the player's fields from equipment slot to item
 * object, template and display record. Any link may be missing: the melee path then ends at the
 * bare hand, the ranged path at no icon. The toggle check stands apart and scans the player's
 * auras. No state is kept between calls.
 */
#include "quarnel_app/interface/ui_action/attack_icons.hpp"

#include "quarnel_app/session/items/items.hpp"
#include "quarnel_app/session/net/types.hpp"
#include "quarnel_formats/items.hpp"
#include "quarnel_formats/spells/display.hpp"

namespace quarnel_app::ui_action {

namespace {

constexpr uint8_t kRangedSlot = 17;
constexpr uint32_t kThrownSubclass = 16;
constexpr uint8_t kAuraSlots = 48;
constexpr uint8_t kAuraToggleOn = 0x1;

// The template of the item in an equipment slot, asked for once when not yet known.
const items::ItemInfo* held_template(const ObjectFields& player, uint8_t slot, const HeldIconTables& t) {
    const auto guid = player.player_inv_slot(slot);
    // An empty slot can read as guid zero as well as unknown, and both mean no item.
    if (!guid || *guid == 0) return nullptr;
    const auto* store = t.objects.object(*guid);
    const auto entry = store ? store->fields.object_entry() : std::nullopt;
    if (!entry) return nullptr;
    return t.items.template_of(*entry, *guid, t.commands);
}

std::optional<std::string> display_icon(const items::ItemInfo& info, const HeldIconTables& t) {
    if (!t.displays) return std::nullopt;
    const auto* display = t.displays->get(info.display_info_id);
    return display ? display->icon : std::nullopt;
}

}  // namespace

bool is_melee_attack(const quarnel_formats::spells::SpellDisplay& spell) {
    return spell.effect_kinds[0] == kEffectMeleeAttack;
}

bool is_ranged_auto_repeat(const quarnel_formats::spells::SpellDisplay& spell) {
    // The two bits live in different attribute words, and both must be set.
    return (spell.attributes & kAttrRanged) && (spell.attributes_ex2 & kAttrEx2AutoRepeat);
}

std::string melee_auto_attack_icon(const ObjectFields& player,
                                   const quarnel_formats::spells::forms::ShapeshiftForms* forms,
                                   const HeldIconTables& tables) {
    // Form 0 means no form. A form without a row or an icon falls through to the weapon.
    if (const uint8_t form = player.unit_shapeshift_form(); form != 0 && forms)
        if (const auto* row = forms->get(form); row && row->icon) return *row->icon;
    const items::ItemInfo* weapon = held_template(player, items::kMainHandSlot, tables);
    // Checked before the display lookup, because a disarmed weapon is still found in its slot and
    // its icon would win.
    if (weapon && weapon->class_ == items::kWeaponClass && items::is_disarmed(player)) return std::string(kBareHandIcon);
    if (weapon)
        if (auto icon = display_icon(*weapon, tables)) return std::move(*icon);
    return std::string(kBareHandIcon);
}

std::optional<std::string> ranged_weapon_icon(const ObjectFields& player, const HeldIconTables& tables) {
    const items::ItemInfo* ranged = held_template(player, kRangedSlot, tables);
    // The null test must come first, as the template may not be known yet.
    if (!ranged || ranged->subclass == kThrownSubclass) return std::nullopt;
    return display_icon(*ranged, tables);
}

std::optional<std::string> auto_attack_icon(const quarnel_formats::spells::SpellDisplay& spell,
                                            const ObjectFields* player,
                                            const quarnel_formats::spells::forms::ShapeshiftForms* forms,
                                            const HeldIconTables& tables) {
    if (!player) return std::nullopt;
    // The melee test comes first, so a spell that met both tests would show the melee icon.
    if (is_melee_attack(spell)) return melee_auto_attack_icon(*player, forms, tables);
    if (is_ranged_auto_repeat(spell)) return ranged_weapon_icon(*player, tables);
    return std::nullopt;
}

bool active_action_toggle(uint32_t spell_id, const quarnel_formats::spells::SpellDisplay& spell,
                          const ObjectFields& player) {
    if (spell.active_icon_id == 0) return false;
    for (uint8_t slot = 0; slot < kAuraSlots; ++slot) {
        const auto aura = player.unit_aura(slot);
        // A matching spell id alone is not enough: flags 0x3 pass, 0x2 do not, and the scan goes
        // on to later slots.
        if (aura && aura->spell_id == spell_id && (aura->flags & kAuraToggleOn)) return true;
    }
    return false;
}

}  // namespace quarnel_app::ui_action

/*
 * Decides from spell effects and the trainer type how a listed service is presented;
 * resolve_service in feed.cpp asks for group, icon and tooltip once per row. Icon and tooltip both
 * look for a teaching effect on the listed spell and follow the trigger spell at the same index.
 * They treat gaps in the data differently, so a change to one walk does not carry over to the
 * other.
 */
#include "quarnel_app/interface/ui_trainer/law.hpp"

#include <fmt/format.h>

#include "quarnel_app/game/entities/catalogs.hpp"
#include "quarnel_app/session/items/items.hpp"
#include "quarnel_formats/skill_lines.hpp"
#include "quarnel_formats/spells/catalog.hpp"

namespace quarnel_app::ui_trainer::law {

namespace {

using quarnel_formats::spells::SpellDisplay;

std::string global_or_empty(const quarnel_ui::strings::Lookup& lookup, std::string_view key) {
    if (!lookup) return {};
    return lookup(key).value_or(std::string{});
}

bool teaches(uint32_t kind) { return kind == kEffectLearnSpell || kind == kEffectLearnPetSpell; }

}  // namespace

ServiceGroup service_group(uint32_t listed, uint32_t taught, uint32_t trainer_type, uint8_t state,
                           const quarnel_formats::spells::SpellCatalog& spells,
                           const quarnel_formats::skill_lines::SkillLineCatalog& lines,
                           const quarnel_ui::strings::Lookup& global_strings) {
    // Only used services of a talent trainer go under the known-talents header; its other services
    // fall through to their skill line.
    if (trainer_type == kTalentTrainer && state == kStateUsed)
        return {-1, global_or_empty(global_strings, "KNOWN_TALENTS_HEADER")};
    if (trainer_type == kTradeSkillTrainer) {
        const SpellDisplay* spell = spells.get(listed);
        bool step = false;
        // One skill-step effect in any slot is enough for group 1. A spell missing from the
        // catalog has no effects to inspect and lands in group 2.
        if (spell)
            for (const uint32_t kind : spell->effect_kinds) step = step || kind == kEffectSkillStep;
        if (step) return {1, global_or_empty(global_strings, "TRADESKILL_SERVICE_STEP")};
        return {2, global_or_empty(global_strings, "TRADESKILL_SERVICE_LEARN")};
    }
    const auto line = lines.spell_to_line(taught);
    if (!line) return {0, {}};
    const auto* row = lines.line(*line);
    return {static_cast<int32_t>(*line), row ? row->name : fmt::format("Skill {}", *line)};
}

std::optional<std::string> service_icon(uint32_t listed, uint32_t trainer_type, const IconSources& src) {
    const SpellDisplay* spell = src.spells.get(listed);
    if (!spell) return std::nullopt;
    if (trainer_type == kTradeSkillTrainer) {
        for (size_t i = 0; i < spell->effect_kinds.size(); ++i) {
            // Only the first teaching effect counts, since every path after this check leaves the
            // loop.
            if (!teaches(spell->effect_kinds[i])) continue;
            const uint32_t trigger = spell->effect_trigger_spells[i];
            const SpellDisplay* recipe = trigger ? src.spells.get(trigger) : nullptr;
            const uint32_t item = recipe ? recipe->effect_item_types[0] : 0;
            // No recipe or no made item: the listed spell's own icon is used. Once an item is
            // known, a missing template or display gives no icon instead of that fallback.
            if (item == 0) break;
            const items::ItemInfo* info = src.items.template_of(item, 0, src.commands);
            if (!info || !src.displays) return std::nullopt;
            const auto* display = src.displays->catalog.get(info->display_info_id);
            return display ? display->icon : std::nullopt;
        }
    }
    return spell->icon;
}

TooltipSubject service_tooltip(uint32_t listed, const quarnel_formats::spells::SpellCatalog& spells) {
    const SpellDisplay* spell = spells.get(listed);
    if (!spell) return {TooltipSubject::Kind::Spell, false, listed};
    for (size_t i = 0; i < spell->effect_kinds.size(); ++i) {
        if (!teaches(spell->effect_kinds[i])) continue;
        const SpellDisplay* taught = spells.get(spell->effect_trigger_spells[i]);
        // Unlike the icon walk, this one goes on to the next teaching effect when the taught spell
        // is not in the catalog.
        if (!taught) continue;
        // With the teaching effect at index 1 and made items 55, 0, 0, slot 1 is empty and item 55
        // is described. If the first effect does not create an item, slot 0 is used directly.
        if (taught->attributes & kAttrTradeSpell) {
            // A recipe made by its first effect names the item at the teaching effect's index; when
            // that slot is empty the first made item stands, never an item 0.
            uint32_t item = taught->effect_kinds[0] == kEffectCreateItem ? taught->effect_item_types[i] : 0;
            if (item == 0) item = taught->effect_item_types[0];
            return {TooltipSubject::Kind::Item, false, item};
        }
        // The pet flag comes from the effect that matched, so a service with both kinds of
        // teaching effect follows the first one whose spell is found.
        return {TooltipSubject::Kind::Spell, spell->effect_kinds[i] == kEffectLearnPetSpell,
                spell->effect_trigger_spells[i]};
    }
    return {TooltipSubject::Kind::Spell, false, listed};
}

}  // namespace quarnel_app::ui_trainer::law

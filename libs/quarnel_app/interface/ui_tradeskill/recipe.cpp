/*
 * Computes the parts of a recipe from its spell and puts them together in trade_skill_recipe. The
 * parts read the player's fields, the carried items and the item templates through RecipeSources.
 * A template not known yet leaves gaps, which a later call fills once it is there.
 */
#include "quarnel_app/interface/ui_tradeskill/recipe.hpp"

#include <algorithm>
#include <limits>

#include <fmt/format.h>

#include "quarnel_app/game/entities/catalogs.hpp"
#include "quarnel_app/session/items/item_sub_classes.hpp"
#include "quarnel_app/session/items/items.hpp"
#include "quarnel_app/session/ui_items/positions.hpp"
#include "quarnel_formats/spell_focus.hpp"

namespace quarnel_app::ui_tradeskill {

namespace {

constexpr uint8_t kSkillSlots = 128;

uint32_t carried(uint32_t item, const RecipeSources& from) {
    return ui_items::count_of(from.player, from.objects, item, ui_items::Scope::carried());
}

}  // namespace

std::string line_name(const quarnel_formats::skill_lines::SkillLineCatalog& lines, uint32_t line) {
    const auto* row = lines.line(line);
    return row ? row->name : fmt::format("Skill {}", line);
}

std::optional<PlayerSkillSlot> skill_slot(const ObjectFields& player, uint32_t line) {
    for (uint8_t s = 0; s < kSkillSlots; ++s)
        if (const auto slot = player.player_skill(s); slot && slot->skill_id == line) return slot;
    return std::nullopt;
}

// With high 100 and low 0, low becomes 75 and middle 87: 74 is Optimal, 75 Medium, 87 Easy and 100
// Trivial. A high below 25 keeps low at 0 instead of wrapping. The tests run from the top down, so
// the first match is the hardest bound reached.
TradeSkillDifficulty difficulty(const quarnel_formats::skill_lines::SlaInfo& ability, uint32_t value) {
    const uint32_t high = ability.trivial_high;
    uint32_t low = ability.trivial_low;
    if (low == 0) low = high < 25 ? 0 : high - 25;
    // Halved before adding back, so two large ranks cannot wrap.
    const uint32_t middle = low / 2 + high / 2 + (low % 2 + high % 2) / 2;
    if (value >= high) return TradeSkillDifficulty::Trivial;
    if (value >= middle) return TradeSkillDifficulty::Easy;
    if (value >= low) return TradeSkillDifficulty::Medium;
    return TradeSkillDifficulty::Optimal;
}

// Base 4, one die and 3 sides give 5 to 7. Base and dice both 0 still make 1, and the maximum
// never falls below the minimum, as with 0 sides. The sums are 64-bit, so large fields are capped
// at the end and do not overflow.
std::pair<uint32_t, uint32_t> made_count(const SpellDisplay& spell) {
    if (spell.effect_kinds[0] != kEffectCreateItem) return {1, 1};
    const int64_t base = std::max(spell.effect_base_points[0], 0);
    const int64_t dice = std::max(spell.effect_base_dice[0], 0);
    const int64_t sides = std::max(spell.effect_die_sides[0], 0);
    const int64_t low = base == 0 && dice == 0 ? 1 : base + dice;
    const int64_t high = std::max(low, base + sides * dice);
    constexpr int64_t cap = std::numeric_limits<uint32_t>::max();
    return {uint32_t(std::min(low, cap)), uint32_t(std::min(high, cap))};
}

Reagents reagents_of(const SpellDisplay& spell, const RecipeSources& from) {
    Reagents out;
    std::optional<uint32_t> makeable;
    for (const auto& reagent : spell.reagents) {
        // Skipping a count of 0 also protects the division below.
        if (reagent.item == 0 || reagent.count == 0) continue;
        TradeSkillReagent row;
        row.item_id = reagent.item;
        row.count = reagent.count;
        row.player_count = carried(reagent.item, from);
        if (const auto* info = from.items.template_of(reagent.item, 0, from.commands)) row.name = info->name;
        row.icon = item_icon(reagent.item, from);
        // The scarcest reagent decides: 10 carried at 2 each allow 5 casts, 3 at 1 each allow 3,
        // so the result is 3. The optional tells "no reagent yet" from a real 0.
        makeable = std::min(makeable.value_or(std::numeric_limits<uint32_t>::max()), row.player_count / row.count);
        out.list.push_back(std::move(row));
    }
    out.makeable = makeable.value_or(0);
    return out;
}

std::vector<TradeSkillTool> tools_of(const SpellDisplay& spell, const RecipeSources& from) {
    std::vector<TradeSkillTool> out;
    if (from.focus && spell.spell_focus != 0)
        if (const std::string* name = from.focus->name(spell.spell_focus)) out.push_back({*name, true});
    for (const uint32_t tool : spell.totems) {
        if (tool == 0) continue;
        // Unlike a reagent, which is listed even without a name, a tool with an unknown template
        // is left out.
        if (const auto* info = from.items.template_of(tool, 0, from.commands))
            out.push_back({info->name, carried(tool, from) > 0});
    }
    return out;
}

std::optional<std::string> item_icon(uint32_t item, const RecipeSources& from) {
    if (item == 0 || !from.displays) return std::nullopt;
    const auto* info = from.items.template_of(item, 0, from.commands);
    if (!info) return std::nullopt;
    const auto* display = from.displays->catalog.get(info->display_info_id);
    return display ? display->icon : std::nullopt;
}

TradeSkillRecipe trade_skill_recipe(const SpellDisplay& spell, const quarnel_formats::skill_lines::SlaInfo& ability,
                                    uint32_t skill_value, uint32_t cooldown_ms, const RecipeSources& from) {
    TradeSkillRecipe out;
    out.name = spell.name;
    out.spell_id = spell.id;
    Reagents reagents = reagents_of(spell, from);
    out.reagents = std::move(reagents.list);
    out.num_available = reagents.makeable;
    std::tie(out.min_made, out.max_made) = made_count(spell);
    const uint32_t made = spell.effect_item_types[0];
    out.icon = item_icon(made, from);
    // Only a creating spell gets a product. Its id is set even while the template is missing;
    // group, inventory type and level wait for the template.
    if (spell.effect_kinds[0] == kEffectCreateItem) {
        out.product_id = made;
        const auto* info = made != 0 ? from.items.template_of(made, 0, from.commands) : nullptr;
        if (info) {
            const std::string* name = from.subclasses ? from.subclasses->catalog.name(info->class_, info->subclass) : nullptr;
            out.subclass = quarnel_ui::script::tradeskill::TradeSkillSubclass{info->class_, info->subclass,
                                                                               name ? *name : std::string{}};
            out.product_inventory_type = info->inventory_type;
            out.product_item_level = info->item_level;
        }
    }
    out.tools = tools_of(spell, from);
    // Rounded up, so 1500 ms shows 2 and the last 1 ms still shows 1. Adding the remainder's
    // second separately avoids the wrap that adding 999 first could cause.
    if (cooldown_ms != 0) out.cooldown = uint64_t(cooldown_ms / 1000 + (cooldown_ms % 1000 != 0 ? 1 : 0));
    out.difficulty = difficulty(ability, skill_value);
    return out;
}

}  // namespace quarnel_app::ui_tradeskill

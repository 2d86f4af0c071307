/*
 * Keeps the interpreter's craft window in step with CraftOpen and carries the window's requests
 * back. feed_craft builds a full CraftState from the open line, the known spells and the player's
 * skill, compares it with the state last pushed to that interpreter, and on a difference pushes it
 * and fires one event. drain_craft goes the other way, casting requested spells and clearing the
 * line on a close request. The two meet only in CraftOpen: once the line is cleared, the next feed
 * finds no state and announces the close.
 */
#include "quarnel_app/interface/ui_craft/feed.hpp"

#include <algorithm>
#include <limits>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "engine/core/log.hpp"
#include "engine/ecs/world.hpp"
#include "quarnel_app/interface/ui_items/template_view.hpp"
#include "quarnel_app/interface/ui_tooltip/keyed.hpp"
#include "quarnel_formats/spells/catalog.hpp"
#include "quarnel_ui/script.hpp"
#include "quarnel_ui/script/types.hpp"

namespace quarnel_app::ui_craft {

namespace {

namespace qnet = ::quarnel_app::net;
using quarnel_formats::skill_lines::SkillLineCatalog;
using quarnel_formats::spells::SpellCatalog;
using quarnel_ui::script::UiScript;
using ui_tradeskill::SpellDisplay;

constexpr engine::log::Target kLog{"quarnel_app::ui_craft"};
constexpr uint32_t kEffectLearnSpell = 36;
constexpr uint32_t kEffectEnchantItem = 53, kEffectEnchantItemTemporary = 54;

CraftRecipe craft_recipe(const SpellDisplay& spell, const quarnel_formats::skill_lines::SlaInfo& ability,
                         uint32_t skill_value, const ui_tradeskill::RecipeSources& from,
                         const ui_items::feed::SpellTextSources& texts) {
    CraftRecipe out;
    out.name = spell.name;
    out.subtext = spell.rank.value_or(std::string{});
    ui_tradeskill::Reagents reagents = ui_tradeskill::reagents_of(spell, from);
    // Only the list is moved out, so the makeable count can still be read afterwards.
    out.reagents = std::move(reagents.list);
    out.num_available = reagents.makeable;
    out.tools = ui_tradeskill::tools_of(spell, from);
    out.icon = spell.icon;
    if (spell.description) out.description = ui_items::feed::spell_desc_text(spell.id, texts);
    std::tie(out.product_is_spell, out.product_id) = craft_link(spell);
    out.spell_id = spell.id;
    out.rank_key = spell.spell_level;
    out.is_enchant = is_enchantment(spell);
    out.difficulty = ui_tradeskill::difficulty(ability, skill_value);
    return out;
}

CraftState snapshot_of(const CraftOpen& open, const SpellCatalog& spells, const SkillLineCatalog& lines,
                       const ui_action::PlayerActions& actions, const ui_tradeskill::RecipeSources& from,
                       const ui_items::feed::SpellTextSources& texts) {
    // The caller must have checked that open.line holds a value, since it is dereferenced here
    // without a test. The line supplies the name and the skill; the recipes are chosen by craft
    // type.
    CraftState state;
    state.name = ui_tradeskill::line_name(lines, *open.line);
    state.craft_type = open.craft_type;
    // Stays 0 when the player has no slot for the line. The displayed rank is the slot's plain
    // value, while recipe difficulty is judged on this one, which includes the bonuses.
    uint32_t effective = 0;
    if (const auto slot = ui_tradeskill::skill_slot(from.player, *open.line)) {
        state.rank = slot->value;
        state.max_rank = slot->max_value;
        effective = craft_skill_value(*slot);
    }
    for (const uint32_t id : actions.known_spells) {
        const SpellDisplay* spell = spells.get(id);
        // Keeps known spells whose raw_f3 equals the opener's craft type and that lack the
        // trade-spell attribute.
        if (!spell || spell->raw_f3 != open.craft_type || (spell->attributes & ui_tradeskill::kAttrTradeSpell) != 0)
            continue;
        const auto* ability = lines.ability(id);
        if (!ability) continue;
        state.recipes.push_back(craft_recipe(*spell, *ability, effective, from, texts));
    }
    return state;
}

// An item used by several recipes appears once for each use, as duplicates are not removed.
std::vector<uint32_t> reagent_items(const CraftState& state) {
    std::vector<uint32_t> ids;
    for (const auto& recipe : state.recipes)
        for (const auto& reagent : recipe.reagents) ids.push_back(reagent.item_id);
    return ids;
}

}  // namespace

// Picks what a recipe links to; the flag is true for a spell id and false for an item id. Two
// passes make a created item win over a taught spell whatever their order: with kinds {36,
// kEffectCreateItem} the result is the item type at index 1. With neither effect present, the
// spell links to itself.
std::pair<bool, uint32_t> craft_link(const SpellDisplay& spell) {
    for (size_t i = 0; i < spell.effect_kinds.size(); ++i)
        if (spell.effect_kinds[i] == ui_tradeskill::kEffectCreateItem) return {false, spell.effect_item_types[i]};
    for (size_t i = 0; i < spell.effect_kinds.size(); ++i)
        if (spell.effect_kinds[i] == kEffectLearnSpell) return {true, spell.effect_trigger_spells[i]};
    return {true, spell.id};
}

// Only the first effect decides; an enchanting effect in a later position does not count.
bool is_enchantment(const SpellDisplay& spell) {
    return spell.effect_kinds[0] == kEffectEnchantItem || spell.effect_kinds[0] == kEffectEnchantItemTemporary;
}

// The bonuses are read as signed 16-bit numbers, so a stored 65526 means -10: value 300 with that
// temporary bonus and a permanent 15 gives 305. The sum is taken in 64 bits and clamped, so value
// 5 with -10 gives 0 instead of wrapping to a huge skill.
uint32_t craft_skill_value(const ui_tradeskill::PlayerSkillSlot& slot) {
    const int64_t value = int64_t(slot.value) + int16_t(slot.temp_bonus) + int16_t(slot.perm_bonus);
    return uint32_t(std::clamp<int64_t>(value, 0, std::numeric_limits<uint32_t>::max()));
}

void feed_craft(ScriptHost vm, engine::Res<CraftOpen> open, ui_tradeskill::RecipeCatalogs catalogs,
                ui_tradeskill::RecipeInputs inputs, engine::Option<engine::Res<spell::mods::SpellModifiers>> modifiers,
                engine::Local<ui_script::VmMemo<std::optional<CraftState>>> memo) {
    if (!vm) return;
    UiScript& ui = (*vm).bypass_change_detection();
    // A reference into the memo for this interpreter, so the assignment at the end is what the
    // next run compares against.
    std::optional<CraftState>& pushed = memo->get(ui);

    const ui_tradeskill::ObjectFields* player = inputs.single_player();
    // Stays empty if the window is closed, but also if a catalogue or the player is absent. In
    // that case the interpreter is told of a close while CraftOpen keeps its line, and the window
    // shows again once the data is back.
    std::optional<CraftState> now;
    if (open.get().line && catalogs.spells && catalogs.lines && player) {
        const ui_action::Spells& table = **catalogs.spells;
        const SkillLineCatalog& lines = (*catalogs.lines)->catalog;
        const qnet::Objects objects = inputs.objects();
        const ui_tradeskill::RecipeSources from = inputs.sources(*player, objects, nullptr);
        const ui_items::feed::SpellTextSources texts{&table, ui_items::feed::skill_values(player, &lines), std::nullopt,
                                               modifiers ? &**modifiers : nullptr, ui_tooltip::global_strings(ui)};
        now = snapshot_of(open.get(), table.catalog, lines, *catalogs.actions, from, texts);
    }
    // The whole state is compared, so a changed reagent count or skill rank is enough to push
    // again.
    if (pushed == now) return;

    // The new state goes in before any event fires, so that event handlers read current data.
    ui.set_craft(now);
    if (now) {
        const std::vector<uint32_t> asks = reagent_items(*now);
        ui.ask_item_templates(asks);
    }
    // Going from one open line straight to another also counts as an update, since both states
    // exist. The last branch can only be a close, because two empty states compared equal above.
    if (pushed && now) {
        ui.fire_event("CRAFT_UPDATE", {});
    } else if (now) {
        engine::log::debug(kLog, "ui_craft: window opens — {} recipe(s)", now->recipes.size());
        ui.fire_event("CRAFT_SHOW", {});
    } else {
        engine::log::debug(kLog, "ui_craft: window closes");
        ui.fire_event("CRAFT_CLOSE", {});
    }
    // Must come last, as the choice of event depends on the previous state.
    pushed = std::move(now);
}

void drain_craft_requests(UiScript& ui, CraftOpen& open, const ui_tradeskill::RecipeCast& cast) {
    // Casts are handled before the close request, so a cast and a close made in the same pass both
    // take effect. Requests made with no open line are still taken from the queue, so they cannot
    // fire when a window opens later.
    for (const uint32_t spell : ui.take_craft_dos()) {
        if (!open.line) {
            engine::log::debug(kLog, "ui_craft: DoCraft({}) with no open window — ignored", spell);
            continue;
        }
        engine::log::debug(kLog, "ui_craft: DoCraft({})", spell);
        (void)cast(spell);
    }
    if (ui.take_craft_close()) {
        engine::log::debug(kLog, "ui_craft: client-side close (no packet)");
        open.line.reset();
    }
}

void drain_craft(engine::World& world) {
    auto* ui = world.non_send_mut<UiScript>();
    const auto* open = world.res<CraftOpen>();
    if (!ui || !open) return;
    // Works on a copy because the cast function is built from the whole world.
    CraftOpen open_now = *open;
    drain_craft_requests(*ui, open_now, ui_tradeskill::ladder_cast(world));
    // The resource is fetched again and written only on a difference, so a pass without a close
    // leaves it untouched. Copying the line alone is enough, since draining never alters
    // craft_type.
    if (*world.res<CraftOpen>() != open_now) world.res_mut<CraftOpen>()->line = open_now.line;
}

}  // namespace quarnel_app::ui_craft

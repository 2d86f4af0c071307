/*
 * Runs the profession window between the game and the interface script. open_trade_skill turns
 * queued openers into the open line, feed_trade_skill rebuilds the window from that line and
 * pushes it with events when it differs from the last push, and drain_trade_skill takes the
 * interface's craft and close requests and casts. The systems share TradeSkillOpen and
 * TradeSkillRepeat: a close empties the line, and the feed then notices it and tells the
 * interface.
 */
#include "quarnel_app/interface/ui_tradeskill/feed.hpp"

#include <string>
#include <utility>
#include <vector>

#include <fmt/format.h>

#include "engine/core/log.hpp"
#include "engine/ecs/commands.hpp"
#include "engine/ecs/world.hpp"
#include "quarnel_app/game/spell/cast_target.hpp"
#include "quarnel_assets/world_assets.hpp"
#include "quarnel_formats/spell_focus.hpp"
#include "quarnel_formats/spells/catalog.hpp"
#include "quarnel_ui/script.hpp"
#include "quarnel_ui/script/types.hpp"

namespace quarnel_app::ui_tradeskill {

namespace {

namespace qnet = ::quarnel_app::net;
using creature_anim::CastEvent;
using quarnel_formats::skill_lines::SkillLineCatalog;
using quarnel_formats::spells::SpellCatalog;
using quarnel_ui::script::UiScript;

constexpr engine::log::Target kLog{"quarnel_app::ui_tradeskill"};

const qnet::GuidIndex kNoObjects{};

// Rebuilds the whole window, recipes in the order of known_spells. Without a skill slot for the
// line the ranks keep their defaults, and that default rank also decides each recipe's difficulty.
TradeSkillState snapshot_of(uint32_t line, const SpellCatalog& spells, const SkillLineCatalog& lines,
                            const ui_action::PlayerActions& actions, const RecipeSources& from,
                            const spell::cooldowns::Cooldowns* cooldowns, uint32_t repeat_count) {
    TradeSkillState state;
    state.name = line_name(lines, line);
    state.skill_line_id = line;
    state.repeat_count = repeat_count;
    if (const auto slot = skill_slot(from.player, line)) {
        state.rank = slot->value;
        state.max_rank = slot->max_value;
    }
    const auto now = spell::cooldowns::Clock::now();
    for (const uint32_t id : actions.known_spells) {
        const SpellDisplay* spell = spells.get(id);
        // An id without a skill line never equals `line`, so it is skipped like the spells of
        // other professions.
        if (!spell || (spell->attributes & kAttrTradeSpell) == 0 || lines.spell_to_line(id) != line) continue;
        const auto* ability = lines.ability(id);
        if (!ability) continue;
        const uint32_t cooldown_ms = cooldowns ? cooldowns->info(id, 0, spell, now).remaining_ms : 0;
        state.recipes.push_back(trade_skill_recipe(*spell, *ability, state.rank, cooldown_ms, from));
    }
    return state;
}

// The item ids of a snapshot's recipes: reagents, tools and made items.
std::vector<uint32_t> asked_items(const TradeSkillState& state, const SpellCatalog& spells) {
    std::vector<uint32_t> ids;
    for (const auto& recipe : state.recipes) {
        for (const auto& reagent : recipe.reagents) ids.push_back(reagent.item_id);
        if (recipe.product_id != 0) ids.push_back(recipe.product_id);
        if (const SpellDisplay* spell = spells.get(recipe.spell_id))
            for (const uint32_t tool : spell->totems) ids.push_back(tool);
    }
    return ids;
}

std::string first_group(const TradeSkillState& state) {
    if (state.recipes.empty() || !state.recipes.front().subclass) return "none";
    const auto& group = *state.recipes.front().subclass;
    return fmt::format("({}, {})", group.item_class, group.name);
}

}  // namespace

// Goes through every match instead of stopping at the first, since a second player makes the
// answer null.
const ObjectFields* RecipeInputs::single_player() const {
    const ObjectFields* found = nullptr;
    size_t count = 0;
    for (auto [store] : player) {
        found = &store.fields;
        ++count;
    }
    return count == 1 ? found : nullptr;
}

qnet::Objects RecipeInputs::objects() const { return qnet::Objects(index ? **index : kNoObjects, stores, self); }

qnet::NetCommands* RecipeInputs::sender() { return commands ? &(*commands).bypass_change_detection() : nullptr; }

// The result refers to `fields` and `in` without owning them, so both must outlive it.
RecipeSources RecipeInputs::sources(const ObjectFields& fields, const qnet::Objects& in,
                                    const items::ItemSubClasses* subclasses) {
    return RecipeSources{fields,
                         in,
                         *items,
                         sender(),
                         focus ? &(*focus)->catalog : nullptr,
                         displays ? &**displays : nullptr,
                         subclasses};
}

// The function holds the world by reference and must not outlive it. The targeting context is
// taken anew at each call, so a recast does not reuse the first cast's.
RecipeCast ladder_cast(engine::World& world) {
    return [&world](uint32_t spell) {
        const auto context = spell::cast_target::CastTargeting{&world}.context();
        return spell::cast_send::CastLadder{&world}.send_bound(spell, context);
    };
}

void load_spell_focus(engine::Commands commands, engine::Option<engine::Res<quarnel_assets::WorldAssets>> assets) {
    // Without assets or their chain this ends silently; SpellFocus stays absent as after a failed
    // load, and tools_of adds no focus row.
    if (!assets || !(*assets)->chain) return;
    auto catalog = quarnel_formats::spell_focus::load_spell_focus_catalog(*(*assets)->chain);
    if (!catalog) {
        engine::log::warn(kLog,
                          "ui_tradeskill: SpellFocusObject.dbc failed to load — the Requires line drops the focus "
                          "name: {}",
                          catalog.error().to_string());
        return;
    }
    engine::log::debug(kLog, "ui_tradeskill: {} spell-focus name(s)", catalog->size());
    commands.insert_resource(SpellFocus{std::move(*catalog)});
}

void open_trade_skill(engine::ResMut<TradeSkillOpens> opens, engine::ResMut<TradeSkillOpen> open,
                      engine::ResMut<ui_craft::CraftOpen> craft, engine::Option<engine::Res<ui_spellbook::SkillLines>> lines,
                      engine::Option<engine::Res<ui_action::Spells>> spells, engine::ResMut<TradeSkillRepeat> repeat) {
    if (opens.get().spells.empty()) return;
    // The queue is emptied up front, so a dropped opener is not tried again. Of several openers
    // for different lines the last one stays open.
    for (const uint32_t opener : std::exchange(opens.edit().spells, {})) {
        if (!lines) {
            engine::log::warn(kLog, "ui_tradeskill: opener {} before SkillLineAbility loaded — dropped", opener);
            continue;
        }
        const auto line = (*lines)->catalog.spell_to_line(opener);
        if (!line) {
            engine::log::warn(kLog, "ui_tradeskill: opener {} has no SkillLineAbility row — dropped", opener);
            continue;
        }
        const SpellDisplay* spell = spells ? (*spells)->get(opener) : nullptr;
        // A negative value counts as 0 and selects the trade-skill window; converted directly, -1
        // would become 4294967295 and pass for a craft type. An unknown spell also gives 0.
        const uint32_t craft_type = spell ? uint32_t(std::max(spell->effect_misc_values[0], 0)) : 0;
        if (craft_type > 0) {
            engine::log::debug(kLog, "ui_tradeskill: opener {} opens the CraftFrame (line {}, craft type {})", opener,
                               *line, craft_type);
            craft.edit() = ui_craft::CraftOpen{*line, craft_type};
            continue;
        }
        engine::log::debug(kLog, "ui_tradeskill: opener {} opens skill line {}", opener, *line);
        // Must precede the assignment below, which makes the lines equal. Moving to another
        // profession ends the repeat; reopening the same one keeps it.
        if (open.get().line != line && repeat.get() != TradeSkillRepeat{}) repeat.edit().clear();
        if (open.get().line != line) open.edit().line = *line;
    }
}

void feed_trade_skill(ScriptHost vm, engine::Res<TradeSkillOpen> open, RecipeCatalogs catalogs, RecipeInputs inputs,
                      engine::Option<engine::Res<items::ItemSubClasses>> subclasses,
                      engine::Res<TradeSkillRepeat> repeat,
                      engine::Option<engine::Res<spell::cooldowns::Cooldowns>> cooldowns,
                      engine::Local<ui_script::VmMemo<std::optional<TradeSkillState>>> memo) {
    if (!vm) return;
    UiScript& ui = (*vm).bypass_change_detection();
    std::optional<TradeSkillState>& pushed = memo->get(ui);

    const ObjectFields* player = inputs.single_player();
    const std::optional<uint32_t> line = open.get().line;
    // Any missing input counts as closed. Resetting the memo makes the close event fire once, and
    // the next complete snapshot is announced with SHOW again.
    if (!line || !catalogs.spells || !catalogs.lines || !player) {
        if (!pushed) return;
        ui.set_trade_skill(std::nullopt);
        ui.fire_event("TRADE_SKILL_CLOSE", {});
        pushed.reset();
        return;
    }
    const SpellCatalog& spells = (*catalogs.spells)->catalog;
    const qnet::Objects objects = inputs.objects();
    const RecipeSources from = inputs.sources(*player, objects, subclasses ? &**subclasses : nullptr);
    TradeSkillState now = snapshot_of(*line, spells, (*catalogs.lines)->catalog, *catalogs.actions, from,
                                      cooldowns ? &**cooldowns : nullptr, repeat.get().remaining);
    // Equal snapshots end here, so events fire only on a change. Cooldowns arrive rounded up to
    // whole seconds, which keeps a running one from making every frame differ.
    if (pushed == now) return;

    ui.set_trade_skill(now);
    const std::vector<uint32_t> asks = asked_items(now, spells);
    ui.ask_item_templates(asks);
    // `pushed` still holds the previous snapshot and must not be overwritten before the
    // comparison: a repeat going from 3 to 2 fires both events. Switching professions in an open
    // window also lands here, without a new SHOW.
    if (pushed) {
        ui.fire_event("TRADE_SKILL_UPDATE", {});
        if (pushed->repeat_count != now.repeat_count) ui.fire_event("UPDATE_TRADESKILL_RECAST", {});
    } else {
        engine::log::debug(kLog, "ui_tradeskill: window opens — {} recipe(s), first group {}", now.recipes.size(),
                           first_group(now));
        ui.fire_event("TRADE_SKILL_SHOW", {});
    }
    pushed = std::move(now);
}

// Handles requests, cast events, the touched flag and the close in that order. As the close comes
// last, it also cancels a repeat armed in the same call, though that request's first cast has
// already been tried.
void drain_requests(UiScript& ui, TradeSkillOpen& open, TradeSkillRepeat& repeat, std::span<const CastEvent> events,
                    std::optional<engine::Entity> player, const RecipeCast& cast) {
    for (const auto& request : ui.take_trade_skill_dos()) {
        if (!open.line) {
            engine::log::debug(kLog, "ui_tradeskill: DoTradeSkill({}) with no open book — ignored", request.spell_id);
            continue;
        }
        engine::log::debug(kLog, "ui_tradeskill: DoTradeSkill({}) ×{}", request.spell_id, request.count);
        // `remaining` includes the cast about to be sent. With 3, the request casts once, two Go
        // events lower it to 2 and 1 with a recast each, and the third reaches 0 and ends it. A
        // count of 0 is taken as 1.
        repeat = TradeSkillRepeat{request.spell_id, request.count == 0 ? 1u : request.count};
        // A cast the ladder refuses here (reagents, cooldown, moving) has reported its own error; the
        // repeat stays armed with its count until a Go or Fail of the recipe, a close or a new request.
        (void)cast(request.spell_id);
    }
    if (player) {
        for (const CastEvent& event : events) {
            // The test for 0 keeps a further Go from wrapping the unsigned count: `repeat.spell`
            // stays set after the last cast, so the spell comparison alone would let it through.
            if (event.caster != *player || event.spell != repeat.spell || repeat.remaining == 0) continue;
            if (event.kind == CastEvent::Kind::Fail) {
                engine::log::debug(kLog, "ui_tradeskill: cast failed — repeat stops");
                repeat.clear();
            } else if (event.kind == CastEvent::Kind::Go) {
                if (--repeat.remaining == 0) continue;
                engine::log::debug(kLog, "ui_tradeskill: recast {} ({} left)", repeat.spell, repeat.remaining);
                (void)cast(repeat.spell);
            }
        }
    }
    // The flag is taken before the line is tested, so a touch without an open window is used up.
    if (ui.take_trade_skill_touched() && open.line) ui.fire_event("TRADE_SKILL_UPDATE", {});
    if (ui.take_trade_skill_close()) {
        engine::log::debug(kLog, "ui_tradeskill: client-side close (no packet)");
        // No event is fired here: feed_trade_skill sees the empty line and sends
        // TRADE_SKILL_CLOSE.
        open.line.reset();
        repeat.clear();
    }
}

void drain_trade_skill(engine::World& world, engine::Local<engine::MessageCursor> cursor) {
    // Events are copied out, as the casts below may change the world they come from. Reading them
    // before the early return moves the cursor on even without an interface, so old events are not
    // replayed once it appears.
    std::vector<CastEvent> events;
    if (const auto* messages = world.res<engine::Messages<CastEvent>>())
        for (const CastEvent* event : messages->read(*cursor)) events.push_back(*event);
    auto* ui = world.non_send_mut<UiScript>();
    auto* open = world.res_mut<TradeSkillOpen>();
    auto* repeat = world.res_mut<TradeSkillRepeat>();
    if (!ui || !open || !repeat) return;
    std::optional<engine::Entity> player;
    size_t players = 0;
    for (auto [entity] : world.query<engine::Entity, engine::With<qnet::SelfPlayer>>()) {
        player = entity;
        ++players;
    }
    if (players != 1) player.reset();
    // Both are read again inside the ladder, which may touch any resource.
    TradeSkillOpen open_now = *open;
    TradeSkillRepeat repeat_now = *repeat;
    drain_requests(*ui, open_now, repeat_now, events, player, ladder_cast(world));
    // The resources are looked up again after the casts instead of trusting the earlier pointers,
    // and written only when different, so an idle frame does not write them.
    if (world.res<TradeSkillOpen>()->line != open_now.line) world.res_mut<TradeSkillOpen>()->line = open_now.line;
    if (*world.res<TradeSkillRepeat>() != repeat_now) *world.res_mut<TradeSkillRepeat>() = repeat_now;
}

}  // namespace quarnel_app::ui_tradeskill

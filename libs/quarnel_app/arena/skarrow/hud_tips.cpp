// The tooltip under the HUD icon the pointer rests on: one box made once (the served game's tooltip
// background and border when they load, a plain colour otherwise), moved under the hovered icon and
// kept inside the window, its rows rebuilt only when the hovered thing or the run's loadout changes.
#include <algorithm>

#include <fmt/format.h>

#include "engine/assets/assets.hpp"
#include "engine/ecs/commands.hpp"
#include "engine/ecs/query.hpp"
#include "engine/ecs/schedule.hpp"
#include "engine/ecs/state.hpp"
#include "engine/ecs/system_param.hpp"
#include "engine/render/image.hpp"
#include "engine/scene/hierarchy.hpp"
#include "engine/scene/visibility.hpp"
#include "engine/ui/layout.hpp"
#include "engine/ui/node.hpp"
#include "quarnel_app/screens/glue/backdrop.hpp"
#include "quarnel_app/arena/skarrow/hud_layout.hpp"
#include "quarnel_app/arena/skarrow/hud_text.hpp"
#include "quarnel_app/arena/skarrow/mobility.hpp"
#include "quarnel_app/arena/skarrow/phase.hpp"
#include "quarnel_app/arena/skarrow/run.hpp"
#include "quarnel_app/arena/skarrow/strings.hpp"
#include "quarnel_app/session/ui_action/spells.hpp"
#include "quarnel_assets/world_assets.hpp"

namespace quarnel_app::skarrow::hud {

namespace tips_detail {

using data::AbilityKind;
using data::Stat;
using quarnel_ui::strings::Arg;

// Gives a name a readable form when there is no catalog spell to take it from: "a_b" becomes "a
// b".
std::string spaced(std::string_view id) {
    std::string out(id);
    for (char& c : out)
        if (c == '_') c = ' ';
    return out;
}

// The global string of `key` filled with the one formatted number, else the built-in wording.
std::string phrase(const Strings& strings, std::string_view key, std::string_view fallback, const std::string& number) {
    const Arg arg{number};
    if (auto s = strings.filled(key, std::span<const Arg>(&arg, 1))) return *s;
    // The pattern is known only at run time, so fmt cannot check it at compile time. A fallback
    // must hold a single "{}"; one that asks for a second argument would throw here.
    return fmt::format(fmt::runtime(fallback), number);
}

// The seconds pass through `num` first, so with the built-in wording 8.0 reads "8 sec cooldown"
// and 1.52 reads "1.5 sec cooldown".
std::string cooldown_text(const Strings& strings, float seconds) {
    return phrase(strings, "SPELL_RECAST_TIME_SEC", "{} sec cooldown", num(seconds));
}

// The right text stays empty but its colour is already white, so a caller that fills in `right`
// afterwards need not set a colour.
TipLine line(std::string left, glm::vec4 colour, float size = 12) {
    return TipLine{std::move(left), std::nullopt, tip_white(), colour, size};
}

// A heading at size 14 against the 12 of ordinary rows, with the rank flush right in dim grey.
TipLine titled(std::string left, std::uint32_t rank) {
    return TipLine{std::move(left), fmt::format("Rank {}", rank), tip_dim_grey(), tip_white(), 14};
}

TipLine highest(const Strings& strings) {
    return line(std::string(strings.line("HONOR_HIGHEST_RANK").value_or("Highest rank")), tip_grey());
}

TipLine next_rank(const Strings& strings) {
    return line(std::string(strings.line("TOOLTIP_TALENT_NEXT_RANK").value_or("Next rank:")), tip_white());
}

// What the next rank brings: its values, not the differences.
std::string summary(const data::AbilityDef& def, const RankNumbers& now, const RankNumbers& next, const Strings& strings) {
    // Parts are gathered first and joined at the end, so that skipped ones leave no stray comma. A
    // Bolt going from 2 to 3 targets with 24 damage, no radius, no duration and a 1.5 second
    // cooldown gives "24 damage, 3 targets, 1.5 sec cooldown" in the built-in wording.
    std::vector<std::string> parts;
    const AbilityKind k = def.kind;
    // A Dot shows its damage through the per-second part below, and an Immunity shows no damage
    // amount.
    if (next.damage > 0 && k != AbilityKind::Dot && k != AbilityKind::Immunity) {
        const std::string_view noun = k == AbilityKind::Shield ? "absorbed" : k == AbilityKind::Heal ? "healing" : "damage";
        parts.push_back(fmt::format("{} {}", num(next.damage), noun));
    }
    if (next.dps > 0) parts.push_back(fmt::format("{} damage per second", num(next.dps)));
    // The count appears only when the rank changes it, and only for kinds that have a noun for it
    // here; a changed count on a Summon, for instance, adds nothing.
    if (next.count != now.count) {
        if (k == AbilityKind::Bolt || k == AbilityKind::Strike || k == AbilityKind::Melee || k == AbilityKind::Dot ||
            k == AbilityKind::Zap)
            parts.push_back(fmt::format("{} targets", next.count));
        else if (k == AbilityKind::Chain)
            parts.push_back(fmt::format("{} jumps", next.count));
    }
    if (next.radius > 0) parts.push_back(fmt::format("{} yd", num(next.radius)));
    if (next.duration > 0) parts.push_back(phrase(strings, "INT_SPELL_DURATION_SEC", "{} sec", num(next.duration)));
    // Added without a condition, so the summary is never empty.
    parts.push_back(cooldown_text(strings, next.cooldown));
    std::string out;
    for (const std::string& p : parts) {
        if (!out.empty()) out += ", ";
        out += p;
    }
    return out;
}

// Rows from top to bottom: name and rank, range, cooldown, description, tags, critical chance
// where it applies, then the next rank. `owned.def` is dereferenced unchecked; `tip_lines` tests
// it before calling.
std::vector<TipLine> ability_lines(const Owned& owned, const HeroStats& stats, const Strings& strings,
                                   const ui_action::Spells* spells) {
    const data::AbilityDef& def = *owned.def;
    const std::uint32_t rank = owned.rank;
    const RankNumbers n = rank_numbers(def, rank, stats);
    const AbilityKind k = def.kind;
    std::vector<TipLine> out;
    out.push_back(titled(ability_name(spells, def), rank));

    TipLine casts = line("Casts itself", tip_white());
    // The range comes straight from the ability's row, whereas the cooldown below is the one
    // worked out for this rank and these statistics. Kinds in neither branch leave the right side
    // empty.
    if (k == AbilityKind::Bolt || k == AbilityKind::Strike || k == AbilityKind::Ground || k == AbilityKind::Chain ||
        k == AbilityKind::Dot || k == AbilityKind::Summon)
        casts.right = phrase(strings, "SPELL_RANGE", "{} yd range", num(def.range));
    else if (k == AbilityKind::Melee)
        casts.right = "Melee Range";
    out.push_back(std::move(casts));

    TipLine instant = line("Instant", tip_white());
    instant.right = cooldown_text(strings, n.cooldown);
    out.push_back(std::move(instant));

    out.push_back(line(ability_body(def, n), tip_gold()));
    out.push_back(line(def.tags().label(), tip_grey()));
    // `stats.crit` is a fraction, so 0.15 reads "15%". The four kinds excluded here get no
    // critical strike row.
    if (k != AbilityKind::Dot && k != AbilityKind::Shield && k != AbilityKind::Immunity && k != AbilityKind::Heal)
        out.push_back(line(fmt::format("{} chance to critically strike for double damage", pct(stats.crit)), tip_grey()));
    // `rank_numbers` takes ranks 1 to 8, so at rank 8 it must not be asked for rank 9. At rank 7
    // the summary still compares 7 with 8.
    if (rank > 7) {
        out.push_back(highest(strings));
    } else {
        out.push_back(next_rank(strings));
        out.push_back(line(summary(def, n, rank_numbers(def, rank + 1, stats), strings), tip_gold()));
    }
    return out;
}

// The hero's resulting statistic, read from the totals and not worked out from the passive's own
// rank.
std::string total(Stat stat, const HeroStats& s) {
    switch (stat) {
        case Stat::Health: return fmt::format("Maximum health: {}", num(s.max_health));
        case Stat::Speed: return fmt::format("Movement speed: {} yd per second", num(s.move_speed));
        case Stat::Regen: return fmt::format("Health restored: {} per second", num(s.regen));
        // The display is capped at 0.65: a `recharge` of 0.8 still reads "65% shorter".
        case Stat::Cooldown: return fmt::format("Cooldowns: {} shorter", pct(std::min(s.recharge, 0.65f)));
        case Stat::Area: return fmt::format("Area of effect: {}", pct(s.area));
        case Stat::Pickup: return fmt::format("Pickup range: {} yd", num(s.pickup));
        case Stat::Experience: return fmt::format("Experience gained: {}", pct(s.xp_gain));
        case Stat::Armor: return fmt::format("Damage blocked per hit: {}", num(s.block));
        case Stat::Crit: return fmt::format("Critical strike chance: {}", pct(s.crit));
        case Stat::Dodge: return fmt::format("Dodge chance: {}", pct(s.dodge));
        case Stat::Damage:
        default: return fmt::format("Damage dealt: {}", pct(s.damage));
    }
}

// Shows what the passive gives now, the hero's total for that statistic, then what the next rank
// would give. Like `ability_lines`, it relies on `tip_lines` having checked `def`.
std::vector<TipLine> passive_lines(const OwnedPassive& owned, const HeroStats& stats, const Strings& strings) {
    const data::PassiveDef& def = *owned.def;
    const std::uint32_t rank = owned.rank;
    std::vector<TipLine> out;
    out.push_back(titled(std::string(def.name), rank));
    // The amount is the sum over all ranks held, not one step: with 0.1 per rank, rank 3 passes
    // 0.3 here and 0.4 for the next rank below.
    out.push_back(line(passive_text(def.stat, static_cast<float>(rank) * def.per_rank), tip_gold()));
    out.push_back(line(total(def.stat, stats), tip_white()));
    // Rank 5 is the last: rank 4 still previews 5 × `per_rank`, and from 5 on the closing row
    // replaces the preview.
    if (rank > 4) {
        out.push_back(highest(strings));
    } else {
        out.push_back(next_rank(strings));
        out.push_back(line(passive_text(def.stat, static_cast<float>(rank + 1) * def.per_rank), tip_gold()));
    }
    return out;
}

// Takes neither statistics nor string table: the cooldown shown is the definition's own figure and
// the wording is built in.
std::vector<TipLine> mobility_lines(const MobilityDef& m, const ui_action::Spells* spells) {
    std::string name;
    // An absent catalog and a spell the catalog does not have both end in null here, and both fall
    // back to the definition's name.
    if (const auto* spell = spells ? spells->get(m.spell) : nullptr) name = spell->name;
    else name = spaced(m.name);
    std::vector<TipLine> out;
    out.push_back(line(std::move(name), tip_white(), 14));
    TipLine press = line("Press F", tip_white());
    press.right = fmt::format("{} sec cooldown", num(m.cooldown));
    out.push_back(std::move(press));
    out.push_back(line(std::string(m.text), tip_gold()));
    return out;
}

}  // namespace tips_detail

// The icon carries just a kind and an index, so each hover looks the entry up in the run again.
std::optional<std::vector<TipLine>> tip_lines(TipFor target, const Run& run, const Strings& strings,
                                              const ui_action::Spells* spells) {
    switch (target.kind) {
        case TipFor::Kind::Ability:
            // The bounds test has to come first, since the second half indexes the list.
            if (target.index >= run.abilities.size() || !run.abilities[target.index].def) return std::nullopt;
            return tips_detail::ability_lines(run.abilities[target.index], run.stats(), strings, spells);
        case TipFor::Kind::Passive:
            if (target.index >= run.passives.size() || !run.passives[target.index].def) return std::nullopt;
            return tips_detail::passive_lines(run.passives[target.index], run.stats(), strings);
        case TipFor::Kind::Mobility:
        // There is one mobility slot, so the target's index is not looked at.
        default: {
            const MobilityDef* m = run.mobility();
            if (!m) return std::nullopt;
            return tips_detail::mobility_lines(*m, spells);
        }
    }
}

// Worked example at scale 0.5: an icon centred at (200, 1360) and 80 px square gives left (200 −
// 40) × 0.5 = 80 and top (1360 + 40) × 0.5 + 4 = 704. A 240 × 160 box in a 1280 × 720 window would
// end at 864, so top moves up to 720 − 160 = 560 while left stays 80.
std::pair<float, float> tooltip_place(glm::vec2 icon_centre, glm::vec2 icon_size, float inverse_scale, glm::vec2 box,
                                      glm::vec2 window) {
    float left = (icon_centre.x - icon_size.x / 2.0f) * inverse_scale;
    float top = (icon_centre.y + icon_size.y / 2.0f) * inverse_scale + 4.0f;
    // A box that would cross the right or bottom edge moves back inside; never past the left or top.
    // The mobility icon stands 24 px above the window's bottom edge: a box hung 4 px under it would
    // fall almost wholly outside the window, and its lines could not be read. The box lets the
    // pointer through, so covering the icon does not end the hover.
    if (window.x > 0 && left + box.x > window.x) left = std::max(window.x - box.x, 0.0f);
    // A window size of 0 means the size is not known, and that axis is left unclamped. A box
    // taller than the window starts at 0 and runs past the bottom.
    if (window.y > 0 && top + box.y > window.y) top = std::max(window.y - box.y, 0.0f);
    return {left, top};
}

namespace tips_detail {

using Icons = engine::Query<const engine::Interaction&, const TipFor&, const engine::ComputedNode&>;
using Boxes = engine::Query<engine::Mut<engine::Node>, engine::Mut<engine::Visibility>,
                            engine::Opt<const engine::ComputedNode>, engine::With<GameTooltip>>;

// The removal is queued, not done at once. It must be queued before the new rows are spawned, or
// it would take those away as well. The loop walks a separate vector because despawning a child
// can alter the body's child list.
void clear_rows(engine::Commands& commands, engine::Entity body) {
    commands.entity(body).queue([](engine::World& w, engine::Entity e) {
        const engine::Children* children = w.get<engine::Children>(e);
        if (!children) return;
        for (engine::Entity c : children->to_vector()) engine::despawn_recursive(w, c);
    });
}

// Compares before writing, so a tooltip that stays hidden is not marked changed every frame.
void hide(engine::Mut<engine::Visibility>& visibility) {
    if (*visibility != engine::Visibility::Hidden) visibility.set(engine::Visibility::Hidden);
}

}  // namespace tips_detail

// Works over several frames: one makes the box, a later one fills it while hidden, and the next
// frame with the same content shows it. `state` carries the progress between them.
void icon_tooltip(engine::Commands commands, engine::Res<engine::State<Phase>> phase, engine::Res<Run> run,
                  engine::Res<Strings> strings, engine::Option<engine::Res<ui_action::Spells>> spells,
                  engine::Option<engine::Res<HudFont>> font, engine::Option<engine::Res<engine::UiScale>> ui_scale,
                  engine::Option<engine::ResMut<quarnel_assets::WorldAssets>> assets,
                  engine::Option<engine::ResMut<engine::Assets<engine::Image>>> images, tips_detail::Icons icons,
                  tips_detail::Boxes boxes, engine::Option<engine::Res<engine::UiViewport>> viewport,
                  engine::Local<TooltipState> state) {
    using namespace tips_detail;
    const float scale = ui_scale ? (*ui_scale)->v : 1.0f;
    if (!state->box) {
        // `state->box` is still empty after this return, so the making is tried again on the next
        // run until both resources exist.
        if (!assets || !images) return;
        auto background = (*assets)->sprite_texture("Interface\\Tooltips\\UI-Tooltip-Background", **images);
        auto border = glue::backdrop::backdrop_edges("Interface\\Tooltips\\UI-Tooltip-Border", **assets, **images);
        const engine::Entity box = commands.spawn().id();
        const engine::Entity body = spawn_tooltip(commands, box, background, scale, border ? &*border : nullptr);
        state->box = std::pair{box, body};
        // The spawn is only queued, so the query below could not find the box yet.
        return;
    }
    const auto [box, body] = *state->box;
    auto found = boxes.get(box);
    if (!found) return;
    auto [node, visibility, computed] = *found;

    const TipFor* hovered = nullptr;
    const engine::ComputedNode* icon = nullptr;
    // The first match wins. Pressed counts as resting on the icon, so a click does not close the
    // tooltip. The pointers kept here outlive the loop because this system only queues its spawns
    // and despawns.
    for (auto [interaction, tip, c] : icons) {
        if (interaction == engine::Interaction::Hovered || interaction == engine::Interaction::Pressed) {
            hovered = &tip;
            icon = &c;
            break;
        }
    }
    if (!hovered || phase->get() == Phase::Menu) {
        hide(visibility);
        // Forgetting the content makes the next hover rebuild the rows, even on the same icon.
        state->last.reset();
        return;
    }

    // This is the size from the last layout, or zero before there is one. Since placement runs on
    // every hovered frame, the position follows once newly built rows have been measured.
    const glm::vec2 box_size = computed ? computed->size * computed->inverse_scale_factor : glm::vec2(0.0f);
    // Physical to logical size: 2560 × 1440 at a scale factor of 2 is 1280 × 720. The lower bound
    // prevents a division by zero.
    const glm::vec2 window = viewport ? (*viewport)->size / std::max((*viewport)->scale_factor, 1e-6f) : glm::vec2(0.0f);
    const auto [left, top] = tooltip_place(icon->center(), icon->size, icon->inverse_scale_factor, box_size, window);
    // Compared through read access first; `edit` is reached only when the box has to move, which
    // keeps a still tooltip from being marked changed.
    if (node->left != engine::Val::px(left) || node->top != engine::Val::px(top)) {
        auto& n = node.edit();
        n.left = engine::Val::px(left);
        n.top = engine::Val::px(top);
    }

    // The rows hold numbers fixed when they were built, so the loadout revision is part of the
    // key: a change of it under a resting pointer forces a rebuild.
    const std::pair<TipFor, std::uint32_t> content{*hovered, run->loadout_rev};
    if (state->last == content) {
        // Reached at the earliest one run after the rows were built. Inherited lets the box follow
        // its parent's visibility.
        if (*visibility == engine::Visibility::Hidden) visibility.set(engine::Visibility::Inherited);
        return;
    }
    const ui_action::Spells* catalog = spells ? &**spells : nullptr;
    auto lines = tip_lines(*hovered, *run, *strings, catalog);
    if (!lines) return;
    // Recorded now so that the next run takes the branch above and shows the box. Hiding it
    // meanwhile keeps the change of rows and the not yet corrected position out of sight, also
    // when the pointer goes straight from one icon to another.
    state->last = content;
    hide(visibility);
    clear_rows(commands, body);
    // The HUD's font once the HUD has set it; the served game's tooltip font until then.
    spawn_tip_rows(commands, body, *lines, font ? (*font)->font : std::string(FRIZQT));
}

engine::SystemConfigs make_icon_tooltip() { return engine::system<&icon_tooltip>("skarrow::hud::icon_tooltip"); }

}  // namespace quarnel_app::skarrow::hud

/*
 * Turns ability definitions, ranks and hero stats into the English sentences and numbers the
 * interface shows, and writes text nodes. An ability's sentence takes two steps: rank_numbers
 * scales the definition, then ability_body joins a main, a damage-over-time and a control clause
 * built from the definition and those scaled numbers. Stat texts for passives and items go through
 * the same two formatters, num and pct. Nothing is kept between calls; the node functions change
 * only the text handed to them or spawn children under the given parent.
 */
#include "quarnel_app/arena/skarrow/hud_text.hpp"

#include <array>
#include <cmath>

#include <fmt/format.h>

#include "engine/ecs/commands.hpp"
#include "engine/ecs/mut.hpp"
#include "engine/scene/hierarchy.hpp"
#include "quarnel_app/screens/glue/widgets.hpp"
#include "quarnel_app/arena/skarrow/run.hpp"
#include "quarnel_app/session/ui_action/spells.hpp"

namespace quarnel_app::skarrow::hud {

namespace text_detail {

using data::AbilityKind;
using data::Stat;

// The float's whole value in full; a rounded negative zero is written 0.
std::string whole(float r) {
    if (r == 0.0f) return "0";
    return fmt::format("{:.0f}", r);
}

// A statistic past the table's end counts as the first one.
Stat known(Stat s) { return static_cast<std::size_t>(s) < data::kStatCount ? s : Stat::Damage; }

// Indexed by the numeric value of Stat, so the order must follow the enumerators; a statistic
// added without a label here would show as an empty string.
constexpr std::array<std::string_view, data::kStatCount> kStatLabels{
    "All damage",           "Maximum health",        "Movement speed", "Health per second",
    "Recharge speed",       "Area size",             "Pickup range",   "Experience gained",
    "Damage blocked per hit", "Critical strike chance", "Dodge chance",
};

// Ranged to the reader: the one or several the ability picks.
std::string target_words(const data::AbilityDef& def, std::uint32_t count) {
    const std::string_view id = def.id;
    // These ids are tested before the kind, so they read as "toughest" whatever kind the
    // definition has.
    if (id == "pyroblast" || id == "aimed_shot" || id == "exorcism" || id == "starfire")
        return count == 1 ? "the toughest enemy in range" : fmt::format("the {} toughest enemies in range", count);
    if (def.kind == AbilityKind::Melee) return count == 1 ? "the closest enemy" : fmt::format("the {} closest enemies", count);
    return count == 1 ? "the nearest enemy" : fmt::format("the {} nearest enemies", count);
}

// The kinds that cover a patch of ground. With a duration their main clause already tells damage
// per second, which is why dot_clause asks for them too.
bool pooled(AbilityKind k) { return k == AbilityKind::Ground || k == AbilityKind::Underfoot; }

// Builds the opening of the sentence without a full stop, because dot_clause and control_clause
// may still add to it. Kinds without a case of their own read like Bolt.
std::string main_clause(const data::AbilityDef& r, const RankNumbers& n) {
    const std::string d = num(n.damage);
    const std::string radius = num(n.radius);
    const std::string duration = num(n.duration);
    const std::uint32_t count = n.count;
    switch (r.kind) {
        case AbilityKind::Nova: return fmt::format("Deals {} damage to every enemy within {} yd of you", d, radius);
        case AbilityKind::Cone: return fmt::format("Deals {} damage to every enemy in a {} yd cone toward the closest", d, radius);
        case AbilityKind::Ground:
        case AbilityKind::Underfoot: {
            const std::string_view place = r.kind == AbilityKind::Ground ? "on the thickest pack" : "around you";
            // The unscaled duration decides between a lasting area and a single strike; dot_clause
            // tests the same field, so the two clauses agree on which form was chosen.
            if (r.duration > 0)
                return fmt::format("Covers a {} yd area {} for {} sec, dealing {} damage every second", radius, place, duration, d);
            return fmt::format("Strikes a {} yd area {} for {} damage", radius, place, d);
        }
        // Here count is the number of jumps after the first hit: with count 3 up to four enemies
        // are struck.
        case AbilityKind::Chain:
            return fmt::format("Strikes the nearest enemy for {} damage, then jumps to {} more within {} yd of each other, "
                               "15% weaker with every jump",
                               d, count, radius);
        case AbilityKind::Dot: {
            const std::string who = count == 1 ? "an enemy" : fmt::format("{} enemies", count);
            return fmt::format("Afflicts {} in range with {} damage every second for {} sec", who, num(n.dps), duration);
        }
        case AbilityKind::Pulse:
            return fmt::format("Every {} sec, deals {} damage to every enemy within {} yd of you", num(n.cooldown), d, radius);
        case AbilityKind::Zap: {
            const std::string who = count == 1 ? "an enemy" : fmt::format("{} enemies", count);
            return fmt::format("Every {} sec, zaps {} within {} yd of you for {} damage", num(n.cooldown), who, radius, d);
        }
        case AbilityKind::Shield: return fmt::format("Absorbs the next {} damage you take within {} sec", d, duration);
        case AbilityKind::Immunity:
            return fmt::format("When an enemy closes in, makes you immune to all damage for {} sec", duration);
        case AbilityKind::Reflect:
            return fmt::format("When enemies close in, deals {} damage to every attacker for {} sec", d, duration);
        case AbilityKind::Heal: return fmt::format("Below 85% health, heals you for {} over {} sec", d, duration);
        case AbilityKind::Summon:
            if (r.id == "magma_totem")
                return fmt::format("Drops a totem for {} sec that burns every enemy within {} yd for {} damage every 2 sec",
                                   duration, radius, d);
            // This reach is the definition's own range, so neither rank nor the area stat changes
            // it, unlike the radius shown for magma_totem.
            return fmt::format("Drops a totem for {} sec that hits the nearest enemy within {} yd for {} damage every second",
                               duration, num(r.range), d);
        case AbilityKind::Bolt:
        case AbilityKind::Strike:
        case AbilityKind::Melee:
        default: {
            const bool hits = r.kind != AbilityKind::Melee;
            std::string out = fmt::format("{} {} for {} damage", hits ? "Hits" : "Strikes", target_words(r, count), d);
            // Splash is told for hits only; a Melee ability's radius never reaches the text.
            if (hits && n.radius > 0) out += fmt::format(", and everything within {} yd of the hit", radius);
            return out;
        }
    }
}

// Adds the lingering damage, or nothing when there is none or the main clause has already told it.
// An area that strikes once has no duration to print, so its lingering time is the fixed 5
// seconds.
std::string dot_clause(const data::AbilityDef& r, const RankNumbers& n) {
    if (!(n.dps > 0) || r.kind == AbilityKind::Dot || (pooled(r.kind) && r.duration > 0)) return {};
    const std::string t = pooled(r.kind) ? std::string("5") : num(n.duration);
    return fmt::format(", then {} damage every second for {} sec", num(n.dps), t);
}

// Reads the definition directly, so control effects don't grow with rank. The meaning of
// control_value depends on the case: seconds for Root, Stun and Fear, a share for Leech and
// Execute, and the part that remains for Weaken and Slow, where 0.7 reads as "30%".
std::string control_clause(const data::AbilityDef& r) {
    using data::Control;
    const float v = r.control_value;
    const float t = r.control_time;
    switch (r.control) {
        case Control::None: return {};
        case Control::Root: return fmt::format(", freezing them in place for {} sec", num(v));
        case Control::Stun: return fmt::format(", stunning them for {} sec", num(v));
        case Control::Fear: return fmt::format(", sending them fleeing for {} sec", num(v));
        case Control::Weaken: return fmt::format(", cutting their damage by {} for {} sec", pct(1.0f - v), num(t));
        case Control::Leech: return fmt::format(", healing you for {} of the damage", pct(v));
        case Control::Execute: return fmt::format(", killing them outright below {} health", pct(v));
        case Control::Slow:
        default: return fmt::format(", slowing them by {} for {} sec", pct(1.0f - v), num(t));
    }
}

}  // namespace text_detail

// Prints a whole number when x lies within 0.05 of one, otherwise one decimal: 2.96 gives "3",
// 2.94 gives "2.9". A tiny negative such as -0.03 rounds to negative zero and comes out as "0".
std::string num(float x) {
    const float r = std::round(x);
    if (std::fabs(x - r) < 0.05f) return text_detail::whole(r);
    return fmt::format("{:.1f}", x);
}

// Takes a fraction, not a percentage: 0.125 gives "12.5%".
std::string pct(float x) { return num(100.0f * x) + "%"; }

TextElement text(const std::string& font, std::string_view s, float size, glm::vec4 colour) {
    return TextElement{
        engine::Text::plain(std::string(s), colour),
        engine::TextFont{font, size, 400, std::nullopt},
        engine::TextShadow{glm::vec2(1.5f, 1.5f), glm::vec4(0.0f, 0.0f, 0.0f, 1.0f)},
    };
}

namespace text_detail {
// The text a text node shows: its spans one after another.
bool shows(const engine::Text& t, std::string_view s) {
    // The usual single span is compared without building a string. A node with no spans counts as
    // showing the empty string.
    if (t.spans.size() == 1) return t.spans[0].text == s;
    std::string all;
    for (const auto& span : t.spans) all += span.text;
    return all == s;
}
}  // namespace text_detail

// Compares through the read access first, so a node that already shows s is never opened for
// editing. Several spans that together read as s are left as they are.
void put_text(engine::Mut<engine::Text>& t, std::string_view s) {
    if (!text_detail::shows(t.get(), s)) write_text(t, s);
}

// Writes without comparing and leaves exactly one span. Only the text of the first span is
// assigned, so its other properties survive; any further spans are dropped.
void write_text(engine::Mut<engine::Text>& t, std::string_view s) {
    engine::Text& text = t.edit();
    if (text.spans.empty()) text.spans.emplace_back();
    text.spans.resize(1);
    text.spans[0].text = std::string(s);
}

namespace text_detail {
// The marker is the handle by which queries such as those in HudTexts find the node later.
template <class Marker>
void spawn_text(engine::Commands& commands, engine::Entity parent, const TextElement& t, Marker marker) {
    commands.spawn(engine::Node{}, t.text, t.font, t.shadow, engine::ChildOf{parent}, marker);
}
}  // namespace text_detail

void the_level_line(engine::Commands& commands, engine::Entity parent, const HudFont& font) {
    text_detail::spawn_text(commands, parent, text(font.font, "Level 1", 14, tip_gold()), LevelText{});
    text_detail::spawn_text(commands, parent, text(font.font, "Kills 0", 14, tip_white()), KillText{});
    text_detail::spawn_text(commands, parent, text(font.font, "", 14, tip_gold()), RungText{});
}

RankNumbers rank_numbers(const data::AbilityDef& def, std::uint32_t rank, const HeroStats& stats) {
    const std::uint32_t r = rank < 1 ? 1 : rank;
    const float k = static_cast<float>(r - 1);
    RankNumbers n;
    n.damage = def.damage * (1.0f + 0.3f * k) * stats.damage;
    n.dps = def.dot * (1.0f + 0.3f * k) * stats.damage;
    // One more target or jump at each of ranks 3, 5 and 7, so at most three above the base.
    n.count = def.count + (r > 2 ? 1u : 0u) + (r > 4 ? 1u : 0u) + (r > 6 ? 1u : 0u);
    n.radius = def.radius * (1.0f + 0.08f * k) * stats.area;
    n.duration = def.duration * (1.0f + 0.1f * k);
    // Rank shortens the cooldown by compounding: 10 seconds at rank 3 with recharge 0.2 gives
    // 0.8649 × 10 × 0.8, about 6.9. Recharge can't push its factor below 0.35, and the result
    // never drops under 0.2 seconds.
    n.cooldown = std::max(std::pow(0.93f, k) * def.cooldown * std::max(1.0f - stats.recharge, 0.35f), 0.2f);
    return n;
}

// The definition's own name wins, then the spell's name; with null spells or an unknown spell the
// id is shown with spaces, "aimed_shot" as "aimed shot".
std::string ability_name(const ui_action::Spells* spells, const data::AbilityDef& def) {
    if (!def.name.empty()) return std::string(def.name);
    if (spells) {
        if (const auto* spell = spells->get(def.spell)) return spell->name;
    }
    std::string out(def.id);
    for (char& c : out)
        if (c == '_') c = ' ';
    return out;
}

// The later clauses are either empty or begin with a comma, so plain joining gives one sentence:
// "Hits the nearest enemy for 20 damage, slowing them by 30% for 3 sec."
std::string ability_body(const data::AbilityDef& def, const RankNumbers& n) {
    return text_detail::main_clause(def, n) + text_detail::dot_clause(def, n) + text_detail::control_clause(def) + ".";
}

// Regen and Armor are flat amounts; the other statistics are fractions shown as percentages, so
// 0.15 reads "15%".
std::string stat_value(data::Stat stat, float amount) {
    const data::Stat s = text_detail::known(stat);
    return s == data::Stat::Regen || s == data::Stat::Armor ? num(amount) : pct(amount);
}

std::string_view stat_label(data::Stat stat) {
    return text_detail::kStatLabels[static_cast<std::size_t>(text_detail::known(stat))];
}

std::string passive_text(data::Stat stat, float amount) {
    const data::Stat s = text_detail::known(stat);
    // The sentence is picked at run time, hence fmt::runtime: its placeholder isn't checked at
    // compile time and must accept one string, or fmt reports an error when formatting.
    return fmt::format(fmt::runtime(data::sentence(s)), stat_value(s, amount));
}

// Joins label and value pairs, as in "All damage 15%, Health per second 2"; a find without stats
// gives an empty string.
std::string item_line(const data::WeaponDef& find) {
    std::string out;
    for (const data::StatAmount& part : find.stats) {
        if (!out.empty()) out += ", ";
        out += fmt::format("{} {}", stat_label(part.stat), stat_value(part.stat, part.amount));
    }
    return out;
}

glm::vec4 tip_white() { return glm::vec4(1.0f); }
glm::vec4 tip_gold() { return glue::widgets::srgb(1.0f, 0.82f, 0.0f); }
glm::vec4 tip_dim_grey() { return glue::widgets::srgb(0.5f, 0.5f, 0.5f); }
glm::vec4 tip_grey() { return glue::widgets::srgb(0.6f, 0.6f, 0.6f); }

}  // namespace quarnel_app::skarrow::hud

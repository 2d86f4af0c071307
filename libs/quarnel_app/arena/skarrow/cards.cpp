// Drawing, applying and describing the level-up cards: the pure rules the card screen and the
// auto-play driver share. The screen's systems are in cards_screen.cpp.
#include "quarnel_app/arena/skarrow/cards.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <string_view>
#include <utility>
#include <vector>

#include <fmt/format.h>

#include "engine/ecs/schedule.hpp"
#include "engine/ecs/system_param.hpp"
#include "quarnel_app/arena/skarrow/hud_text.hpp"
#include "quarnel_app/game/world_touch/lines.hpp"

namespace quarnel_app::skarrow {

namespace cards::detail {

using data::AbilityKind;

using Weighted = hud::PoolEntry;

// The id a new card teaches; empty for the other cases.
std::string_view new_id(const Choice& c) {
    // Reading the payload needs no null check here, because new_ability and new_passive fill the
    // pointer that matches the kind.
    if (c.kind == Choice::Kind::NewAbility) return c.ability->id;
    if (c.kind == Choice::Kind::NewPassive) return c.passive->id;
    return {};
}

// Compares ids, not table pointers, so a caller can ask with an id taken from anywhere.
bool owns_passive(const Run& run, std::string_view id) {
    return std::ranges::any_of(run.passives, [&](const OwnedPassive& p) { return p.def->id == id; });
}
bool owns_ability(const Run& run, std::string_view id) {
    return std::ranges::any_of(run.abilities, [&](const Owned& o) { return o.def->id == id; });
}

// Whether an owned ability at rank 8 may take its evolution: it has one, and the evolution's
// passive is owned at rank 3 or higher.
bool may_evolve(const Run& run, const Owned& owned) {
    // 8 is the cap that card_pool sets by offering rank cards below it. Evolving keeps the rank,
    // so an evolved ability passes this line again and the evolution lookup decides.
    if (owned.rank != 8) return false;
    const auto evo = data::evolution_for(owned.def->id);
    if (!evo) return false;
    // This compares table rows by address, so an owned passive must point at the same row the
    // evolution names; a copied PassiveDef would not match.
    return std::ranges::any_of(run.passives, [&](const OwnedPassive& p) { return p.def == evo->passive && p.rank >= 3; });
}

}  // namespace cards::detail

// Builds the pool from the run's present state without using the generator. The order of the
// groups is part of the result: draw walks the weights in sequence, so moving a group changes
// which card a given random number picks.
std::vector<hud::PoolEntry> hud::card_pool(const Run& run) {
    using namespace cards::detail;
    using Weighted = PoolEntry;
    std::vector<Weighted> pool;
    for (std::size_t i = 0; i < run.abilities.size(); ++i) {
        const Owned& o = run.abilities[i];
        // The two tests on this ability exclude each other: a rank card needs a rank below 8, an
        // evolution needs exactly 8. An owned ability therefore adds at most one card.
        if (o.rank < 8) pool.push_back({Choice::ability_rank(i), 2.2f});
        if (may_evolve(run, o)) pool.push_back({Choice::evolve(i), 11.0f});
    }
    // Ability and passive ids go into one list, since data::offered gets the whole loadout for
    // both kinds of new card. The views point into the definitions, so the list must not outlive
    // them.
    std::vector<std::string_view> owned;
    for (const Owned& o : run.abilities) owned.push_back(o.def->id);
    for (const OwnedPassive& p : run.passives) owned.push_back(p.def->id);
    // With six abilities owned, no new one is offered, though rank and evolution cards still are.
    // Passives have the same limit of six below.
    if (run.abilities.size() <= 5) {
        for (std::string_view id : run.class_->abilities) {
            if (owns_ability(run, id) || !data::offered(id, owned)) continue;
            pool.push_back({Choice::new_ability(data::ability(id)), 1.0f});
        }
    }
    // A passive stops at rank 5, the same maximum describe_card gives for its pips.
    for (std::size_t j = 0; j < run.passives.size(); ++j)
        if (run.passives[j].rank < 5) pool.push_back({Choice::passive_rank(j), 0.8f});
    if (run.passives.size() <= 5) {
        for (const data::PassiveDef& p : data::PASSIVES) {
            if (owns_passive(run, p.id)) continue;
            // A passive without a class name is open to all classes; one with a name needs an
            // exact match with the run's class.
            if (p.class_name && *p.class_name != run.class_->name) continue;
            if (!data::offered(p.id, owned)) continue;
            pool.push_back({Choice::new_passive(p), 0.5f});
        }
    }
    return pool;
}

namespace cards::detail {

// Once a new card is drawn, no new card that excludes it stays in the pool.
void drop_excluded(std::vector<Weighted>& pool, std::string_view drawn) {
    // Rank and evolution cards have an empty id and so stay in the pool, whatever was drawn.
    std::erase_if(pool, [&](const Weighted& w) {
        const std::string_view id = new_id(w.choice);
        return !id.empty() && data::excludes_each_other(id, drawn);
    });
}

// Weighted pick by walking the pool. With weights 2.2, 1.0 and 0.5 the total is 3.7; a unit value
// of 0.7 gives h = 2.59, the first entry leaves 0.39, and 1.0 exceeds that, so index 1 is
// returned. The pool must not be empty.
std::size_t draw(const std::vector<Weighted>& pool, Rng& rng) {
    float total = 0.0f;
    for (const Weighted& w : pool) total += w.weight;
    float h = rng.unit() * total;
    for (std::size_t i = 0; i < pool.size(); ++i) {
        if (pool[i].weight > h) return i;
        h -= pool[i].weight;
    }
    // Rounding in the subtractions can leave h at or just above the last weight; the last entry
    // then takes the draw. On an empty pool this expression would wrap around, which is why
    // choices_for tests for that first.
    return pool.size() - 1;
}

// Depends on the order of AbilityKind: Shield and whatever is declared after it count as support.
// A damaging kind must be declared before Shield.
bool is_support(AbilityKind k) { return k >= AbilityKind::Shield; }

// Takes sRGB components and returns linear ones with full opacity, the form the card colours are
// passed on in.
glm::vec4 srgb(float r, float g, float b) {
    return {world_touch::srgb_to_linear(r), world_touch::srgb_to_linear(g), world_touch::srgb_to_linear(b), 1.0f};
}

struct Rarity {
    std::string_view name;
    float r, g, b;
};
// The position in the table is the rarity value, so the order matters. The card screen repeats
// these colours in RARITY_SRGB, and a change here has to be made there too.
inline constexpr std::array<Rarity, 5> RARITIES{{
    {"Common", 1.0f, 1.0f, 1.0f},
    {"Uncommon", 0.118f, 1.0f, 0.0f},
    {"Rare", 0.0f, 0.439f, 0.867f},
    {"Epic", 0.639f, 0.208f, 0.933f},
    {"Legendary", 1.0f, 0.502f, 0.0f},
}};

// The lines an ability's next rank changes, in their fixed order.
std::string change_lines(const data::AbilityDef& def, const hud::RankNumbers& n, const hud::RankNumbers& m) {
    std::vector<std::string> lines;
    // The current rank decides whether hit damage or damage per second is compared, and both sides
    // use that same measure. Otherwise a line could set a hit against a rate.
    const float before = n.damage > 0 ? n.damage : n.dps;
    const float after = n.damage > 0 ? m.damage : m.dps;
    if (after > before) lines.push_back(fmt::format("Damage {} » {}", hud::num(before), hud::num(after)));
    // The small margins here and below keep tiny differences from producing a line. The cooldown
    // test runs the other way round, because a shorter cooldown is the improvement.
    if (m.cooldown < n.cooldown - 0.01f)
        lines.push_back(fmt::format("Cooldown {}s » {}s", hud::num(n.cooldown), hud::num(m.cooldown)));
    if (n.count < m.count) lines.push_back(fmt::format("Targets {} » {}", n.count, m.count));
    if (m.radius > n.radius + 0.05f) lines.push_back(fmt::format("Area {} » {} yd", hud::num(n.radius), hud::num(m.radius)));
    if (m.duration > n.duration + 0.05f)
        lines.push_back(fmt::format("Lasts {}s » {}s", hud::num(n.duration), hud::num(m.duration)));
    // This line depends on the ability having an evolution, not on a changed number, so it appears
    // at each rank. The 8 and 3 repeat the conditions in may_evolve and must change with them.
    if (const auto evo = data::evolution_for(def.id))
        lines.push_back(fmt::format("Evolves at rank {} with {} at {}", 8, evo->passive->name, 3));
    // The feed goes before a line, and only when text is already there, so the result has no
    // leading or trailing break. With no lines it is empty.
    std::string out;
    for (const std::string& l : lines) {
        if (!out.empty()) out += '\n';
        out += l;
    }
    return out;
}

}  // namespace cards::detail

namespace hud {

// Draws without putting cards back. A run with nothing left to learn or raise gets the single
// healthstone card, and the generator is not advanced for it.
Offer choices_for(const Run& run, Rng& rng) {
    using namespace cards::detail;
    std::vector<Weighted> pool = card_pool(run);
    Offer offer;
    if (pool.empty()) {
        offer.cards.push_back(Choice::healthstone());
        return offer;
    }
    // An offer can hold fewer than three cards: the pool may start small, or dropping excluded
    // cards may empty it between draws.
    while (offer.cards.size() < 3 && !pool.empty()) {
        const std::size_t at = draw(pool, rng);
        // The choice is copied before the next line overwrites its slot with the last entry. That
        // removal is quick but reorders the pool, so later draws walk a different sequence than
        // card_pool built.
        const Choice drawn = pool[at].choice;
        pool[at] = pool.back();
        pool.pop_back();
        if (const std::string_view id = new_id(drawn); !id.empty()) drop_excluded(pool, id);
        offer.cards.push_back(drawn);
    }
    return offer;
}

void roll_offer(engine::Res<Run> run, engine::ResMut<Rng> rng, engine::ResMut<Offer> offer) { *offer = choices_for(*run, *rng); }

// The choice's index is a position in the run's lists, so the offer must have been drawn from this
// run with those lists unchanged since. Order matters: the card is applied first, then the level
// is counted off, then the next offer is drawn.
void pick(std::size_t index, Run& run, Offer& offer, Rng& rng, engine::NextState<Phase>& next) {
    if (index >= offer.cards.size()) return;
    const Choice c = offer.cards[index];
    switch (c.kind) {
        case Choice::Kind::AbilityRank: run.abilities[c.index].rank += 1; break;
        case Choice::Kind::Evolve: {
            Owned& o = run.abilities[c.index];
            // The lookup result is used unchecked, relying on may_evolve having found an evolution
            // when the pool was built. Only the definition is swapped; position and rank 8 stay.
            o.def = data::evolution_for(o.def->id)->evolved;
            break;
        }
        case Choice::Kind::NewPassive: run.passives.push_back(OwnedPassive{c.passive, 1}); break;
        case Choice::Kind::PassiveRank: run.passives[c.index].rank += 1; break;
        case Choice::Kind::Healthstone: run.health = run.stats().max_health; break;
        // New entries go to the end at rank 1, so positions of abilities already owned stay valid.
        case Choice::Kind::NewAbility: run.abilities.push_back(Owned{c.ability, 0.3f, 1}); break;
    }
    // The revision moves for whichever card was taken, the healthstone included.
    run.loadout_rev += 1;
    const std::uint32_t before = run.pending_levels;
    // The count is unsigned, so zero is kept at zero instead of wrapping to a huge number.
    run.pending_levels = before > 0 ? before - 1 : 0;
    // With 3 levels pending, the count drops to 2 and a new offer follows; with 1 or 0, the offer
    // is emptied and play resumes.
    if (before <= 1) {
        offer.cards.clear();
        next.set(Phase::Playing);
    } else {
        // Drawn after the card was applied, so it reflects the new loadout: an ability just raised
        // from 7 to 8 can show up as an evolution at once.
        offer = choices_for(run, rng);
    }
}

// Reads the run as it is before the card is taken, so owned ranks are the old ones. For rank and
// evolve cards the index must still be valid in the run's lists.
CardFace describe_card(const Choice& choice, const Run& run, const ui_action::Spells* spells) {
    using cards::detail::srgb;
    const glm::vec4 green = srgb(0.3f, 1.0f, 0.3f);
    const glm::vec4 white{1.0f};
    const glm::vec4 orange = srgb(1.0f, 0.502f, 0.0f);
    const HeroStats stats = run.stats();
    CardFace f;
    switch (choice.kind) {
        case Choice::Kind::NewAbility: {
            const data::AbilityDef& a = *choice.ability;
            // Figures are for rank 1, which the card will give, while the rank field is 0 because
            // nothing is owned yet; the first pip is then marked as the one to gain.
            f = {ability_name(spells, a), "New spell", ability_body(a, rank_numbers(a, 1, stats)), green, a.spell, true, 0, 8};
            break;
        }
        case Choice::Kind::AbilityRank: {
            const Owned& o = run.abilities[choice.index];
            const data::AbilityDef& a = *o.def;
            const std::uint32_t r = o.rank;
            f = {ability_name(spells, a), fmt::format("Rank {} » {}", r, r + 1),
                 cards::detail::change_lines(a, rank_numbers(a, r, stats), rank_numbers(a, r + 1, stats)), white, a.spell, true,
                 o.rank, 8};
            break;
        }
        case Choice::Kind::Evolve: {
            const Owned& o = run.abilities[choice.index];
            const data::AbilityDef& e = *data::evolution_for(o.def->id)->evolved;
            // The title names the evolved form and the tag names the present one. The body uses
            // the present rank, since evolving does not reset it.
            f = {ability_name(spells, e), fmt::format("Evolves {}", ability_name(spells, *o.def)),
                 ability_body(e, rank_numbers(e, o.rank, stats)), orange, e.spell, true, o.rank, 8};
            break;
        }
        case Choice::Kind::NewPassive: {
            const data::PassiveDef& p = *choice.passive;
            f = {std::string(p.name), "New talent", passive_text(p.stat, p.per_rank), green, p.spell, true, 0, 5};
            break;
        }
        case Choice::Kind::PassiveRank: {
            const OwnedPassive& o = run.passives[choice.index];
            const data::PassiveDef& p = *o.def;
            const float r = o.rank;
            // The totals are rank times the per-rank step: at rank 2 the body shows two steps,
            // then three.
            f = {std::string(p.name), fmt::format("Rank {} » {}", o.rank, o.rank + 1),
                 fmt::format("{}\n{} » {}", stat_label(p.stat), stat_value(p.stat, r * p.per_rank),
                             stat_value(p.stat, (r + 1) * p.per_rank)),
                 white, p.spell, true, o.rank, 5};
            break;
        }
        case Choice::Kind::Healthstone:
            f = {"Healthstone", "Restore", "Everything is mastered. Restores all health.", white, 5720, false, 0, 0};
            break;
    }
    return f;
}

engine::SystemConfigs make_roll_offer() { return engine::system<&roll_offer>("skarrow::hud::roll_offer"); }

}  // namespace hud

namespace cards {

std::string_view rarity_name(std::uint8_t rarity) { return detail::RARITIES[std::min<std::size_t>(rarity, 4)].name; }

glm::vec4 rarity_colour(std::uint8_t rarity) {
    const detail::Rarity& r = detail::RARITIES[std::min<std::size_t>(rarity, 4)];
    return detail::srgb(r.r, r.g, r.b);
}

// The figure is reach × hit × lasting time ÷ cooldown, meant for comparing abilities with one
// another. A Nova with radius 8, damage 20 and cooldown 4 gives 5.8 × 20 × 1 ÷ 4 = 29.
std::optional<float> spell_tier(std::string_view id) {
    using data::AbilityKind;
    const data::AbilityDef& a = data::ability(id);
    const float count = float(a.count);
    float reach = 0.0f;
    // Targeted kinds count their targets, area kinds use the radius, and Bolt and Strike add both.
    // The added 1 keeps a Chain or an area of radius 0 from scoring nothing.
    switch (a.kind) {
        case AbilityKind::Bolt:
        case AbilityKind::Strike: reach = a.radius * 0.4f + count; break;
        case AbilityKind::Melee:
        case AbilityKind::Dot:
        case AbilityKind::Zap: reach = count; break;
        case AbilityKind::Chain: reach = count + 1.0f; break;
        case AbilityKind::Nova:
        case AbilityKind::Cone:
        case AbilityKind::Ground:
        case AbilityKind::Underfoot:
        case AbilityKind::Pulse: reach = a.radius * 0.6f + 1.0f; break;
        default: return std::nullopt;
    }
    // Without hit damage, the damage over time stands in, counted for at least one second so that
    // a zero duration does not erase it.
    const float hit = a.damage > 0 ? a.damage : std::max(a.duration, 1.0f) * a.dot;
    const bool lasting = (a.kind == AbilityKind::Ground || a.kind == AbilityKind::Underfoot) && a.duration > 0;
    const float lasts = lasting ? a.duration : 1.0f;
    // The floor of 0.2 prevents a division by zero and stops very short cooldowns from inflating
    // the figure.
    return reach * hit * lasts / std::max(a.cooldown, 0.2f);
}

std::uint8_t rarity(const Choice& choice, const Run& run) {
    using data::AbilityKind;
    switch (choice.kind) {
        case Choice::Kind::NewAbility: {
            const data::AbilityDef& a = *choice.ability;
            if (detail::is_support(a.kind)) return 2;
            const float mine = spell_tier(a.id).value_or(0.0f);
            // Counts how many of the class's abilities score strictly lower, so ties do not raise
            // the rarity. With six figures, 4 below gives 0.67 and Epic, 3 gives 0.5 and Rare, 1
            // gives 0.17 and Uncommon.
            std::size_t below = 0, figures = 0;
            for (std::string_view id : run.class_->abilities) {
                const auto f = spell_tier(id);
                if (!f) continue;
                ++figures;
                if (*f < mine) ++below;
            }
            // Taking at least 1 as the divisor avoids 0 ÷ 0 when no ability of the class has a
            // figure; the share is then 0.
            const float g = float(below) / float(std::max<std::size_t>(figures, 1));
            return g >= 0.66f ? 3 : g < 0.33f ? 1 : 2;
        }
        case Choice::Kind::AbilityRank: {
            const Owned& o = run.abilities[choice.index];
            // The owned rank is the one before the card, so 7 means the step to the final rank 8.
            // Likewise 2, 4 and 6 below mean reaching ranks 3, 5 and 7.
            if (o.rank == 7) return 4;
            if (o.rank == 2 || o.rank == 4 || o.rank == 6) {
                switch (o.def->kind) {
                    case AbilityKind::Bolt:
                    case AbilityKind::Strike:
                    case AbilityKind::Melee:
                    case AbilityKind::Chain:
                    case AbilityKind::Dot:
                    case AbilityKind::Zap: return 3;
                    default: return 1;
                }
            }
            return 1;
        }
        case Choice::Kind::Evolve: return 4;
        case Choice::Kind::NewPassive: return 1;
        case Choice::Kind::PassiveRank: {
            // Rarity climbs with the owned rank, from Common at 1 to Epic at 4. card_pool offers
            // no rank card from rank 5 on, so the default is a fallback.
            switch (run.passives[choice.index].rank) {
                case 1: return 0;
                case 2: return 1;
                case 3: return 2;
                case 4: return 3;
                default: return 1;
            }
        }
        case Choice::Kind::Healthstone: return 0;
    }
    // Each named kind returns above; this covers a value outside the enumeration.
    return 0;
}

}  // namespace cards

}  // namespace quarnel_app::skarrow

// The look-ups over the arena tables and the one derived table, the zone rosters.
#include "quarnel_app/arena/skarrow/data.hpp"

#include <algorithm>
#include <cmath>
#include <limits>
#include <mutex>

#include "engine/core/fatal.hpp"

namespace quarnel_app::skarrow::data {
namespace detail {

// In bit order of Tags.
constexpr std::array<std::string_view, 17> kTagLabels = {
    "Fire",   "Frost", "Arcane",           "Nature",  "Shadow", "Holy", "Physical", "Projectile", "Melee",
    "Strike", "Area",  "Damage over time", "Control", "Shield", "Heal", "Summon",   "Chain",
};

// In Stat order.
constexpr std::array<std::string_view, kStatCount> kStatSentences = {
    "Increases all damage you deal by {}.",
    "Increases your maximum health by {}.",
    "Increases your movement speed by {}.",
    "Restores {} health every second.",
    "Your abilities recharge {} faster.",
    "Increases the size of your areas of effect by {}.",
    "Increases your pickup range by {}.",
    "Increases the experience you gain by {}.",
    "Reduces the damage of every hit you take by {}.",
    "Increases your chance to critically strike for double damage by {}.",
    "Gives you a {} chance to slip past a whole blow.",
};

// Indexed by AbilityKind; Zap has no tag.
constexpr std::array<std::uint32_t, 16> kKindTags = {
    Tags::Projectile,     Tags::Strike, Tags::Melee, Tags::Area,   Tags::Area,   Tags::Area,   Tags::Area, Tags::Chain,
    Tags::DamageOverTime, Tags::Area,   0,           Tags::Shield, Tags::Shield, Tags::Shield, Tags::Heal, Tags::Summon,
};

// Indexed by School; None has no tag.
constexpr std::array<std::uint32_t, 8> kSchoolTags = {
    0, Tags::Fire, Tags::Frost, Tags::Arcane, Tags::Nature, Tags::Shadow, Tags::Holy, Tags::Physical,
};

// Float to unsigned with saturation; NaN and negatives give 0.
std::uint64_t saturate_u64(float value) {
    // Negated on purpose: every comparison with NaN is false, so a plain `value <= 0.0f` would let
    // NaN through to the cast, whose result is then undefined.
    if (!(value > 0.0f)) return 0;
    // The bound is 2^64, which a float holds exactly; the largest 64-bit integer itself would
    // round up to it. At or above this value the cast would be undefined, so it must come after
    // this test.
    if (value >= 18446744073709551616.0f) return std::numeric_limits<std::uint64_t>::max();
    return static_cast<std::uint64_t>(value);
}

std::uint32_t saturate_u32(float value) {
    // Goes through 64 bits so the clamp sees the real size: 5e9 gives 4294967295 instead of an
    // undefined cast.
    return static_cast<std::uint32_t>(
        std::min<std::uint64_t>(saturate_u64(value), std::numeric_limits<std::uint32_t>::max()));
}

bool contains(std::span<const std::string_view> ids, std::string_view id) {
    return std::ranges::find(ids, id) != ids.end();
}

// The pointer leads into the constant table, so it stays valid for the whole run. Null means the
// id has no rule and is free of conditions.
const OfferRule* rule_of(std::string_view id) {
    const auto it = std::ranges::find(OFFER_RULES, id, &OfferRule::id);
    return it == OFFER_RULES.end() ? nullptr : &*it;
}

// Running maxima of health, damage and experience along a ladder: a weaker later row never lowers
// the curve.
struct Peak {
    float health = 0;
    float damage = 0;
    float experience = 0;
};

// Gives one peak per row, at the same index. Health of 10, 8, 15 becomes 10, 10, 15; damage and
// experience peak independently, so one entry may combine values from different rows.
std::vector<Peak> running_maxima(std::span<const EnemyDef> rows) {
    std::vector<Peak> peaks;
    peaks.reserve(rows.size());
    Peak peak{};
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const auto experience = static_cast<float>(rows[i].experience);
        // The first row is taken as it stands, so the curve starts from real values rather than
        // from a maximum with zero.
        peak = i == 0 ? Peak{rows[i].health, rows[i].damage, experience}
                      : Peak{std::max(peak.health, rows[i].health), std::max(peak.damage, rows[i].damage),
                             std::max(peak.experience, experience)};
        peaks.push_back(peak);
    }
    return peaks;
}

// Linear blend rounded to a whole number, with halves going away from zero: between 10 and 15 at
// 0.5 is 12.5, which gives 13.
float between(float lo, float hi, float f) { return std::round(lo + (hi - lo) * f); }

std::once_flag g_rosters_once;
std::vector<Roster> g_rosters;

// Runs only through the call_once in rosters(). It pushes one roster per MAPS row in table order,
// because roster() uses the zone's index directly.
void build_rosters() {
    g_rosters.reserve(MAPS.size());
    for (const MapDef& zone : MAPS) {
        if (zone.foes.empty()) {
            g_rosters.push_back(Roster{{ENEMIES.begin(), ENEMIES.end()}, {BOSSES.begin(), BOSSES.end()}});
        } else {
            // Foes and bosses are scaled against separate ladders, so a zone's bosses never take
            // their strength from ordinary foes.
            g_rosters.push_back(Roster{ladder(zone.foes, ENEMIES), ladder(zone.bosses, BOSSES)});
        }
    }
}

}  // namespace detail

std::uint64_t Pressure::alive(float seconds) const {
    // With base 10 and 6 per minute, 90 seconds give 10 + 9 = 19, unless cap is lower. A negative
    // sum saturates to 0 before the comparison.
    return std::min(cap, detail::saturate_u64(std::floor(base + seconds * per_minute / 60.0f)));
}

std::string_view sentence(Stat stat) {
    const auto index = static_cast<std::size_t>(stat);
    // An enum can carry a value outside its named ones, so the index is checked and such a value
    // gives an empty sentence.
    return index < detail::kStatSentences.size() ? detail::kStatSentences[index] : std::string_view{};
}

std::string Tags::label() const {
    std::string out;
    // Bits beyond the last label are skipped. Bits 129, which is 128 + 1, give "Fire ·
    // Projectile".
    for (std::size_t bit = 0; bit < detail::kTagLabels.size(); ++bit) {
        if ((bits & (1u << bit)) == 0) continue;
        if (!out.empty()) out += " \u00B7 ";
        out += detail::kTagLabels[bit];
    }
    return out;
}

Tags AbilityDef::tags() const {
    const auto k = static_cast<std::size_t>(kind);
    const auto s = static_cast<std::size_t>(school);
    // For frostbolt this is Projectile 128 | Frost 2 = 130, and its Slow then adds 4096 for 4226.
    // A kind or school outside its table adds nothing.
    std::uint32_t bits = (k < detail::kKindTags.size() ? detail::kKindTags[k] : 0) |
                         (s < detail::kSchoolTags.size() ? detail::kSchoolTags[s] : 0);
    // Weaken, Leech and Execute leave the foe free to move and act, so they earn no Control tag.
    if (control == Control::Slow || control == Control::Root || control == Control::Stun || control == Control::Fear) {
        bits |= Tags::Control;
    }
    // A Dot ability may already have this bit from its kind; the OR keeps it single.
    if (dot > 0.0f) bits |= Tags::DamageOverTime;
    return Tags{bits};
}

std::string WeaponDef::found_as(bool bag_was_full) const {
    std::string out(name);
    out += bag_was_full ? "! Your bag was full, so your oldest find is gone. Press B to equip it."
                        : "! Press B to equip it.";
    return out;
}

const AbilityDef& ability(std::string_view id) {
    // Searches the base table only, so the id of an evolved ability counts as unknown here. The
    // returned reference leads into constant data and never dangles.
    const auto it = std::ranges::find(ABILITIES, id, &AbilityDef::id);
    if (it == ABILITIES.end()) {
        std::string message = "skarrow: no ability \"";
        message += id;
        message += '"';
        // The end iterator must not be dereferenced below, so this relies on fatal not returning.
        engine::fatal(message);
    }
    return *it;
}

const std::vector<Roster>& rosters() {
    // Callers that arrive during the build wait for it to finish. Afterwards the vector is only
    // read, so no further lock is needed.
    std::call_once(detail::g_rosters_once, detail::build_rosters);
    return detail::g_rosters;
}

const Roster& roster(std::size_t zone) {
    const auto& all = rosters();
    // The subtraction needs at least one roster, which holds because MAPS has 17 rows.
    return all[std::min(zone, all.size() - 1)];
}

std::vector<EnemyDef> ladder(std::span<const Foe> foes, std::span<const EnemyDef> rungs) {
    std::vector<EnemyDef> out;
    out.reserve(foes.size());
    const auto peaks = detail::running_maxima(rungs);
    const std::size_t n = foes.size();
    const std::size_t m = rungs.size();
    for (std::size_t i = 0; i < n; ++i) {
        const Foe& foe = foes[i];
        EnemyDef row{.name = foe.name,
                     .display = foe.display,
                     .health = 0,
                     .speed = foe.speed,
                     .damage = 0,
                     .scale = foe.scale,
                     .experience = 0,
                     .level = foe.level,
                     .traits = foe.traits};
        // Without rungs the three strengths stay 0; m - 1 would wrap round and index an empty
        // list.
        if (m > 0) {
            // Spreads the foes evenly over the rungs, the first on rung 0 and the last on the top
            // one. With 4 foes and 30 rungs, foe 1 lands at 1/3 × 29 = 9.67, so it blends rungs 9
            // and 10 with f about 0.67. A lone foe takes rung 0, which also avoids dividing by
            // zero.
            const float g =
                n < 2 ? 0.0f : static_cast<float>(i) / static_cast<float>(n - 1) * static_cast<float>(m - 1);
            // The clamps keep both indices inside peaks even if float rounding pushes g slightly
            // past the top.
            const auto lo = std::min(static_cast<std::size_t>(std::floor(g)), m - 1);
            const auto hi = std::min(static_cast<std::size_t>(std::ceil(g)), m - 1);
            const float f = g - std::floor(g);
            row.health = detail::between(peaks[lo].health, peaks[hi].health, f);
            row.damage = detail::between(peaks[lo].damage, peaks[hi].damage, f);
            row.experience = detail::saturate_u32(detail::between(peaks[lo].experience, peaks[hi].experience, f));
        }
        out.push_back(row);
    }
    return out;
}

std::array<std::size_t, 3> wave_pool(float seconds, std::size_t foes) {
    // s climbs by one every 30 s; past 27 the pool sits at the top, so it is capped there and the
    // product below cannot overflow however long a run lasts.
    auto step = static_cast<std::size_t>(
        std::min<std::uint64_t>(detail::saturate_u64(std::floor(std::fmax(seconds / 900.0f, 0.0f) * 30.0f)), 28));
    // Steps 0 and 1 both become 0, so the opening pool lasts twice as long as the later steps. The
    // cap of 28 becomes 27, the divisor below.
    if (step > 0) --step;
    // m is the highest start that still leaves three rows; below 3 foes the unsigned subtraction
    // would wrap.
    const std::size_t m = foes < 3 ? 0 : foes - 3;
    // With 30 foes m is 27; at 450 seconds the step is 15 - 1 = 14, so the pool is 14, 15, 16.
    // Integer division rounds the start down.
    const std::size_t first = std::min(m, step * m / 27);
    return {first, first + 1, first + 2};
}

bool offered(std::string_view id, std::span<const std::string_view> owned) {
    const OfferRule* own = detail::rule_of(id);
    if (own == nullptr) return true;
    // All needs must be owned, and only the direct ones are looked at; a need's own needs are not
    // checked again.
    if (!own->needs.empty()) {
        if (owned.empty()) return false;
        for (const auto need : own->needs) {
            if (!detail::contains(owned, need)) return false;
        }
    }
    // An exclusion is written on one side only, so the whole table is scanned: the id's own row
    // for what it bans, and the rows of owned abilities for a ban on the id.
    for (const OfferRule& rule : OFFER_RULES) {
        if (rule.id == id) {
            for (const auto excluded : rule.excludes) {
                if (detail::contains(owned, excluded)) return false;
            }
        }
        if (detail::contains(rule.excludes, id) && detail::contains(owned, rule.id)) return false;
    }
    return true;
}

bool excludes_each_other(std::string_view a, std::string_view b) {
    // Tests both directions, so the order of a and b does not matter.
    return std::ranges::any_of(OFFER_RULES, [&](const OfferRule& rule) {
        return (rule.id == a && detail::contains(rule.excludes, b)) ||
               (rule.id == b && detail::contains(rule.excludes, a));
    });
}

std::optional<Evolution> evolution_for(std::string_view id) {
    const auto rule = std::ranges::find(EVOLUTIONS, id, &EvolutionDef::ability);
    if (rule == EVOLUTIONS.end()) return std::nullopt;
    const auto passive = std::ranges::find(PASSIVES, rule->passive, &PassiveDef::id);
    // Every evolution's passive is a row of PASSIVES; the tables' tests hold that.
    if (passive == PASSIVES.end()) return std::nullopt;
    // Both pointers lead into constant tables, so the result may be kept for as long as the
    // program runs.
    return Evolution{&*passive, rule->evolved};
}

}  // namespace quarnel_app::skarrow::data

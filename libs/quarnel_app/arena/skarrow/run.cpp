// The run's derived values (statistics, synergies, experience curve), its bag operations and the
// random generator's steps.
#include "quarnel_app/arena/skarrow/run.hpp"

#include <algorithm>
#include <cmath>
#include <utility>

namespace quarnel_app::skarrow {

namespace run::detail {

enum class Effect : std::uint32_t { Damage = 0, Dot = 1, Radius = 2, Duration = 3, Cooldown = 4 };

// Two abilities of one class that, owned together, strengthen every ability of that class's runs
// carrying all of `needs`.
struct Synergy {
    Effect effect;
    // A factor for Damage, Dot and Cooldown rows, where 1 changes nothing, and an amount to add
    // for Radius and Duration rows, where 0 changes nothing.
    float value;
    std::string_view class_name;
    std::string_view a;
    std::string_view b;
    // The ability being cast must carry all of these tags; it need not be `a` or `b`.
    data::Tags needs;
};

using T = data::Tags;

// Class names and ability ids are matched as text, so a misspelt one compiles and the row simply
// never applies. Keep the array size in step with the rows.
constexpr std::array<Synergy, 14> kSynergies{{
    {Effect::Damage, 1.15f, "Hunter", "aimed_shot", "rapid_fire", {T::Physical | T::Projectile}},
    {Effect::Duration, 1.0f, "Rogue", "gouge", "kidney_shot", {T::Physical | T::Control}},
    {Effect::Cooldown, 0.8f, "Priest", "holy_nova", "greater_heal", {T::Holy | T::Heal}},
    {Effect::Duration, 1.5f, "Shaman", "frost_shock", "earthbind_totem", {T::Nature | T::Control}},
    {Effect::Damage, 1.25f, "Shaman", "stormstrike", "lightning_shield", {T::Nature | T::Strike}},
    {Effect::Damage, 1.25f, "Shaman", "healing_stream_totem", "grounding_totem", {T::Nature | T::Heal}},
    {Effect::Damage, 1.15f, "Shaman", "flame_shock", "earth_shock", {T::Nature | T::Strike}},
    {Effect::Dot, 1.2f, "Mage", "fire_blast", "flamestrike", {T::Fire | T::Area}},
    {Effect::Radius, 1.5f, "Mage", "combustion", "blast_wave", {T::Fire | T::Area}},
    {Effect::Damage, 1.25f, "Mage", "presence_of_mind", "arcane_power", {T::Arcane | T::Strike}},
    {Effect::Damage, 1.15f, "Warlock", "searing_pain", "shadowburn", {T::Fire | T::Strike}},
    {Effect::Duration, 1.5f, "Druid", "entangling_roots", "nature_s_grasp", {T::Nature | T::Control}},
    {Effect::Damage, 1.3f, "Druid", "thorns", "rip", {T::Nature | T::Shield}},
    {Effect::Cooldown, 0.8f, "Druid", "rejuvenation", "tranquility", {T::Nature | T::Heal}},
}};

bool owns(const Run& run, std::string_view id) {
    // Entries without a definition are skipped, so they never complete a pair.
    return std::ranges::any_of(run.abilities, [&](const Owned& o) { return o.def && o.def->id == id; });
}

bool applies(const Synergy& row, const Run& run, data::Tags tags) {
    // `class_` is read without a check and must point at a class.
    return run.class_->name == row.class_name && owns(run, row.a) && owns(run, row.b) && tags.contains(row.needs);
}

// Multiplies (factors) or adds (bonuses) the values of the applying rows of one effect.
float combine(const Run& run, const data::AbilityDef& ability, Effect effect, bool multiply) {
    const data::Tags tags = ability.tags();
    // Starts at the neutral value, which is also the answer when no row applies.
    float acc = multiply ? 1.0f : 0.0f;
    for (const Synergy& row : kSynergies) {
        if (row.effect != effect || !applies(row, run, tags)) continue;
        // Rows stack: a Shaman owning stormstrike, lightning_shield, flame_shock and earth_shock
        // gets 1.25 * 1.15 = 1.4375 on abilities tagged Nature and Strike.
        acc = multiply ? acc * row.value : acc + row.value;
    }
    return acc;
}

// Folds one (statistic, amount) into the statistics: summed fields add it, the three product
// fields (health, speed, pickup) grow by (1 + amount).
void fold(HeroStats& s, data::Stat stat, float v) {
    using data::Stat;
    // Two amounts of 0.1 take damage from 1.0 to 1.2, but health from 120 to 120 * 1.1 * 1.1 =
    // 145.2. A statistic without a case here would be ignored silently.
    switch (stat) {
    case Stat::Damage: s.damage += v; break;
    case Stat::Health: s.max_health *= 1.0f + v; break;
    case Stat::Speed: s.move_speed *= 1.0f + v; break;
    case Stat::Regen: s.regen += v; break;
    case Stat::Cooldown: s.recharge += v; break;
    case Stat::Area: s.area += v; break;
    case Stat::Pickup: s.pickup *= 1.0f + v; break;
    case Stat::Experience: s.xp_gain += v; break;
    case Stat::Armor: s.block += v; break;
    case Stat::Crit: s.crit += v; break;
    case Stat::Dodge: s.dodge += v; break;
    }
}

}  // namespace run::detail

std::uint32_t Owned::count() const {
    const std::uint32_t base = def ? def->count : 0;
    // Example: a row count of 1 at rank 6 gives 1 + 1 + 1 = 3, since rank 7 is not reached.
    return base + (rank >= 3 ? 1u : 0u) + (rank >= 5 ? 1u : 0u) + (rank >= 7 ? 1u : 0u);
}

Tuning Tuning::of(const data::DifficultyDef& r) {
    // The values are matched to Tuning's fields by position. Nearly all are floats, so a swapped
    // pair or a field inserted in the middle would still compile and quietly change the balance.
    return Tuning{r.pressure,         r.health_growth,   r.damage_growth,  r.ring_from,      r.ring_to,
                  r.boss_health_from, r.boss_health_to,  r.boss_damage_from, r.boss_damage_to, r.ring_speed_from,
                  r.ring_speed_to,    r.heal_chance,     r.speed_growth,   r.ring_health,    r.health_curve,
                  r.damage_curve};
}

// The ids are those of the class rows, not positions in data::CLASSES; `Run::stats` passes
// `class_->class_id`.
ClassBase class_base(std::uint8_t class_id) {
    switch (class_id) {
    case 1:  // Warrior
    case 2:  // Paladin
        return {160.0f, 7.0f};
    case 3:   // Hunter
    case 4:   // Rogue
    case 7:   // Shaman
    case 11:  // Druid
        return {135.0f, 7.0f};
    default:  // Priest, Mage, Warlock and any other id
        return {120.0f, 7.5f};
    }
}

void Run::reset() {
    // Saved before the assignment wipes every field; otherwise the serial would return to 1 and
    // units of the next run would repeat earlier GUIDs.
    const std::uint64_t serial = next_serial;
    *this = Run{};
    next_serial = serial;
}

// Increments first, so the starting value 1 is never handed out and the first unit gets 2.
std::uint64_t Run::take_serial() { return ++next_serial; }

float Run::xp_to_next() const {
    // Level 0 is treated as 1, since the unsigned subtraction would wrap. With the default curve,
    // levels 1, 2 and 3 need 5, 29 and 61.
    const float l = static_cast<float>(std::max(level, 1u) - 1u);
    return xp_curve * l * l + xp_step * l + xp_base;
}

// Computed afresh from the class, the passives and the equipped finds on each call, so nothing has
// to be refreshed when they change. Synergies are not included; they depend on the ability.
HeroStats Run::stats() const {
    const ClassBase base = class_base(class_->class_id);
    HeroStats s;
    // Health and speed start at 0 in HeroStats and are only ever multiplied by `fold`, so the base
    // must be set before any folding.
    s.max_health = base.health;
    s.move_speed = base.speed;
    for (const OwnedPassive& p : passives) {
        // The rank scales the amount before it is folded: rank 3 at 0.1 multiplies health by 1.3,
        // not by 1.1 three times.
        if (p.def) run::detail::fold(s, p.def->stat, static_cast<float>(p.rank) * p.def->per_rank);
    }
    for (const data::WeaponDef* find : equipped) {
        if (!find) continue;
        for (const data::StatAmount& line : find->stats) run::detail::fold(s, line.stat, line.amount);
    }
    return s;
}

bool Run::equip(std::size_t index) {
    // A find names its hand; one naming no hand there is (never in the tables) stays in the bag.
    if (index >= bag.size() || bag[index]->slot >= equipped.size()) return false;
    // Copied out before the erase, which shifts the later entries down over this position.
    const data::WeaponDef* find = bag[index];
    bag.erase(bag.begin() + static_cast<std::ptrdiff_t>(index));
    ++bag_rev;
    // One entry has just left, so putting the old find back cannot take the bag past its limit.
    // With an empty hand the bag is one shorter.
    if (const data::WeaponDef* old = std::exchange(equipped[find->slot], find)) bag.push_back(old);
    return true;
}

// The bag stores the address of `find`, so the definition must outlive the run.
bool Run::stash(const data::WeaponDef& find) {
    const bool dropped = bag.size() >= kBagSize;
    if (dropped) bag.erase(bag.begin());
    bag.push_back(&find);
    ++bag_rev;
    // Counts every find picked up, including those later dropped, so it can exceed the bag's size.
    ++finds;
    return dropped;
}

float Run::synergy_damage(const data::AbilityDef& a) const {
    return run::detail::combine(*this, a, run::detail::Effect::Damage, true);
}
float Run::synergy_dot(const data::AbilityDef& a) const {
    return run::detail::combine(*this, a, run::detail::Effect::Dot, true);
}
float Run::synergy_cooldown(const data::AbilityDef& a) const {
    return run::detail::combine(*this, a, run::detail::Effect::Cooldown, true);
}
float Run::synergy_radius(const data::AbilityDef& a) const {
    // Passes false because radius and duration rows hold amounts to add; multiplying from 0 would
    // always give 0.
    return run::detail::combine(*this, a, run::detail::Effect::Radius, false);
}
float Run::synergy_duration(const data::AbilityDef& a) const {
    return run::detail::combine(*this, a, run::detail::Effect::Duration, false);
}

// The subtraction relies on the table having at least one row.
const data::MapDef& Selection::map_def() const { return data::MAPS[std::min(map, data::MAPS.size() - 1)]; }
const data::MapDef& Selection::stage_def() const { return data::MAPS[std::min(stage, data::MAPS.size() - 1)]; }
const data::DifficultyDef& Selection::difficulty_def() const {
    return data::DIFFICULTIES[std::min(difficulty, data::DIFFICULTIES.size() - 1)];
}

Rng Rng::seeded(std::chrono::system_clock::time_point now) {
    using namespace std::chrono;
    const auto since = now.time_since_epoch();
    // A time before the epoch would give negative counts, so the fixed seed is used instead.
    if (since < decltype(since)::zero()) return Rng{kFallbackSeed};
    const auto secs = duration_cast<seconds>(since);
    const auto nanos = duration_cast<nanoseconds>(since - secs);
    // Wrapping arithmetic: the seed only has to differ from run to run.
    const std::uint64_t s = static_cast<std::uint64_t>(secs.count()) * 1'000'000'000ull +
                            static_cast<std::uint64_t>(nanos.count());
    // Setting bit 0 keeps the state from being zero, a value the generator could never leave.
    // Times that differ only in that bit share a seed.
    return Rng{s | 1u};
}

Rng Rng::from_wall_clock() { return seeded(std::chrono::system_clock::now()); }

std::uint64_t Rng::next() {
    std::uint64_t x = state;
    x ^= x >> 12;
    x ^= x << 25;
    x ^= x >> 27;
    // The state is stored before the multiplication, which shapes only the returned draw and wraps
    // at 64 bits.
    state = x;
    return x * 0x2545F4914F6CDD1Dull;
}

std::size_t Rng::index(std::size_t n) {
    // Drawn even when `n` is 0 or 1, so the generator advances one step per call whatever the
    // size. For `n` = 0 the result is 0, which is no valid index into an empty list.
    const std::uint64_t draw = next();
    return static_cast<std::size_t>(draw % std::max<std::uint64_t>(n, 1));
}

// A float holds 24 bits exactly, so nothing is rounded and the largest result is (2^24 - 1) /
// 2^24, still below 1.
float Rng::unit() { return static_cast<float>(next() >> 40) * 0x1p-24f; }

}  // namespace quarnel_app::skarrow

// The arena's built-in tables: zones, difficulty rungs, classes, abilities with their evolutions
// and offer rules, passives, weapon finds and the foe ladders, and the small pure look-ups over
// them. Every row is a constant; the only derived state is the zone rosters, built once on first
// use from the zone table and the two default ladders.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace quarnel_app::skarrow::data {

// How many living foes the wave spawner keeps on the field.
struct Pressure {
    std::uint64_t cap = 0;  // most foes alive at once
    float base = 0;         // foes allowed at time 0
    float per_minute = 0;   // growth per minute of run time

    // The smaller of `cap` and base + seconds × per_minute / 60, rounded down (never below 0).
    std::uint64_t alive(float seconds) const;
};

// A hero statistic that passives and finds raise. Regen and Armor are flat amounts; the others
// are fractions shown as percentages.
enum class Stat : std::uint8_t {
    Damage = 0,
    Health = 1,
    Speed = 2,
    Regen = 3,
    Cooldown = 4,
    Area = 5,
    Pickup = 6,
    Experience = 7,
    Armor = 8,
    Crit = 9,
    Dodge = 10,
};
inline constexpr std::size_t kStatCount = 11;

// The tooltip sentence of a statistic, with one "{}" for the amount.
std::string_view sentence(Stat stat);

// A bit set of ability labels; bits in label order.
struct Tags {
    std::uint32_t bits = 0;

    static constexpr std::uint32_t Fire = 1;
    static constexpr std::uint32_t Frost = 2;
    static constexpr std::uint32_t Arcane = 4;
    static constexpr std::uint32_t Nature = 8;
    static constexpr std::uint32_t Shadow = 16;
    static constexpr std::uint32_t Holy = 32;
    static constexpr std::uint32_t Physical = 64;
    static constexpr std::uint32_t Projectile = 128;
    static constexpr std::uint32_t Melee = 256;
    static constexpr std::uint32_t Strike = 512;
    static constexpr std::uint32_t Area = 1024;
    static constexpr std::uint32_t DamageOverTime = 2048;
    static constexpr std::uint32_t Control = 4096;
    static constexpr std::uint32_t Shield = 8192;
    static constexpr std::uint32_t Heal = 16384;
    static constexpr std::uint32_t Summon = 32768;
    static constexpr std::uint32_t Chain = 65536;

    constexpr bool contains(Tags other) const { return (bits & other.bits) == other.bits; }
    constexpr Tags operator|(Tags other) const { return Tags{bits | other.bits}; }
    constexpr bool operator==(const Tags&) const = default;

    // The labels of the set bits in bit order, joined by " · "; no bits give "".
    std::string label() const;
};

// How an ability finds its targets and delivers its effect.
enum class AbilityKind : std::uint8_t {
    Bolt = 0,
    Strike = 1,
    Melee = 2,
    Nova = 3,
    Cone = 4,
    Ground = 5,
    Underfoot = 6,
    Chain = 7,
    Dot = 8,
    Pulse = 9,
    Zap = 10,
    Shield = 11,
    Immunity = 12,
    Reflect = 13,
    Heal = 14,
    Summon = 15,
};

enum class School : std::uint8_t {
    None = 0,
    Fire = 1,
    Frost = 2,
    Arcane = 3,
    Nature = 4,
    Shadow = 5,
    Holy = 6,
    Physical = 7,
};

// The extra effect of an ability on a struck foe; `control_value` and `control_time` give its
// strength and length.
enum class Control : std::uint32_t {
    None = 0,
    Slow = 1,
    Root = 2,
    Stun = 3,
    Fear = 4,
    Weaken = 5,
    Leech = 6,
    Execute = 7,
};

struct AbilityDef {
    std::string_view id;
    std::string_view name;  // empty for base abilities: their name is the spell's
    std::uint32_t summon_display = 0;
    std::uint32_t summon_spell = 0;
    std::uint32_t spell = 0;
    float damage = 0;
    float dot = 0;
    float cooldown = 0;
    float range = 0;
    float radius = 0;
    std::uint32_t count = 0;
    float duration = 0;
    std::uint32_t aura = 0;
    Control control = Control::None;
    float control_value = 0;
    float control_time = 0;
    AbilityKind kind = AbilityKind::Bolt;
    School school = School::None;
    bool bare = false;  // the lingering area is an invisible point carrying the spell's visual

    // Kind tag | school tag | Control for Slow..Fear | Damage over time when `dot` is above 0.
    Tags tags() const;
};

// A passive. `class_name` is the only class whose runs may have it (none: every class).
struct PassiveDef {
    std::string_view id;
    std::string_view name;
    std::optional<std::string_view> class_name;
    std::uint32_t spell = 0;
    float per_rank = 0;
    Stat stat = Stat::Damage;
};

struct EvolutionDef {
    std::string_view ability;  // id of the base ability
    std::string_view passive;  // id of the passive it needs
    const AbilityDef* evolved = nullptr;
};

// `needs` must all be owned before `id` may be offered; `excludes` may not be owned with it
// (both ways).
struct OfferRule {
    std::string_view id;
    std::span<const std::string_view> needs;
    std::span<const std::string_view> excludes;
};

// The virtual item info bytes: item class, subclass, material, inventory type.
using ItemInfo = std::array<std::uint8_t, 4>;

// An item a unit shows in a hand (slot 0 main hand, 1 off hand, 2 ranged).
struct HeldItem {
    std::uint32_t display = 0;
    std::uint16_t slot = 0;
    ItemInfo info{};
    std::uint8_t sheath = 0;
};

struct ClassDef {
    std::string_view name;   // as the served game writes it; also the key of PassiveDef::class_name
    std::string_view start;  // id of the ability the run starts with
    std::span<const std::string_view> abilities;  // the first is always `start`
    std::span<const std::uint32_t> looks;         // creature display ids
    std::span<const HeldItem> held;
    std::uint32_t colour = 0;  // 0xRRGGBB
    std::uint8_t class_id = 0;  // the served game's class id
    std::uint8_t power = 0;     // 0 mana, 1 rage, 3 energy
    std::uint8_t sheath = 0;    // 1 melee weapons drawn, 2 ranged weapon drawn
};

struct StatAmount {
    Stat stat = Stat::Damage;
    float amount = 0;
};

// A weapon find.
struct WeaponDef {
    std::string_view id;
    std::string_view name;
    std::span<const StatAmount> stats;
    std::uint32_t display = 0;
    ItemInfo info{};
    std::uint8_t sheath = 0;
    std::uint8_t tier = 0;  // 0–4
    std::uint8_t slot = 0;  // 0 main hand, 1 off hand

    // The banner shown when the find is picked up.
    std::string found_as(bool bag_was_full) const;
};

// How a foe moves and attacks (`behaviour`: 0 chaser, 1 charger, 2 caster, 3 healer, 4 summoner,
// 5 warder, 6 exploder, 7 dasher, 8 flyer, 9 splitter), whether it has a large body, and whether
// it is a boss with a second phase.
struct Traits {
    std::uint8_t behaviour = 0;
    bool big = false;
    bool phased = false;

    constexpr bool operator==(const Traits&) const = default;
};

// A row of a zone's foe or boss list: its strength comes from the default ladder.
struct Foe {
    std::string_view name;
    std::uint32_t display = 0;
    std::uint32_t level = 0;
    float speed = 0;
    float scale = 0;
    Traits traits{};
};

// A spawnable foe.
struct EnemyDef {
    std::string_view name;
    std::uint32_t display = 0;
    float health = 0;
    float speed = 0;
    float damage = 0;
    float scale = 0;
    std::uint32_t experience = 0;
    std::uint32_t level = 0;
    Traits traits{};
};

// A zone.
struct MapDef {
    std::string_view name;
    std::string_view region;
    std::string_view victory;
    std::span<const Foe> foes;    // weakest first; empty: ENEMIES unchanged
    std::span<const Foe> bosses;  // in order of appearance; empty: BOSSES unchanged
    std::uint32_t map = 0;        // 0 Eastern Kingdoms, 1 Kalimdor
    std::array<float, 3> origin{};  // the served game's x, y, z
    float radius = 0;
};

// A difficulty rung. "At fifteen minutes" values are linear in run time / 900 s, unclamped.
struct DifficultyDef {
    std::string_view name;
    std::string_view goal;
    Pressure pressure{};
    float health_growth = 0;
    float damage_growth = 0;
    float ring_from = 0;
    float ring_to = 0;
    float boss_health_from = 0;
    float boss_health_to = 0;
    float boss_damage_from = 0;
    float boss_damage_to = 0;
    float ring_speed_from = 0;
    float ring_speed_to = 0;
    float heal_chance = 0;
    float speed_growth = 0;
    float ring_health = 0;
    float health_curve = 0;
    float damage_curve = 0;
    bool endless = false;
};

// One zone's foes and bosses, built from the default ladders.
struct Roster {
    std::vector<EnemyDef> foes;
    std::vector<EnemyDef> bosses;
};

extern const std::array<DifficultyDef, 4> DIFFICULTIES;
extern const std::array<MapDef, 17> MAPS;
extern const std::array<ClassDef, 9> CLASSES;
extern const std::array<PassiveDef, 35> PASSIVES;
extern const std::array<WeaponDef, 13> WEAPONS;
extern const std::array<AbilityDef, 112> ABILITIES;
// The evolved abilities, reached only through EVOLUTIONS.
extern const std::array<AbilityDef, 11> EVOLVED;
extern const std::array<EvolutionDef, 11> EVOLUTIONS;
extern const std::array<OfferRule, 41> OFFER_RULES;
extern const std::array<EnemyDef, 30> ENEMIES;
extern const std::array<EnemyDef, 6> BOSSES;
extern const EnemyDef LESSER;

// The row of ABILITIES with this id; an unknown id stops the program ("skarrow: no ability \"id\"").
const AbilityDef& ability(std::string_view id);

// The 17 zone rosters (one per MAPS row), built on the first call from any thread.
const std::vector<Roster>& rosters();
// The zone's roster; an index past the end gives the last zone's.
const Roster& roster(std::size_t zone);

// One EnemyDef per zone foe, in order, with health, damage and experience read off the running
// maxima of `rungs` at the foe's place along them.
std::vector<EnemyDef> ladder(std::span<const Foe> foes, std::span<const EnemyDef> rungs);

// The three consecutive roster indices the wave spawner draws from at run time `seconds`.
std::array<std::size_t, 3> wave_pool(float seconds, std::size_t foes);

// Whether a card for `id` may be dealt to a run owning `owned`.
bool offered(std::string_view id, std::span<const std::string_view> owned);
// Whether either id's offer rule excludes the other.
bool excludes_each_other(std::string_view a, std::string_view b);

struct Evolution {
    const PassiveDef* passive = nullptr;
    const AbilityDef* evolved = nullptr;
};
// The passive an ability needs to evolve and what it becomes; nothing for abilities that don't.
std::optional<Evolution> evolution_for(std::string_view id);

}  // namespace quarnel_app::skarrow::data

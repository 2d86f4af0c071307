// The state a run of the arena carries between systems: the run in progress (`Run`), the menu's
// choices (`Selection`), the one random generator (`Rng`), and what the run derives from them: the
// hero's effective statistics (`Run::stats`) and the class synergies that strengthen abilities.
// Every random choice of the arena is a draw from the one `Rng`, so a fixed seed replays a run.
#pragma once

#include <array>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "quarnel_app/arena/skarrow/data.hpp"

namespace quarnel_app::skarrow {

struct MobilityDef;  // mobility.hpp

// One owned ability: its row, the seconds until its next automatic cast and its rank (from 1).
struct Owned {
    const data::AbilityDef* def = nullptr;
    float timer = 0.0f;
    std::uint8_t rank = 1;

    // The row's `count` plus one at each of ranks 3, 5 and 7.
    std::uint32_t count() const;
};

// One owned passive and its rank (from 1).
struct OwnedPassive {
    const data::PassiveDef* def = nullptr;
    std::uint8_t rank = 1;
};

// The line the HUD shows over the field and how long it still shows.
struct Banner {
    std::string text;
    float seconds = 0.0f;
};

// The rung's values a run's systems read, copied from the rung when the run starts; the defaults
// are the first rung's.
struct Tuning {
    data::Pressure pressure{140, 20.0f, 8.0f};
    float health_growth = 1.5f;
    float damage_growth = 1.4f;
    float ring_from = 4.0f;
    float ring_to = 10.0f;
    float boss_health_from = 350.0f;
    float boss_health_to = 1500.0f;
    float boss_damage_from = 12.0f;
    float boss_damage_to = 22.0f;
    float ring_speed_from = 2.0f;
    float ring_speed_to = 2.0f;
    float heal_chance = 0.025f;
    float speed_growth = 1.0f;
    float ring_health = 4.0f;
    float health_curve = 0.6f;
    float damage_curve = 0.6f;

    static Tuning of(const data::DifficultyDef& rung);
};

// The hero's effective statistics, in the order the HUD lists them.
struct HeroStats {
    float damage = 1.0f;
    float max_health = 0.0f;
    float move_speed = 0.0f;
    float regen = 0.0f;
    float recharge = 0.0f;
    float area = 1.0f;
    float pickup = 4.5f;
    float xp_gain = 1.0f;
    float block = 0.0f;
    float crit = 0.05f;
    float dodge = 0.0f;
};

// Base health and speed (yards per second) of a class, by the served game's class id.
struct ClassBase {
    float health = 120.0f;
    float speed = 7.5f;
};
ClassBase class_base(std::uint8_t class_id);

// The run in progress (resource). A default-made run is what the plug-in inserts and what the
// return to the menu restores, except for `next_serial`.
struct Run {
    static constexpr std::size_t kBagSize = 6;

    std::vector<const data::WeaponDef*> bag;  // oldest first, at most kBagSize
    std::vector<Owned> abilities;             // in the order they were gained
    std::vector<OwnedPassive> passives;       // in the order they were gained
    std::optional<Banner> banner;
    std::optional<float> fallen;  // seconds since the hero's health reached zero; none while alive
    const data::ClassDef* class_ = &data::CLASSES[0];
    const data::DifficultyDef* difficulty = &data::DIFFICULTIES[0];
    std::array<const data::WeaponDef*, 2> equipped{};  // indexed by the find's slot
    Tuning tuning;
    float mobility_cooldown = 0.0f;
    float mobility_speed = 0.0f;
    float mobility_time = 0.0f;
    float hold_time = 0.0f;
    std::uint64_t next_serial = 1;  // only grows: GUIDs never repeat within a program run
    double damage_dealt = 0.0;
    float clock = 0.0f;
    std::uint32_t bag_rev = 0;
    std::uint32_t finds = 0;
    std::uint32_t kills = 0;
    std::uint32_t level = 1;
    float xp = 0.0f;
    float health = 120.0f;
    float shield = 0.0f;
    float shield_time = 0.0f;
    float immune_time = 0.0f;
    float hurt_time = 0.0f;
    float xp_base = 5.0f;
    float xp_step = 20.0f;
    float xp_curve = 4.0f;
    float reflect = 0.0f;
    float reflect_time = 0.0f;
    std::uint32_t reflect_mark = 0;
    float heal_rate = 0.0f;
    float heal_time = 0.0f;
    std::uint32_t pending_levels = 0;
    std::uint32_t bosses = 0;
    std::uint32_t wave = 0;
    std::uint32_t loadout_rev = 0;
    bool won = false;
    bool bell_rung = false;
    std::uint8_t race = 0;

    // Back to the defaults, keeping the unit serial.
    void reset();
    // The class's mobility ability from level 5 on; null before, and for a class without one.
    [[nodiscard]] const MobilityDef* mobility() const;
    // Advances the unit serial and returns the new value, the serial of the unit being spawned.
    std::uint64_t take_serial();
    // Experience needed to go from the current level to the next.
    float xp_to_next() const;

    HeroStats stats() const;
    // Moves the bag entry at `index` into its hand slot; the find it replaces goes to the bag's end.
    // False, with nothing changed, when the index is past the bag.
    bool equip(std::size_t index);
    // Puts a find into the bag; true when the oldest find had to be dropped for it.
    bool stash(const data::WeaponDef& find);

    // Class synergies that apply to `ability` in this run: factors (1 when none applies) and
    // bonuses in yards or seconds (0 when none applies).
    float synergy_damage(const data::AbilityDef& ability) const;
    float synergy_dot(const data::AbilityDef& ability) const;
    float synergy_cooldown(const data::AbilityDef& ability) const;
    float synergy_radius(const data::AbilityDef& ability) const;
    float synergy_duration(const data::AbilityDef& ability) const;
};

// One look a class offers in the menu.
struct Look {
    std::uint32_t display = 0;
    std::uint8_t race = 0;
    std::uint8_t sex = 0;
};

// The start menu's choices (resource); out-of-range indices select the last row.
struct Selection {
    std::optional<std::size_t> class_;
    std::optional<std::size_t> look;
    std::vector<Look> looks;
    std::size_t map = 0;
    std::size_t stage = 0;  // the zone the run is played in; a run start sets it to `map`
    std::size_t difficulty = 0;
    std::uint32_t revision = 0;  // bumped on every change and on every return to the menu

    const data::MapDef& map_def() const;
    const data::MapDef& stage_def() const;
    const data::DifficultyDef& difficulty_def() const;
};

// The one random generator of the arena (resource): xorshift64*.
struct Rng {
    static constexpr std::uint64_t kFallbackSeed = 0x9E3779B97F4A7C15ull;

    std::uint64_t state = kFallbackSeed;

    // Nanoseconds since the Unix epoch with bit 0 set; the fallback seed before the epoch.
    static Rng seeded(std::chrono::system_clock::time_point now);
    static Rng from_wall_clock();

    // One generator step; returns the draw.
    std::uint64_t next();
    // One step, then the draw modulo n; n = 0 counts as 1.
    std::size_t index(std::size_t n);
    // One step, then the draw's top 24 bits as a float in [0, 1).
    float unit();
};

}  // namespace quarnel_app::skarrow

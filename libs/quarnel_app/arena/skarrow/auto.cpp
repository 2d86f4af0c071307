/*
 * Turns the auto-play switches into one `Auto` resource and plays the arena from it with two
 * systems. `plan` gathers the hero, the experience gems and the enemies and stores one direction;
 * `drive` advances the timers, hands the frame to the handler of the current phase, then does the
 * logging and numbered screenshots that all phases share. Handlers keep nothing of their own: what
 * must last from frame to frame sits in `Auto`, and they change phase by setting `NextState`. A
 * run has to be started before `set_up_run` can alter its build, and finds are timed from the
 * clock that leaves behind.
 */
#include "quarnel_app/arena/skarrow/auto.hpp"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <filesystem>
#include <system_error>
#include <variant>

#include <fmt/format.h>

#include "engine/core/log.hpp"
#include "engine/core/time.hpp"
#include "engine/ecs/observer.hpp"
#include "engine/ecs/query.hpp"
#include "engine/ecs/state.hpp"
#include "engine/ecs/system_param.hpp"
#include "engine/render/plugin.hpp"
#include "engine/scene/transform.hpp"
#include "quarnel_app/session/loading_screen.hpp"
#include "quarnel_app/session/local_state.hpp"
#include "quarnel_app/interface/screenshot.hpp"
#include "quarnel_app/arena/skarrow/cards.hpp"
#include "quarnel_app/arena/skarrow/enemies.hpp"
#include "quarnel_app/arena/skarrow/hero.hpp"
#include "quarnel_app/arena/skarrow/loot.hpp"
#include "quarnel_app/arena/skarrow/menu.hpp"
#include "quarnel_app/session/switches.hpp"
#include "quarnel_formats/exports.hpp"
#include "quarnel_world/schedule.hpp"

namespace quarnel_app::skarrow::auto_ {

namespace detail {

inline constexpr engine::log::Target kTarget{"quarnel_app::skarrow::auto"};
// The screen-chain system the driver runs before: the menu refills the looks of the class it set.
inline constexpr std::string_view kRefreshMenu = "skarrow::hud::refresh_menu";

// Ground distance within which a gem is sought; one at exactly 30 or farther is ignored.
constexpr float kGemReach = 30.0f;
// Radians per real second: a full wander circle takes about 18 seconds (6.28 / 0.35).
constexpr float kWanderTurn = 0.35f;
// Half the weight of the unit pull toward home, so beyond the leash the pull home wins over any
// wander direction.
constexpr float kWanderSize = 0.5f;
// Upper limit of the leash, which is otherwise half the zone's radius.
constexpr float kLeashMost = 40.0f;
// Measured on the run clock, like kFindEvery, and not in real time.
constexpr float kFindDelay = 5.0f;
constexpr float kFindEvery = 15.0f;
// Real seconds between noticing a new find and opening the bag, counted down in the Playing phase.
constexpr float kBagDelay = 4.0f;
// `status_line` divides its frame count by the same ten seconds, so the two numbers must change
// together.
constexpr float kStatusEvery = 10.0f;
constexpr float kShotEvery = 6.0f;
constexpr std::uint8_t kLateRank = 8;
constexpr float kLateClock = 600.0f;
constexpr std::uint8_t kEvolveRank = 3;

std::string lower(std::string_view s) {
    std::string out(s);
    // The cast matters: std::tolower is undefined for a negative char, which bytes above 127 can
    // be where char is signed.
    for (char& c : out) c = char(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

std::string_view trim(std::string_view s) {
    const auto space = [](char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; };
    while (!s.empty() && space(s.front())) s.remove_prefix(1);
    while (!s.empty() && space(s.back())) s.remove_suffix(1);
    return s;
}

// The class tokens in the class table's order; any other token, and any longer than 15 bytes,
// plays a warrior.
std::uint32_t class_of(std::string_view token) {
    static constexpr std::string_view kClasses[] = {"warrior", "paladin", "hunter",  "rogue", "priest",
                                                    "shaman",  "mage",    "warlock", "druid"};
    if (token.size() > 15) return 0;
    const std::string t = lower(token);
    // The position in the list is the result, so the order must stay that of the class table:
    // "mage" gives 6.
    for (std::uint32_t i = 0; i < std::size(kClasses); ++i)
        if (t == kClasses[i]) return i;
    return 0;
}

void apply_option(Auto& a, std::string_view token) {
    const std::string t = lower(token);
    // Options build on each other: evolve also turns on late and all, and late turns on all. Flags
    // are only ever set, so the order of tokens does not matter, and an unknown or empty token
    // changes nothing.
    if (t == "idle") a.idle = true;
    else if (t == "evolve") a.evolve = a.late = a.all = true;
    else if (t == "late") a.late = a.all = true;
    else if (t == "all") a.all = true;
}

// A decimal zone number below the zone count: an optional "+", then digits only.
std::optional<std::uint32_t> zone_number(std::string_view text) {
    if (!text.empty() && text.front() == '+') text.remove_prefix(1);
    if (text.empty()) return std::nullopt;
    std::uint64_t n = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return std::nullopt;
        // Capping at the zone count keeps a long digit string from overflowing while still marking
        // it as out of range. With 17 zones "170" goes 1, 17, then min(170, 17) = 17 and is
        // refused, while "016" ends at 16 and is accepted.
        n = std::min<std::uint64_t>(n * 10 + std::uint64_t(c - '0'), data::MAPS.size());
    }
    if (n >= data::MAPS.size()) return std::nullopt;
    return std::uint32_t(n);
}

std::uint32_t zone_of(std::string_view value) {
    const std::string text = lower(trim(value));
    // A valid number wins over a name. A number out of range is not refused here but goes on to
    // the name search as plain text.
    if (auto n = zone_number(text)) return *n;
    // Any part of a name will do, and the first match in table order wins, so a blank value
    // matches the first row. No match also gives zone 0.
    for (std::uint32_t i = 0; i < data::MAPS.size(); ++i)
        if (lower(data::MAPS[i].name).find(text) != std::string::npos) return i;
    return 0;
}

// Splits at commas and keeps the order given, repeats included. Pieces are trimmed but not
// lowercased, and an id that `handed` does not know is dropped silently.
std::vector<const data::WeaponDef*> finds_of(std::string_view value) {
    std::vector<const data::WeaponDef*> out;
    std::size_t at = 0;
    while (true) {
        const std::size_t comma = value.find(',', at);
        const std::string_view piece = trim(value.substr(at, comma == std::string_view::npos ? std::string_view::npos : comma - at));
        if (const data::WeaponDef* w = Auto::handed(piece)) out.push_back(w);
        if (comma == std::string_view::npos) break;
        at = comma + 1;
    }
    return out;
}

std::string joined(const std::vector<std::string>& parts, std::string_view between) {
    std::string out;
    for (std::size_t i = 0; i < parts.size(); ++i) {
        if (i) out += between;
        out += parts[i];
    }
    return out;
}

// Length over x and z only; height plays no part in steering distances.
float ground_length(glm::vec3 v) { return std::sqrt(v.x * v.x + v.z * v.z); }

// Saves one capture of the primary window as a PNG at `path`.
void take_shot(engine::Commands& commands, std::filesystem::path path) {
    // The image arrives later through the observer, so the lambda owns the path. Converting,
    // encoding and writing can each fail; a failure is logged and that capture is given up,
    // without disturbing the run.
    commands.spawn(engine::Screenshot::primary_window())
        .observe("skarrow::auto::save_shot", [path = std::move(path)](engine::Trigger<engine::ScreenshotCaptured> t) {
            auto rgb = screenshot::to_rgb(t.event().image);
            if (!rgb) {
                engine::log::warn(kTarget, "skarrow: screenshot {} not saved: {}", path.string(), rgb.error());
                return;
            }
            auto png = quarnel_formats::exports::encode_png_rgb(*rgb, t.event().image.desc.w, t.event().image.desc.h);
            if (!png) {
                engine::log::warn(kTarget, "skarrow: screenshot {} not saved: {}", path.string(), png.error().to_string());
                return;
            }
            if (auto w = local_state::write_atomic_bytes(path, *png); !w)
                engine::log::warn(kTarget, "skarrow: screenshot {} not saved: {}", path.string(), w.error().message());
        });
}

std::string_view hand_name(const data::WeaponDef* w) { return w ? w->name : std::string_view("nothing"); }

}  // namespace detail

// ---- settings ------------------------------------------------------------------------------------

const data::WeaponDef* Auto::handed(std::string_view id) {
    // The result points at the table's own row, so the queue and the run can hold it without
    // copying the weapon.
    const auto it = std::ranges::find(data::WEAPONS, id, &data::WeaponDef::id);
    return it == data::WEAPONS.end() ? nullptr : &*it;
}

void Auto::capture_once(engine::Commands& commands, std::string_view name) {
    if (std::ranges::find(captured, name) != captured.end()) return;
    if (shots)
        detail::take_shot(commands, std::filesystem::path(*shots) / fmt::format("{}.png", name));
    else
        engine::log::info(detail::kTarget, "skarrow auto: capture {}", name);
    // The name is recorded when the capture is requested, not when the file is written, so a
    // failed save is not tried again.
    captured.emplace_back(name);
}

std::optional<Auto> from_env() {
    const std::optional<std::string> value = quarnel_app::switches::skarrow_auto.var();
    if (!value) return std::nullopt;
    Auto a;
    const std::string_view v = detail::trim(*value);
    const std::size_t colon = v.find(':');
    // Without a colon `find` gives npos and the whole value is the class token. "mage:late-idle"
    // yields class 6 with late, all and idle set.
    a.class_index = detail::class_of(v.substr(0, colon));
    if (colon != std::string_view::npos) {
        std::string_view options = v.substr(colon + 1);
        while (true) {
            const std::size_t dash = options.find('-');
            detail::apply_option(a, options.substr(0, dash));
            if (dash == std::string_view::npos) break;
            options.remove_prefix(dash + 1);
        }
    }
    if (auto map = quarnel_app::switches::skarrow_map.var()) a.zone_index = detail::zone_of(*map);
    if (auto shots = quarnel_app::switches::skarrow_shots.var()) {
        a.shots = *shots;
        std::error_code ignored;
        // If the folder cannot be created the driver still runs; each later screenshot that cannot
        // be written logs its own warning.
        std::filesystem::create_directories(*shots, ignored);
    }
    if (auto finds = quarnel_app::switches::skarrow_find.var()) a.find_queue = detail::finds_of(*finds);
    return a;
}

// Needs a run whose `class_` is set, since the pointer is followed without a check. The order of
// the blocks counts: abilities added by all must be in the list before late raises every rank.
void set_up_run(const Auto& settings, Run& run) {
    if (settings.all)
        for (std::string_view id : run.class_->abilities) {
            // Abilities the run already owns are left as they are, so none is listed twice.
            const bool owned = std::ranges::any_of(run.abilities, [&](const Owned& o) { return o.def->id == id; });
            if (!owned) run.abilities.push_back(Owned{&data::ability(id), 0.5f, 1});
        }
    if (settings.late) {
        for (Owned& o : run.abilities) o.rank = detail::kLateRank;
        run.clock = detail::kLateClock;
        run.bosses = 3;
        run.wave = 4;
    }
    if (settings.evolve) {
        // Cleared first so that a passive already owned does not appear twice. Passives without a
        // class name go to every class.
        run.passives.clear();
        for (const data::PassiveDef& p : data::PASSIVES)
            if (!p.class_name || *p.class_name == run.class_->name) run.passives.push_back(OwnedPassive{&p, detail::kEvolveRank});
    }
}

// ---- the status line ------------------------------------------------------------------------------

std::string_view phase_name(Phase phase) {
    switch (phase) {
        case Phase::Menu: return "Menu";
        case Phase::Playing: return "Playing";
        case Phase::LevelUp: return "LevelUp";
        case Phase::Bag: return "Bag";
        case Phase::Paused: return "Paused";
        case Phase::GameOver: return "GameOver";
    }
    // Reached only by a value outside the enumeration; the switch has no default case.
    return "Menu";
}

std::vector<std::string> steps(std::span<const Seen> enemies) {
    std::vector<std::string> out;
    for (const Seen& s : enemies) {
        const enemies::Enemy& e = *s.enemy;
        // Ordinary enemies, bosses without phases and dying bosses are left out, so the list is
        // often empty.
        if (!e.boss || !e.phased || e.dying) continue;
        // Stays "whole" for any phase other than 1 or 2. In phase 2 a running `storm_fuse` decides
        // between the two storm wordings.
        std::string_view word = "whole";
        if (e.phase == 1) word = "roaring";
        else if (e.phase == 2) word = e.storm_fuse > 0.0f ? "a storm in the air" : "storming";
        out.push_back(fmt::format("{} {}", e.def ? e.def->name : std::string_view(), word));
    }
    return out;
}

std::string status_line(Phase phase, const Run& run, std::uint32_t frames, std::span<const Seen> enemies) {
    // Dying enemies still have entities and are in the list, so they have to be left out of the
    // count.
    const auto alive = std::ranges::count_if(enemies, [](const Seen& s) { return !s.enemy->dying; });
    std::vector<std::string> build, held, bag;
    for (const Owned& o : run.abilities) build.push_back(fmt::format("{}:{}", o.def->id, o.rank));
    for (const OwnedPassive& p : run.passives) build.push_back(fmt::format("{}:{}", p.def->id, p.rank));
    for (const data::WeaponDef* w : run.equipped)
        if (w) held.emplace_back(w->id);
    for (const data::WeaponDef* w : run.bag) bag.emplace_back(w->id);
    // The frame rate is the frame count over ten seconds: 600 frames between two lines print as
    // 60.
    return fmt::format("skarrow auto: {} t={:.0f}s fps={:.0f} alive={} level={} hp={:.0f} kills={} damage={:.0f} build=[{}] "
                       "held=[{}] bag=[{}] bosses=[{}]",
                       phase_name(phase), run.clock, double(frames) / 10.0, alive, run.level, run.health, run.kills,
                       run.damage_dealt, detail::joined(build, " "), detail::joined(held, " "), detail::joined(bag, " "),
                       detail::joined(steps(enemies), " | "));
}

// ---- steering -------------------------------------------------------------------------------------

glm::vec3 steering(const Auto& settings, glm::vec3 hero, std::span<const glm::vec3> gems, std::span<const Seen> enemies,
                   const data::MapDef& zone, double elapsed) {
    glm::vec3 target{0.0f};
    std::optional<glm::vec3> nearest;
    float best = detail::kGemReach;
    for (const glm::vec3& g : gems) {
        const glm::vec3 off{g.x - hero.x, 0.0f, g.z - hero.z};
        const float d = detail::ground_length(off);
        // Strictly less, so of two gems at equal distance the first one listed is kept.
        if (d < best) best = d, nearest = off;
    }
    if (nearest) {
        // Standing exactly on the gem leaves the target at zero, which avoids a division by zero;
        // the hero then does not wander either, and only enemies move the direction.
        if (best > 0.0f) target = *nearest / best;
    } else {
        // The angle comes from the clock and not from stored state, so the wander direction turns
        // evenly even after frames spent chasing gems.
        const float a = detail::kWanderTurn * float(elapsed);
        target = {detail::kWanderSize * std::cos(a), 0.0f, detail::kWanderSize * std::sin(a)};
        // The zone's origin maps to the ground plane with its two axes swapped and negated:
        // origin[1] gives x and origin[0] gives z.
        const glm::vec3 centre{-zone.origin[1], 0.0f, -zone.origin[0]};
        const glm::vec3 home{centre.x - hero.x, 0.0f, centre.z - hero.z};
        const float far = detail::ground_length(home);
        // A radius of 60 puts the leash at 30, and one of 200 at the cap of 40. The pull home has
        // length 1 against a wander of 0.5, so the sum always has a part toward the centre.
        if (far > std::min(zone.radius * 0.5f, detail::kLeashMost)) target += home / far;
    }
    glm::vec3 push{0.0f};
    for (const Seen& s : enemies) {
        if (s.enemy->dying) continue;
        const glm::vec3 d{hero.x - s.position.x, 0.0f, hero.z - s.position.z};
        const float len = detail::ground_length(d);
        const float r = settings.avoid_radius + s.enemy->radius;
        // The push falls evenly from `avoid_weight` at the enemy's centre to zero at r. With the
        // defaults and an enemy of radius 1, r is 8: at distance 2 the push is 6 / 8 * 3 = 2.25,
        // and below about 5.3 it outweighs a gem's pull of 1. Pushes add up, so a crowd counts for
        // more than one enemy. At 0.01 or less there is no usable direction, so that enemy is
        // skipped.
        if (len > 0.01f && len < r) push += (d / len) * ((r - len) / r) * settings.avoid_weight;
    }
    const glm::vec3 sum = target + push;
    const float len = detail::ground_length(sum);
    // Only the direction survives: target and push lengths weigh against each other but do not
    // affect speed. If they cancel exactly the result is zero instead of a division by zero.
    return len > 0.0f ? glm::vec3(sum.x / len, 0.0f, sum.z / len) : glm::vec3(0.0f);
}

// ---- systems --------------------------------------------------------------------------------------

namespace detail {

using EnemyQuery = engine::Query<const engine::Transform&, const enemies::Enemy&>;

// The entries point into the enemy components themselves, so use the list within the same system
// call and do not store it.
std::vector<Seen> seen(const EnemyQuery& enemies) {
    std::vector<Seen> out;
    for (auto [place, foe] : enemies) out.push_back(Seen{place.translation, &foe});
    return out;
}

void plan(engine::Res<engine::RealTime> time, engine::ResMut<Auto> settings, engine::Res<Selection> selection,
          engine::Query<const engine::Transform&, engine::With<hero::Hero>> heroes,
          engine::Query<const engine::Transform&, const loot::Gem&, engine::Without<hero::Hero>> gems,
          engine::Query<const engine::Transform&, const enemies::Enemy&, engine::Without<hero::Hero>> enemies) {
    glm::vec3 steer{0.0f};
    auto hero = heroes.single();
    // With idle set, or without exactly one hero, the steering stays zero, which also clears the
    // direction of an earlier frame.
    if (hero && !settings.get().idle) {
        std::vector<glm::vec3> at;
        // Only experience is sought: orbs and finds are picked up on the way, not chased.
        for (auto [g, gem] : gems)
            if (std::holds_alternative<loot::Experience>(gem.item)) at.push_back(g.translation);
        std::vector<Seen> foes;
        for (auto [place, foe] : enemies) foes.push_back(Seen{place.translation, &foe});
        const auto& [transform] = *hero;
        steer = steering(settings.get(), transform.translation, at, foes, selection->map_def(), time->elapsed_secs_f64());
    }
    // Edit access is taken only when the direction really changed.
    if (settings.get().steer != steer) settings.edit().steer = steer;
}

// What one frame of the driver works on.
struct Frame {
    engine::Commands& commands;
    Auto& a;
    float dt;
    Phase phase;
    engine::NextState<Phase>& next;
    // These stay in their resource wrappers so that each handler can choose between reading with
    // `get` and changing with `edit`.
    engine::ResMut<Selection>& selection;
    engine::ResMut<Run>& run;
    engine::ResMut<Rng>& rng;
    engine::ResMut<Offer>& offer;
    bool cover_up;
    bool hero;
};

// Works through one condition per frame: zone, class, then hero present and loading cover down.
// Each unmet condition restarts `phase_time`, so the three seconds before a run count from the
// last thing that changed.
void in_menu(Frame& f) {
    Auto& a = f.a;
    if (f.selection.get().map != a.zone_index) {
        Selection& s = f.selection.edit();
        s.map = a.zone_index;
        s.revision += 1;
        a.phase_time = 0.0f;
        return;
    }
    if (f.selection.get().class_ != std::optional<std::size_t>(a.class_index)) {
        Selection& s = f.selection.edit();
        s.class_ = a.class_index;
        // The chosen look and the list of looks belong to the class being replaced, so both are
        // emptied along with the change.
        s.look.reset();
        s.looks.clear();
        s.revision += 1;
        a.phase_time = 0.0f;
        return;
    }
    if (!f.hero || f.cover_up) {
        a.phase_time = 0.0f;
        return;
    }
    // The upper bound leaves a one-second window for the picture before the run starts.
    if (a.phase_time > 2.0f && a.phase_time < 3.0f) a.capture_once(f.commands, "menu");
    if (a.phase_time <= 3.0f) return;
    Run& run = f.run.edit();
    // When no run starts, `phase_time` is left above 3, so the next frame tries again.
    if (!hud::start_run(run, f.selection.edit())) return;
    engine::log::info(kTarget, "skarrow auto: run begins as {} at {}", run.class_->name, f.selection.get().map_def().name);
    set_up_run(a, run);
    a.find_due = !a.find_queue.empty();
    // Must come after `set_up_run`, which may move the clock: a late start at 600 puts the first
    // find at 605, not at 5.
    a.find_at = run.clock + kFindDelay;
    f.next.set(Phase::Playing);
    a.phase_time = 0.0f;
}

void in_play(Frame& f) {
    Auto& a = f.a;
    // `find_due` is only true while the queue holds something, which is what allows taking its
    // front below. The queue is not refilled, so a later run goes on with what is left.
    if (a.find_due && f.run.get().clock >= a.find_at) {
        Run& run = f.run.edit();
        const data::WeaponDef& find = *a.find_queue.front();
        a.find_queue.erase(a.find_queue.begin());
        const bool dropped = run.stash(find);
        run.banner = Banner{find.found_as(dropped), loot::kFindBannerTime};
        a.find_due = !a.find_queue.empty();
        // Stepping from the planned time, not from the current clock, keeps the spacing even: 5,
        // 20, 35 and so on.
        a.find_at += kFindEvery;
    }
    // `bag_visit` keeps further finds from restarting the countdown; they are handled in the same
    // visit.
    if (f.run.get().finds > a.finds_seen && !a.bag_visit) {
        a.bag_visit = true;
        a.bag_timer = kBagDelay;
    }
    if (a.bag_visit) {
        a.bag_timer -= f.dt;
        if (a.bag_timer <= 0.0f) {
            f.next.set(Phase::Bag);
            a.bag_visit = false;
            a.phase_time = 0.0f;
        }
    }
}

void in_bag(Frame& f) {
    Auto& a = f.a;
    // True on the one frame in which the timer passes 0.6: with frames of 0.25 s, going from 0.5
    // to 0.75.
    if (a.phase_time - f.dt <= 0.6f && 0.6f < a.phase_time) a.capture_once(f.commands, "loadout");
    if (a.phase_time <= 1.2f) return;
    Run& run = f.run.edit();
    // Noted before equipping, because each equip alters the bag. The list gives the log its
    // contents and fixes the number of equips.
    std::vector<std::string> ids;
    for (const data::WeaponDef* w : run.bag) ids.emplace_back(w->id);
    // Each equip takes the bag's first entry; a find it replaces goes to the end, behind the ones
    // still waiting, so every find that was bagged is equipped once, in bag order.
    for (std::size_t i = 0; i < ids.size(); ++i) run.equip(0);
    engine::log::info(kTarget, "skarrow auto: the loadout: bagged [{}], now wielding {} and carrying {}", joined(ids, " "),
                      hand_name(run.equipped[0]), hand_name(run.equipped[1]));
    // Marks these finds as dealt with; otherwise `in_play` would schedule another visit right
    // away.
    a.finds_seen = run.finds;
    a.bag_visit = false;
    f.next.set(Phase::Playing);
    a.phase_time = 0.0f;
}

void in_level_up(Frame& f) {
    Auto& a = f.a;
    const std::uint32_t level = f.run.get().level;
    // The level is part of the name, so levels below 4 and level 10 each get one picture for the
    // whole program.
    if (a.phase_time > 1.2f && (level < 4 || level == 10)) a.capture_once(f.commands, fmt::format("levelup-{}", level));
    if (a.phase_time <= 1.6f) return;
    // At least 1, so that n - 1 below cannot wrap around when the offer is empty.
    const std::size_t n = std::max<std::size_t>(f.offer.get().cards.size(), 1);
    // Scales the random number to a card: 0.7 with three cards gives 2.1, so index 2. The min
    // keeps a value of exactly 1.0 from pointing past the last card.
    const std::size_t index = std::min(std::size_t(double(f.rng.edit().unit()) * double(n)), n - 1);
    hud::pick(index, f.run.edit(), f.offer.edit(), f.rng.edit(), f.next);
}

void in_game_over(Frame& f) {
    if (f.a.phase_time > 1.5f) f.a.capture_once(f.commands, "over");
    // Closes the loop between runs: while the selection still matches the settings, `in_menu` has
    // nothing to choose and moves on to the next start.
    if (f.a.phase_time > 6.0f) f.next.set(Phase::Menu);
}

void after_phase(Frame& f, const EnemyQuery& enemies) {
    Auto& a = f.a;
    // Also runs down in the menu, where nothing is logged, so after a long enough stay there the
    // first frame outside it logs at once.
    a.status_timer -= f.dt;
    if (f.phase != Phase::Menu && a.status_timer <= 0.0f) {
        const std::vector<Seen> foes = seen(enemies);
        engine::log::info(kTarget, "{}", status_line(f.phase, f.run.get(), a.frames, foes));
        a.status_timer = kStatusEvery;
        a.frames = 0;
    }
    // Numbered shots are taken in every phase, menu and pause included, and need a folder; the
    // first comes after three seconds and is shot-001.
    if (!a.shots) return;
    a.shot_timer -= f.dt;
    if (a.shot_timer <= 0.0f) {
        a.shot_timer = kShotEvery;
        a.shot_count += 1;
        take_shot(f.commands, std::filesystem::path(*a.shots) / fmt::format("shot-{:03}.png", a.shot_count));
    }
}

void drive(engine::Commands commands, engine::Res<engine::RealTime> time, engine::ResMut<Auto> settings,
           engine::Res<engine::State<Phase>> phase, engine::ResMut<engine::NextState<Phase>> next,
           engine::ResMut<Selection> selection, engine::ResMut<Run> run, engine::ResMut<Rng> rng,
           engine::ResMut<Offer> offer, engine::Option<engine::Res<loading_screen::LoadingScreen>> cover,
           engine::Query<engine::Entity, engine::With<hero::Hero>> heroes, EnemyQuery enemies) {
    Auto& a = settings.edit();
    const float dt = time->delta_secs();
    // Advanced before the handlers run: `in_bag` relies on this when it subtracts dt to get the
    // previous frame's value.
    a.phase_time += dt;
    a.frames += 1;
    // A missing LoadingScreen resource counts as no cover. The frame only refers to this call's
    // parameters and must not outlive it.
    Frame f{commands, a, dt, phase->get(), next.edit(), selection, run, rng, offer, cover && (*cover)->up, !heroes.is_empty()};
    switch (f.phase) {
        case Phase::Menu: in_menu(f); break;
        case Phase::Playing: in_play(f); break;
        case Phase::Bag: in_bag(f); break;
        case Phase::LevelUp: in_level_up(f); break;
        case Phase::Paused: break;
        case Phase::GameOver: in_game_over(f); break;
    }
    after_phase(f, enemies);
}

}  // namespace detail

engine::SystemConfigs make_plan() { return engine::system<&detail::plan>("skarrow::auto::plan"); }
engine::SystemConfigs make_drive() { return engine::system<&detail::drive>("skarrow::auto::drive"); }

void install(engine::App& app, engine::SetLabel keys) {
    std::optional<Auto> settings = from_env();
    if (!settings) return;
    // Both systems take `Auto` as a required resource, so it goes in together with them or not at
    // all.
    app.insert_resource(std::move(*settings));
    app.add_systems(engine::Update, make_plan().before(quarnel_world::schedule::WorldStage::Input));
    // After `in_menu` empties the looks, `refresh_menu` still runs in the same frame and can fill
    // them for the new class.
    app.add_systems(engine::Update, make_drive().after(keys).before(engine::Label{detail::kRefreshMenu}));
}

}  // namespace quarnel_app::skarrow::auto_

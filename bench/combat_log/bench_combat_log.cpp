// The combat log's cost per message over plain formatting.
//
// Each iteration hands 5,000 combat messages of one busy frame (melee swings, spell hits and
// crits, periodic ticks, heals and spell misses between the player, a party member and 40
// creatures, all within range) to the chat-line builders, which classify both units, apply the
// range filter and queue the lines; then every queued line is composed from the interface's global
// strings with its names filled in, as the chat feed does at delivery. In the same iteration the
// same texts are made with fmt alone from the same templates (turned into fmt's syntax beforehand)
// and the same values. "ratio" is combat log time / fmt time.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include <fmt/format.h>

#include "engine/ecs/query.hpp"
#include "engine/ecs/world.hpp"
#include "engine/scene/transform.hpp"
#include "quarnel_app/interface/combat_log/chat.hpp"
#include "quarnel_app/session/net/session_world.hpp"
#include "quarnel_app/session/net/types.hpp"
#include "quarnel_app/game/target/relations.hpp"
#include "quarnel_app/game/ui_chat/combat.hpp"
#include "quarnel_app/interface/ui_chat/feed.hpp"
#include "quarnel_app/session/ui_party/group_state.hpp"
#include "quarnel_formats/spells/catalog.hpp"
#include "quarnel_protocol/messages/combat.hpp"
#include "quarnel_ui/script.hpp"

namespace combat_log_bench {

namespace chat = quarnel_app::combat_log::chat;
namespace cb = quarnel_app::ui_chat::combat;
namespace msg = quarnel_protocol::messages::combat;
namespace net = quarnel_app::net;
using quarnel_ui::script::UiScript;

// One synthetic frame of combat messages is turned into text twice, through the chat-line builders
// and composer and through direct fmt calls, and the two lists must be equal or the run aborts.
// The world, factions, spell and script host are set up once; the messages are generated once from
// their index. In each iteration the first path queues lines in a shared log, composes them and
// empties the log, then the second path formats the same messages. The wording in the Lua strings,
// the names and the literals in the fmt calls therefore have to change together.
constexpr int kMessages = 5000;
constexpr uint64_t kMe = 1, kMember = 2, kCreatures = 40;
// Creature ids carry these high bits plus a number from 1 to 40, so creature 1 differs from the
// player's id 1 although their low bits are equal.
constexpr uint64_t kCreature = 0xF130ull << 48;
constexpr uint32_t kFireball = 133;

// The order of the placeholders matters as much as the words: the periodic line takes target,
// amount, school and spell, and the fmt call for it passes its values in that order.
constexpr const char* kGlobals = R"lua(
COMBATHITSELFOTHER = "You strike %s for %d."
COMBATHITCRITSELFOTHER = "You strike %s hard for %d."
COMBATHITOTHERSELF = "%s strikes you for %d."
COMBATHITOTHEROTHER = "%s strikes %s for %d."
SPELLLOGSCHOOLSELFOTHER = "Your %s hits %s for %d %s."
SPELLLOGCRITSCHOOLSELFOTHER = "Your %s hits %s hard for %d %s."
PERIODICAURADAMAGESELFOTHER = "%s takes %d %s from your %s."
HEALEDSELFOTHER = "Your %s mends %s for %d."
SPELLMISSSELFOTHER = "Your %s misses %s."
SPELL_SCHOOL2_CAP = "Fire"
)lua";

// Failure aborts the process, as the host is made in a member initializer, where there is no
// benchmark state to report an error to.
UiScript make_host() {
    auto built = UiScript::create();
    if (!built) {
        std::fprintf(stderr, "combat_log bench: host: %s\n", built.error().message.c_str());
        std::abort();
    }
    if (auto ran = built->run(kGlobals); !ran) {
        std::fprintf(stderr, "combat_log bench: %s\n", ran.error().message.c_str());
        std::abort();
    }
    return std::move(*built);
}

// The whole id is compared before the low 16 bits are used, so creature 2 becomes "Boar 2" and not
// "Bo". Both paths call this, so both pay for making the names.
std::string unit_name(uint64_t guid) {
    return guid == kMe ? "Ann" : guid == kMember ? "Bo" : fmt::format("Boar {}", guid & 0xFFFF);
}

// The frame's messages, each with the fmt form of its line and the values that fill it.
struct Message {
    // Tells which one of the payloads below is filled; the others keep their default values.
    quarnel_protocol::events::SessionEventKind kind;
    msg::AttackerState melee;
    msg::SpellDamageLog spell;
    msg::PeriodicAuraLog periodic;
    msg::SpellHealLog heal;
    msg::SpellLogMiss miss;
};

std::vector<Message> frame() {
    using K = quarnel_protocol::events::SessionEventKind;
    std::vector<Message> out(kMessages);
    // Everything follows from the index, so the frame is the same on each run. Index 8, for
    // example, is a spell hit (8 % 6 = 2) on creature 9 for 308 with the crit bit set (8 % 4 = 0),
    // which reads "Your Fireball hits Boar 9 hard for 308 Fire."
    for (int i = 0; i < kMessages; ++i) {
        Message& m = out[i];
        const uint64_t boar = kCreature | (1 + uint64_t(i) % kCreatures);
        switch (i % 6) {
            case 0:
            case 1:
                m.kind = K::AttackerState;
                // Even cases are the player's swings and odd ones a creature's. The 0x80 bit needs
                // an index divisible by 12, so it falls on every second swing of the player and
                // never on a creature's; the fmt path relies on that and has no hard-hit form for
                // creatures.
                m.melee = {.attacker = i % 6 == 0 ? kMe : boar, .victim = i % 6 == 0 ? boar : kMe,
                           .hit_info = i % 12 == 0 ? 0x80u : 0u, .damage = 50 + uint32_t(i % 90), .victim_state = 1};
                break;
            case 2:
                m.kind = K::SpellDamageLog;
                m.spell = {.target = boar, .caster = kMe, .spell = kFireball, .damage = 300 + uint32_t(i % 200),
                           .school = 2, .hit_info = i % 4 == 0 ? 0x2u : 0u};
                break;
            case 3:
                m.kind = K::PeriodicAuraLog;
                // School 2 is what ties this line to the SPELL_SCHOOL2_CAP string and to the
                // literal "Fire" in the fmt path.
                m.periodic = {{msg::tick::Damage{40 + uint32_t(i % 20), 2, 0, 0}}, boar, kMe, kFireball};
                break;
            case 4:
                m.kind = K::SpellHealLog;
                m.heal = {.target = kMember, .caster = kMe, .spell = kFireball, .amount = 200 + uint32_t(i % 50)};
                break;
            default:
                m.kind = K::SpellLogMiss;
                m.miss = {{{boar, 1}}, kMe, kFireball};
                break;
        }
    }
    return out;
}

struct Bench {
    engine::World w;
    net::GuidIndex index;
    net::Reputations reputations;
    cb::CombatLogRanges ranges;
    quarnel_app::ui_party::GroupState group;
    quarnel_app::target::relations::Factions factions;
    quarnel_formats::spells::SpellCatalog spells;
    quarnel_app::ui_chat::feed::ChatLog log;
    // Initialized before the constructor's body runs, so the strings are already loaded when the
    // units are set up.
    UiScript host = make_host();

    Bench() {
        using quarnel_formats::factions::FactionTemplate;
        // Template 2, the creatures', names group 4 as its enemy, and template 3, that of the
        // player and the party member, belongs to group 4. The hostility is declared on the
        // creatures' side alone.
        factions.catalog.templates[2] = FactionTemplate{.faction = 200, .faction_group = 1, .enemy_group = 4};
        factions.catalog.templates[3] = FactionTemplate{.faction = 300, .faction_group = 4};
        const auto unit = [&](uint64_t guid, uint32_t type, uint32_t faction_template, uint32_t flags, float x) {
            std::vector<std::pair<uint16_t, uint32_t>> pairs{{2, type}, {35, faction_template}, {46, flags}};
            // The builders are given ids and not entities, so each spawned unit is also entered in
            // the index under its id.
            index.map[guid] = w.spawn(net::ObjectStore{net::ObjectFields::from_pairs(pairs)},
                                      engine::Transform::from_xyz(x, 0, 0));
        };
        unit(kMe, 0x19, 3, 0x8, 0);
        unit(kMember, 0x19, 3, 0x8, 3);
        // Creatures stand at x from 0 to 19 on the player's axis: number 20 and number 40 share
        // the player's spot at 0, and number 39 is 19 away.
        for (uint64_t n = 1; n <= kCreatures; ++n) unit(kCreature | n, 0x9, 2, 0, float(n % 20));
        group.own_flags = 0;
        group.roster = {{"Bo", kMember, 1, 0}};
        quarnel_formats::spells::Displays displays;
        quarnel_formats::spells::SpellDisplay fireball;
        fireball.id = kFireball;
        // This name reaches the composed lines and has to equal the "Fireball" literal of the fmt
        // path.
        fireball.name = "Fireball";
        fireball.target_flags = 0x80;
        displays.insert(kFireball, std::move(fireball));
        spells = quarnel_formats::spells::SpellCatalog::from_displays(std::move(displays));
    }

    // The frame's messages to queued lines.
    void build(const std::vector<Message>& messages) {
        using K = quarnel_protocol::events::SessionEventKind;
        // The queries, their adapters and the context are made once per batch, not per message,
        // but inside the timed part, so their cost is spread over the 5,000 messages.
        auto stores_query = w.query<const net::ObjectStore&>();
        auto poses_query = w.query<const engine::Transform&>();
        const cb::QueryStores stores(stores_query);
        const cb::QueryPoses poses(poses_query);
        const chat::Context ctx{kMe, index, reputations, ranges, group, &factions, &spells, true};
        for (const Message& m : messages) {
            switch (m.kind) {
                case K::AttackerState: chat::attacker_state(m.melee, ctx, stores, poses, log); break;
                case K::SpellDamageLog: chat::spell_damage_log(m.spell, ctx, stores, poses, log); break;
                case K::PeriodicAuraLog: chat::periodic_aura_log(m.periodic, ctx, stores, poses, log); break;
                case K::SpellHealLog: chat::spell_heal_log(m.heal, ctx, stores, poses, log); break;
                default: chat::spell_log_miss(m.miss, ctx, stores, poses, log); break;
            }
        }
    }

    // Every queued line composed with its units named, as at delivery.
    size_t compose(std::vector<std::string>& out) {
        for (auto& item : log.pending) {
            auto* combat = std::get_if<quarnel_app::ui_chat::feed::pending::Combat>(&item);
            // Entries of another kind, or without a line, are passed over here but still count in
            // the returned total.
            if (!combat || !combat->line) continue;
            cb::PendingCombat& line = *combat->line;
            // The builders leave the units as ids; the names are filled in here, just before
            // composing. The source fills the attacker's place and the target the victim's.
            line.fills.attacker = unit_name(line.source);
            line.fills.victim = unit_name(line.target);
            // A line that yields no text is dropped, so fewer lines may be shown than were queued.
            // The comparison with the fmt lines would then fail on the length.
            if (auto text = cb::compose_line(host.lua(), line.line, line.sides, line.fills))
                out.push_back(std::move(*text));
        }
        // The count is taken before the clear. Without the clear, the next iteration would compose
        // this one's lines again and the comparison would abort.
        const size_t queued = log.pending.size();
        log.pending.clear();
        return queued;
    }
};

// The same lines made with fmt from the same templates in fmt's syntax.
size_t format_alone(const std::vector<Message>& messages, std::vector<std::string>& out) {
    using K = quarnel_protocol::events::SessionEventKind;
    // Adds exactly one line per message, in message order, because the caller compares the two
    // lists element by element.
    for (const Message& m : messages) {
        switch (m.kind) {
            case K::AttackerState:
                if (m.melee.attacker == kMe)
                    out.push_back(m.melee.hit_info & 0x80
                                      ? fmt::format("You strike {} hard for {}.", unit_name(m.melee.victim), m.melee.damage)
                                      : fmt::format("You strike {} for {}.", unit_name(m.melee.victim), m.melee.damage));
                else out.push_back(fmt::format("{} strikes you for {}.", unit_name(m.melee.attacker), m.melee.damage));
                break;
            case K::SpellDamageLog:
                out.push_back(m.spell.hit_info & 0x2
                                  ? fmt::format("Your {} hits {} hard for {} {}.", "Fireball", unit_name(m.spell.target),
                                                m.spell.damage, "Fire")
                                  : fmt::format("Your {} hits {} for {} {}.", "Fireball", unit_name(m.spell.target),
                                                m.spell.damage, "Fire"));
                break;
            case K::PeriodicAuraLog: {
                // Holds because the generated periodic messages carry exactly one tick, of the
                // Damage kind; std::get would throw on another alternative.
                const auto& tick = std::get<msg::tick::Damage>(m.periodic.ticks.front());
                out.push_back(fmt::format("{} takes {} {} from your {}.", unit_name(m.periodic.target), tick.amount,
                                          "Fire", "Fireball"));
                break;
            }
            case K::SpellHealLog:
                out.push_back(fmt::format("Your {} mends {} for {}.", "Fireball", unit_name(m.heal.target), m.heal.amount));
                break;
            default:
                // The generated miss messages list a single target, so the first entry is the
                // whole message.
                out.push_back(fmt::format("Your {} misses {}.", "Fireball", unit_name(m.miss.misses.front().target)));
                break;
        }
    }
    return out.size();
}

void BM_CombatLogAgainstFmtAlone(benchmark::State& state) {
    Bench b;
    const std::vector<Message> messages = frame();
    std::vector<std::string> composed, formatted;
    // Reserving up front, with clear() keeping the capacity, leaves the growth of the two vectors
    // out of both times.
    composed.reserve(kMessages);
    formatted.reserve(kMessages);
    double log_total = 0, fmt_total = 0;
    size_t queued = 0, shown = 0;
    for (auto _ : state) {
        // Cleared before the clock starts, so freeing the previous iteration's strings is not
        // charged to either path.
        composed.clear();
        formatted.clear();
        const auto start = std::chrono::steady_clock::now();
        b.build(messages);
        queued = b.compose(composed);
        const auto middle = std::chrono::steady_clock::now();
        format_alone(messages, formatted);
        const auto end = std::chrono::steady_clock::now();
        benchmark::DoNotOptimize(composed.data());
        benchmark::DoNotOptimize(formatted.data());
        // Compared after the last clock reading, so the check costs neither side anything. It also
        // shows that both paths did the same work, without which the ratio would mean little.
        if (composed != formatted) {
            std::fprintf(stderr, "combat_log bench: the two ways made different lines (%zu, %zu)\n", composed.size(),
                         formatted.size());
            std::abort();
        }
        // Equal to the 5,000 messages whenever this point is reached, since the fmt list has one
        // line per message.
        shown = composed.size();
        const double log_seconds = std::chrono::duration<double>(middle - start).count();
        log_total += log_seconds;
        fmt_total += std::chrono::duration<double>(end - middle).count();
        // The time the library reports is the combat log's alone; the fmt time shows up just in
        // the counters.
        state.SetIterationTime(log_seconds);
    }
    // A ratio of the summed times, so longer iterations weigh more than in a mean of ratios; it is
    // 0 if no fmt time was measured.
    state.counters["ratio"] = fmt_total > 0 ? log_total / fmt_total : 0.0;
    // Seconds to nanoseconds over all messages: 0.5 s in 100 iterations is 500,000 messages, or
    // 1,000 ns each.
    state.counters["log_ns_per_message"] = 1e9 * log_total / (double(state.iterations()) * kMessages);
    state.counters["fmt_ns_per_message"] = 1e9 * fmt_total / (double(state.iterations()) * kMessages);
    state.counters["lines_queued"] = double(queued);
    state.counters["lines_shown"] = double(shown);
}

// Manual time makes the library use the value set in each iteration, so the fmt path and the
// comparison stay out of the reported time.
BENCHMARK(BM_CombatLogAgainstFmtAlone)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace combat_log_bench

BENCHMARK_MAIN();

// A small world for the combat-log chat-line tests: the player, the player's pet, a party member and
// its pet, friendly and hostile players with their pets, creatures near and far, each with its
// update fields and position; a spell table of a harmful, a helpful and a few hidden spells; and the
// lines the builders queued, read back as comparable records.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <ostream>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include <fmt/format.h>

#include "engine/ecs/query.hpp"
#include "engine/ecs/world.hpp"
#include "engine/scene/transform.hpp"
#include "quarnel_app/interface/combat_log/chat.hpp"
#include "quarnel_app/session/net/session_world.hpp"
#include "quarnel_app/session/net/types.hpp"
#include "quarnel_app/game/target/relations.hpp"
#include "quarnel_app/interface/ui_chat/feed.hpp"
#include "quarnel_app/session/ui_party/group_state.hpp"
#include "quarnel_formats/spells/catalog.hpp"

namespace combat_log_scene {

namespace chat = quarnel_app::combat_log::chat;
namespace cb = quarnel_app::ui_chat::combat;
using cb::CombatAffiliation;
using cb::DeferredName;
using cb::Fills;
using cb::LineSides;
using cb::Trailers;
using Kind = quarnel_app::ui_chat::event::ChatEventKind;
using quarnel_app::net::ObjectStore;

// Units of the scene.
constexpr uint64_t kMe = 1, kMember = 2, kFriend = 3, kEnemy = 4, kFarEnemy = 5, kStranger = 6;
// The upper 16 bits tell a creature's GUID from a pet's, and the low number keeps the units of
// each group apart. The ull suffix is needed, because shifting a 32-bit value by 48 is undefined.
constexpr uint64_t kCreatureHigh = 0xF130ull << 48, kPetHigh = 0xF140ull << 48;
constexpr uint64_t kMyPet = kPetHigh | 10, kMemberPet = kPetHigh | 11, kFriendPet = kPetHigh | 12,
                   kEnemyPet = kPetHigh | 13, kStray = kPetHigh | 14;
constexpr uint64_t kBoar = kCreatureHigh | 20, kFarBoar = kCreatureHigh | 21;
constexpr uint64_t kNobody = 99;  // not in the index: Unknown

// Spells of the table.
constexpr uint32_t kFireball = 100, kRenew = 200, kHiddenLow = 300, kHiddenHigh = 301, kNameless = 302;
// Not inserted into the table: such a spell still gives a line, with an empty name, while a hidden
// one gives none.
constexpr uint32_t kUnlisted = 999;

// Update fields: object type, unit flags, faction template, charmer and creator.
struct UnitFields {
    std::vector<std::pair<uint16_t, uint32_t>> pairs;
    UnitFields& put(uint16_t index, uint32_t value) {
        pairs.emplace_back(index, value);
        return *this;
    }
    // Splits a GUID over two neighbouring fields, low half first. For kMyPet, 0xF14000000000000A,
    // at index 14, field 14 gets 0x0000000A and field 15 gets 0xF1400000.
    UnitFields& put_guid(uint16_t index, uint64_t value) {
        return put(index, uint32_t(value)).put(uint16_t(index + 1), uint32_t(value >> 32));
    }
    // A player's type value is the creature's 0x9 plus bit 0x10; the field positions 2, 35 and 46
    // are the same for both.
    static UnitFields player(uint32_t faction_template, uint32_t flags) {
        return UnitFields{}.put(2, 0x19).put(35, faction_template).put(46, flags);
    }
    static UnitFields creature(uint32_t faction_template, uint32_t flags = 0) {
        return UnitFields{}.put(2, 0x9).put(35, faction_template).put(46, flags);
    }
    UnitFields& charmer(uint64_t guid) { return put_guid(10, guid); }
    UnitFields& creator(uint64_t guid) { return put_guid(14, guid); }
    ObjectStore store() const { return ObjectStore{quarnel_app::net::ObjectFields::from_pairs(pairs)}; }
};

constexpr uint32_t kControlled = 0x8, kPvp = 0x1000;
constexpr uint32_t kHostileTemplate = 2, kOwnTemplate = 3, kFriendlyTemplate = 4;

// Run reads the members at the time of the call, so settings, ranges and roster are changed
// between construction and run. The log is not cleared between runs.
struct Scene {
    engine::World world;
    quarnel_app::net::GuidIndex index;
    quarnel_app::net::Reputations reputations;
    cb::CombatLogRanges ranges;
    quarnel_app::ui_party::GroupState group;
    quarnel_app::target::relations::Factions factions;
    quarnel_formats::spells::SpellCatalog spells;
    quarnel_app::ui_chat::feed::ChatLog log;
    // False hands the builder a null table, although spells is still filled.
    bool with_spells = true;
    bool log_periodic = true;

    Scene() {
        using quarnel_formats::factions::FactionTemplate;
        // The enemy group 4 matches the faction group of the player's own template, which makes
        // this one hostile; the friendly template names the same 4 as its friend group.
        factions.catalog.templates[kHostileTemplate] =
            FactionTemplate{.faction = 200, .faction_group = 1, .enemy_group = 4};
        factions.catalog.templates[kOwnTemplate] = FactionTemplate{.faction = 300, .faction_group = 4};
        factions.catalog.templates[kFriendlyTemplate] =
            FactionTemplate{.faction = 400, .faction_group = 8, .friend_group = 4};

        const auto own = UnitFields::player(kOwnTemplate, kControlled);
        const auto hostile = UnitFields::player(kHostileTemplate, kControlled | kPvp);
        const auto friendly = UnitFields::player(kFriendlyTemplate, kControlled);
        // The player stands at the origin, so another unit's distance is the length of its vector:
        // the boar is at 20 yards, the far boar at 40, the stray pet at 80 and the far enemy at
        // 100.
        add(kMe, own, {0, 0, 0});
        add(kMember, hostile, {10, 0, 0});  // in the party, whatever its faction
        add(kFriend, friendly, {0, 10, 0});
        add(kEnemy, hostile, {0, 0, 10});
        add(kFarEnemy, hostile, {0, 100, 0});
        add(kStranger, friendly, {0, 0, 0});
        add(kMyPet, UnitFields::creature(kOwnTemplate, kControlled).creator(kMe), {1, 0, 0});
        add(kMemberPet, UnitFields::creature(kHostileTemplate, kControlled | kPvp).creator(kMember), {11, 0, 0});
        add(kFriendPet, UnitFields::creature(kFriendlyTemplate, kControlled).creator(kFriend), {0, 11, 0});
        add(kEnemyPet, UnitFields::creature(kHostileTemplate, kControlled | kPvp).creator(kEnemy), {0, 0, 11});
        // A pet far away with its owner.
        add(kStray, UnitFields::creature(kHostileTemplate, kControlled | kPvp).creator(kFarEnemy), {0, 0, 80});
        add(kBoar, UnitFields::creature(kHostileTemplate), {20, 0, 0});
        add(kFarBoar, UnitFields::creature(kHostileTemplate), {-40, 0, 0});

        // A roster entry counts as party only when its last value names the same subgroup. The
        // member's 0x01 matches; a raid member with 0x02 does not.
        group.own_flags = 0x01;
        group.roster = {{"Member", kMember, 1, 0x01}};

        quarnel_formats::spells::Displays displays;
        const auto spell = [&](uint32_t id, std::string name, uint32_t attributes, uint32_t target_flags) {
            quarnel_formats::spells::SpellDisplay s;
            s.id = id;
            s.name = std::move(name);
            // Every spell has a rank, so a builder that added it to the name would fail the
            // comparisons.
            s.rank = "Rank 3";
            s.attributes = attributes;
            s.target_flags = target_flags;  // 0x80 harmful, 0x100 helpful
            displays.insert(id, std::move(s));
        };
        spell(kFireball, "Fireball", 0, 0x80);
        spell(kRenew, "Renew", 0, 0x100);
        // A spell is hidden by attribute 0x80, by attribute 0x100 or by an empty name; this one
        // and the next two cover one way each.
        spell(kHiddenLow, "Trigger", 0x80, 0x80);
        spell(kHiddenHigh, "Passive proc", 0x100, 0x100);
        spell(kNameless, "", 0, 0x80);
        spells = quarnel_formats::spells::SpellCatalog::from_displays(std::move(displays));
    }

    // Spawns the entity and enters it in the index, which leads from a GUID to its entity. A
    // second call with the same GUID would replace the index entry and leave the first entity in
    // the world.
    void add(uint64_t guid, const UnitFields& fields, glm::vec3 at) {
        index.map[guid] = world.spawn(fields.store(), engine::Transform::from_xyz(at.x, at.y, at.z));
    }

    // Runs one builder over the scene's context and lookups.
    template <class Build>
    void run(Build&& build) {
        // The queries are named locals because stores and poses are built on them and have to stay
        // usable until build returns.
        auto stores_query = world.query<const ObjectStore&>();
        auto poses_query = world.query<const engine::Transform&>();
        const cb::QueryStores stores(stores_query);
        const cb::QueryPoses poses(poses_query);
        const chat::Context ctx{kMe, index, reputations, ranges, group, &factions, with_spells ? &spells : nullptr,
                                log_periodic};
        build(ctx, stores, poses, log);
    }
};

// One queued line as the tests compare it: its key for its sides, its kind, sides, units, values and
// deferred name.
struct Line {
    std::string key;
    Kind kind = Kind::CombatMiscInfo;
    LineSides sides = LineSides::OtherOther;
    uint64_t source = 0, target = 0;
    Fills fills;
    DeferredName deferred;
    // Compares every field, so a value the test did not list, such as a trailer, fails like a
    // wrong one.
    bool operator==(const Line&) const = default;
};

// googletest finds this by argument-dependent lookup, so it has to stay in the namespace of Line;
// otherwise a failed comparison would print raw bytes.
inline void PrintTo(const Line& l, std::ostream* os) {
    const auto& f = l.fills;
    std::string trailers = "none";
    if (f.trailers)
        trailers = fmt::format("{}/{}/{}/{:#x}", f.trailers->absorbed, f.trailers->resisted, f.trailers->blocked,
                               f.trailers->hit_flags);
    std::string deferred = "none";
    if (const auto* item = std::get_if<cb::ItemEntry>(&l.deferred)) deferred = fmt::format("item {}", item->entry);
    if (const auto* unit = std::get_if<cb::UnitGuid>(&l.deferred)) deferred = fmt::format("unit {:#x}", unit->guid);
    *os << fmt::format(
        "{{{} {} sides {} {:#x}->{:#x} spell '{}' named '{}' amount {} amount2 {} power {} power2 {} school {} "
        "trailers {} deferred {}}}",
        l.key, quarnel_app::ui_chat::event::event_name(l.kind), int(l.sides), l.source, l.target, f.spell, f.named,
        f.amount, f.amount2, f.power ? fmt::to_string(*f.power) : "-", f.power2 ? fmt::to_string(*f.power2) : "-",
        f.school ? fmt::to_string(int(*f.school)) : "-", trailers, deferred);
}

// Reads the queue without emptying it. An item of another type, or one with a null line, is
// reported and skipped, so it is never dereferenced and the remaining lines are still compared.
inline std::vector<Line> lines(const quarnel_app::ui_chat::feed::ChatLog& log) {
    std::vector<Line> out;
    for (const auto& item : log.pending) {
        const auto* combat = std::get_if<quarnel_app::ui_chat::feed::pending::Combat>(&item);
        if (!combat || !combat->line) {
            ADD_FAILURE() << "a chat-log item that is not a combat line";
            continue;
        }
        const auto& p = *combat->line;
        EXPECT_EQ(p.attempts, 0u);
        out.push_back({cb::line_key(p.line, p.sides), p.kind, p.sides, p.source, p.target, p.fills, p.deferred});
    }
    return out;
}

// The values of a line, set field by field.
struct F {
    Fills f;
    F& spell(std::string text) { return f.spell = std::move(text), *this; }
    F& named(std::string text) { return f.named = std::move(text), *this; }
    F& power(uint32_t p) { return f.power = p, *this; }
    F& power2(uint32_t p) { return f.power2 = p, *this; }
    F& amount(int64_t n) { return f.amount = n, *this; }
    F& amount2(int64_t n) { return f.amount2 = n, *this; }
    F& trailers(Trailers t) { return f.trailers = t, *this; }
    F& school(uint8_t s) { return f.school = s, *this; }
    // Lets a chain such as F().amount(5) stand wherever Fills is expected. The setters can be
    // chained because the comma operator makes each return the object itself.
    operator Fills() const { return f; }
};

}  // namespace combat_log_scene

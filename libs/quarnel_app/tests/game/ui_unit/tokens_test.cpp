// The unit tokens over a small raid: the player in sub-group 1 with members of sub-groups 1 and 2
// (one out of view), a wolf, pets, a hover and a selection; what each token names, and the
// stricter player lookup of the follow and trade requests.
#include "quarnel_app/game/ui_unit/tokens.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "engine/ecs/observer.hpp"
#include "engine/ecs/world.hpp"
#include "quarnel_app/session/net/types.hpp"
#include "quarnel_app/game/target/state.hpp"
#include "quarnel_app/session/ui_party/group_state.hpp"
#include "quarnel_app/game/ui_pet/bar.hpp"

namespace quarnel_app::ui_unit::tokens_test {
namespace {

namespace qnet = quarnel_app::net;
using Pairs = std::vector<std::pair<uint16_t, uint32_t>>;

constexpr uint64_t kMe = 0x10, kBob = 0x11, kCid = 0x12, kDan = 0x13, kEve = 0x14, kGone = 0x99;
constexpr uint64_t kWolf = 0xF130000123000001ull;
constexpr uint64_t kMyPet = 0xF140000000000001ull, kBobPet = 0xF140000000000002ull, kEvePet = 0xF140000000000003ull;

// A player (type mask 0x19) or a creature (0x09) with its target and pet.
Pairs unit(uint64_t guid, bool player, uint64_t target = 0, uint64_t pet = 0) {
    return {{0, uint32_t(guid)},   {1, uint32_t(guid >> 32)},  {2, player ? 0x19u : 0x09u},
            {8, uint32_t(pet)},    {9, uint32_t(pet >> 32)},   {16, uint32_t(target)},
            {17, uint32_t(target >> 32)}};
}

struct TokenWorld {
    engine::World w;
    std::optional<engine::Entity> me;

    TokenWorld() {
        w.init_resource<qnet::GuidIndex>();
        w.init_resource<ui_pet::PetBar>();
        w.init_resource<target::Hovered>();
        w.init_resource<target::HoveredObject>();
        w.init_resource<target::Selection>();
        auto& group = w.init_resource<ui_party::GroupState>();
        group.group_type = 1;
        group.own_flags = 0x81;  // sub-group 1, raid assistant
        // Server order; Eve's assistant bit is not part of her sub-group.
        group.roster = {{"Cid", kCid, 1, 0x02}, {"Bob", kBob, 1, 0x01}, {"Eve", kEve, 1, 0x81}, {"Dan", kDan, 1, 0x01}};
        group.member_stats[kEve].status = 1;
        group.member_stats[kEve].pet_guid = kEvePet;
        me = put(kMe, unit(kMe, true, kWolf));
        w.insert(*me, qnet::SelfPlayer{});
        put(kBob, unit(kBob, true, kGone, kBobPet));
        put(kCid, unit(kCid, true));
        put(kDan, unit(kDan, true));
        put(kWolf, unit(kWolf, false));
        put(kBobPet, unit(kBobPet, false));
        put(kEvePet, unit(kEvePet, false));
    }
    engine::Entity put(uint64_t guid, Pairs pairs) {
        const auto e = w.spawn(qnet::Guid{guid}, qnet::ObjectStore{qnet::ObjectFields::from_pairs(pairs)});
        w.res_mut<qnet::GuidIndex>()->map[guid] = e;
        return e;
    }
    engine::Entity entity(uint64_t guid) { return *w.res<qnet::GuidIndex>()->find(guid); }
    void select(uint64_t guid) { *w.res_mut<target::Selection>() = {guid, std::nullopt, entity(guid)}; }

    // The GUID the token names, 0 for nothing; the entity must be the one the GUID index holds.
    uint64_t resolve(const std::string& token) {
        std::optional<TokenUnit> got;
        const auto id = w.register_system(
            "resolve", [&](UnitTokens tokens, engine::Res<target::Selection> sel) { got = tokens.resolve(token, *sel); });
        EXPECT_TRUE(w.run_system(id));
        w.unregister_system(id);
        if (!got) return 0;
        EXPECT_EQ(got->first, entity(got->second)) << token;
        return got->second;
    }
};

struct Case {
    const char* token;
    uint64_t want;
};

void check(TokenWorld& t, std::initializer_list<Case> cases, const char* setting) {
    for (const Case& c : cases) EXPECT_EQ(t.resolve(c.token), c.want) << setting << ": " << c.token;
}

TEST(UnitTokens, ResolveBaseTokensInARaid) {
    TokenWorld t;
    t.select(kBob);
    check(t,
          {
              {"player", kMe},
              {"PLAYER", kMe},
              {"Target", kBob},
              {"npc", 0},  // fed under its own token, never resolved here
              {"", 0},
              {"nobody", 0},
              {"playerx", 0},  // malformed
              // The own sub-group in server order: Cid is in sub-group 2, Eve out of view.
              {"party1", kBob},
              {"party2", 0},
              {"party3", kDan},
              {"party4", 0},
              {"party0", 0},
              {"party", 0},
              {"party5", 0},
              // Party pets: Bob's from his fields; Eve's from her statistics while she is online.
              {"PartyPet1", kBobPet},
              {"partypet2", kEvePet},
              {"partypet3", 0},
              // The raid order: the player first, then the roster as the server sent it.
              {"raid1", kMe},
              {"raid2", kCid},
              {"raid3", kBob},
              {"raid4", 0},
              {"raid5", kDan},
              {"raid6", 0},
              {"raidpet3", kBobPet},
              {"raidpet4", kEvePet},
          },
          "raid");

    // An offline owner keeps the raid pet, not the party pet.
    t.w.res_mut<ui_party::GroupState>()->member_stats[kEve].status = 0;
    check(t, {{"partypet2", 0}, {"raidpet4", kEvePet}}, "Eve offline");

    // In a plain party the raid tokens name nothing; the party tokens keep the sub-group rule.
    t.w.res_mut<ui_party::GroupState>()->group_type = 0;
    check(t, {{"raid1", 0}, {"raid3", 0}, {"raidpet3", 0}, {"party1", kBob}}, "party");
}

TEST(UnitTokens, TargetSuffixesFollowEachUnitsOwnTarget) {
    TokenWorld t;
    t.select(kBob);
    check(t,
          {
              {"playertarget", kWolf},     // the player's own target field, not the selection
              {"PlayerTargetTarget", 0},   // the wolf targets nothing
              {"targettarget", 0},         // Bob targets an object out of view
              {"party3target", 0},         // Dan targets nothing
              {"targettarge", 0},          // malformed
          },
          "chains");
    t.put(kGone, unit(kGone, true, kMe));
    check(t, {{"targettarget", kGone}, {"targettargettarget", kMe}, {"targettargettargettarget", kWolf}},
          "the object came into view");
    t.w.res_mut<target::Selection>()->target.reset();
    t.w.res_mut<target::Selection>()->entity.reset();
    check(t, {{"target", 0}, {"targettarget", 0}}, "nothing selected");
}

TEST(UnitTokens, MouseoverAndPet) {
    TokenWorld t;
    *t.w.res_mut<target::Hovered>() = {kWolf, std::nullopt, t.entity(kWolf), std::nullopt, 10.0f, false};
    check(t, {{"mouseover", kWolf}, {"mouseovertarget", 0}}, "a unit hovered");
    const auto post = t.put(0xF110000000000001ull, {});
    *t.w.res_mut<target::HoveredObject>() = {0xF110000000000001ull, post, 5.0f};
    check(t, {{"mouseover", 0}}, "a nearer game object in front");
    t.w.res_mut<target::HoveredObject>()->distance = 20.0f;
    check(t, {{"mouseover", kWolf}}, "the game object behind");
    t.w.remove_resource<target::HoveredObject>();
    t.w.res_mut<target::Hovered>()->distance = 30.0f;
    check(t, {{"mouseover", kWolf}}, "no game-object resource");

    check(t, {{"pet", 0}}, "no pet");
    t.w.res_mut<ui_pet::PetBar>()->pet_guid = kMyPet;
    check(t, {{"pet", 0}}, "the pet's object is not yet known");
    t.put(kMyPet, unit(kMyPet, false, kWolf));
    check(t, {{"pet", kMyPet}, {"PETTARGET", kWolf}}, "the pet in view");
}

TEST(PlayerTokenGuid, LowerCaseTargetAndPartyNumbersOnly) {
    ui_party::GroupState group;
    group.own_flags = 0x01;
    group.roster = {{"Cid", kCid, 1, 0x02}, {"Bob", kBob, 1, 0x01}, {"Dan", kDan, 1, 0x81}};
    const target::Selection player{kBob, std::nullopt, std::nullopt};
    const target::Selection creature{kWolf, std::nullopt, std::nullopt};
    const target::Selection none{};
    struct Row {
        const char* token;
        const target::Selection& selection;
        std::optional<uint64_t> want;
    } rows[] = {
        {"target", player, kBob},
        {"target", creature, std::nullopt},
        {"target", none, std::nullopt},
        {"Target", player, std::nullopt},
        {"player", player, std::nullopt},
        {"party1", none, kBob},
        {"party+2", none, kDan},  // the sub-group ignores the assistant bit
        {"party02", none, kDan},
        {"party3", none, std::nullopt},
        {"party5", none, std::nullopt},
        {"party0", none, std::nullopt},
        {"party", none, std::nullopt},
        {"party-1", none, std::nullopt},
        {"party1 ", none, std::nullopt},
        {"party18446744073709551617", none, std::nullopt},  // overflows
        {"PARTY1", none, std::nullopt},
        {"partypet1", none, std::nullopt},
    };
    for (const Row& r : rows)
        EXPECT_EQ(player_token_guid(r.token, r.selection, &group), r.want) << r.token;
    EXPECT_EQ(player_token_guid("party1", none, nullptr), std::nullopt);
}

}  // namespace
}  // namespace quarnel_app::ui_unit::tokens_test

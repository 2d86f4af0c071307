// The reaction ladder and the relations built on it, over a small faction catalog made in place.
#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

#include "quarnel_app/game/target/relations.hpp"

namespace game_target_relations_test_file {

namespace {

namespace rel = quarnel_app::target::relations;
using quarnel_app::net::ObjectFields;
using quarnel_app::net::Reputations;

// Update fields built a field at a time.
struct Fields {
    // Kept in call order and turned into fields only by build().
    std::vector<std::pair<uint16_t, uint32_t>> pairs;
    // Returns the same object so that calls chain. On a temporary the reference lasts until the
    // end of the full expression, which is enough because build() returns its result by value.
    Fields& set(uint16_t index, uint32_t value) {
        pairs.emplace_back(index, value);
        return *this;
    }
    // A guid takes two neighbouring fields, low half first: guid(188, 0x77) writes 0x77 to field
    // 188 and 0 to field 189.
    Fields& guid(uint16_t index, uint64_t value) { return set(index, uint32_t(value)).set(index + 1, uint32_t(value >> 32)); }
    Fields& type(uint32_t mask) { return set(2, mask); }
    Fields& unit_flags(uint32_t f) { return set(46, f); }
    Fields& player_flags(uint32_t f) { return set(190, f); }
    Fields& faction(uint32_t t) { return set(35, t); }
    Fields& race(uint8_t r) { return set(36, r); }
    // The team alone does not make a duel; the arbiter guid in fields 188 and 189 has to match on
    // both sides as well.
    Fields& duel(uint32_t team, uint64_t arbiter) { return set(196, team).guid(188, arbiter); }
    ObjectFields build() const { return ObjectFields::from_pairs(pairs); }
};

// The player mask is the unit mask plus bit 0x10, so a player also counts as a unit.
constexpr uint32_t kUnitType = 0x9, kPlayerType = 0x19;
// Templates: 1 a reputation faction (index 2, +500 for race 1); 2 hostile to the player's
// template 3; 4 friendly to it.
constexpr uint32_t kRepTemplate = 1, kHostileTemplate = 2, kPlayerTemplate = 3, kFriendTemplate = 4;

rel::Factions catalog() {
    using quarnel_formats::factions::FactionInfo;
    using quarnel_formats::factions::FactionTemplate;
    // Group masks are matched one way, from one template's friend or enemy mask to the other's
    // faction_group. Template 2 has enemy mask 4 and the player's group is 4, so 2 is hostile to
    // the player, while template 3 names no enemies and stays neutral towards 2.
    rel::Factions f;
    auto& c = f.catalog;
    c.templates[kRepTemplate] = FactionTemplate{.faction = 100, .faction_group = 2};
    c.templates[kHostileTemplate] = FactionTemplate{.faction = 200, .faction_group = 1, .enemy_group = 4};
    c.templates[kPlayerTemplate] = FactionTemplate{.faction = 300, .faction_group = 4};
    c.templates[kFriendTemplate] = FactionTemplate{.faction = 400, .faction_group = 8, .friend_group = 4};
    FactionInfo rep;
    // The index picks the entry in the received reputation list, so tests must place the standing
    // at position 2.
    rep.reputation_index = 2;
    // Race 1 is bit 0 of the mask, which gives viewers of race 1 the base of 500.
    rep.race_masks[0] = 0x1;
    rep.base[0] = 500;
    c.factions[100] = rep;
    // Read only for corpses here, which carry a race instead of a faction template.
    c.race_templates[1] = kPlayerTemplate;
    return f;
}

// Bit 0x8 marks the viewer as player-controlled. The PvP bit 0x1000 is left out, so tests that
// need it set it on the other unit.
ObjectFields me() { return Fields{}.type(kPlayerType).unit_flags(0x8).faction(kPlayerTemplate).race(1).build(); }

// The list ends right at the given index. Entries before it are default ones, and a reputation
// with a higher index counts as not received.
Reputations standing_at(size_t index, int32_t standing, uint8_t flags = 0) {
    Reputations r;
    r.entries.resize(index + 1);
    r.entries[index] = {flags, standing};
    return r;
}

TEST(TargetReactionLadder, ReputationTotalsFallOnTheirRungs) {
    const auto factions = catalog();
    const ObjectFields viewer = me();
    const ObjectFields unit = Fields{}.type(kUnitType).faction(kRepTemplate).build();
    struct Case {
        int32_t total;
        uint8_t rung;
    };
    // Each threshold is tested on both sides, and the lower bound of a rung belongs to it: 2999 is
    // rung 3 and 3000 is rung 4. The outermost rungs have no further limit.
    const Case cases[] = {{-6001, 0}, {-6000, 1}, {-3001, 1}, {-3000, 2}, {-1, 2},     {0, 3},     {2999, 3},
                          {3000, 4},  {8999, 4},  {9000, 5},  {20999, 5}, {21000, 6}, {400000, 6}};
    for (const auto& c : cases) {
        // The base reputation of the viewer's race counts into the total.
        const Reputations reps = standing_at(2, c.total - 500);
        // For a total of 3000 the list holds 2500, and the race's base of 500 lifts it onto rung
        // 4.
        EXPECT_EQ(rel::ring_reaction(&factions, reps, &unit, &viewer), c.rung) << c.total;
        // The player's side ignores the amount and stays friendly even at -6001; only the war flag
        // changes it.
        EXPECT_EQ(rel::reaction_from_player(&factions, reps, &unit, &viewer), 4) << c.total;
    }
    // Past the received list: standing 0 plus the base for the ring, friendly from the player's side.
    const Reputations short_list = standing_at(0, -40000);
    // The -40000 sits at index 0 and is not looked at. Index 2 is missing, so the total is 0 +
    // 500, on rung 3.
    EXPECT_EQ(rel::ring_reaction(&factions, short_list, &unit, &viewer), 3);
    EXPECT_EQ(rel::reaction_from_player(&factions, short_list, &unit, &viewer), 4);
    EXPECT_EQ(rel::at_war_with(&factions, short_list, 100), false);
    // At war: hostile from the player's side whatever the standing.
    const Reputations war = standing_at(2, 30000, 0x02);
    EXPECT_EQ(rel::reaction_from_player(&factions, war, &unit, &viewer), 1);
    EXPECT_EQ(rel::at_war_with(&factions, war, 100), true);
    // Faction 200 has a template but no faction entry, so there is no answer at all, which differs
    // from a plain false.
    EXPECT_EQ(rel::at_war_with(&factions, war, 200), std::nullopt);
    // Without a reputation: the templates' own reactions, each side's from its own lists.
    const ObjectFields hostile = Fields{}.type(kUnitType).faction(kHostileTemplate).build();
    // The unit's enemy mask 4 meets the viewer's group 4 and gives 1. In the other direction the
    // viewer's template lists no enemies and gives 3.
    EXPECT_EQ(rel::ring_reaction(&factions, {}, &hostile, &viewer), 1);
    EXPECT_EQ(rel::reaction_from_player(&factions, {}, &hostile, &viewer), 3);
    const ObjectFields unknown = Fields{}.type(kUnitType).faction(999).build();
    // A template id absent from the catalog and a null unit both fall back to neutral.
    EXPECT_EQ(rel::ring_reaction(&factions, {}, &unknown, &viewer), 3);
    EXPECT_EQ(rel::ring_reaction(&factions, {}, nullptr, &viewer), 3);
}

TEST(TargetReactionLadder, DuelsDecideBetweenPlayers) {
    const auto factions = catalog();
    // All the players share template 3, which has no enemy group, so hostility between them can
    // only come from the duel fields.
    const auto player = [](uint32_t team, uint64_t arbiter) {
        return Fields{}.type(kPlayerType).unit_flags(0x8).faction(kPlayerTemplate).race(1).duel(team, arbiter).build();
    };
    const ObjectFields viewer = player(1, 0x77);
    const ObjectFields mate = player(1, 0x77), foe = player(2, 0x77);
    // Being on the same team still counts as engaged; the teams only decide between friendly and
    // hostile.
    EXPECT_EQ(rel::duel_rung(&mate, &viewer).kind, rel::DuelRung::Kind::Engaged);
    EXPECT_EQ(rel::ring_reaction(&factions, {}, &mate, &viewer), 4);
    EXPECT_EQ(rel::reaction_from_player(&factions, {}, &mate, &viewer), 4);
    EXPECT_EQ(rel::ring_reaction(&factions, {}, &foe, &viewer), 1);
    EXPECT_EQ(rel::reaction_from_player(&factions, {}, &foe, &viewer), 1);
    // No PvP bit: the engaged duel alone makes the opponent attackable.
    EXPECT_TRUE(rel::can_attack_from_player(&factions, {}, &foe, &viewer, true));
    EXPECT_FALSE(rel::can_attack_from_player(&factions, {}, &mate, &viewer, true));
    // A viewer arbiter of 0 is a mismatch even when the unit's is 0 too.
    const ObjectFields loose_viewer = player(1, 0), loose_foe = player(2, 0);
    EXPECT_EQ(rel::duel_rung(&loose_foe, &loose_viewer).kind, rel::DuelRung::Kind::ArbiterMismatch);
    EXPECT_FALSE(rel::can_attack_from_player(&factions, {}, &loose_foe, &loose_viewer, true));
    // Team 0 means no team, and it is reported as such even though the arbiters agree.
    const ObjectFields no_team = player(0, 0x77);
    EXPECT_EQ(rel::duel_rung(&no_team, &viewer).kind, rel::DuelRung::Kind::NoTeam);
    const ObjectFields npc = Fields{}.type(kUnitType).build();
    // The viewer is the second argument and fills own, while the first argument fills target. The
    // npc lacks bit 0x8, hence 1 and 0.
    const auto not_controlled = rel::duel_rung(&npc, &viewer);
    EXPECT_EQ(not_controlled.kind, rel::DuelRung::Kind::NotPlayerControlled);
    EXPECT_EQ(not_controlled.own, 1u);
    EXPECT_EQ(not_controlled.target, 0u);
    // Each rung's debug form names its variant and that variant's own fields.
    EXPECT_EQ(rel::duel_rung_debug(not_controlled), "NotPlayerControlled { own: true, target: false }");
    EXPECT_EQ(rel::duel_rung_debug(rel::duel_rung(&no_team, &viewer)), "NoTeam { own: 1, target: 0 }");
    EXPECT_EQ(rel::duel_rung_debug(rel::duel_rung(&loose_foe, &loose_viewer)), "ArbiterMismatch { own: 0, target: 0 }");
    // The rank is the reaction itself: teams 1 and 2 differ, so it is 1, the value ring_reaction
    // gives for the same pair.
    EXPECT_EQ(rel::duel_rung_debug(rel::duel_rung(&foe, &viewer)), "Engaged { rank: 1, own_team: 1, target_team: 2 }");
    // Both in free-for-all PvP: hostile, and attackable.
    const ObjectFields ffa_viewer = Fields{}.type(kPlayerType).unit_flags(0x8).player_flags(0x80).build();
    const ObjectFields ffa_unit = Fields{}.type(kPlayerType).unit_flags(0x8).player_flags(0x80).build();
    // Without factions the usual answer is neutral 3, so the 1 can only come from the free-for-all
    // bit 0x80 on both players.
    EXPECT_EQ(rel::ring_reaction(nullptr, {}, &ffa_unit, &ffa_viewer), 1);
    EXPECT_TRUE(rel::can_attack_from_player(nullptr, {}, &ffa_unit, &ffa_viewer, true));
}

TEST(TargetReactionLadder, GhostsAreSparedOnlyAsPlayers) {
    const auto factions = catalog();
    const ObjectFields viewer = me();
    const ObjectFields ghost =
        Fields{}.type(kPlayerType).unit_flags(0x8 | 0x1000).player_flags(0x10).faction(kHostileTemplate).build();
    // The hostile template and the PvP bit would allow the attack, and bit 0x10 of the player
    // flags alone prevents it, as the living twin below shows. The player-side check with a last
    // argument of false accepts the same ghost.
    EXPECT_FALSE(rel::can_attack(&ghost, &factions, {}, &viewer));
    EXPECT_TRUE(rel::can_attack_from_player(&factions, {}, &ghost, &viewer, false));
    const ObjectFields living = Fields{}.type(kPlayerType).unit_flags(0x8 | 0x1000).faction(kHostileTemplate).build();
    EXPECT_TRUE(rel::can_attack(&living, &factions, {}, &viewer));
}

TEST(TargetReactionLadder, AssistingFollowsTheOwnersPvpBit) {
    const auto factions = catalog();
    const ObjectFields viewer = me();
    const ObjectFields pvp_owner = Fields{}.type(kPlayerType).unit_flags(0x8 | 0x1000).build();
    const ObjectFields calm_owner = Fields{}.type(kPlayerType).unit_flags(0x8).build();
    // Answers null for a guid it does not know, which sends can_assist back to the unit's own
    // flags.
    const auto owners = [&](uint64_t guid) -> const ObjectFields* {
        if (guid == 0x10) return &pvp_owner;
        if (guid == 0x11) return &calm_owner;
        return nullptr;
    };
    // Template 4 is friendly to the viewer, so the cases differ only in owner and flags. The
    // owner's guid goes into field 14, and leaving it out differs from naming an owner that cannot
    // be found.
    const auto friend_made_by = [](std::optional<uint64_t> owner, uint32_t flags) {
        Fields f;
        f.type(kUnitType).unit_flags(flags).faction(kFriendTemplate);
        if (owner) f.guid(14, *owner);
        return f.build();
    };
    struct Case {
        std::optional<uint64_t> owner;
        uint32_t flags;
        bool assist;
    };
    const Case cases[] = {
        {std::nullopt, 0, false},        // friendly, no PvP bit, no owner
        {0x10, 0, true},                 // created by a PvP-flagged owner
        {0x11, 0x1000, false},           // a found owner decides over the unit's own bit
        {0x99, 0x1000, true},            // an owner not found: the unit's own bit
        {std::nullopt, 0x8, true},       // player-controlled
        {0x10, 0x2000000, false},        // not selectable
    };
    for (const auto& c : cases) {
        // For owner 0x11 the lookup finds a player without the PvP bit, so the unit's own 0x1000
        // does not help and the answer is no.
        const ObjectFields unit = friend_made_by(c.owner, c.flags);
        EXPECT_EQ(rel::can_assist(&unit, &factions, {}, &viewer, owners), c.assist)
            << std::hex << c.owner.value_or(0) << " " << c.flags;
    }
    // A hostile unit is never assisted.
    const ObjectFields hostile = Fields{}.type(kUnitType).unit_flags(0x8).faction(kHostileTemplate).build();
    // Bit 0x8 was enough for the friendly unit without an owner, so here the reaction is what
    // refuses.
    EXPECT_FALSE(rel::can_assist(&hostile, &factions, {}, &viewer, owners));
}

TEST(TargetReactionLadder, WithoutFactionsEverythingIsNeutral) {
    const ObjectFields viewer = me();
    // Lacks bit 0x8, which moves the attack limit from 4 to 2 against units that are not
    // player-controlled either.
    const ObjectFields npc_viewer = Fields{}.type(kUnitType).build();
    struct Case {
        uint32_t unit_flags;
        const ObjectFields* viewer;
        bool attack;
    };
    const Case cases[] = {
        {0, &viewer, true},              // neutral (3) is below 4
        {0, &npc_viewer, false},         // two units that are not player-controlled: 3 is not below 2
        {0x8, &viewer, false},           // both player-controlled, no PvP, duel or free-for-all
        {0x8 | 0x1000, &viewer, true},   // ... with the PvP bit
        {0x2, &viewer, false},
        {0x80, &viewer, false},
        {0x10000, &viewer, false},
        {0x100000, &viewer, false},
        {0x2000000, &viewer, false},
        {0x100, &viewer, false},         // not attackable by a player-controlled viewer
        {0x200, &npc_viewer, false},     // not attackable by a viewer that is not
    };
    for (const auto& c : cases) {
        // Field 147 is nonzero in every case, so a refusal to attack comes from the flags and the
        // viewer.
        const ObjectFields unit = Fields{}.type(kUnitType).unit_flags(c.unit_flags).set(147, 1).build();
        EXPECT_EQ(rel::ring_reaction(nullptr, {}, &unit, c.viewer), 3);
        EXPECT_EQ(rel::can_attack_from_player(nullptr, {}, &unit, c.viewer, false), c.attack) << std::hex << c.unit_flags;
        // Neutral is not friendly enough to assist, whichever flags are set. The owner lookup is
        // left empty.
        EXPECT_FALSE(rel::can_assist(&unit, nullptr, {}, c.viewer, {}));
    }
    const ObjectFields vendor = Fields{}.type(kUnitType).set(147, 0x80).build();
    // A neutral reaction does not stand in the way of interaction, but a unit with nothing in
    // field 147 offers none, as the mute one shows.
    EXPECT_TRUE(rel::can_interact(&vendor, nullptr, {}, &viewer));
    const ObjectFields mute = Fields{}.type(kUnitType).build();
    EXPECT_FALSE(rel::can_interact(&mute, nullptr, {}, &viewer));
    EXPECT_FALSE(rel::can_attack_from_player(nullptr, {}, nullptr, &viewer, false));
}

TEST(TargetReactionLadder, SelectabilityAndCooperation) {
    const auto factions = catalog();
    const ObjectFields viewer = me();
    struct Case {
        ObjectFields unit;
        // The viewer's own guid, compared with the creator in field 14. It lets a player select
        // its own creation despite bit 0x2000000; with no guid known the exception cannot apply.
        std::optional<uint64_t> self;
        bool selectable;
    };
    const Case cases[] = {
        {Fields{}.type(kUnitType).build(), 0x1, true},
        {Fields{}.type(0x21).build(), 0x1, false},                              // a game object
        {Fields{}.unit_flags(0).build(), 0x1, true},                             // type not known yet
        {Fields{}.type(kUnitType).unit_flags(0x2000000).guid(14, 0x1).build(), 0x1, true},
        {Fields{}.type(kUnitType).unit_flags(0x2000000).guid(14, 0x2).build(), 0x1, false},
        {Fields{}.type(kUnitType).unit_flags(0x2000000).guid(14, 0x1).build(), std::nullopt, false},
    };
    for (size_t i = 0; i < std::size(cases); ++i)
        EXPECT_EQ(rel::is_selectable(&cases[i].unit, cases[i].self), cases[i].selectable) << i;
    // A null unit counts as selectable, in contrast to the attack check, which refuses null.
    EXPECT_TRUE(rel::is_selectable(nullptr, std::nullopt));

    // The viewer is told apart by address, not by content: ally below has equal fields in another
    // object and is accepted.
    EXPECT_FALSE(rel::can_cooperate_with_player(&factions, &viewer, &viewer));
    const ObjectFields ally = me();
    EXPECT_TRUE(rel::can_cooperate_with_player(&factions, &ally, &viewer));
    const ObjectFields charmed = Fields{}.type(kPlayerType).faction(kPlayerTemplate).guid(10, 0x5).build();
    EXPECT_FALSE(rel::can_cooperate_with_player(&factions, &charmed, &viewer));
    // Template 3 is found through field 35, and its faction_group is 4.
    EXPECT_EQ(rel::faction_group_mask(&factions, &ally), 4u);
    // The corpse's race (field 32, byte 1) names the template its friendliness is read from.
    const ObjectFields corpse = Fields{}.set(32, 1u << 8).build();
    EXPECT_FALSE(rel::corpse_friendly(&corpse, &factions, &viewer));
    auto friendly = catalog();
    // Race 1 now leads to template 4, whose friend mask 4 contains the viewer's group, so the same
    // corpse turns friendly.
    friendly.catalog.race_templates[1] = kFriendTemplate;
    EXPECT_TRUE(rel::corpse_friendly(&corpse, &friendly, &viewer));
    EXPECT_FALSE(rel::corpse_friendly(&corpse, nullptr, &viewer));
}

TEST(TargetReactionLadder, VendorDiscountsWidenSinglePrecisionSteps) {
    const auto factions = catalog();
    // 30000 plus the base of 500 is above 21000 and lands on the top rung.
    const Reputations revered = standing_at(2, 30000);
    const auto vendor = Fields{}.type(kUnitType).unit_flags(0x1000).faction(kRepTemplate).build();
    const auto viewer_of_rank = [](uint8_t rank) {
        // The rank is the highest byte of field 195, so rank 8 is stored as 0x08000000. Race 1 is
        // needed for the reputation base.
        return Fields{}.type(kPlayerType).unit_flags(0x8).race(1).set(195, uint32_t(rank) << 24).build();
    };
    const ObjectFields rank8 = viewer_of_rank(8), rank6 = viewer_of_rank(6), rank5 = viewer_of_rank(5);
    EXPECT_EQ(rel::vendor_price_discount(&factions, revered, &vendor, &rank8), 0.20000000298023224);
    // The steps are floats, 0.1f for standing and 0.05f for rank 6, each widened to double before
    // the addition. Adding them as floats would round to 0.15000000596046448 and fail this exact
    // comparison.
    EXPECT_EQ(rel::vendor_price_discount(&factions, revered, &vendor, &rank6), 0.15000000223517418);
    // Rank 5 adds nothing, which leaves the step for standing alone.
    EXPECT_EQ(rel::vendor_price_discount(&factions, revered, &vendor, &rank5), 0.10000000149011612);
    // With no standings received the total is just the 500 base, on rung 3, and no discount is
    // given.
    EXPECT_EQ(rel::vendor_price_discount(&factions, {}, &vendor, &rank5), 0.0);
}

}  // namespace
}  // namespace game_target_relations_test_file

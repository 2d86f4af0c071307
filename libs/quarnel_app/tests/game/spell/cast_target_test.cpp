/*
 * Checks how a spell cast finds its target, from the spell's mask and the current selection down
 * to the distance check. The first tests feed hand-built unit stores and relation callbacks
 * straight into the resolver and its binding gates. Later ones cover the group roster behind the
 * party and raid rules, the reach and speed facts behind the range refusals, and the context that
 * gathers these inputs from an ECS world. The last follows the auto-self-cast setting, one of the
 * resolver's inputs, from a cvar event into its resource.
 */
#include "quarnel_app/game/spell/cast_target.hpp"

#include <gtest/gtest.h>

#include "engine/app/app.hpp"
#include "engine/ecs/observer.hpp"
#include "engine/ecs/world.hpp"
#include "engine/scene/transform.hpp"
#include "quarnel_app/session/cvars/store.hpp"
#include "quarnel_app/session/net/motion/modes.hpp"
#include "quarnel_app/session/names/names.hpp"
#include "quarnel_app/session/net/types.hpp"
#include "quarnel_app/game/player/player.hpp"
#include "quarnel_app/game/target/state.hpp"
#include "quarnel_app/session/spell/mods.hpp"
#include "quarnel_app/game/spell/validator.hpp"
#include "quarnel_formats/spells/display.hpp"
#include "quarnel_protocol/messages/fields.hpp"

namespace quarnel_app::spell::cast_target {
namespace {

using Outcome = CastTargetOutcome;
// kSword needs more than 32 bits on purpose: the context test stores it as two 32-bit fields, low
// half 1 and high half 0x40000000, and expects the joined value back.
constexpr uint64_t kMe = 0x10, kFriend = 0x20, kFoe = 0xF130000000100030ull, kSword = 0x4000000000000001ull;

// Fills just the id, the mask and the first effect's implicit target. The other members keep their
// defaults, so a test that needs an attribute, family or creature-type mask sets it on the
// returned copy.
SpellDisplay spell(uint32_t target_mask, uint32_t implicit = 0) {
    SpellDisplay s;
    s.id = 1;
    s.target_flags = target_mask;
    s.effect_targets_a[0] = implicit;
    return s;
}

constexpr uint32_t kHostileFaction = 99;

// A unit's store: alive with 100 health unless dead, player-controlled when asked.
ObjectFields unit(bool alive = true, uint32_t flags = 0, uint32_t faction = 1) {
    // Field 22 is current health and 28 the maximum. A dead unit keeps its maximum of 100, so
    // death shows solely as zero health. Field 35 is what unit_faction_template() reads back, and
    // 46 holds the unit flags.
    return ObjectFields::from_pairs({{22, alive ? 100u : 0u}, {28, 100}, {35, faction}, {46, flags}});
}
bool hostile(const ObjectFields* c) { return c && c->unit_faction_template() == kHostileFaction; }

// The reaction ladder stands in as: units of the hostile faction may be attacked, everybody else
// assisted.
struct World {
    // Flag 0x8 marks the unit as player-controlled. npc below lacks it, which lets the party rules
    // be tested with a listed GUID whose unit is not a player's.
    ObjectFields me = unit(true, 0x8);
    ObjectFields pal = unit(true, 0x8);
    ObjectFields dead_pal = unit(false, 0x8);
    ObjectFields foe = unit(true, 0, kHostileFaction);
    ObjectFields npc = unit();
    // The first list is the party and the second the raid. The player is not listed himself, so
    // the rules that accept him cannot depend on finding him here.
    GroupRoster roster{{kFriend}, {}};

    // The result points into this World (me and roster) and at the caller's candidate store, so
    // both must outlive it. creature_type stays unset, which the creature-type checks use as the
    // "type not known" case.
    TargetRelations relations(uint64_t candidate_guid, const ObjectFields* candidate) const {
        TargetRelations r;
        r.player_guid = kMe;
        r.player = &me;
        r.candidate_guid = candidate_guid;
        r.candidate = candidate;
        r.roster = &roster;
        r.can_assist = [](const ObjectFields* c) { return !hostile(c); };
        r.can_attack_from_player = [](const ObjectFields* c, bool) { return hostile(c); };
        return r;
    }
};

// Resolves a table of spells against a selection. An unsuitable selection turns into the player
// himself, a pick or a refusal: a friendly spell aimed at the foe gives kMe with auto-self-cast
// and a pick without it, whereas a hostile spell aimed at a friend is refused even with
// auto-self-cast on.
TEST(CastTarget, ResolvesFromTheMaskAndTheSelection) {
    const World w;
    SpellDisplay self_forbidden = spell(kFriendly);
    // With this bit the player cannot be the target of his own spell. The auto-self-cast row that
    // would otherwise end in kMe therefore ends in a pick.
    self_forbidden.attributes_ex = 0x00080000;
    SpellDisplay main_hand = spell(kItem);
    // This bit ties the item spell to the main hand, so it resolves without a pick: to kSword when
    // the hand holds it, or to a postponed refusal when the hand is empty.
    main_hand.attributes = 0x200;
    // The implicit target can change the mask before the selection is judged. 16 adds a location
    // to a mask that has bits but leaves an empty one without a target, 25 turns an empty mask
    // into a unit spell, and 6 makes a friendly mask hostile, so kFriend is then refused.
    struct Case {
        const char* name;
        SpellDisplay spell;
        std::optional<uint64_t> selection;
        bool auto_self, main_hand;
        Outcome want;
    } cases[] = {
        {"a beneficial spell on a foe binds to the player with auto-self-cast", spell(kFriendly), kFoe, true, false,
         Outcome::unit(kMe)},
        {"without auto-self-cast it asks for a pick", spell(kFriendly), kFoe, false, false, Outcome::pick(kFriendly)},
        {"a beneficial spell binds the friendly selection", spell(kFriendly), kFriend, true, false,
         Outcome::unit(kFriend)},
        {"a hostile spell with no selection", spell(kHostile), std::nullopt, true, false,
         Outcome::refuse(kBadImplicitTargets)},
        {"a hostile spell on a friend", spell(kHostile), kFriend, true, false, Outcome::refuse(kBadTargets)},
        {"a hostile spell on the foe", spell(kHostile), kFoe, false, false, Outcome::unit(kFoe)},
        {"a location spell goes to a pick", spell(kDestLocation), kFoe, true, false, Outcome::pick(kDestLocation)},
        {"a unit bit with a location bit and none of 0x4810 is refused", spell(kDestLocation | kHostile), kFoe, true,
         false, Outcome::refuse(kBadTargets)},
        {"a game-object spell picks", spell(kGameObject | kUnit), kFoe, true, false, Outcome::pick(kGameObject | kUnit)},
        {"implicit target 16 asks for a ground pick", spell(kUnit, 16), kFoe, true, false,
         Outcome::pick(kUnit | kDestLocation)},
        {"implicit target 16 with an empty mask: no target", spell(0, 16), kFoe, true, false, Outcome::none()},
        {"an empty mask: no target", spell(0), kFoe, true, false, Outcome::none()},
        {"implicit target 25 makes a unit spell of an empty mask", spell(0, 25), kFoe, false, false,
         Outcome::unit(kFoe)},
        {"implicit target 6 makes it hostile", spell(kUnit | kFriendly, 6), kFriend, false, false,
         Outcome::refuse(kBadTargets)},
        {"a main-hand spell with an empty main hand is refused later", main_hand, kFoe, true, false,
         Outcome::refuse_later(kEquippedItemRequired)},
        {"a main-hand spell takes the main-hand item", main_hand, kFoe, true, true, Outcome::item(kSword)},
        {"a spell that cannot take the player falls back to a pick", self_forbidden, kFoe, true, false,
         Outcome::pick(kFriendly)},
    };
    for (const Case& c : cases) {
        // The store has to match the selected GUID, since the reaction callbacks look at the store
        // and not at the GUID. No selection gives a null store and, in the next line, GUID 0.
        const ObjectFields* store = !c.selection ? nullptr : *c.selection == kFoe ? &w.foe : &w.pal;
        const TargetRelations r = w.relations(c.selection.value_or(0), store);
        // The row's main_hand flag drives the last two facts together, so the table covers an
        // empty hand and a hand with kSword, not a mixture.
        const SelectionFacts facts{c.selection, kMe, c.main_hand, c.main_hand ? std::optional(kSword) : std::nullopt};
        EXPECT_EQ(resolve_cast_target(&c.spell, facts, c.auto_self, r), c.want) << c.name;
    }
    // Without a spell row there is no mask to judge: a selection is taken as it is, even the foe,
    // and no selection means no target.
    EXPECT_EQ(resolve_cast_target(nullptr, {kFoe, kMe, false, {}}, false, w.relations(kFoe, &w.foe)), Outcome::unit(kFoe));
    EXPECT_EQ(resolve_cast_target(nullptr, {{}, kMe, false, {}}, false, w.relations(0, nullptr)), Outcome::none());
}

// Binding needs the mask, the candidate's life state and the group rules to agree. Several rows
// change one input at a time: the stranger 0x30 shares the living friend's store, so his GUID
// alone loses the party check, and the npc row uses the listed GUID, so its missing
// player-controlled flag decides.
TEST(CastTarget, DeadAndPartyRulesOfUnitBinds) {
    const World w;
    const ObjectFields dead_foe = unit(false, 0, kHostileFaction);
    struct Case {
        const char* name;
        uint16_t mask;
        uint32_t attributes_ex2;
        uint64_t guid;
        const ObjectFields* store;
        bool want;
    } cases[] = {
        {"a resurrection binds a dead friend", kFriendlyCorpse, 0, kFriend, &w.dead_pal, true},
        {"a resurrection refuses a living friend", kFriendlyCorpse, 0, kFriend, &w.pal, false},
        {"a resurrection refuses a dead foe", kFriendlyCorpse, 0, kFoe, &dead_foe, false},
        {"0x0400 refuses the living in the gates", kDead | kUnit, 0, kFriend, &w.pal, false},
        {"0x0400 takes the dead", kDead | kUnit, 0, kFriend, &w.dead_pal, true},
        {"a plain unit spell refuses the dead", kUnit, 0, kFriend, &w.dead_pal, false},
        {"unless the third word allows dead targets", kUnit, 0x1, kFriend, &w.dead_pal, true},
        {"a party spell binds a party member", kPartyMember, 0, kFriend, &w.pal, true},
        {"a party spell refuses a stranger", kPartyMember, 0, 0x30, &w.pal, false},
        {"a raid spell binds a party member", kRaidMember, 0, kFriend, &w.pal, true},
        {"a party member who is not player-controlled", kPartyMember, 0, kFriend, &w.npc, false},
        {"a candidate without a store passes the gates", kUnit, 0, kFriend, nullptr, true},
        {"only unit bits count", kItem, 0, kFriend, &w.pal, false},
    };
    for (const Case& c : cases) {
        // The mask is given twice, as the spell's own target flags and as the argument of
        // unit_binds, so the two cannot disagree in these rows.
        SpellDisplay s = spell(c.mask);
        s.attributes_ex2 = c.attributes_ex2;
        EXPECT_EQ(unit_binds(&s, c.mask, false, w.relations(c.guid, c.store)), c.want) << c.name;
    }
    // The player himself is in his own party and group; a not-selectable candidate never binds.
    EXPECT_TRUE(unit_binds(nullptr, kPartyMember | kRaidMember, true, w.relations(kMe, &w.me)));
    const ObjectFields unselectable = unit(true, 0x00010000);
    SpellDisplay gated = spell(kUnit);
    EXPECT_FALSE(bind_gates(gated, kUnit, false, w.relations(kFriend, &unselectable)));
    // A creature-type mask needs the candidate's type in it.
    gated.target_creature_type = 1u << (7 - 1);
    // Type n is bit n - 1 of the mask, so type 7 is 0x40. An unset callback fails the gate instead
    // of passing it; type 7 then matches, and type 3, which is bit 0x04, does not.
    TargetRelations typed = w.relations(kFriend, &w.pal);
    EXPECT_FALSE(bind_gates(gated, kUnit, false, typed)) << "type not known";
    typed.creature_type = [](const ObjectFields&) { return 7u; };
    EXPECT_TRUE(bind_gates(gated, kUnit, false, typed));
    typed.creature_type = [](const ObjectFields&) { return 3u; };
    EXPECT_FALSE(bind_gates(gated, kUnit, false, typed));
}

TEST(CastTarget, GroupRosterAndControllers) {
    const GroupRoster roster{{2, 3}, {1, 2, 3, 9}};
    EXPECT_TRUE(roster.in_group(true, 1, 1));
    EXPECT_FALSE(roster.in_party(true, 5, std::nullopt));
    // 9 stands in the raid list alone, so it belongs to the group but not to the party, while 3 is
    // in the party list as well.
    EXPECT_TRUE(roster.in_group(false, 1, 9));
    EXPECT_FALSE(roster.in_party(false, 1, 9));
    EXPECT_TRUE(roster.in_party(false, 1, 3));

    // A pet resolves to its owner; an owner whose store is missing resolves to nothing.
    const ObjectFields pet = ObjectFields::from_pairs({{10, 0x42}, {11, 0}});  // charmed by player 0x42
    // This empty store plays two parts. As the pet's owner, it matters that its address is not
    // null; as a unit of its own it names no owner, so the controller is the GUID passed in.
    const ObjectFields owner;
    EXPECT_EQ(group_relation::controller(pet, kFoe, &owner), (group_relation::Controller{true, 0x42}));
    EXPECT_EQ(group_relation::controller(pet, kFoe, nullptr), std::nullopt);
    EXPECT_EQ(group_relation::controller(owner, kFoe, nullptr), (group_relation::Controller{false, kFoe}));
}

// Builds the party and raid lists from the group state, then runs the system that publishes them
// as a resource and checks when it writes and when it leaves the resource alone.
TEST(CastTarget, RosterFromTheGroupState) {
    using quarnel_protocol::messages::group::GroupMemberEntry;
    ui_party::GroupState group;
    group.own_flags = 0x81;  // sub-group 1, the raid-assistant bit set
    // Seven members, with the second in sub-group 2 and the rest in sub-group 1. The party skips
    // 0x102 and stops at four, so 0x106 and 0x107 drop out although their sub-group matches. The
    // entries hold the bare number 1, so 0x80 must be stripped from own_flags before comparing.
    for (uint64_t g = 1; g <= 7; ++g) group.roster.push_back(GroupMemberEntry{"", 0x100 + g, 1, uint8_t(g == 2 ? 2 : 1)});
    EXPECT_EQ(group_relation::roster_of(group, kMe).party, (std::vector<uint64_t>{0x101, 0x103, 0x104, 0x105}))
        << "the first four of the player's sub-group";
    EXPECT_TRUE(group_relation::roster_of(group, kMe).raid.empty()) << "a party has no raid list";
    // Type 1 turns the group into a raid. Its list ignores sub-groups and puts the player first: 1
    // + 7 members gives 8.
    group.group_type = 1;
    const GroupRoster raid = group_relation::roster_of(group, kMe);
    ASSERT_EQ(raid.raid.size(), 8u);
    EXPECT_EQ(raid.raid.front(), kMe);

    engine::World w;
    w.insert_resource(net::SelfGuid{kMe});
    w.insert_resource(GroupRoster{});
    const engine::SystemId publish = w.register_system("publish", &group_relation::publish_group_roster);
    // The system has to run without a GroupState in the world and leave the empty roster as it
    // was.
    ASSERT_TRUE(w.run_system(publish));
    EXPECT_EQ(*w.res<GroupRoster>(), GroupRoster{}) << "no group state: nothing";
    w.insert_resource(group);
    ASSERT_TRUE(w.run_system(publish));
    EXPECT_EQ(*w.res<GroupRoster>(), raid);
    const auto stamp = w.res_changed_tick<GroupRoster>();
    // The tick must move on before the next run. Otherwise a needless write would carry the same
    // stamp and the comparison below could not notice it.
    w.increment_change_tick();
    // Dropping 0x80 changes the group state but leaves sub-group 1, so the derived lists come out
    // equal to those already published.
    w.res_mut<ui_party::GroupState>()->own_flags = 0x01;  // the same roster
    ASSERT_TRUE(w.run_system(publish));
    EXPECT_EQ(w.res_changed_tick<GroupRoster>(), stamp) << "an equal roster is not replaced";

    // Uninvited: the party empties although the roster still lists the old members.
    ASSERT_FALSE(w.res<GroupRoster>()->party.empty());
    w.increment_change_tick();
    (void)w.res_mut<ui_party::GroupState>()->apply_uninvited();
    ASSERT_TRUE(w.run_system(publish));
    EXPECT_FALSE(w.res<ui_party::GroupState>()->roster.empty());
    EXPECT_TRUE(w.res<GroupRoster>()->party.empty());
}

// Compares the distance between two positions with a range row widened by both units' reach. Both
// limits are inclusive, and a missing row or an unknown position gives no refusal.
TEST(CastTarget, RangeRefusals) {
    mods::SpellModifiers modifiers;
    const SpellDisplay s = spell(kHostile);
    const quarnel_formats::spells::ranges::SpellRange thirty{8.0f, 30.0f, 0};
    const quarnel_formats::spells::ranges::SpellRange melee{0.0f, 0.0f, 1};
    RangeFacts caster{1.5f, 0, 0, 2.5f, range_units::UnitKind::Player};
    RangeFacts target{1.5f, 0, 0, 2.5f, range_units::UnitKind::OtherUnit};
    // Captures by reference, so the reach values changed further down apply to later calls without
    // rebuilding the lambda.
    auto at = [&](float distance, const quarnel_formats::spells::ranges::SpellRange* row) {
        RangeInputs in{glm::vec3(0), glm::vec3(distance, 0, 0), caster, target};
        return in.refusal(s, row, modifiers);
    };
    // Reach 3 is added to both ends: 11 to 33.
    EXPECT_EQ(at(33.0f, &thirty), std::nullopt);
    EXPECT_EQ(at(33.01f, &thirty), validator::kOutOfRange);
    EXPECT_EQ(at(10.99f, &thirty), validator::kTooClose);
    EXPECT_EQ(at(11.0f, &thirty), std::nullopt);
    EXPECT_EQ(at(1000.0f, nullptr), std::nullopt) << "no range row: no limit";
    // A melee range is never below 5 yards, even between two small bodies.
    caster.combat_reach = target.combat_reach = 0.5f;
    // The row's 0 plus 0.5 + 0.5 of reach would give 1 yard, which is raised to 5. Exactly 5 still
    // passes.
    EXPECT_EQ(at(5.0f, &melee), std::nullopt);
    EXPECT_EQ(at(5.01f, &melee), validator::kOutOfRange);
    // The range modifiers lengthen the maximum.
    modifiers.class_family = 3;
    // With reach at 0 the plain row ends at 30, so 32.9 passes only through this modifier. modded
    // carries the matching family 3 and a family bit; s has neither set and stays out of range at
    // the same distance.
    modifiers.set(false, 0, mods::kOpRange, 10);
    SpellDisplay modded = s;
    modded.family = 3;
    modded.family_flags = 1;
    caster.combat_reach = target.combat_reach = 0;
    RangeInputs in{glm::vec3(0), glm::vec3(32.9f, 0, 0), caster, target};
    EXPECT_EQ(in.refusal(modded, &thirty, modifiers), std::nullopt);
    EXPECT_EQ(in.refusal(s, &thirty, modifiers), validator::kOutOfRange);
    in.target_position.reset();
    EXPECT_EQ(in.refusal(s, &thirty, modifiers), std::nullopt) << "distance not known";
}

// Derives a unit's movement flags and current speed from whichever source applies: the control
// loop for the embodied entity, the spline for a spline mover, or the plain flags otherwise.
TEST(CastTarget, RangeFactsOfAUnit) {
    using range_units::UnitMotion;
    // The speeds expected in the table are the defaults of this type: 7 running, 2.5 walking, 4.5
    // backing and 2.5 swimming back. Changing a default means changing the rows.
    range_units::Speeds speeds;
    struct Case {
        const char* name;
        // Where sources compete, the row gives them different values to show which one wins. The
        // embodied row offers 0x1, 0x2 and 0x8 and expects 0x1. A spline's speed is its first
        // number over its second, 10 / 2 = 5, not a value from the speeds.
        UnitMotion motion;
        uint32_t flags;
        float speed;
    } cases[] = {
        {"standing", {1.5f, false, std::nullopt, 0, std::nullopt, false, std::nullopt, speeds}, 0, 0},
        {"running", {1.5f, false, std::nullopt, 0x1, std::nullopt, false, std::nullopt, speeds}, 0x1, 7.0f},
        {"walking", {1.5f, false, std::nullopt, 0x101, std::nullopt, false, std::nullopt, speeds}, 0x101, 2.5f},
        {"backing", {1.5f, false, std::nullopt, 0x2, std::nullopt, false, std::nullopt, speeds}, 0x2, 4.5f},
        {"swimming back", {1.5f, false, std::nullopt, 0x00200002, std::nullopt, false, std::nullopt, speeds},
         0x00200002, 2.5f},
        {"the embodied entity reads the control loop", {1.5f, true, 0x1, 0x2, std::nullopt, false, 0x8, speeds}, 0x1,
         7.0f},
        {"a spline mover", {1.5f, false, std::nullopt, 0, range_units::SplineRun{10, 2}, true, std::nullopt, speeds},
         0x00200001, 5.0f},
        {"a spline with remote motion takes its flags", {1.5f, false, std::nullopt, 0, range_units::SplineRun{10, 2},
                                                          false, 0x4, speeds},
         0x4, 5.0f},
    };
    for (const Case& c : cases) {
        const RangeFacts f = range_units::unit_facts(c.motion);
        EXPECT_EQ(f.move_flags, c.flags) << c.name;
        EXPECT_FLOAT_EQ(f.speed, c.speed) << c.name;
        // The walking speed is reported whatever the unit is doing, so it is 2.5 even for the
        // standing row.
        EXPECT_EQ(f.walk_speed, 2.5f) << c.name;
    }
}

// Gathers a complete context for a player who has selected another player's pet, which needs the
// selection, the GUID index, the unit stores, the transforms and the movement state together.
TEST(CastTarget, TheContextIsGatheredFromTheWorld) {
    engine::World w;
    constexpr uint64_t kOwner = 0x42, kPet = 0xF140000000300001ull;
    engine::Transform here, there;
    // With the player at the origin this is a 3-4-5 triangle, so the units are exactly 5 yards
    // apart.
    there.translation = glm::vec3(3, 0, 4);
    // The main-hand GUID sits in two neighbouring fields, low half first, and must be joined to
    // give kSword.
    const engine::Entity me = w.spawn(
        here, net::SelfPlayer{}, net::Embodied{},
        net::ObjectStore{ObjectFields::from_pairs({{22, 100}, {28, 100}, {486 + 30, uint32_t(kSword)}, {487 + 30, uint32_t(kSword >> 32)}})});
    const engine::Entity owner = w.spawn(net::ObjectStore{unit()});
    // Fields 10 and 11 name the owner as a low and a high half. Flags 0x101 are forward plus
    // walking, hence the speed of 2.5 expected below instead of 7.
    const engine::Entity pet = w.spawn(there, net::ObjectStore{ObjectFields::from_pairs({{10, kOwner}, {11, 0}, {22, 50}, {28, 50}})},
                                       net::motion::modes::UnitMoveModes{0x100 | 0x1}, net::UnitSpeeds{});
    net::GuidIndex index;
    // The owner is known to the pet just by GUID, so without his entry here candidate_owner could
    // not be found.
    index.map = {{kMe, me}, {kOwner, owner}, {kPet, pet}};
    w.insert_resource(std::move(index));
    w.insert_resource(net::SelfGuid{kMe});
    w.insert_resource(target::Selection{kPet, std::nullopt, pet});
    w.insert_resource(AutoSelfCast{true});
    player::Player control;
    control.move_flags = 0x1;
    control.sent.flags = 0x200000;  // what the server last heard is not what the player does
    w.insert_resource(std::move(control));

    const CastContext c = CastTargeting{&w}.context();
    EXPECT_EQ(c.selection, kPet);
    EXPECT_EQ(c.player, kMe);
    EXPECT_EQ(c.main_hand, kSword);
    EXPECT_EQ(c.move_flags, 0x1u);
    EXPECT_TRUE(c.auto_self_cast);
    // The addresses are compared, so the context refers to the component inside the world rather
    // than to a copy. It must not be used after that component is gone.
    EXPECT_EQ(c.relations.candidate_owner, &w.get<net::ObjectStore>(owner)->fields) << "the pet's owner through the index";
    EXPECT_EQ(c.relations.player_owner, nullptr);
    EXPECT_EQ(c.range.target_position, glm::vec3(3, 0, 4));
    EXPECT_EQ(c.range.caster.move_flags, 0x1u) << "the embodied player reports his own movement flags";
    EXPECT_EQ(c.range.target.move_flags, 0x101u);
    EXPECT_EQ(c.range.target.speed, 2.5f) << "walking";
    EXPECT_EQ(c.range.target.kind, range_units::UnitKind::OtherUnit);
    // A 2-yard row with 1.5 + 1.5 of reach covers exactly the five yards between them.
    const quarnel_formats::spells::ranges::SpellRange two{0.0f, 2.0f, 0};
    EXPECT_EQ(c.range.refusal(spell(kUnit), &two, mods::SpellModifiers{}), std::nullopt);
    // 1 + 1.5 + 1.5 gives 4 yards, short of the 5 between them. The 5-yard minimum does not rescue
    // it, because this row is not marked as melee.
    const quarnel_formats::spells::ranges::SpellRange one{0.0f, 1.0f, 0};
    EXPECT_EQ(c.range.refusal(spell(kUnit), &one, mods::SpellModifiers{}), validator::kOutOfRange);

    // The selected GUID stays, yet the target's range facts become Absent: they follow the entity,
    // not the GUID.
    w.res_mut<target::Selection>()->entity.reset();
    EXPECT_EQ(CastTargeting{&w}.context().range.target.kind, range_units::UnitKind::Absent);
}

// The type comes from the name cache through the entry in the unit's own fields, or from the race
// when there is no entry.
TEST(CastTarget, TheCreatureTypeGateReadsTheCandidatesOwnFields) {
    engine::World w;
    names::NameCache cache;
    names::CreatureRecord wolf;
    wolf.creature_type = 1;  // beast
    cache.creatures.insert(77, wolf);
    w.insert_resource(std::move(cache));
    // The world holds nothing but the name cache, so gathering a context must cope without a
    // player, a selection or an index.
    const CastContext c = CastTargeting{&w}.context();
    // Asserted rather than expected, because the callback is called right after and an empty one
    // must not be.
    ASSERT_TRUE(c.relations.creature_type);
    // A pet's GUID carries its pet number; its entry is the update field.
    const ObjectFields pet = ObjectFields::from_pairs({{3, 77}, {22, 50}, {28, 50}});
    const ObjectFields player = ObjectFields::from_pairs({{36, 1}, {22, 50}, {28, 50}});  // race 1, no entry
    EXPECT_EQ(c.relations.creature_type(pet), 1u);
    EXPECT_EQ(c.relations.creature_type(player), 7u) << "a playable race is humanoid";

    SpellDisplay sap = spell(kUnit);
    // Bit 0x40 admits type 7 alone. The player, humanoid by race, passes; the wolf's type 1 is bit
    // 0x01 and is refused. Both are tried under the same GUID, so the store makes the difference.
    sap.target_creature_type = 1u << (7 - 1);
    TargetRelations r = c.relations;
    r.candidate_guid = kFriend;
    r.candidate = &player;
    EXPECT_TRUE(bind_gates(sap, kUnit, false, r));
    r.candidate = &pet;
    EXPECT_FALSE(bind_gates(sap, kUnit, false, r));
}

// Sends cvar events through the observer and reads the resource afterwards. Names match without
// regard to case, and a value counts as on when it reads as a number other than zero.
TEST(CastTarget, AutoSelfCastFollowsTheSetting) {
    engine::App app;
    app.world().init_resource<AutoSelfCast>();
    app.add_observer("on_cvar", &on_cvar);
    // The rows share one world, so their order matters. "yes" comes after a true and must switch
    // the setting off, not leave it. "0.5" must not be cut down to 0. The final row expects the
    // true left by "0.5", which shows that another cvar's "0" is ignored.
    struct Case {
        const char* name;
        const char* value;
        bool want;
    } cases[] = {{"AUTOSELFCAST", " 1 ", true}, {"autoSelfCast", "0", false}, {"autoselfcast", "-1", true},
                 {"autoSelfCast", "yes", false}, {"autoSelfCast", "0.5", true}, {"otherSetting", "0", true}};
    for (const Case& c : cases) {
        app.world().trigger(cvars::CvarChanged{c.name, "", c.value});
        EXPECT_EQ(app.world().res<AutoSelfCast>()->value, c.want) << c.name << " = " << c.value;
    }
}

}  // namespace
}  // namespace quarnel_app::spell::cast_target

// Targeting by name, assist and follow over a small world: the player at the origin with friendly
// and hostile players and creatures placed along -Z, their names in the name cache.
#include "quarnel_app/game/target/by_name.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/channel.hpp"
#include "engine/ecs/world.hpp"
#include "quarnel_app/session/net/io/command.hpp"
#include "quarnel_app/game/player/plugin.hpp"
#include "quarnel_app/interface/script_calls/apply.hpp"
#include "quarnel_app/game/spell/cast_send.hpp"
#include "quarnel_app/game/target/script.hpp"
#include "quarnel_app/tests/interface/target/seam_world.hpp"
#include "quarnel_app/tests/interface/ui_action/error_keys.hpp"
#include "quarnel_app/session/ui_script/installed_host.hpp"
#include "quarnel_ui/script.hpp"

namespace quarnel_app::target::by_name {
namespace {

namespace ca = quarnel_app::creature_anim;
namespace qnet = quarnel_app::net;
using K = qnet::ClientCommandKind;
using player::follow::FollowRequest;

constexpr uint64_t kMe = 0x1;
constexpr uint32_t kAlliance = 1, kHorde = 2;  // faction templates

// The entry sits above the low 24 bits: creature(7, 1) gives 0xF130000007000001. The cast to 64
// bits comes before the shift so that large entries lose no bits, and low must stay below 1 << 24
// or it would run into the entry.
uint64_t creature(uint32_t entry, uint32_t low) { return 0xF130000000000000ull | (uint64_t(entry) << 24) | low; }

// A living player or creature of a faction template, with extra fields.
qnet::ObjectFields unit_fields(bool is_player, uint32_t templ, std::vector<std::pair<uint16_t, uint32_t>> extra = {}) {
    // The base pairs go in front and the tests rely on a later pair for the same field winning:
    // passing {22, 0} in extra turns the living default of 100 into a dead unit. The mask 0x19 has
    // the player bit 0x10 on top of the unit bit 0x08; 0x9 has the unit bit alone.
    extra.insert(extra.begin(), {{2, is_player ? 0x19u : 0x9u}, {22, 100}, {28, 100}, {35, templ}});
    return qnet::ObjectFields::from_pairs(extra);
}
// A guid spans two 32-bit fields, low half first. For creature(9, 2) field 16 holds 0x09000002 and
// field 17 holds 0xF1300000; a guid of 0 gives a unit that targets nothing.
std::vector<std::pair<uint16_t, uint32_t>> targeting(uint64_t guid) {
    return {{16, uint32_t(guid)}, {17, uint32_t(guid >> 32)}};
}

// Adds to the shared seam world the messages and resources that the by-name, assist, follow and
// script systems take as parameters, plus a player named Zed at the origin. The world, the channel
// and spawn_self come from the base.
struct NameWorld : seam_test::SeamWorld {
    engine::Entity me;

    explicit NameWorld(std::vector<std::pair<uint16_t, uint32_t>> my_fields = {}) {
        w.add_message<TargetByNameRequest>();
        w.add_message<AssistRequest>();
        w.add_message<FollowRequest>();
        w.insert_resource(AssistAttack{});
        w.insert_resource(names::NameCache{});
        w.insert_resource(spell::inflight::PendingCast{});
        w.insert_resource(engine::FrameTime{});
        w.insert_resource(scan::TabHistory{});
        w.insert_resource(scan::LastEnemy{});
        quarnel_formats::factions::FactionTemplate alliance, horde;
        alliance.faction_group = 1;
        alliance.friend_group = 1;
        // The enemy group 1 of the horde template names the faction group 1 of the alliance
        // template. The alliance template is given no enemy group here, so hostility between the
        // two rests on the horde side.
        horde.faction_group = 2;
        horde.enemy_group = 1;
        w.insert_resource(relations::Factions{
            quarnel_formats::factions::FactionCatalog::from_rows({{kAlliance, alliance}, {kHorde, horde}}, {})});
        me = spawn_self(kMe, unit_fields(true, kAlliance, std::move(my_fields)));
        w.res_mut<names::NameCache>()->insert_player(kMe, "Zed", std::nullopt);
    }
    // A unit `yards` ahead; a name of nullopt stays out of the name cache.
    engine::Entity unit(uint64_t guid, std::optional<std::string> name, float yards, qnet::ObjectFields fields) {
        engine::Transform t;
        t.translation = {0.0f, 0.0f, -yards};
        const auto e = w.spawn(qnet::Guid{guid}, t, qnet::ObjectStore{std::move(fields)});
        // Spawning alone does not make a unit findable by guid. The index entry has to be written
        // too, and a test that removes a unit has to erase it again.
        w.res_mut<qnet::GuidIndex>()->map[guid] = e;
        if (name) {
            auto& cache = *w.res_mut<names::NameCache>();
            if (qnet::is_player_guid(guid)) cache.insert_player(guid, *name, std::nullopt);
            else {
                names::CreatureRecord record;
                record.name = *name;
                // Player names are cached by guid but creature names by entry, so the entry is
                // taken back out of the guid: 0xF130000007000001 >> 24, masked to 24 bits, is 7.
                // Two creatures of one entry would therefore share a name.
                cache.insert_creature(uint32_t((guid >> 24) & 0xFFFFFF), record);
            }
        }
        return e;
    }
    // Runs a callable once as a system, so its parameters are filled from the world as in the real
    // schedule. It returns void because ASSERT_TRUE needs that; a failed assertion leaves run()
    // but not the test that called it.
    template <class F>
    void run(F f) {
        const auto id = w.register_system("by_name", f);
        ASSERT_TRUE(w.run_system(id));
        w.unregister_system(id);
    }
    Selection& selection() { return *w.res_mut<Selection>(); }
    // Empties the channel, so a second call returns just what was sent since the first. Tests use
    // that to discard commands from their setup.
    std::vector<K> sent() {
        std::vector<K> out;
        while (auto c = channel.second.try_recv()) out.push_back(c->kind());
        return out;
    }
    std::vector<std::string> errors() { return quarnel_app::ui_action::testing::keys_of(*w.res<quarnel_app::ui_action::UiErrorKeys>()); }
    const player::follow::FollowState& follow() { return *w.res<player::follow::FollowState>(); }
};

constexpr uint64_t kArthas = 0x10, kArwen = 0x11, kArthasius = 0x12, kUnnamed = 0x13;
const uint64_t kGuard = creature(7, 1);

// Turns a missing match into 0, a guid that no unit here has, so a failed lookup shows up as an
// unequal comparison instead of a read of an empty optional.
uint64_t guid_of(const std::optional<NameMatch>& m) { return m ? m->guid : 0; }

// The distances work against the obvious answer: the unnamed player is nearest at 1 yard but has
// no name to match, Arthasius at 3 wins ties among names beginning with Ar, and the guard at 20
// can win only by a longer agreement.
void populate(NameWorld& s) {
    s.unit(kArthas, "Arthas", 10, unit_fields(true, kAlliance));
    s.unit(kArwen, "Arwen", 5, unit_fields(true, kAlliance));
    s.unit(kArthasius, "Arthasius", 3, unit_fields(true, kAlliance));
    s.unit(kUnnamed, std::nullopt, 1, unit_fields(true, kAlliance));
    s.unit(kGuard, "Argent Guard", 20, unit_fields(false, kAlliance));
}

// A longer agreement beats distance: for "Argent" the guard at 20 yards shares six letters while
// the players share two. Distance decides only between equals, as with "Ar".
TEST(TargetByName, RanksExactThenLongestBeginningThenNearest) {
    struct Case {
        const char* typed;
        std::optional<uint64_t> want;
    } cases[] = {
        {"Ar", kArthasius},        // all share two letters: the nearest
        {"Arw", kArwen},           // a third letter continues one name only, whatever the distance
        {"arthas", kArthas},       // exact in other case beats the nearer Arthasius that only begins so
        {"Argent", kGuard},        // creatures are candidates
        {"Axe", kArthasius},       // only the first letter agrees: still a match, the nearest such
        {"  zed ", kMe},           // trimmed; the player's own name selects himself
        {"Qqq", std::nullopt},     // nothing agrees
        {"   ", std::nullopt},     // blank: nothing, silently
    };
    for (const Case& c : cases) {
        NameWorld s;
        populate(s);
        s.w.write(TargetByNameRequest{c.typed});
        s.run(&target_by_name_requests);
        EXPECT_EQ(s.selection().target, c.want) << c.typed;
        // The command check is left out for the row that picks the player himself and for the rows
        // that pick nobody; those rows state only the resulting selection.
        if (c.want && *c.want != kMe) {
            EXPECT_EQ(s.sent(), std::vector<K>{K::SetSelection}) << c.typed;
        }
    }
}

TEST(TargetByName, ExactOnlyAndFiltersOfTheSearch) {
    NameWorld s;
    populate(s);
    // Three names share "Dea", and each unit differs in one property: Deadeye is dead, Deadwood
    // hostile, Deacon alive and friendly. Deacon is the farthest, so he wins only when the filter
    // has removed the others.
    s.unit(0x20, "Deadeye", 2, unit_fields(true, kAlliance, {{22, 0}}));
    s.unit(0x21, "Deadwood", 4, unit_fields(true, kHorde));
    s.unit(0x22, "Deacon", 9, unit_fields(true, kAlliance));
    s.run([](ByNameScan scan) {
        // "Arth" begins two of the names but equals neither, so the exact search must come back
        // empty even though a prefix search would find a player.
        EXPECT_FALSE(scan.resolve("Arth", NameSearch::AnyUnit, false, Match::ExactOnly));
        EXPECT_EQ(guid_of(scan.resolve("arwen", NameSearch::AnyUnit, false, Match::ExactOnly)), kArwen);
        // Players only: the guard is not a candidate.
        EXPECT_EQ(guid_of(scan.resolve("Argent", NameSearch::PlayerOnly, false, Match::PrefixOk)), kArthasius);
        // Live and friendly only: the dead and the hostile are skipped.
        EXPECT_EQ(guid_of(scan.resolve("Dead", NameSearch::AnyUnit, false, Match::PrefixOk)), 0x20u);
        // With the live filter on, Deadeye and Deadwood drop out although they share all four
        // letters of "Dead". Deacon, who shares three, is what remains.
        const auto live = scan.resolve("Dead", NameSearch::PlayerOnly, true, Match::PrefixOk);
        ASSERT_TRUE(live);
        EXPECT_EQ(live->guid, 0x22u);
        EXPECT_FALSE(scan.resolve("Deadw", NameSearch::PlayerOnly, true, Match::ExactOnly));
    });
    NameWorld none;
    // The world still holds the cached name Zed after the despawn, so the empty result shows that
    // a search without the player entity finds nobody, not even by his own name.
    none.w.despawn(none.me);
    none.run([](ByNameScan scan) { EXPECT_FALSE(scan.resolve("Zed", NameSearch::AnyUnit, false, Match::PrefixOk)); });
}

TEST(TargetByName, ChatLookupFindsPlayersByGlobalPosition) {
    NameWorld s;
    populate(s);
    // The chat lookup reads GlobalTransform, which nothing in this world computes, so the local
    // translation is copied into column 3 of the matrix, the one that holds the position.
    for (auto [e, t] : s.w.query<engine::Entity, const engine::Transform&>()) {
        engine::GlobalTransform g;
        g.m[3] = glm::vec4(t.translation, 1.0f);
        s.w.insert(e, g);
    }
    s.run([](PlayerLookup lookup, engine::Res<names::NameCache> names) {
        EXPECT_EQ(lookup.find(*names, "Ar")->second, kArthasius);
        EXPECT_EQ(lookup.find(*names, "Argent")->second, kArthasius);  // the guard is no player
        EXPECT_FALSE(lookup.find(*names, "Qq"));
    });
}

TEST(TargetAssist, SelectsTheBasisTargetAndOpensTheSwingOnlyOnEnemies) {
    // The wolf and the priest are spawned for each case, while kGone is just a guid. A basis that
    // targets it has a target in its fields that leads to no entity, and the assist must then
    // change nothing.
    const uint64_t kWolf = creature(9, 2), kPriest = creature(9, 3), kGone = creature(9, 4);
    struct Case {
        const char* what;
        std::optional<std::string> name;  // none: the selection is the basis
        uint64_t basis_target;
        bool assist_attack;
        std::optional<uint64_t> want;
        std::vector<K> sent;
    } cases[] = {
        {"hostile target, assistAttack on", "Arw", kWolf, true, kWolf, {K::SetSelection, K::AttackSwing}},
        {"hostile target, assistAttack off", "Arw", kWolf, false, kWolf, {K::SetSelection}},
        {"friendly target, assistAttack on", "Arw", kPriest, true, kPriest, {K::SetSelection}},
        {"basis targets nothing", "Arw", 0, true, std::nullopt, {}},
        {"basis targets what is not streamed", "Arw", kGone, true, std::nullopt, {}},
        {"no one by that name", "Qq", kWolf, true, std::nullopt, {}},
        {"the selection as basis", std::nullopt, kWolf, false, kWolf, {K::SetSelection}},
    };
    for (const Case& c : cases) {
        NameWorld s;
        s.w.res_mut<AssistAttack>()->value = c.assist_attack;
        // The assist reads whom Arwen targets from her own fields, so basis_target is written
        // there. The wolf and the priest both stand at 8 yards and differ in faction and name,
        // which isolates hostility as the reason for the swing.
        const auto arwen = s.unit(kArwen, "Arwen", 5, unit_fields(true, kAlliance, targeting(c.basis_target)));
        s.unit(kWolf, "Wolf", 8, unit_fields(false, kHorde));
        s.unit(kPriest, "Priest", 8, unit_fields(false, kAlliance));
        if (!c.name) s.selection().entity = arwen;  // a selection whose commit is not under test
        s.w.write(AssistRequest{c.name});
        s.run(&assist_requests);
        EXPECT_EQ(s.selection().target, c.want) << c.what;
        EXPECT_EQ(s.sent(), c.sent) << c.what;
    }
    // Neither a name nor a selection gives the assist a basis, so the request must pass without
    // effect.
    NameWorld empty;
    empty.w.write(AssistRequest{});
    empty.run(&assist_requests);
    EXPECT_EQ(empty.selection().target, std::nullopt);
}

// The rows fix the order of the refusals by combining them: an invalid target is reported before
// death, death before the stun. A failed lookup by name and an absent target stay silent, while an
// unsuitable target raises an error.
TEST(TargetFollow, RefusesInOrderAndStartsFollowingOtherwise) {
    constexpr uint32_t kDead = 0, kStunned = 0x40000;
    const uint64_t kGuardGuid = creature(7, 5);
    struct Case {
        const char* what;
        FollowRequest request;
        std::vector<std::pair<uint16_t, uint32_t>> me;  // my extra fields
        std::optional<uint64_t> selected;
        bool casting;
        std::vector<std::string> errors;
        std::optional<uint64_t> followee;
    } cases[] = {
        {"a friendly player by name", FollowRequest::named("arw", Match::PrefixOk), {}, {}, false, {}, kArwen},
        {"a dead player by name is skipped", FollowRequest::named("Dea", Match::PrefixOk), {}, {}, false, {}, {}},
        {"a hostile player by name is skipped", FollowRequest::named("Hor", Match::PrefixOk), {}, {}, false, {}, {}},
        {"exact only", FollowRequest::named("Arw", Match::ExactOnly), {}, {}, false, {}, {}},
        {"a hostile target", FollowRequest::token("target"), {}, 0x31, false, {"ERR_INVALID_FOLLOW_TARGET"}, {}},
        {"a creature target", FollowRequest::token("target"), {}, kGuardGuid, false, {"ERR_INVALID_FOLLOW_TARGET"}, {}},
        {"no target", FollowRequest::token("target"), {}, {}, false, {}, {}},
        {"dead and stunned, invalid target", FollowRequest::token("target"), {{22, kDead}, {46, kStunned}}, 0x31, false,
         {"ERR_INVALID_FOLLOW_TARGET"}, {}},
        {"dead and stunned, valid target", FollowRequest::token("target"), {{22, kDead}, {46, kStunned}}, kArwen, false,
         {"ERR_PLAYER_DEAD"}, {}},
        {"stunned", FollowRequest::token("target"), {{46, kStunned}}, kArwen, false, {"ERR_GENERIC_STUNNED"}, {}},
        {"a blocking cast in flight", FollowRequest::token("target"), {}, kArwen, true, {"ERR_TOOBUSYTOFOLLOW"}, {}},
        {"a valid target", FollowRequest::token("target"), {}, kArwen, false, {}, kArwen},
    };
    for (const Case& c : cases) {
        NameWorld s(c.me);
        s.unit(kArwen, "Arwen", 5, unit_fields(true, kAlliance));
        s.unit(0x30, "Deadman", 3, unit_fields(true, kAlliance, {{22, 0}}));
        s.unit(0x31, "Horde", 3, unit_fields(true, kHorde));
        s.unit(kGuardGuid, "Guard", 3, unit_fields(false, kAlliance));
        // The guid alone is set and the entity left empty, so the follow has to find the unit from
        // the guid.
        s.selection().target = c.selected;
        // The time point lies five seconds ahead, which leaves the cast in flight when the system
        // runs a moment later.
        if (c.casting)
            *s.w.res_mut<spell::inflight::PendingCast>() = {engine::SteadyClock::now() + std::chrono::seconds(5), 133, true};
        // The walk begins as Approaching so that idle() tells an accepted follow from a refused
        // one. Starting from idle, both outcomes would look the same.
        s.w.res_mut<player::approach::Approach>()->state = player::approach::ApproachState::Approaching;
        s.w.write(c.request);
        s.run(&follow_requests);
        EXPECT_EQ(s.errors(), c.errors) << c.what;
        EXPECT_EQ(s.follow().followee, c.followee) << c.what;
        // Only an accepted follow ends the approach walk.
        EXPECT_EQ(s.w.res<player::approach::Approach>()->idle(), c.followee.has_value()) << c.what;
        if (c.followee) {
            EXPECT_EQ(s.follow().followee_name, "Arwen") << c.what;
        }
    }
}

// The refused request stands between two good ones. The error proves that it was handled, and
// Arthas as the final followee proves that the refusal did not stop the loop and that the last
// accepted request wins.
TEST(TargetFollow, EveryRequestOfTheFrameIsHandledInOrder) {
    NameWorld s;
    s.unit(kArwen, "Arwen", 5, unit_fields(true, kAlliance));
    s.unit(kArthas, "Arthas", 5, unit_fields(true, kAlliance));
    s.unit(0x31, "Horde", 3, unit_fields(true, kHorde));
    s.selection().target = 0x31;
    s.w.write(FollowRequest::named("Arwen", Match::ExactOnly));
    s.w.write(FollowRequest::token("target"));
    s.w.write(FollowRequest::named("Arthas", Match::ExactOnly));
    s.run(&follow_requests);
    EXPECT_EQ(s.errors(), std::vector<std::string>{"ERR_INVALID_FOLLOW_TARGET"});
    EXPECT_EQ(s.follow().followee, kArthas);
}

// The scripts' calls go through the same commit and the end of a selection.
TEST(ScriptTargeting, LastTargetLastEnemyAndUnitTokens) {
    using script::ScriptSelect;
    using script::UnitRequest;
    NameWorld s;
    const uint64_t kWolf = creature(9, 2);
    const auto arwen = s.unit(kArwen, "Arwen", 5, unit_fields(true, kAlliance, targeting(kWolf)));
    const auto wolf = s.unit(kWolf, "Wolf", 8, unit_fields(false, kHorde));
    // Wraps a callable as a system that takes ScriptSelect, so every step goes through the same
    // parameter the scripts use. The inner lambda is mutable because f would otherwise be const
    // inside it.
    auto call = [&](auto f) { s.run([f](ScriptSelect select) mutable { f(select); }); };

    call([](ScriptSelect& x) { x.select({UnitRequest::Kind::TargetLastEnemy, ""}); });
    EXPECT_EQ(s.selection().target, std::nullopt) << "nothing hostile yet";
    // The remembered enemy is written by hand, since no tab scan runs in this test. The selection
    // must then resolve the guid to the entity of the wolf as well.
    s.w.res_mut<scan::LastEnemy>()->guid = kWolf;
    call([](ScriptSelect& x) { x.select({UnitRequest::Kind::TargetLastEnemy, ""}); });
    EXPECT_EQ(s.selection().target, kWolf);
    EXPECT_EQ(s.selection().entity, wolf);

    call([](ScriptSelect& x) { x.target_by_name("Arwen", true); });
    EXPECT_EQ(s.selection().target, kArwen);
    // Twice swaps between the two; the commit remembers the one it left.
    call([](ScriptSelect& x) { x.target_last_target(); });
    EXPECT_EQ(s.selection().target, kWolf);
    call([](ScriptSelect& x) { x.target_last_target(); });
    EXPECT_EQ(s.selection().target, kArwen);
    EXPECT_EQ(s.selection().entity, arwen);

    // A previous target that left the world: nothing changes.
    s.w.res_mut<qnet::GuidIndex>()->map.erase(kWolf);
    // Both the index entry and the entity are removed, while Selection::previous and LastEnemy
    // still hold the guid of the wolf. The following calls must notice that the guid leads nowhere
    // and keep Arwen.
    s.w.despawn(wolf);
    call([](ScriptSelect& x) { x.target_last_target(); });
    EXPECT_EQ(s.selection().target, kArwen);
    call([](ScriptSelect& x) { x.select({UnitRequest::Kind::TargetLastEnemy, ""}); });
    EXPECT_EQ(s.selection().target, kArwen) << "the remembered enemy despawned";

    // Tokens: unknown ones do nothing; "player" is the player himself.
    (void)s.sent();
    call([](ScriptSelect& x) {
        x.select({UnitRequest::Kind::AssistUnit, ""});
        x.select({UnitRequest::Kind::TargetUnit, "party1"});
    });
    EXPECT_EQ(s.selection().target, kArwen);
    EXPECT_TRUE(s.sent().empty());
    // The "player" token is resolved through SelfGuid, which this world does not hold until now.
    s.w.insert_resource(qnet::SelfGuid{kMe});
    call([](ScriptSelect& x) { x.select({UnitRequest::Kind::TargetUnit, "player"}); });
    EXPECT_EQ(s.selection().target, kMe);

    // Clearing keeps the cleared target as the previous one; with no previous, the last target
    // request clears.
    call([](ScriptSelect& x) { x.clear_target(); });
    EXPECT_EQ(s.selection().target, std::nullopt);
    EXPECT_EQ(s.selection().previous, kMe);
    // The channel was drained before the token calls, so the two messages are exactly the
    // selection of the player and the clear that followed it.
    EXPECT_EQ(s.sent(), (std::vector<K>{K::SetSelection, K::SetSelection}));
    // The fields are target, previous and entity. Previous is empty here, which is the one state
    // in which target_last_target has nothing to return to and clears instead.
    s.selection() = Selection{kArwen, std::nullopt, arwen};
    call([](ScriptSelect& x) { x.target_last_target(); });
    EXPECT_EQ(s.selection().target, std::nullopt);
    EXPECT_EQ(s.selection().previous, kArwen);
}

// Through the interface's one queue, the targeting calls act in the order the scripts made them: a
// clear before a by-name pick leaves the picked unit selected, a clear after it leaves none.
TEST(ScriptTargeting, TheQueuedCallsSelectInTheOrderTheScriptsMadeThem) {
    using Call = quarnel_ui::script::calls::ScriptCall;
    struct Case {
        const char* what;
        std::vector<Call> calls;
        std::optional<uint64_t> target;
    };
    const Case cases[] = {
        {"clear, then by name", {Call{Call::ClearTarget{}}, Call{Call::TargetByName{"Arwen", true}}}, kArwen},
        {"by name, then clear", {Call{Call::TargetByName{"Arwen", true}}, Call{Call::ClearTarget{}}}, std::nullopt},
        {"by name, then the player",
         {Call{Call::TargetByName{"Arwen", true}},
          Call{Call::Select{{quarnel_ui::script::calls::SelectionRequest::TargetUnit{"player"}}}}},
         kMe},
    };
    for (const Case& c : cases) {
        NameWorld s;
        s.w.insert_resource(qnet::SelfGuid{kMe});
        s.unit(kArwen, "Arwen", 5, unit_fields(true, kAlliance));
        auto vm = quarnel_ui::script::UiScript::create();
        ASSERT_TRUE(vm.has_value());
        ui_script::install_vm(s.w, std::move(*vm));
        // The calls are put into the queue of the installed script host and carried out by
        // apply_script_calls, so the test covers the shared queue and not just the separate
        // targeting methods.
        ui_script::installed_vm(s.w)->requeue_script_calls(c.calls);
        script_calls::apply_script_calls(s.w);
        EXPECT_EQ(s.selection().target, c.target) << c.what;
    }
}

// A cast held for the attack pick is served after the call during which it was held: it goes out
// once a target is picked, and is dropped when the pick finds none; either way it is held no more.
TEST(ScriptTargeting, ACastHeldForTheAttackPickGoesOutAtThePickedTargetOrIsDropped) {
    using Call = quarnel_ui::script::calls::ScriptCall;
    const uint64_t kWolf = creature(9, 2);
    for (const bool wolf_selected : {true, false}) {
        NameWorld s;
        s.w.insert_resource(qnet::SelfGuid{kMe});
        const auto wolf = s.unit(kWolf, "Wolf", 5, unit_fields(false, kHorde));
        // unit() spawns without a NetEntity, so it is added here for the attack pick.
        s.w.insert(wolf, qnet::NetEntity{});
        if (wolf_selected) s.selection() = Selection{kWolf, std::nullopt, wolf};
        auto vm = quarnel_ui::script::UiScript::create();
        ASSERT_TRUE(vm.has_value());
        ui_script::install_vm(s.w, std::move(*vm));
        s.w.insert_resource(spell::cast_send::HeldForPick{78, false});
        // The queued call does no targeting of its own; it gives apply_script_calls something to
        // process, after which the cast held for the pick is served.
        ui_script::installed_vm(s.w)->requeue_script_calls({Call{Call::SpellStopTargeting{}}});
        script_calls::apply_script_calls(s.w);
        EXPECT_EQ(s.w.res<spell::cast_send::HeldForPick>()->spell, 0u) << "held no more";
        const std::vector<K> sent = s.sent();
        // The count looks at CastSpell alone, so other commands that a pick may send do not
        // disturb it. The wolf stands in the world in both runs; what differs is whether it is
        // selected.
        EXPECT_EQ(std::count(sent.begin(), sent.end(), K::CastSpell), wolf_selected ? 1 : 0)
            << (wolf_selected ? "the held cast goes out at the picked wolf" : "no target: the held cast is dropped");
    }
}

}  // namespace
}  // namespace quarnel_app::target::by_name

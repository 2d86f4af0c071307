// The developer instruments: their typed forms, the switches that put their words into the slash
// table, what each carries out over a small world, and the chat test battery's queue.
#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <glm/gtc/quaternion.hpp>

#include "engine/core/env.hpp"
#include "engine/ecs/world.hpp"
#include "engine/scene/transform.hpp"
#include "quarnel_app/session/creature_anim/messages.hpp"
#include "quarnel_app/game/creature_anim/server_events.hpp"
#include "quarnel_app/game/creature_anim/types.hpp"
#include "quarnel_app/interface/minimap/ping.hpp"
#include "quarnel_app/session/names/names.hpp"
#include "quarnel_app/session/net/types.hpp"
#include "quarnel_app/game/target/relations.hpp"
#include "quarnel_app/game/target/state.hpp"
#include "quarnel_app/tests/session/temp_dir.hpp"
#include "quarnel_app/tests/interface/ui_action/error_keys.hpp"
#include "quarnel_app/interface/ui_chat/feed.hpp"
#include "quarnel_app/interface/ui_chat/instruments.hpp"
#include "quarnel_app/session/ui_party/group_state.hpp"
#include "quarnel_app/tests/interface/ui_chat/chat_probe.hpp"
#include "quarnel_formats/factions.hpp"
#include "quarnel_ui/script.hpp"
#include "quarnel_world/lighting/time_of_day.hpp"
#include "quarnel_world/view.hpp"

namespace interface_ui_chat_instruments_test_file {

namespace {

namespace qnet = quarnel_app::net;
namespace ui_chat = quarnel_app::ui_chat;
namespace commands = ui_chat::commands;
namespace instruments = ui_chat::instruments;
using quarnel_app::creature_anim::CastEvent;
using quarnel_app::creature_anim::SpellGoTargets;
using ui_chat::event::ChatEventKind;
using namespace ui_chat::input::parse;

// The predicate accepts each instrument, so the table holds their words whatever the environment
// says. The parse test below thus depends on the typed line alone and not on which QUARNEL_
// variables are set.
commands::SlashCommands instrument_table() {
    commands::SlashCommands t;
    commands::insert_instruments(t, [](commands::Instrument) { return true; });
    return t;
}

// Each typed line goes through parse_slash_line with the full instrument table, and the whole
// parsed item is compared, so a wrong phase, flag or argument fails as clearly as a wrong command.
TEST(InstrumentParse, TypedInstrumentLinesGiveTheirItems) {
    const commands::SlashCommands t = instrument_table();
    using namespace chat;
    using Kind = CastEvent::Kind;
    // ParsedChat is a sum type, so one table can expect a cast, a test party or PassToInterface,
    // the result for a line that no instrument takes.
    struct Case {
        const char* line;
        ParsedChat want;
    };
    // The /castvis number must fit 32 bits: 4294967295 is the largest accepted, while 4294967296,
    // a minus sign or a stray letter sends the whole line on to the interface. No phase word means
    // Start, case is ignored, and words after the phase are dropped. "Ground" is a Go with the
    // ground flag set. /partytest lowers ASCII letters only, so "Ping Ä" becomes "ping Ä", whereas
    // /react trims its name but keeps its case.
    const Case cases[] = {
        {"/castvis 133", CastVis{133, Kind::Start, false}},
        {"/CASTVIS +133 GO", CastVis{133, Kind::Go, false}},
        {"/castvis 133 fail and more", CastVis{133, Kind::Fail, false}},
        {"/castvis 133 Ground", CastVis{133, Kind::Go, true}},
        {"/castvis 4294967295 go", CastVis{4294967295u, Kind::Go, false}},
        {"/castvis 133 sideways", PassToInterface{}},
        {"/castvis", PassToInterface{}},
        {"/castvis go", PassToInterface{}},
        {"/castvis -133", PassToInterface{}},
        {"/castvis 4294967296", PassToInterface{}},
        {"/castvis 13x3", PassToInterface{}},
        {"/chattest whatever it says", ChatTest{}},
        {"/partytest", PartyTest{""}},
        {"/partytest RAID", PartyTest{"raid"}},
        {"/partytest Ping Ä", PartyTest{"ping Ä"}},
        {"/shot now", Shot{}},
        {"/liquid here", Liquid{}},
        {"/reaction", Reaction{{std::nullopt}}},
        {"/react  Some Body ", Reaction{{"Some Body"}}},
    };
    for (const Case& c : cases) EXPECT_EQ(parse_slash_line(c.line, t), c.want) << c.line;
}

// Covers both gates a word must pass: its instrument's variable has to be on, and the word must
// not already be in the table. "1" and "yes" switch on here, "0" and "false" switch off.
TEST(InstrumentSwitches, OnlySwitchedOnInstrumentsEnterTheTableAndEarlierWordsKeepTheirMeaning) {
    engine::env::ScopedEnv env{{"QUARNEL_REACTION", "1"}, {"QUARNEL_SHOT", "yes"}, {"QUARNEL_LIQUID", "0"},
                               {"QUARNEL_CASTVIS", "false"}};
    commands::SlashCommands t;
    // The emote takes "shot" before the instruments are inserted. QUARNEL_SHOT is on, so only this
    // earlier entry can keep the instrument from getting the word.
    t.insert("shot", commands::TextEmote{7});
    // The returned count covers words really added. Shot is switched on but its word is refused,
    // so it adds nothing to the 2.
    EXPECT_EQ(commands::insert_instruments(t, commands::instrument_switched_on), 2u);  // reaction, react
    EXPECT_EQ(t.lookup("react"), commands::Command{commands::Instrument::Reaction});
    EXPECT_EQ(t.lookup("REACTION"), commands::Command{commands::Instrument::Reaction});
    EXPECT_EQ(t.lookup("shot"), commands::Command{commands::TextEmote{7}});
    // liquid and castvis are off by their values. chattest and partytest have no variable set
    // here, so this also expects an unset variable to mean off, and it holds only while the
    // surrounding environment leaves theirs unset.
    for (const char* off : {"liquid", "castvis", "chattest", "partytest"}) EXPECT_FALSE(t.lookup(off)) << off;
}

// Each instrument reads the variable named as its key, and no other instrument reads it.
TEST(InstrumentSwitches, EachInstrumentIsSwitchedByTheVariableOfItsKey) {
    // Every pair of rows is asked: with one key set, the answer must be true on the diagonal and
    // false elsewhere. Two instruments sharing a variable, or a row whose key differs from the one
    // read, would fail. The other variables must be unset in the environment that runs the test.
    for (const commands::InstrumentRow& row : commands::kInstruments) {
        engine::env::ScopedEnv env{{row.key, "1"}};
        for (const commands::InstrumentRow& other : commands::kInstruments)
            EXPECT_EQ(commands::instrument_switched_on(other.instrument), other.instrument == row.instrument)
                << row.key << " set, " << other.key << " asked";
    }
}

// A world with the chat log, a selection and, when asked, the local player.
struct Probe {
    engine::World w;
    // Empty when the probe was built without a pose, so a test must know it asked for a player
    // before dereferencing this.
    std::optional<engine::Entity> me;

    // Passing std::nullopt builds a world without a local player; passing nothing gives one at the
    // default pose. The resources are inserted either way, so what a test without a player sees
    // comes from the missing body and not from a missing resource.
    explicit Probe(std::optional<engine::Transform> self_pose = engine::Transform{}) {
        w.insert_resource(ui_chat::feed::ChatLog{});
        w.insert_resource(quarnel_app::target::Selection{});
        w.insert_resource(qnet::GuidIndex{});
        w.insert_resource(quarnel_app::names::NameCache{});
        w.insert_resource(quarnel_app::ui_party::GroupState{});
        // The player gets a pose and the SelfPlayer tag but no ObjectStore and no Guid, which is
        // why the reaction tests read "self — no ObjectStore".
        if (self_pose) me = w.spawn(qnet::SelfPlayer{}, engine::GlobalTransform::from(*self_pose));
    }
    // Spawns a unit and enters it into GuidIndex by hand, since no network system runs in this
    // world to do so. A second call with the same GUID would point the index at the newer entity.
    engine::Entity unit(uint64_t guid, qnet::EntityKind kind = qnet::EntityKind::Unit) {
        const qnet::NetEntity body{.kind = kind, .display = std::nullopt, .scale = 1.0f};
        const engine::Entity e = w.spawn(qnet::Guid{guid}, body, engine::GlobalTransform{});
        w.res_mut<qnet::GuidIndex>()->map[guid] = e;
        return e;
    }
    // Sets the GUID and the entity together. The tests depend on both: a mark is expected to store
    // the GUID, a cast to name the entity.
    void select(uint64_t guid, engine::Entity e) {
        auto& s = *w.res_mut<quarnel_app::target::Selection>();
        s.target = guid;
        s.entity = e;
    }
    // carry_out must return true for the item. A failed ASSERT here leaves only this helper, so
    // the calling test goes on and may report follow-up failures.
    void run(const ParsedChat& item) { ASSERT_TRUE(instruments::carry_out(w, item)); }
    // Takes the lines out of the log, so a second call returns only what was shown since the
    // first. The shot loop below relies on this when it expects exactly two lines per round.
    std::vector<std::string> shown() { return ui_chat::testing::take_shown(w); }
    template <class M>
    std::vector<M> messages() {
        return ui_chat::testing::all_messages<M>(w);
    }
};

// Each case runs one cast in a fresh world and then checks two message queues: the CastEvent that
// carries the phase, and the SpellGoTargets that is written only when a Go has a ground point or a
// selected unit.
TEST(CastVis, WritesTheCastEventAndTheSpellGoItsPhaseAsks) {
    using Kind = CastEvent::Kind;
    // The player stands at (10, 0, 5) turned a quarter round the vertical: its local Z axis is +X.
    const engine::Transform pose{{10.0f, 0.0f, 5.0f}, glm::angleAxis(float(M_PI / 2), glm::vec3(0, 1, 0))};
    struct Case {
        const char* name;
        chat::CastVis cast;
        bool with_self;
        bool select;
        std::optional<Kind> event;             // none: nothing written
        bool caster_is_self;
        std::optional<glm::vec3> destination;  // of the spell-go, when one names the ground
        bool hits_target;                      // a spell-go naming the selected unit
    };
    // The ground point lies 15 units along the player's local -Z. The quarter turn makes that -X,
    // so 10 - 15 = -5 on X while Y and Z stay at 0 and 5. Without a player the selected unit
    // becomes the caster, and with neither nothing is written, even for a Go.
    const Case cases[] = {
        {"ground go", {133, Kind::Go, true}, true, false, Kind::Go, true, glm::vec3(-5.0f, 0.0f, 5.0f), false},
        {"start on the selection", {133, Kind::Start, false}, true, true, Kind::Start, true, std::nullopt, false},
        {"start on self", {133, Kind::Start, false}, true, false, Kind::Start, true, std::nullopt, false},
        {"go on the selection", {133, Kind::Go, false}, true, true, Kind::Go, true, std::nullopt, true},
        {"go on self", {133, Kind::Go, false}, true, false, Kind::Go, true, std::nullopt, false},
        {"fail", {133, Kind::Fail, false}, true, true, Kind::Fail, true, std::nullopt, false},
        {"no body, a selection", {7, Kind::Start, false}, false, true, Kind::Start, false, std::nullopt, false},
        {"no body, no selection", {7, Kind::Go, true}, false, false, std::nullopt, false, std::nullopt, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Probe p(c.with_self ? std::optional(pose) : std::nullopt);
        // Starting the counter at 40 makes the numbers below predictable: the cast event takes 41
        // and the spell-go, when there is one, takes 42.
        p.w.insert_resource(quarnel_app::creature_anim::PlaySeq{40});
        // The wolf exists in every case, selected or not, so "go on self" also shows that an
        // unselected unit nearby is not hit.
        const engine::Entity wolf = p.unit(0xF130000000000042ull);
        if (c.select) p.select(0xF130000000000042ull, wolf);
        p.run(c.cast);

        const auto events = p.messages<CastEvent>();
        const auto gos = p.messages<SpellGoTargets>();
        // With no caster both queues must stay empty. The continue also keeps the checks below
        // from dereferencing an empty event.
        if (!c.event) {
            EXPECT_TRUE(events.empty());
            EXPECT_TRUE(gos.empty());
            continue;
        }
        ASSERT_EQ(events.size(), 1u);
        EXPECT_EQ(events[0].kind, *c.event);
        EXPECT_EQ(events[0].spell, c.cast.spell);
        EXPECT_EQ(events[0].cast, 41u);
        // p.me is dereferenced only for cases with caster_is_self, and those all build the probe
        // with a player.
        EXPECT_EQ(events[0].caster, c.caster_is_self ? *p.me : wolf);
        // Start, Fail and a Go without a target or ground point end here: their cast event stands
        // alone.
        if (!c.destination && !c.hits_target) {
            EXPECT_TRUE(gos.empty());
            continue;
        }
        ASSERT_EQ(gos.size(), 1u);
        EXPECT_EQ(gos[0].cast, 42u) << "a number of its own";
        EXPECT_EQ(gos[0].spell, c.cast.spell);
        EXPECT_EQ(gos[0].caster, events[0].caster);
        // A spell-go carries either a ground point or hits, not both, so each branch also checks
        // that the other part is empty.
        if (c.destination) {
            ASSERT_TRUE(gos[0].destination);
            // The point comes out of a float rotation by a quarter turn, which is not exact, so it
            // is compared by distance rather than by equality.
            EXPECT_NEAR(glm::distance(*gos[0].destination, *c.destination), 0.0f, 1e-4f);
            EXPECT_TRUE(gos[0].hits.empty());
        } else {
            EXPECT_EQ(gos[0].hits, std::vector<engine::Entity>{wolf});
            EXPECT_FALSE(gos[0].destination);
        }
    }
}

// Runs the shot in four situations: no camera, twice with a clock, and once without a clock and
// with an unwritable file. What is shown and what lands in the file are checked separately.
TEST(Shot, EachShotShowsThePoseAndAppendsOneLine) {
    quarnel_app_test::TempDir home;
    // Points the instrument's output at the temporary directory, so shots.txt is created there and
    // not in the real home of whoever runs the test.
    engine::env::ScopedEnv env{{"QUARNEL_HOME", home.str()}};
    Probe p;
    p.w.insert_resource(quarnel_world::lighting::GameClock{615});
    p.run(chat::Shot{});
    EXPECT_TRUE(p.shown().empty()) << "no world camera, no shot";

    p.w.spawn(quarnel_world::view::WorldCamera{}, engine::Transform::from_xyz(1.0f, 2.0f, 3.0f));
    // The printed axes differ from the engine's: engine (x, y, z) is printed as (-z, -x, y), so
    // (1, 2, 3) becomes (-3, -1, 2). An unturned camera looks along engine -Z, which is printed
    // +X, and the look point lies 50 units ahead: -3 + 50 = 47.
    const std::string line = "eye: [-3.0, -1.0, 2.0], look: [47.0, -1.0, 2.0], minute: 615";
    const auto file = home.path() / "shots.txt";
    // Two rounds are needed to tell appending from overwriting: the file must hold the line twice
    // afterwards.
    for (int i = 0; i < 2; ++i) {
        p.run(chat::Shot{});
        EXPECT_EQ(p.shown(), (std::vector<std::string>{"shot: " + line, "shot: appended to " + file.string()}));
    }
    EXPECT_EQ(quarnel_app_test::slurp(file), line + "\n" + line + "\n");

    // Without a clock the minute is noon's; a file that cannot be opened leaves out the confirmation.
    p.w.remove_resource<quarnel_world::lighting::GameClock>();
    // A directory at the file's path makes opening it for writing fail. The real file has to be
    // removed first, because create_directory does not replace one.
    std::filesystem::remove(file);
    std::filesystem::create_directory(file);
    p.run(chat::Shot{});
    // 720 is 12 × 60. The pose line is still shown although nothing could be written.
    EXPECT_EQ(p.shown(), std::vector<std::string>{"shot: eye: [-3.0, -1.0, 2.0], look: [47.0, -1.0, 2.0], minute: 720"});
}

// No ObjectStore is attached to anyone here, so the report must name each missing store and still
// run through to its last line.
TEST(Reaction, ReportsTheSubjectAndTheMissingStores) {
    struct Case {
        const char* name;
        std::optional<std::string> typed;
        std::string first;
    };
    // "bOB" finds Bob whatever the case, yet the report repeats the name as it was typed. Alice is
    // in the name cache, but her GUID belongs to an entity of kind Unit, so she resolves to no
    // GUID.
    const Case cases[] = {
        {"nothing selected", std::nullopt, "reaction: subject <current target> guid none · self store present false"},
        {"a streamed player by name", "bOB", "reaction: subject bOB guid 0x0000000000000022 · self store present false"},
        {"a name nobody has", "Alice", "reaction: subject Alice guid none · self store present false"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Probe p;
        p.unit(0x22, qnet::EntityKind::Player);
        p.unit(0xF130000000000023ull, qnet::EntityKind::Unit);
        auto& names = *p.w.res_mut<quarnel_app::names::NameCache>();
        names.insert_player(0x22, "Bob", std::nullopt);
        names.insert_player(0xF130000000000023ull, "Alice", std::nullopt);  // not a player unit
        p.run(chat::Reaction{{c.typed}});
        const std::vector<std::string> lines = p.shown();
        // The report has ten lines in these cases, and this must be asserted before indexing:
        // lines[9] would be out of bounds on a shorter one.
        ASSERT_EQ(lines.size(), 10u);
        EXPECT_EQ(lines[0], c.first);
        EXPECT_EQ(lines[1], "reaction: target — no ObjectStore");
        EXPECT_EQ(lines[2], "reaction: self — no ObjectStore");
        EXPECT_EQ(lines[3], "reaction: duel rung not evaluated (a store is missing)");
        EXPECT_EQ(lines[5], "at-war not evaluated (no catalog, store or template)");
        // Only the start is compared, so this test does not fix which category the report arrives
        // at.
        EXPECT_TRUE(lines[9].starts_with("reaction: PLATE CATEGORY ")) << lines[9];
    }
}

// The faction line names the subject's faction and whether it owns a reputation slot.
TEST(Reaction, TheFactionLineSaysWhetherTheFactionHasAReputationSlot) {
    struct Case {
        const char* name;
        uint32_t faction_template;
        std::string line;
    };
    // Template 10 leads to faction 67, whose index -1 means no slot; template 11 leads to faction
    // 76, whose index 0 is a real slot and must not be taken for none. Template 12 is not in the
    // catalog, so the line falls back to the same text as a missing store.
    const Case cases[] = {
        {"no reputation slot", 10,
         "faction 67 Banner has NO reputation slot → the template comparator answers; at-war does not apply"},
        {"a reputation slot", 11,
         "faction 76 <unnamed> owns reputation slot 0 → leg 3 answers with AT WAR = false (reaction 4); the standing is "
         "never read"},
        {"no template", 12, "at-war not evaluated (no catalog, store or template)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Probe p;
        quarnel_formats::factions::FactionCatalog catalog;
        catalog.templates[10].faction = 67;
        catalog.templates[11].faction = 76;
        catalog.factions[67].reputation_index = -1;
        catalog.factions[76].reputation_index = 0;
        // Faction 76 is left without a name on purpose: its case expects "<unnamed>" in the line.
        catalog.faction_names[67] = "Banner";
        p.w.insert_resource(quarnel_app::target::relations::Factions{std::move(catalog)});
        const engine::Entity subject = p.unit(0xF130000000000024ull);
        // Field 35 is where the report finds the subject's faction template. The player still has
        // no store, so this line must come from the subject and the catalog alone.
        p.w.insert(subject, qnet::ObjectStore{qnet::ObjectFields::from_pairs({{35, c.faction_template}})});
        p.select(0xF130000000000024ull, subject);
        p.run(chat::Reaction{std::nullopt});
        const std::vector<std::string> lines = p.shown();
        ASSERT_EQ(lines.size(), 10u);
        EXPECT_EQ(lines[5], c.line);
    }
}

TEST(Liquid, ExplainsTheSpotOrSaysThereIsNoPlayer) {
    Probe nobody(std::nullopt);
    nobody.run(chat::Liquid{});
    EXPECT_EQ(nobody.shown(), std::vector<std::string>{"liquid: no player yet"});

    // A world without terrain or buildings: outdoors, dry, and no liquid footprint anywhere.
    Probe p(engine::Transform::from_xyz(1.0f, 2.0f, 3.0f));
    // The feet line uses the same axis change as the shot: engine (1, 2, 3) is printed as (-3, -1,
    // 2), here with two decimals.
    p.run(chat::Liquid{});
    EXPECT_EQ(p.shown(), (std::vector<std::string>{
                             "liquid: feet [-3.00, -1.00, 2.00] · claim Outdoors (no WMO interior claim)",
                             "liquid: EYE claim Outdoors",
                             "liquid: VERDICT none — not in liquid",
                             "liquid: no footprint covers this XY at all",
                         }));
}

TEST(PartyTest, PingAndMarkAreCarriedOut) {
    // Engine Z of -100 is served as X = 100, which gives the ping a starting point that differs
    // from zero.
    Probe p(engine::Transform::from_xyz(0.0f, 0.0f, -100.0f));  // served (100, 0)
    p.w.insert_resource(quarnel_app::minimap::ping::MinimapPing{});
    p.run(chat::PartyTest{"ping"});
    // The offset is 24.75 on each axis: 100 + 24.75 = 124.75 and 0 - 24.75 = -24.75. Its length is
    // 24.75 × √2, about 35.0, the "35 yd" in the text.
    EXPECT_EQ(p.shown(), std::vector<std::string>{"partytest: Ivrel pinged (124.75, -24.75) — 35 yd NE, party1, 5 s"});
    const auto& ping = *p.w.res<quarnel_app::minimap::ping::MinimapPing>();
    // Besides showing the line, the form must fill the minimap's own resource, with the sender and
    // position that the text names.
    EXPECT_TRUE(ping.held && ping.fresh);
    EXPECT_EQ(ping.sender, 0xF001u);
    EXPECT_EQ(ping.pos, glm::vec2(124.75f, -24.75f));

    // Without a selection, index 7 of the raid targets stays 0. With one, it takes the selected
    // GUID. Neither run shows a line.
    p.run(chat::PartyTest{"mark"});
    EXPECT_EQ(p.w.res<quarnel_app::ui_party::GroupState>()->raid_targets[7], 0u) << "nothing selected";
    p.select(0x77, p.unit(0x77));
    p.run(chat::PartyTest{"mark"});
    EXPECT_EQ(p.w.res<quarnel_app::ui_party::GroupState>()->raid_targets[7], 0x77u);
    EXPECT_TRUE(p.shown().empty());

    Probe nowhere(std::nullopt);
    nowhere.run(chat::PartyTest{"ping"});
    EXPECT_EQ(nowhere.shown(), std::vector<std::string>{"partytest: no player position — cannot place a ping"});
}

TEST(PartyTest, TheGroupFormsInstallClearOrInviteAndQueueTheLinesTheRosterAnnounces) {
    using quarnel_app::ui_action::UiErrorKeys;
    using quarnel_app::ui_party::GroupState;
    struct Case {
        const char* form;
        size_t roster;
        uint64_t leader;
        bool synthetic;
        std::vector<std::string> keys;
        std::optional<std::string> invite;
    };
    // The roster counts the others, not the player. An unknown word such as "anything" acts like
    // the empty form. "lead" changes only the leader, "raid" makes the player's own GUID 0x42 the
    // leader, and "invite" sets a pending name without building a group.
    const Case cases[] = {
        {"", 4, 0xF001, true, {}, std::nullopt},
        {"anything", 4, 0xF001, true, {}, std::nullopt},
        {"lead", 4, 0xF000, true, {}, std::nullopt},
        {"raid", 24, 0x42, true, {"ERR_RAID_YOU_JOINED"}, std::nullopt},
        {"invite", 0, 0, false, {}, "Partner"},
        {"off", 0, 0, false, {}, std::nullopt},
    };
    for (const Case& c : cases) {
        Probe p(engine::Transform::from_xyz(0.0f, 0.0f, -100.0f));  // served (100, 0)
        // The raid form needs the player's GUID; the last part of this test shows that without it
        // the group ends up empty.
        p.w.insert_resource(qnet::SelfGuid{0x42});
        p.w.insert_resource(UiErrorKeys{});
        // A test party first, so that "off" has a group to clear and "raid" one to replace.
        if (std::string_view(c.form) != "invite") p.run(chat::PartyTest{"seed"});
        // Installing the first party may have queued keys of its own, so they are dropped and the
        // check below sees only those of the form under test.
        p.w.res_mut<UiErrorKeys>()->errors.clear();

        p.run(chat::PartyTest{c.form});
        const GroupState& g = *p.w.res<GroupState>();
        EXPECT_EQ(g.roster.size(), c.roster) << c.form;
        EXPECT_EQ(g.leader, c.leader) << c.form;
        EXPECT_EQ(g.synthetic, c.synthetic) << c.form;
        EXPECT_EQ(g.invite_from, c.invite) << c.form;
        EXPECT_EQ(quarnel_app::ui_action::testing::keys_of(*p.w.res<UiErrorKeys>()), c.keys) << c.form;
        EXPECT_TRUE(p.shown().empty()) << c.form;
        // The comparison goes through string_view because == on two const char* would compare
        // addresses. Of the 24 members, those at 3, 7 and 12 carry a status other than 0x01, so
        // the raid shows more than one look.
        if (std::string_view(c.form) == "raid") {
            for (size_t i = 0; i < g.roster.size(); ++i)
                EXPECT_EQ(g.roster[i].online, i == 3 ? 0x05 : i == 7 ? 0x00 : i == 12 ? 0x41 : 0x01) << "raid member " << i;
        }
    }

    // This probe has no SelfGuid, unlike the ones in the loop, which is what the raid check at the
    // end depends on.
    Probe p(engine::Transform::from_xyz(0.0f, 0.0f, -100.0f));
    p.w.insert_resource(UiErrorKeys{});
    p.run(chat::PartyTest{""});
    // Ivrel stands at an offset of (12, -8) from the served (100, 0). The int16_t casts read the
    // values as signed; -8 would otherwise be 65528 in an unsigned 16-bit field. ivrel refers into
    // the group, so it must be read before the raid form rewrites it.
    const auto& ivrel = *p.w.res<GroupState>()->member_stats.at(0xF001).position;
    EXPECT_EQ(std::pair(int16_t(ivrel.first), int16_t(ivrel.second)), std::pair(int16_t(112), int16_t(-8)))
        << "placed beside the player";
    p.run(chat::PartyTest{"raid"});
    // The raid's names reach the cache even though the roster itself ends up empty.
    EXPECT_EQ(p.w.res<quarnel_app::names::NameCache>()->peek(0xF100), "Alaric");
    EXPECT_TRUE(p.w.res<GroupState>()->roster.empty()) << "without the player's GUID the raid empties the group";
}

// Runs the battery once with an interface and checks order, counts and samples of the queue, then
// once without one to see what depends on it.
TEST(ChatTestBattery, QueuesEveryChatLookThenTheCombatRunInTableOrder) {
    auto made = quarnel_ui::script::UiScript::create();
    ASSERT_TRUE(made.has_value());
    // The battery takes the out-of-mana text from this global, so a known value has to be set
    // before the run.
    ASSERT_TRUE(made->run("ERR_OUT_OF_MANA = 'Not enough mana'").has_value());
    ui_chat::feed::ChatLog log;
    ui_chat::input::chattest_battery(log, made->lua());
    ASSERT_EQ(log.pending.size(), 61u);

    // Events are copied out, but combat keeps plain pointers to lines that log.pending owns, so
    // the queue must not be emptied while they are in use.
    std::vector<ui_chat::event::ChatEvent> lines;
    std::vector<const ui_chat::combat::PendingCombat*> combat;
    for (const auto& item : log.pending) {
        if (const auto* e = std::get_if<ui_chat::feed::pending::Event>(&item)) {
            // Once a combat line has been seen no chat line may follow. An item of another kind
            // would land in neither list and show up in the counts, since 22 + 39 must make up the
            // 61.
            EXPECT_TRUE(combat.empty()) << "a chat line after a combat line";
            lines.push_back(e->event);
        } else if (const auto* c = std::get_if<ui_chat::feed::pending::Combat>(&item)) {
            combat.push_back(c->line.get());
        }
    }
    ASSERT_EQ(lines.size(), 22u);
    ASSERT_EQ(combat.size(), 39u);

    EXPECT_EQ(lines[0].kind, ChatEventKind::Say);
    EXPECT_EQ(lines[0].sender, "Pelka");
    // The %s is still unfilled in the queued event; the name to put there travels separately in
    // sender.
    EXPECT_EQ(lines[12].text, "%s looks around — emote orange.");
    EXPECT_EQ(lines[12].sender, "Grunt");
    EXPECT_EQ(lines[13].sender, "");
    EXPECT_EQ(lines[17].flags, "GM");
    EXPECT_EQ(lines[18].language, "Orcish");
    // A channel message carries the numbered name, while the notice at index 21 carries the bare
    // one.
    EXPECT_EQ(lines[19].channel, "1. General - Elwynn Forest");
    EXPECT_EQ(lines[21].kind, ChatEventKind::ChannelNotice);
    EXPECT_EQ(lines[21].channel, "General - Elwynn Forest");
    EXPECT_EQ(lines[21].notice, "2");
    EXPECT_FALSE(lines[21].slot_state);

    struct Row {
        size_t index;
        std::string key;
        ChatEventKind kind;
        int64_t amount, amount2;
    };
    // amount2 is a third of amount, rounded down: 120 gives 40, 94 gives 31, 250 gives 83 and 1
    // gives 0.
    const Row rows[] = {
        {0, "COMBATHITSELFOTHER", ChatEventKind::CombatSelfHits, 120, 40},
        {4, "COMBATHITOTHERSELF", ChatEventKind::CombatCreatureVsSelfHits, 87, 29},
        {13, "POWERGAINSELFSELF", ChatEventKind::SpellSelfBuff, 90, 30},
        {20, "UNITDIESOTHER", ChatEventKind::CombatHostileDeath, 0, 0},
        {29, "TRADESKILL_LOG_FIRSTPERSON", ChatEventKind::SpellTradeskills, 0, 0},
        {31, "SPELLEXTRAATTACKSSELF_SINGULAR", ChatEventKind::SpellSelfDamage, 1, 0},
        {34, "VSENVIRONMENTALDAMAGE_FALLING_SELF", ChatEventKind::CombatCreatureVsSelfHits, 94, 31},
        {36, "FACTION_STANDING_INCREASED", ChatEventKind::CombatFactionChange, 250, 83},
        {37, "SPELLFAILCASTSELF", ChatEventKind::SpellFailedLocalPlayer, 0, 0},
    };
    for (const Row& r : rows) {
        const auto& c = *combat[r.index];
        // The key is worked out from the line and its sides without the fills, so the table checks
        // the text choice and the amounts independently.
        EXPECT_EQ(ui_chat::combat::line_key(c.line, c.sides), r.key) << r.index;
        EXPECT_EQ(c.kind, r.kind) << r.index;
        EXPECT_EQ(c.fills.amount, r.amount) << r.index;
        EXPECT_EQ(c.fills.amount2, r.amount2) << r.index;
    }
    EXPECT_EQ(combat[2]->fills.school, uint8_t{2});
    // Power 0 is a real value here, distinct from the empty power of a plain hit on the next line.
    EXPECT_EQ(combat[13]->fills.power, uint32_t{0});
    EXPECT_FALSE(combat[0]->fills.power);
    EXPECT_EQ(combat[36]->fills.named, "Stormwind");
    EXPECT_EQ(combat[37]->fills.named, "Not enough mana");
    EXPECT_EQ(combat[38]->fills.trailers, (ui_chat::combat::Trailers{12, 7, 30, 0x4000}));
    // Every combat line is queued with the same attacker, no source and no attempts made yet.
    for (const auto* c : combat) {
        EXPECT_EQ(c->fills.attacker, "Gnoll Brute");
        EXPECT_EQ(c->source, 0u);
        EXPECT_EQ(c->attempts, 0u);
    }

    // Each run queues the whole battery again; without an interface the out-of-mana name is empty.
    ui_chat::input::chattest_battery(log, nullptr);
    ASSERT_EQ(log.pending.size(), 122u);
    const auto* again = std::get_if<ui_chat::feed::pending::Combat>(&log.pending[61 + 22 + 37]);
    ASSERT_TRUE(again);
    EXPECT_EQ(again->line->fills.named, "");
}

}  // namespace
}  // namespace interface_ui_chat_instruments_test_file

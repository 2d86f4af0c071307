// The animation flavour: chat gestures and emote animations with their shared gate, blood spurts
// of wounding swings (front and back against the victim's real facing), and breath puffs of units
// in cold areas, over the fixture installation's emote, blood, effect and area tables.
#include <gtest/gtest.h>

#include "quarnel_app/tests/game/recording.hpp"

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <glm/gtc/quaternion.hpp>

#include "engine/app/app.hpp"
#include "engine/core/log.hpp"
#include "engine/core/time.hpp"
#include "engine/ecs/messages.hpp"
#include "engine/ecs/world.hpp"
#include "engine/scene/hierarchy.hpp"
#include "engine/scene/transform.hpp"
#include "quarnel_app/game/area/area_table.hpp"
#include "quarnel_app/game/creature_anim/blood.hpp"
#include "quarnel_app/game/creature_anim/breath.hpp"
#include "quarnel_app/game/creature_anim/emote_anim.hpp"
#include "quarnel_app/game/creature_anim/gesture.hpp"
#include "quarnel_app/game/creature_anim/plugin.hpp"
#include "quarnel_app/session/net/messages.hpp"
#include "quarnel_world/terrain/state.hpp"
#include "tests/fixtures/installation/flavour_tables.hpp"
#include "tests/fixtures/installation/installation.hpp"
#include "tests/fixtures/memory_chain.hpp"

namespace game_creature_anim_flavour_test_file {

namespace {

using namespace quarnel_app::creature_anim;
using gesture::Gesture;
using quarnel_protocol::messages::update_object::fields::ObjectFields;
namespace inst = quarnel_fixtures::installation;
namespace net = quarnel_app::net;

// ---- the fixture tables ------------------------------------------------------------------------

struct Tables {
    // Owned by the static object in get(), so the reference chain() returns stays valid for the
    // rest of the test process.
    quarnel_fixtures::MemoryChain data;
    Tables() {
        // Only the archive named dbc.MPQ is put into the chain, so the loaders below find the
        // tables of that one archive and nothing from the others.
        for (auto& a : inst::archives())
            if (a.name == "dbc.MPQ") data.archive_files(a.name, a.files);
    }
    const quarnel_formats::chain::Chain& chain() { return data.chain(); }
    // Built at first use and then shared by all callers in this file. The tests read from it and
    // change only the catalogs they load out of it.
    static Tables& get() {
        static Tables t;
        return t;
    }
};

// Here and in the loaders below the result is dereferenced without a check, so the fixture tables
// have to load. Each call loads a fresh catalog, which lets a test alter its own copy, as WhoPuffs
// does with the model flags.
quarnel_app::sound::emote::EmoteSounds emote_sounds() {
    return {*quarnel_formats::emotes::load_emote_sound_catalog(Tables::get().chain())};
}
spell_visual::SpellVisuals spell_visuals() {
    return {*quarnel_formats::spell_visual::load_spell_visual_catalog(Tables::get().chain())};
}
quarnel_app::entities::Creatures creatures() {
    return {*quarnel_formats::creatures::load_creature_catalog(Tables::get().chain()), {}};
}
blood::BloodTables blood_tables() { return {*quarnel_formats::unit_blood::load_blood_catalog(Tables::get().chain())}; }
quarnel_app::area::AreaTableRes area_table() {
    return {*quarnel_formats::area_table::load_area_table_catalog(Tables::get().chain())};
}

// ---- harness -----------------------------------------------------------------------------------

using app_test::Recording;

// The effect-model plays among recorded kit messages (blood and breath write nothing else).
std::vector<SpellKitFx::Play> plays(const std::vector<SpellKitFx>& got) {
    // A stop marks the test as failed but doesn't end it: the message is left out, and the plays
    // come back in the order they were written.
    std::vector<SpellKitFx::Play> out;
    for (const auto& m : got) {
        const auto* p = std::get_if<SpellKitFx::Play>(&m.v);
        EXPECT_NE(p, nullptr) << "a stop where only plays are written";
        if (p) out.push_back(*p);
    }
    return out;
}

struct LogLines {
    // The ring is emptied at every reading: a count of the lines seen would stop moving once earlier
    // tests of the process have filled the ring to its capacity.
    LogLines() { engine::log::clear_recent(); }
    // The lines are copied before the ring is emptied, so each reading returns what was logged
    // since the previous one. A line from one case can't satisfy the check of the next.
    std::vector<std::string> take() {
        std::vector<std::string> out = engine::log::recent();
        engine::log::clear_recent();
        return out;
    }
    // Matches a part of a line, so callers can give just the start of a message. The text "blood:
    // " finds any line that carries this prefix.
    static bool has(const std::vector<std::string>& lines, std::string_view text) {
        return std::ranges::any_of(lines, [&](const std::string& l) { return l.find(text) != std::string::npos; });
    }
};

// Lowers the log threshold to Debug for the lifetime of the object. The destructor puts the filter
// back even when a failed ASSERT leaves the test early, so later tests don't inherit it.
struct DebugLevel {
    // Initialised before the constructor body runs, so it holds the filter from before set_level.
    // Reading it after that call would save the Debug level instead.
    engine::log::Filter old = engine::log::filter();
    DebugLevel() {
        engine::log::clear_recent();
        engine::log::set_level(engine::log::Level::Debug);
    }
    ~DebugLevel() { engine::log::set_filter(old); }
};

// An app with the animation plugin and the clock and guid index it needs. Nothing runs until the
// first update, so a test can still insert tables or world assets after constructing it.
struct AnimApp {
    engine::App app;
    AnimApp() {
        app.add_message<net::EmoteMessage>();
        app.add_plugin(CreatureAnimPlugin{});
        w().insert_resource(engine::FrameTime{});
        w().insert_resource(net::GuidIndex{});
    }
    engine::World& w() { return app.world(); }
    // The argument is a point in time, not a step: at(9.9) followed by at(10.0) moves the clock by
    // 0.1 s. One frame runs at that time, and it handles whatever was written beforehand.
    void at(double seconds) {
        w().res_mut<engine::FrameTime>()->advance_to(engine::duration_from_secs(seconds), engine::Duration{});
        app.update();
    }
    // Enters the unit in the guid index as well, because gestures name their speaker by guid. The
    // unit gets neither a transform nor an object store; tests that need those insert them.
    engine::Entity unit(uint64_t guid) {
        const auto e = w().spawn(net::NetEntity{net::EntityKind::Unit, inst::kWolfDisplay, 1.0f});
        w().res_mut<net::GuidIndex>()->map[guid] = e;
        return e;
    }
};

// ---- gestures ----------------------------------------------------------------------------------

struct FakeGlobals final : gesture::GlobalStrings {
    // The transparent comparator lets find() take a string_view without building a std::string.
    std::map<std::string, std::string, std::less<>> strings;
    std::optional<std::string> string_global(std::string_view name) const override {
        const auto it = strings.find(name);
        // An absent global gives nullopt while a present but empty one gives an empty string. Both
        // end the laugh word search, and the cases below cover each.
        if (it == strings.end()) return std::nullopt;
        return it->second;
    }
};

TEST(AnimGesture, SelectGesture) {
    FakeGlobals globals;
    // The search goes through the numbered names in order. "lol" and "haha" are found at 1 and 2,
    // then the empty third string ends it, so "rofl" at 4 is never compared.
    globals.strings = {{"LAUGH_WORD1", "lol"}, {"LAUGH_WORD2", "haha"}, {"LAUGH_WORD3", ""}, {"LAUGH_WORD4", "rofl"}};
    FakeGlobals gap;  // the search stops at the first missing global
    gap.strings = {{"LAUGH_WORD1", "lol"}, {"LAUGH_WORD3", "haha"}};
    struct Case {
        const char* what;
        uint8_t type;
        const char* text;
        const FakeGlobals* globals;
        std::optional<Gesture> want;
    };
    // The whole message must equal a laugh word, ignoring case, and such a match wins over
    // everything else for say, yell and party. Otherwise say goes by the punctuation, yell gives
    // Shout even with a question mark, and party gives nothing. Whisper gives nothing even for
    // "lol".
    const Case cases[] = {
        {"say", 0, "hello there", &globals, Gesture::Talk},
        {"say, a question", 0, "where to?", &globals, Gesture::Question},
        {"say, an exclamation", 0, "look out!", &globals, Gesture::Exclamation},
        {"say, empty", 0, "", &globals, Gesture::Talk},
        {"yell", 5, "for the horde?", &globals, Gesture::Shout},
        {"party", 1, "inc!", &globals, std::nullopt},
        {"party laugh word", 1, "LOL", &globals, Gesture::Laugh},
        {"whisper", 7, "lol", &globals, std::nullopt},
        {"guild", 4, "hello", &globals, std::nullopt},
        {"say, second laugh word in other case", 0, "HaHa", &globals, Gesture::Laugh},
        {"yell laugh word", 5, "lol", &globals, Gesture::Laugh},
        {"a laugh word followed by !", 0, "lol!", &globals, Gesture::Exclamation},
        {"a word after an empty global is not searched", 0, "rofl", &globals, Gesture::Talk},
        {"a word after a missing global is not searched", 0, "haha", &gap, Gesture::Talk},
        {"part of the message is no laugh", 0, "lol ok", &globals, Gesture::Talk},
    };
    for (const Case& c : cases) EXPECT_EQ(gesture::select_gesture(c.type, c.text, *c.globals), c.want) << c.what;
}

// The store fields used are 138, where 3 means asleep and 0 awake, 144, which holds the channelled
// spell, and 46, the flag word with bit 0x800.
TEST(AnimGesture, GateTable) {
    const net::ObjectStore awake{ObjectFields::from_pairs({{138, 0}})};
    const net::ObjectStore asleep{ObjectFields::from_pairs({{138, 3}})};
    const net::ObjectStore channelling{ObjectFields::from_pairs({{144, 1234}})};
    const net::ObjectStore busy{ObjectFields::from_pairs({{46, 0x800}})};
    MovementState swim, dry;
    // The extra bit 0x1 makes sure the gate tests the swimming bit and doesn't compare the whole
    // flag word.
    swim.flags = gesture::kSwimmingFlag | 0x1;
    net::motion::remote::RemoteMotion remote_swim, remote_dry;
    remote_swim.flags = gesture::kSwimmingFlag;
    struct Case {
        const char* what;
        // The members are, in order, the object store, the movement state, the relayed motion and
        // whether the unit is engaged. The relayed motion counts only while the movement state is
        // null.
        gesture::GateUnit unit;
        uint16_t anim;
        bool want;
    };
    // Sleep, swimming and channelling refuse even the animations 192 or 200 they are tried with.
    // Being engaged refuses 67 but lets 192 and 200 through, and flag 0x800 refuses 67 but lets
    // 200 through. A null store skips the field checks, while engaged and swimming still count.
    const Case cases[] = {
        {"a free unit", {&awake, nullptr, nullptr, false}, 67, true},
        {"swimming by its movement state", {&awake, &swim, nullptr, false}, 67, false},
        {"the movement state wins over the relayed motion", {&awake, &dry, &remote_swim, false}, 67, true},
        {"swimming by its relayed motion", {&awake, nullptr, &remote_swim, false}, 67, false},
        {"dry relayed motion", {&awake, nullptr, &remote_dry, false}, 67, true},
        {"asleep", {&asleep, nullptr, nullptr, false}, 67, false},
        {"asleep, even for 192", {&asleep, nullptr, nullptr, false}, 192, false},
        {"channelling", {&channelling, nullptr, nullptr, false}, 200, false},
        {"engaged", {&awake, nullptr, nullptr, true}, 67, false},
        {"engaged plays 192", {&awake, nullptr, nullptr, true}, 192, true},
        {"engaged plays 200", {&awake, nullptr, nullptr, true}, 200, true},
        {"unit flag 0x800", {&busy, nullptr, nullptr, false}, 67, false},
        {"unit flag 0x800 plays 200", {&busy, nullptr, nullptr, false}, 200, true},
        {"without an object store, free", {nullptr, nullptr, nullptr, false}, 67, true},
        {"without an object store, engaged", {nullptr, nullptr, nullptr, true}, 67, false},
        {"without an object store, swimming", {nullptr, &swim, nullptr, false}, 192, false},
    };
    for (const Case& c : cases) EXPECT_EQ(gesture::anim_allowed(c.anim, c.unit), c.want) << c.what;
}

// Four gestures with a guid are queued and two come out, both from 0x20 and in push order. The one
// for 0x99 has no entity and the one for 0x21 is refused by the gate because that unit sleeps.
TEST(AnimGesture, QueuedGesturesPlayOnKnownSpeakersOnly) {
    DebugLevel debug;
    AnimApp t;
    auto& w = t.w();
    w.insert_resource(emote_sounds());
    const auto speaker = t.unit(0x20);
    const auto sleeper = t.unit(0x21);
    w.insert(sleeper, net::ObjectStore{ObjectFields::from_pairs({{138, 3}})});
    Recording<EmoteAnim> emotes;
    // Declared after the set-up, since constructing it empties the ring.
    LogLines log;

    auto& queue = *w.res_mut<gesture::GestureQueue>();
    // Guid 0 has to be refused by push() itself: the queue is checked before any frame has run.
    queue.push(0, Gesture::Talk);  // nobody
    EXPECT_TRUE(queue.pending.empty());
    // Takes a number from the shared counter before the frame. The gestures must then get later
    // ones from the same counter, so earlier < got[0].seq < got[1].seq.
    const uint64_t earlier = w.res_mut<PlaySeq>()->next();
    queue.push(0x20, Gesture::Question);
    queue.push(0x99, Gesture::Shout);  // not known yet
    queue.push(0x21, Gesture::Laugh);
    queue.push(0x20, Gesture::Laugh);
    t.at(0.1);
    const auto got = emotes.take(w);
    // An ASSERT, because the lines below index both elements.
    ASSERT_EQ(got.size(), 2u);
    EXPECT_EQ(got[0].entity, speaker);
    EXPECT_EQ(got[0].anim, inst::kQuestionAnim);
    EXPECT_TRUE(got[0].armed);
    EXPECT_GT(got[0].seq, earlier);
    EXPECT_EQ(got[1].anim, inst::kLaughAnim);
    EXPECT_GT(got[1].seq, got[0].seq);
    EXPECT_TRUE(w.res<gesture::GestureQueue>()->pending.empty());
    EXPECT_TRUE(LogLines::has(log.take(), fmt::format("gesture: Laugh suppressed for {}v{}", sleeper.index, sleeper.gen)));

    // The unknown speaker's gesture was dropped, not kept for when it appears.
    t.unit(0x99);
    t.at(0.2);
    EXPECT_TRUE(emotes.take(w).empty());

    // Without the emote tables the queue is still emptied.
    w.remove_resource<quarnel_app::sound::emote::EmoteSounds>();
    w.res_mut<gesture::GestureQueue>()->push(0x20, Gesture::Talk);
    t.at(0.3);
    EXPECT_TRUE(emotes.take(w).empty());
    EXPECT_TRUE(w.res<gesture::GestureQueue>()->pending.empty());
}

// Six messages are written in one frame and two animations result, in the order written: the wave
// of 0x30 and the combat-safe emote of 0x31.
TEST(AnimGesture, EmoteMessagesPlayTheirAnimation) {
    DebugLevel debug;
    AnimApp t;
    auto& w = t.w();
    w.insert_resource(emote_sounds());
    const auto waver = t.unit(0x30);
    const auto fighter = t.unit(0x31);
    // The Engaged component alone makes the gate refuse the wave. This unit has no object store,
    // so no field of it can be the reason.
    w.insert(fighter, Engaged{0x30});
    Recording<EmoteAnim> emotes;
    LogLines log;
    const auto emote = [&](uint32_t id, uint64_t guid, uint8_t kind = 1) {
        // The entity is looked up when the message is written, not when it is read. For 0x77 the
        // index has no entry, so the message goes out without an entity.
        w.write(net::EmoteMessage{{id, guid}, kind, w.res<net::GuidIndex>()->find(guid)});
    };
    emote(inst::kWaveEmote, 0x30);
    emote(inst::kWaveEmote, 0x31);        // engaged: suppressed
    emote(inst::kCombatSafeEmote, 0x31);  // 192 plays anyway
    emote(inst::kWaveEmote, 0x77);        // no entity
    emote(9999, 0x30);                    // no such emote
    emote(inst::kWaveEmote, 0x30, 0);     // a text emote: no animation here
    t.at(0.1);
    const auto got = emotes.take(w);
    ASSERT_EQ(got.size(), 2u);
    EXPECT_EQ(got[0].entity, waver);
    EXPECT_EQ(got[0].anim, inst::kWaveAnim);
    EXPECT_EQ(got[1].entity, fighter);
    EXPECT_EQ(got[1].anim, inst::kCombatSafeAnim);
    EXPECT_TRUE(LogLines::has(log.take(),
                              fmt::format("emote_anim: suppressed anim {} for {}v{}", inst::kWaveAnim, fighter.index, fighter.gen)));
}

// ---- blood -------------------------------------------------------------------------------------

engine::GlobalTransform pose(glm::vec3 at, float yaw = 0.0f) {
    // Builds the global transform directly, so no hierarchy pass is needed before a test uses it.
    // At yaw 0 a unit looks along -Z; a yaw of pi/2 about +Y turns that to -X.
    engine::Transform t;
    t.translation = at;
    t.rotation = glm::angleAxis(yaw, glm::vec3(0, 1, 0));
    return engine::GlobalTransform::from(t);
}

// A swing needs all three tables: the creature catalog leads from the victim's display to its
// blood, the blood tables to an effect, and the effect tables to a model path. RefusalsAreLogged
// breaks these steps one by one.
struct BloodApp : AnimApp {
    Recording<SpellKitFx> fx;
    LogLines log;
    BloodApp() {
        w().insert_resource(creatures());
        w().insert_resource(blood_tables());
        w().insert_resource(spell_visuals());
    }
    // The defaults describe a swing that passes the gate and gives a small spurt, so a test names
    // just the value it varies.
    SwingImpact wound(engine::Entity attacker, engine::Entity victim, uint32_t hit = 0x2, uint32_t state = 1,
                      uint32_t damage = 10) {
        SwingImpact i;
        i.attacker = attacker;
        i.victim = victim;
        i.hit_info = hit;
        i.victim_state = state;
        i.damage = damage;
        return i;
    }
    // Runs one frame for one swing without moving the clock. Both the messages and the log lines
    // are drained, so the result belongs to this swing alone.
    std::pair<std::vector<SpellKitFx::Play>, std::vector<std::string>> hit(const SwingImpact& i) {
        w().write(i);
        app.update();
        return {plays(fx.take(w())), log.take()};
    }
};

TEST(AnimBlood, GateAndSize) {
    DebugLevel debug;
    BloodApp t;
    const auto victim = t.unit(0x40);
    t.w().insert(victim, pose({0, 0, 0}));
    const auto attacker = t.w().spawn(pose({0, 0, -2}));  // where the victim looks
    struct Case {
        const char* what;
        uint32_t hit, state, damage;
        bool flushed;
        std::optional<uint32_t> effect;  // none: no spurt
        const char* line;                // expected log text, or null for none of the gate's
    };
    // The rows that spurt have bit 0x2 of hit_info and a victim_state of 1 or 4. 0x2002 adds bit
    // 0x2000, which selects the large effect. A swing refused by these tests is logged only if it
    // did damage, so the miss with damage 0 is silent, and so is the flushed wound.
    const Case cases[] = {
        {"a wound", 0x2, 1, 10, false, inst::kBloodFrontSmall, "blood: spurt Spells\\BloodFront.mdx"},
        {"an interrupt", 0x2, 4, 10, false, inst::kBloodFrontSmall, nullptr},
        {"a large wound", 0x2002, 1, 10, false, inst::kBloodFrontLarge, nullptr},
        {"a parry with damage", 0x2, 3, 10, false, std::nullopt,
         "blood: gate dropped a damaging swing (hit_info 0x2, victim_state 3, damage 10)"},
        {"a wound without bit 0x2", 0x0, 1, 10, false, std::nullopt,
         "blood: gate dropped a damaging swing (hit_info 0x0, victim_state 1, damage 10)"},
        {"a miss without damage", 0x0, 0, 0, false, std::nullopt, nullptr},
        {"a flushed wound", 0x2, 1, 10, true, std::nullopt, nullptr},
    };
    for (const Case& c : cases) {
        auto i = t.wound(attacker, victim, c.hit, c.state, c.damage);
        i.flushed = c.flushed;
        const auto [fx, lines] = t.hit(i);
        if (!c.effect) {
            EXPECT_TRUE(fx.empty()) << c.what;
            // A row with neither effect nor line must be wholly silent. In the rows that do spurt,
            // a null line just means that the log isn't checked.
            if (!c.line) {
                EXPECT_FALSE(LogLines::has(lines, "blood: ")) << c.what;
            }
        } else {
            // Failing here ends the whole test, not just this row, since the checks below index
            // the first play.
            ASSERT_EQ(fx.size(), 1u) << c.what;
            EXPECT_EQ(fx[0].unit, victim);
            // A spurt belongs to no spell and is a one-shot: spell 0, not persistent, life 0.
            EXPECT_EQ(fx[0].spell, 0u);
            EXPECT_FALSE(fx[0].persistent);
            EXPECT_EQ(fx[0].stage, 0u);
            EXPECT_EQ(fx[0].life, 0u);
            ASSERT_EQ(fx[0].slots.size(), 1u);
            EXPECT_EQ(fx[0].slots[0].effect, *c.effect) << c.what;
            // The small and the large effect share one model path here, so the effect id above is
            // what tells the sizes apart.
            EXPECT_EQ(fx[0].slots[0].path, inst::kBloodFrontModel);
            EXPECT_EQ(fx[0].slots[0].slot, blood::kFrontBloodPoint);
        }
        if (c.line) {
            EXPECT_TRUE(LogLines::has(lines, c.line)) << c.what;
        }
    }
}

// The sign of the dot product of facing and offset predicts each row. At yaw 0 the facing is (0,
// 0, -1): an attacker at (3, 0, 0) gives 0 and counts as front. After the quarter turn it is (-1,
// 0, 0), and (2, 0, 0.5) gives -2, which is behind.
TEST(AnimBlood, FrontOrBackAgainstTheVictimsFacing) {
    BloodApp t;
    const float quarter = float(M_PI / 2);
    struct Case {
        const char* what;
        float victim_yaw;
        // An offset from the victim, not a world position.
        std::optional<glm::vec3> attacker;  // none: the attacker has no transform
        bool victim_placed;
        uint16_t want;
    };
    const Case cases[] = {
        {"standing where the victim looks", 0, glm::vec3(0, 0, -2), true, 15},
        {"behind", 0, glm::vec3(0, 0, 2), true, 16},
        {"abeam counts as front", 0, glm::vec3(3, 0, 0), true, 15},
        {"a turned victim looks along -X", quarter, glm::vec3(-2, 0, 0), true, 15},
        {"behind a turned victim", quarter, glm::vec3(2, 0, 0.5f), true, 16},
        {"the attacker has no transform", 0, std::nullopt, true, 15},
        {"the victim has no transform", 0, glm::vec3(0, 0, 2), false, 15},
    };
    uint64_t guid = 0x50;
    for (const Case& c : cases) {
        const auto victim = t.unit(guid++);
        // The victim stands away from the origin, so the attacker's absolute position gives wrong
        // answers. The first attacker is at (10, 0, 8), which lies in front only once (10, 0, 10)
        // is subtracted.
        if (c.victim_placed) t.w().insert(victim, pose({10, 0, 10}, c.victim_yaw));
        const auto attacker = c.attacker ? t.w().spawn(pose(glm::vec3(10, 0, 10) + *c.attacker)) : t.w().spawn();
        const auto [fx, lines] = t.hit(t.wound(attacker, victim));
        ASSERT_EQ(fx.size(), 1u) << c.what;
        // Point 15 is the front one and 16 the back one, and the effect has to change sides
        // together with the point.
        EXPECT_EQ(fx[0].slots[0].slot, c.want) << c.what;
        EXPECT_EQ(fx[0].slots[0].effect, c.want == 15 ? inst::kBloodFrontSmall : inst::kBloodBackSmall) << c.what;
    }
}

// No DebugLevel is held here, so the drop lines have to pass the log filter the process already
// has.
TEST(AnimBlood, RefusalsAreLogged) {
    BloodApp t;
    auto& w = t.w();
    const auto attacker = w.spawn();
    // Three victims that fail at different steps: a display id the catalog lacks, no display id at
    // all, and, in bare, no NetEntity component. The last is reported like a swing without a
    // victim.
    const auto unknown = w.spawn(net::NetEntity{net::EntityKind::Unit, 999u, 1.0f});
    const auto blank = w.spawn(net::NetEntity{net::EntityKind::Unit, std::nullopt, 1.0f});
    const auto bare = w.spawn();
    const auto wolf = t.unit(0x60);
    SwingImpact no_victim = t.wound(attacker, wolf);
    no_victim.victim.reset();

    EXPECT_TRUE(LogLines::has(t.hit(no_victim).second, "blood: dropped — victim entity unresolved"));
    EXPECT_TRUE(LogLines::has(t.hit(t.wound(attacker, bare)).second, "blood: dropped — victim entity unresolved"));
    EXPECT_TRUE(
        LogLines::has(t.hit(t.wound(attacker, blank)).second, "blood: dropped — victim carries no net display id"));
    EXPECT_TRUE(LogLines::has(t.hit(t.wound(attacker, unknown)).second,
                              "blood: dropped — display 999 unknown to the creature catalog"));

    w.insert_resource(spell_visual::SpellVisuals{});
    // Not const, because std::tie below assigns the later results to these same two names. The
    // line reports the front because neither unit has a transform.
    auto [fx, lines] = t.hit(t.wound(attacker, wolf));
    EXPECT_TRUE(fx.empty());
    EXPECT_TRUE(LogLines::has(lines, "blood: dropped — no effect for blood 1 (front true, large false)"));

    // The effect tables are still empty from the step above, yet the line about the blood levels
    // is expected: the levels are looked at before an effect is searched for.
    w.insert_resource(blood::BloodTables{});
    std::tie(fx, lines) = t.hit(t.wound(attacker, wolf));
    EXPECT_TRUE(LogLines::has(lines, "blood: dropped — UnitBloodLevels is empty"));

    // Without the blood tables the impacts are consumed silently.
    w.remove_resource<blood::BloodTables>();
    std::tie(fx, lines) = t.hit(t.wound(attacker, wolf));
    EXPECT_TRUE(fx.empty());
    EXPECT_FALSE(LogLines::has(lines, "blood: "));
    EXPECT_TRUE(fx.empty());
}

TEST(AnimBlood, TablesLoadThroughTheWorldAssets) {
    // Without this, a line left in the ring by an earlier test could satisfy the check below.
    engine::log::clear_recent();
    AnimApp t;
    // The fixture chain lives as long as the test binary; the world assets only borrow it.
    std::shared_ptr<const quarnel_formats::chain::Chain> chain(std::shared_ptr<void>{}, &Tables::get().chain());
    // Has to be in the world before the first update, which is when the tables are loaded.
    t.w().insert_resource(quarnel_assets::WorldAssets(chain));
    t.app.update();
    ASSERT_TRUE(t.w().has_resource<blood::BloodTables>());
    EXPECT_TRUE(LogLines::has(engine::log::recent(), "anim: 1 UnitBloodLevels / 1 UnitBlood rows"));

    // Declared before the app that borrows it. Locals are destroyed in reverse order, so the app
    // goes first and never holds a dangling chain.
    quarnel_fixtures::MemoryChain empty;
    // The archive exists but holds just an unrelated table, so it is the lookup of the blood
    // tables that fails.
    empty.archive("dbc.MPQ", {{"DBFilesClient\\Map.dbc", {}}});
    AnimApp bare;
    bare.w().insert_resource(quarnel_assets::WorldAssets(
        std::shared_ptr<const quarnel_formats::chain::Chain>(std::shared_ptr<void>{}, &empty.chain())));
    bare.app.update();
    EXPECT_FALSE(bare.w().has_resource<blood::BloodTables>());
    EXPECT_TRUE(LogLines::has(engine::log::recent(), "anim: blood tables failed to load (no melee spurts): "));
}

// ---- breath ------------------------------------------------------------------------------------

struct BreathApp : AnimApp {
    Recording<SpellKitFx> fx;
    BreathApp() {
        w().insert_resource(creatures());
        w().insert_resource(spell_visuals());
        w().insert_resource(area_table());
    }
    // A unit already classified as standing in the cold, not due again for the test's span.
    engine::Entity cold_unit(uint64_t guid) {
        const auto e = unit(guid);
        w().insert(e, pose({0, 0, 0}));
        // The first value is the time of the next classification, the second is not_cold. Left to
        // be classified, the unit would count as not cold, as a unit without terrain under it does
        // in the next test.
        w().insert(e, breath::BreathEnv{1e6f, false});
        return e;
    }
    // A puff is requested by the model's animation event with the tag $BTH; the tests write that
    // event themselves.
    void breathe(engine::Entity e) { w().write(AnimSoundEvent{std::nullopt, e, {'$', 'B', 'T', 'H'}, 0, 0}); }
    // The events are written before the frame that reads them. Taking the messages drains them, so
    // the count covers this one frame.
    size_t puffs_at(double seconds, std::initializer_list<engine::Entity> breathing) {
        for (auto e : breathing) breathe(e);
        at(seconds);
        return fx.take(w()).size();
    }
};

// CurrentArea decides for the unit marked SelfPlayer; the other unit is classified from the
// terrain at its own position. A classification at time 0 is due again at 10 and then at 20.
TEST(AnimBreath, ClassifiedEveryTenSeconds) {
    BreathApp t;
    auto& w = t.w();
    w.insert_resource(quarnel_world::terrain::CurrentArea{inst::kColdArea});
    const auto me = t.unit(0x10);
    w.insert(me, pose({0, 0, 0}));
    w.insert(me, net::SelfPlayer{});
    const auto other = t.unit(0x11);  // no terrain under it: no area, not cold
    w.insert(other, pose({5, 0, 0}));
    t.at(0.0);
    ASSERT_TRUE(w.has<breath::BreathEnv>(me));
    EXPECT_FALSE(w.get<breath::BreathEnv>(me)->not_cold);
    EXPECT_FLOAT_EQ(w.get<breath::BreathEnv>(me)->next_check, 10.0f);
    EXPECT_TRUE(w.get<breath::BreathEnv>(other)->not_cold);

    w.res_mut<quarnel_world::terrain::CurrentArea>()->id = 1;  // walked into the warm zone
    // 9.9 is before next_check and 10.0 is exactly on it, so the comparison has to include
    // equality.
    t.at(9.9);
    EXPECT_FALSE(w.get<breath::BreathEnv>(me)->not_cold) << "kept until the next classification";
    t.at(10.0);
    EXPECT_TRUE(w.get<breath::BreathEnv>(me)->not_cold);
    EXPECT_FLOAT_EQ(w.get<breath::BreathEnv>(me)->next_check, 20.0f);

    // Without the area table nobody is classified.
    BreathApp bare;
    bare.w().remove_resource<quarnel_app::area::AreaTableRes>();
    const auto u = bare.unit(0x12);
    bare.w().insert(u, pose({0, 0, 0}));
    bare.at(0.0);
    EXPECT_FALSE(bare.w().has<breath::BreathEnv>(u));
}

// Each model has its own interval: a and b both puff in the first frame. A refused request doesn't
// restart it, so a, refused at 1.0, puffs at 2.0, just 1.0 s after the refusal but 2.0 s after its
// last puff.
TEST(AnimBreath, PuffsAreRateLimitedPerModel) {
    BreathApp t;
    auto& w = t.w();
    const auto a = t.cold_unit(0x20);
    const auto b = t.cold_unit(0x21);
    EXPECT_EQ(t.puffs_at(0.0, {a, b}), 2u);
    EXPECT_EQ(t.puffs_at(1.0, {a}), 0u) << "1.0 s after the last puff";
    EXPECT_EQ(t.puffs_at(1.5, {b}), 1u) << "1.5 s after the last puff";
    t.breathe(a);
    t.at(2.0);
    const auto got = plays(t.fx.take(w));
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].unit, a);
    ASSERT_EQ(got[0].slots.size(), 1u);
    EXPECT_EQ(got[0].slots[0].path, inst::kBreathModel);
    EXPECT_EQ(got[0].slots[0].effect, inst::kBreathEffect);
    EXPECT_EQ(got[0].slots[0].slot, breath::kBreathPoint);
    EXPECT_EQ(got[0].spell, 0u);
}

TEST(AnimBreath, WhoPuffs) {
    BreathApp t;
    auto& w = t.w();
    const auto sober = t.cold_unit(0x30);
    // The value sits in the second byte of field 195. 49 still puffs and 50 doesn't, so the limit
    // is tested from both sides.
    w.insert(sober, net::ObjectStore{ObjectFields::from_pairs({{195, 49u << 8}})});
    const auto drunk = t.cold_unit(0x31);
    w.insert(drunk, net::ObjectStore{ObjectFields::from_pairs({{195, 50u << 8}})});
    const auto unclassified = t.unit(0x32);
    const auto warm = t.cold_unit(0x33);
    w.insert(warm, breath::BreathEnv{1e6f, true});
    // A model part two levels under a unit: the topmost unit's state decides (the seat between has
    // none), the part is the one that puffs.
    const auto rider = t.cold_unit(0x34);
    const auto seat = w.spawn(engine::ChildOf{rider});
    const auto part = w.spawn(engine::ChildOf{seat});
    // Only the sober unit counts: one is too drunk, one has no BreathEnv and one is marked not
    // cold. All four ask in the same frame, so the rate limit plays no part.
    EXPECT_EQ(t.puffs_at(0.0, {sober, drunk, unclassified, warm}), 1u);
    t.breathe(part);
    t.at(0.1);
    const auto got = plays(t.fx.take(w));
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].unit, part);

    // A display whose model does not breathe never puffs.
    auto breathless = creatures();
    // Sets the flag on all models of this test's own copy of the catalog; the creatures() call
    // further down loads an unchanged one.
    for (auto& [id, model] : breathless.catalog.models) model.flags |= 0x2;
    w.insert_resource(std::move(breathless));
    // Three seconds have passed since the last puff, so the rate limit can't be the reason for the
    // zero. The puff at 3.1 shows that this refusal wasn't recorded as a puff.
    EXPECT_EQ(t.puffs_at(3.0, {sober}), 0u);
    w.insert_resource(creatures());
    EXPECT_EQ(t.puffs_at(3.1, {sober}), 1u);

    // Without the breath effect in the effect tables nothing puffs.
    w.insert_resource(spell_visual::SpellVisuals{});
    // 1.9 s after the puff at 3.1, so again the rate limit isn't what stops it.
    EXPECT_EQ(t.puffs_at(5.0, {sober}), 0u);
}

TEST(AnimBreath, MountModelsAreCappedToo) {
    BreathApp t;
    auto& w = t.w();
    const auto rider = t.cold_unit(0x40);
    const auto mount = w.spawn(engine::ChildOf{rider});  // a mount model has no replicated object
    w.insert(rider, MountChild{mount});
    size_t total = 0;
    // The puff at 0.0 blocks the requests at 0.5, 1.0 and 1.4. The one at 1.6 is past 1.5 s and
    // plays, and the one at 2.0 comes just 0.4 s after it.
    for (double s : {0.0, 0.5, 1.0, 1.4, 1.6, 2.0}) total += t.puffs_at(s, {mount});
    EXPECT_EQ(total, 2u) << "puffs at 0.0 and 1.6 only";
    EXPECT_TRUE(w.res<breath::LastPuff>()->at.contains(mount));
    w.despawn(mount);
    // The record is dropped in a frame after the despawn. Otherwise the map would keep an entry
    // for each model that ever puffed.
    t.at(3.0);
    EXPECT_FALSE(w.res<breath::LastPuff>()->at.contains(mount)) << "a despawned model's record goes";
}

}  // namespace
}  // namespace game_creature_anim_flavour_test_file

// The NPC greetings over the installation's NPCSounds rows: the click sequence with its annoyed
// lines, clicks that neither speak nor count, the window greetings and farewells, who never
// speaks, the clean-up when an entity stops being a server object, and a missing table.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/log.hpp"
#include "engine/ecs/world.hpp"
#include "engine/scene/transform.hpp"
#include "quarnel_app/session/net/types.hpp"
#include "quarnel_app/game/sound/greeting.hpp"
#include "quarnel_app/game/sound/kit.hpp"
#include "quarnel_app/tests/game/sound/sound_world.hpp"
#include "quarnel_app/game/ui_gossip/gossip.hpp"
#include "quarnel_app/game/ui_merchant/merchant.hpp"
#include "quarnel_app/game/ui_quest/giver.hpp"
#include "quarnel_app/game/ui_trainer/trainer.hpp"
#include "quarnel_world/view.hpp"
#include "tests/fixtures/installation/game_sounds_creature.hpp"
#include "tests/fixtures/log_lines.hpp"

namespace game_sound_greeting_test_file {

namespace {

namespace inst = quarnel_fixtures::installation;
namespace qnet = quarnel_app::net;
namespace kit = quarnel_app::sound::kit;
namespace greeting = quarnel_app::sound::greeting;
using quarnel_app_test::sound_world::SoundWorld;

// Plays NPC greetings through clicks and window states and reads back the lines spoken. A test
// spawns characters with npc(), which also enters them in the GUID index, then clicks them or puts
// their GUID in a window resource and runs a frame. A line occupies its channel until lines_end()
// clears it, and a click in the meantime is ignored, so tests call lines_end() between clicks. The
// click count and the current speaker live in the world, so each Greetings starts afresh.
struct Greetings {
    SoundWorld sw;

    // Window states name their character by GUID, so the index has to be running before any of
    // them is set.
    Greetings() { sw.start_with_guid_index(); }
    explicit Greetings(std::shared_ptr<quarnel_fixtures::MemoryChain> chain) : sw(std::move(chain)) {
        sw.start_with_guid_index();
    }
    engine::World& world() { return sw.world(); }

    // A character known to the GUID index, alive unless its health says otherwise.
    engine::Entity npc(std::optional<uint32_t> display = inst::kVendorDisplay, qnet::EntityKind kind = qnet::EntityKind::Unit,
                       uint32_t health = 100) {
        // Field 22 holds the health, and 0 there makes the character dead. It stands 3 yards from
        // the origin, which is the listener while there is no camera, so its lines are within
        // earshot.
        const engine::Entity e = world().spawn(qnet::NetEntity{kind, display},
                                               engine::Transform::from_translation(glm::vec3(3.0f, 0.0f, 0.0f)),
                                               qnet::ObjectStore{qnet::ObjectFields::from_pairs({{22, health}, {28, 100}})});
        return sw.indexed(e);
    }
    uint64_t guid_of(engine::Entity e) { return sw.guid_of(e); }
    // Returns only the kits started by this click. The line is left playing, so a second click
    // without lines_end() returns nothing.
    std::vector<uint32_t> click(engine::Entity e) {
        world().write(greeting::NpcGreetingRequest{e});
        sw.frame();
        return sw.heard_kits();
    }
    // Ends every line, as if it had played out.
    void lines_end() {
        for (auto& c : sw.output().channels) c.handle.stop({});
        // The channel record has to go too: while a Greeting entry remains, the next click counts
        // as one made during a line. Channels of other kinds keep their record.
        std::erase_if(sw.output().channels, [](const kit::ActiveChannel& c) { return c.voice_kind == kit::VoiceKind::Greeting; });
        // The result is dropped on purpose, so that nothing already heard shows up in the next
        // read.
        sw.heard();
    }
    // Whether a file of the kit's folder was decoded: the annoyed lines name their file.
    bool decoded(uint32_t kit_id, size_t file) {
        const auto* kit = world().res<kit::SoundKits>()->catalog.get(kit_id);
        // An unknown kit or a file number past the end counts as not decoded.
        if (!kit || file >= kit->files.size()) return false;
        std::string path = kit->files[file].path;
        // The cache is keyed by lower-case paths, so the catalog's spelling is folded before the
        // lookup.
        std::ranges::transform(path, path.begin(), [](unsigned char ch) { return char(std::tolower(ch)); });
        return world().res<kit::SoundKits>()->cache.contains(path);
    }
};

TEST(NpcGreetings, KeepClickingGivesFiveGreetingsThenTheAnnoyedLinesInOrder) {
    Greetings g;
    const engine::Entity vendor = g.npc();
    std::vector<uint32_t> said;
    for (int i = 0; i < 5; ++i) {
        for (uint32_t k : g.click(vendor)) said.push_back(k);
        g.lines_end();
    }
    EXPECT_EQ(said, std::vector<uint32_t>(5, inst::kGreetingKit));
    for (size_t file = 0; file < inst::kAnnoyedFiles; ++file) {
        EXPECT_EQ(g.click(vendor), std::vector<uint32_t>{inst::kAnnoyedKit}) << file;
        EXPECT_TRUE(g.decoded(inst::kAnnoyedKit, file)) << file;
        if (file + 1 < inst::kAnnoyedFiles) {
            // The following file must still be undecoded. This proves that the lines come in file
            // order, since a random pick could have loaded it already.
            EXPECT_FALSE(g.decoded(inst::kAnnoyedKit, file + 1)) << file;
        }
        g.lines_end();
    }
    // One greeting restarts the count: five more greetings before the annoyed lines come again.
    for (int i = 0; i < 6; ++i) {
        // The first pass leaves the count at 0 and the other five raise it to 5, where the annoyed
        // lines begin. That is why there are six greetings here but only five at the start.
        EXPECT_EQ(g.click(vendor), std::vector<uint32_t>{inst::kGreetingKit}) << i;
        g.lines_end();
    }
    EXPECT_EQ(g.click(vendor), std::vector<uint32_t>{inst::kAnnoyedKit});
}

// Calls the pure function without a world. next_count is the value to be kept for the following
// click.
TEST(NpcGreetings, TheClickLineFollowsTheCount) {
    struct Case {
        uint32_t count;
        uint32_t annoyed;
        size_t files;
        greeting::ClickLine line;
    };
    const uint32_t G = inst::kGreetingKit, A = inst::kAnnoyedKit;
    // Each row gives the count, annoyed kit and file count, then the expected kit, variation and
    // next count. With three files, counts 0 to 4 greet, 5 to 7 play variation count - 5, so 7
    // gives 2, and 8 greets and returns to 0. Without an annoyed kit or without files, count 5
    // already greets and returns to 0.
    const std::vector<Case> cases{
        {0, A, 3, {G, std::nullopt, 1}}, {4, A, 3, {G, std::nullopt, 5}}, {5, A, 3, {A, 0, 6}},
        {7, A, 3, {A, 2, 8}},            {8, A, 3, {G, std::nullopt, 0}}, {5, 0, 0, {G, std::nullopt, 0}},
        {5, A, 0, {G, std::nullopt, 0}},
    };
    for (const Case& c : cases) {
        const auto line = greeting::click_line(c.count, greeting::ResolvedSpeaker{G, 0, c.annoyed, {}}, c.files);
        EXPECT_EQ(line.kit, c.line.kit) << c.count;
        EXPECT_EQ(line.variation, c.line.variation) << c.count;
        EXPECT_EQ(line.next_count, c.line.next_count) << c.count;
    }
}

TEST(NpcGreetings, ClicksDuringALineOrOnAnotherCharacter) {
    Greetings g;
    const engine::Entity a = g.npc(), b = g.npc();
    EXPECT_EQ(g.click(a), std::vector<uint32_t>{inst::kGreetingKit});
    EXPECT_TRUE(g.click(a).empty()) << "a click while the line plays says nothing";
    g.lines_end();
    // That click did not count: three more greetings, then B, then A starts at 0 again.
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(g.click(a), std::vector<uint32_t>{inst::kGreetingKit});
        g.lines_end();
    }
    // A click on another character takes over the single count, so the three greetings A had
    // collected are lost.
    EXPECT_EQ(g.click(b), std::vector<uint32_t>{inst::kGreetingKit});
    g.lines_end();
    // Had A kept its count of 3, the third of these clicks would already bring an annoyed line.
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(g.click(a), std::vector<uint32_t>{inst::kGreetingKit}) << i;
        g.lines_end();
    }
    EXPECT_EQ(g.click(a), std::vector<uint32_t>{inst::kAnnoyedKit});
    g.lines_end();

    // A character without annoyed lines greets on every click.
    const engine::Entity plain = g.npc(inst::kPlainNpcDisplay);
    // Seven clicks go past the point where annoyed lines would start: the sixth meets count 5,
    // finds no annoyed kit and sets the count back to 0.
    for (int i = 0; i < 7; ++i) {
        EXPECT_EQ(g.click(plain), std::vector<uint32_t>{inst::kGreetingKit}) << i;
        g.lines_end();
    }
}

TEST(NpcGreetings, OnlyLivingUnitsWithARowSpeak) {
    struct Case {
        const char* what;
        std::optional<uint32_t> display;
        qnet::EntityKind kind;
        uint32_t health;
    };
    // Each row changes one property of a character that would otherwise speak, so its silence has
    // a single cause.
    const std::vector<Case> cases{
        {"a dead creature", inst::kVendorDisplay, qnet::EntityKind::Unit, 0},
        {"a player", inst::kVendorDisplay, qnet::EntityKind::Player, 100},
        {"a game object", inst::kVendorDisplay, qnet::EntityKind::GameObject, 100},
        {"a unit whose display is not known yet", std::nullopt, qnet::EntityKind::Unit, 100},
        {"a unit whose display has no NPCSounds row", 20999u, qnet::EntityKind::Unit, 100},
    };
    for (const Case& c : cases) {
        Greetings g;
        EXPECT_TRUE(g.click(g.npc(c.display, c.kind, c.health)).empty()) << c.what;
    }
    Greetings g;
    EXPECT_TRUE(g.click(g.world().spawn(engine::Transform{})).empty()) << "an entity that is no server object";
}

TEST(NpcGreetings, WindowsGreetAndSayFarewell) {
    Greetings g;
    // The four window states that can open or close a conversation. The test edits them directly,
    // and the greeting code notices the difference in the next frame.
    g.world().init_resource<quarnel_app::ui_merchant::MerchantOpen>();
    g.world().init_resource<quarnel_app::ui_gossip::GossipState>();
    g.world().init_resource<quarnel_app::ui_quest::QuestGiver>();
    g.world().init_resource<quarnel_app::ui_trainer::TrainerOpen>();
    const engine::Entity a = g.npc(), b = g.npc();
    // Copies what was heard before ending the line, because lines_end() discards it. Ending the
    // line also keeps it from blocking the next greeting.
    const auto frame = [&] {
        g.sw.frame();
        auto heard = g.sw.heard();
        g.lines_end();
        return heard;
    };
    g.world().res_mut<quarnel_app::ui_merchant::MerchantOpen>()->vendor = g.guid_of(a);
    auto heard = frame();
    ASSERT_EQ(heard.size(), 1u);
    EXPECT_EQ(heard[0].kit, inst::kGreetingKit);
    EXPECT_EQ(heard[0].source, a);
    EXPECT_EQ(heard[0].voice_kind, kit::VoiceKind::Greeting);
    EXPECT_EQ(heard[0].position, glm::vec3(3.0f, 0.0f, 0.0f));

    // The merchant window is still open, so the character being talked to is unchanged and no new
    // greeting is due. What counts is a change of character, not of window.
    g.world().res_mut<quarnel_app::ui_gossip::GossipState>()->npc = g.guid_of(a);
    EXPECT_TRUE(frame().empty()) << "a gossip dialog of the same character";
    g.world().res_mut<quarnel_app::ui_gossip::GossipState>()->npc.reset();
    // Both windows close before the next frame, and the two closings give one farewell.
    g.world().res_mut<quarnel_app::ui_merchant::MerchantOpen>()->vendor.reset();
    heard = frame();
    ASSERT_EQ(heard.size(), 1u);
    EXPECT_EQ(heard[0].kit, inst::kFarewellKit);

    g.world().res_mut<quarnel_app::ui_trainer::TrainerOpen>()->trainer = g.guid_of(a);
    heard = frame();
    ASSERT_EQ(heard.size(), 1u) << "a trainer window";
    EXPECT_EQ(heard[0].kit, inst::kGreetingKit);
    // Straight to another character's window: a greeting for B and no farewell for A.
    g.world().res_mut<quarnel_app::ui_trainer::TrainerOpen>()->trainer.reset();
    // The trainer window closes and this one opens within the same frame, so no frame sees all
    // windows closed.
    g.world().res_mut<quarnel_app::ui_quest::QuestGiver>()->npc = g.guid_of(b);
    heard = frame();
    ASSERT_EQ(heard.size(), 1u);
    EXPECT_EQ(heard[0].kit, inst::kGreetingKit);
    EXPECT_EQ(heard[0].source, b);
    // A character that died while its window was open says no farewell.
    *g.world().get_mut<qnet::ObjectStore>(b) = qnet::ObjectStore{qnet::ObjectFields::from_pairs({{22, 0}, {28, 100}})};
    // The character still exists and is still in the index; only its health of 0 holds the
    // farewell back.
    g.world().res_mut<quarnel_app::ui_quest::QuestGiver>()->npc.reset();
    EXPECT_TRUE(frame().empty());
}

TEST(NpcGreetings, AClickThatOpensTheWindowGreetsOnce) {
    Greetings g;
    g.world().init_resource<quarnel_app::ui_merchant::MerchantOpen>();
    const engine::Entity vendor = g.npc();
    // The window is set before the click is written, so both triggers arrive in the same frame and
    // must share one greeting.
    g.world().res_mut<quarnel_app::ui_merchant::MerchantOpen>()->vendor = g.guid_of(vendor);
    EXPECT_EQ(g.click(vendor), std::vector<uint32_t>{inst::kGreetingKit});
}

TEST(NpcGreetings, AnEntityThatStopsBeingAServerObjectFallsSilent) {
    Greetings g;
    const engine::Entity vendor = g.npc(), other = g.npc();
    g.click(vendor);
    // The two greetings overlap: a line blocks further clicks on its own speaker, not the first
    // line of another character.
    g.click(other);
    // Every sound it owns, whatever its kind: here a bark beside the greeting.
    kit::KitPlayOptions bark;
    bark.source = vendor;
    bark.voice_kind = kit::VoiceKind::UnitVoice;
    // The bark is started directly, close to the origin. value_or(false) turns an error into a
    // plain failure, so the test stops here if the sound did not start.
    ASSERT_TRUE(kit::play_kit_ext(*g.world().res_mut<kit::SoundKits>(), *g.world().res<quarnel_assets::WorldAssets>(),
                                  g.sw.output(), g.sw.config(), glm::vec3(0.0f), kit::KitRef::id(inst::kAggroKit),
                                  glm::vec3(1.0f), kit::SoundCategory::Sfx, bark)
                    .value_or(false));
    const auto owned = [&](engine::Entity e) {
        return std::ranges::count_if(g.sw.output().channels, [&](const kit::ActiveChannel& c) { return c.source == e; });
    };
    // The greeting and the bark.
    EXPECT_EQ(owned(vendor), 2);
    (void)g.world().remove<qnet::NetEntity>(vendor);
    // The sounds end when the next frame notices the lost component, not at the moment of removal.
    g.sw.frame();
    EXPECT_EQ(owned(vendor), 0);
    // The other character keeps its greeting, so the clean-up goes by owner.
    EXPECT_EQ(owned(other), 1);
    (void)g.world().despawn(other);
    g.sw.frame();
    // Despawning takes the component away with the entity and leads to the same clean-up.
    EXPECT_EQ(owned(other), 0);
}

TEST(NpcGreetings, AMissingTableLeavesEveryCharacterSilent) {
    // Cleared before the world is built, because the load and its report happen while Greetings is
    // constructed.
    engine::log::clear_recent();
    Greetings g(quarnel_app_test::sound_world::sound_chain_without({"DBFilesClient\\NPCSounds.dbc"}));
    EXPECT_EQ(quarnel_fixtures::log_lines_with("sound: NPC greetings failed to load: reading NPCSounds.dbc"), 1u);
    g.world().init_resource<quarnel_app::ui_merchant::MerchantOpen>();
    const engine::Entity vendor = g.npc();
    EXPECT_TRUE(g.click(vendor).empty());
    // Both ways to a greeting are tried, the click above and now a window, since each must cope
    // with the missing table.
    g.world().res_mut<quarnel_app::ui_merchant::MerchantOpen>()->vendor = g.guid_of(vendor);
    g.sw.frame();
    EXPECT_TRUE(g.sw.heard().empty());

    engine::log::clear_recent();
    // The counterpart with the full chain: the table loads here and reports its two rows, so the
    // silence above comes from the missing file.
    Greetings loaded;
    EXPECT_EQ(quarnel_fixtures::log_lines_with("sound: 2 NPC greeting rows"), 1u);
}

TEST(NpcGreetings, TheListenerIsTheOneWorldCamera) {
    // The line is placed at the character either way; with one camera far off the line is culled
    // by its distance, with two cameras the origin listens and hears it.
    struct Case {
        const char* what;
        int cameras;
        bool heard;
    };
    const std::vector<Case> cases{{"no camera", 0, true}, {"one camera far off", 1, false}, {"two cameras", 2, true}};
    for (const Case& c : cases) {
        Greetings g;
        // The cameras all stand at x 500, some 497 yards from the character at x 3. If one of two
        // cameras were used as the listener, the line would be culled, so hearing it shows that
        // neither was.
        for (int i = 0; i < c.cameras; ++i)
            g.world().spawn(quarnel_world::view::WorldCamera{}, engine::Transform::from_translation(glm::vec3(500.0f, 0.0f, 0.0f)));
        EXPECT_EQ(!g.click(g.npc()).empty(), c.heard) << c.what;
    }
}

}  // namespace
}  // namespace game_sound_greeting_test_file

/*
 * Feeds hand-built session events to the network plug-in and checks what they leave in the world:
 * entities, the GUID index, recorded commands, counters and log lines. The plug-in runs without
 * threads, so an event passes through the dispatcher straight into the handlers and its effects
 * can be checked on the next line. No frame is run either: commands wait in their queue until a
 * test drains them, and the fade system is called by hand where a fading entity has to go. The
 * later tests send fields, GUIDs and creation counts outside the rules; they empty the log first,
 * because warnings are counted over its recent lines.
 */
#include <gtest/gtest.h>

#include "engine/app/app.hpp"
#include "engine/core/log.hpp"
#include "engine/core/time.hpp"
#include "engine/scene/hierarchy.hpp"
#include "engine/scene/visibility.hpp"
#include "quarnel_app/session/net/handlers/registry.hpp"
#include "quarnel_app/session/items/items.hpp"
#include "quarnel_app/session/net/motion/remote.hpp"
#include "quarnel_app/session/net/object_motion.hpp"
#include "quarnel_app/session/net/objects.hpp"
#include "quarnel_world/model_mat/fade_systems.hpp"
#include "quarnel_app/session/net/plugin.hpp"
#include "quarnel_app/session/transport/components.hpp"
#include "quarnel_app/session/ui_party/group_state.hpp"
#include "quarnel_protocol/messages/items.hpp"
#include "tests/fixtures/log_lines.hpp"

namespace session_net_objects_test_file {

namespace {

using namespace quarnel_app::net;
using quarnel_app::transport::ElevatorSeed;
using quarnel_app::transport::TransportAnchor;
using quarnel_app::transport::TransportRider;
namespace ev = quarnel_protocol::events;
namespace msg = quarnel_protocol::messages;
using K = ev::SessionEventKind;
using ev::SessionEvent;

// Fits in 32 bits, so its upper half is zero; the corpse updates rely on that when they send 0 for
// field 7.
constexpr uint64_t kSelf = 7;
// Tests make further GUIDs by adding small offsets to this one and to the object's, so the
// constants must stay far enough apart not to meet.
constexpr uint64_t kUnit = 0xF130000100000005ull;
constexpr uint64_t kObject = 0xF110000200000009ull;
constexpr uint64_t kItem = 0x4000000000000011ull;
constexpr uint64_t kCorpse = 0xF101000000000021ull;

// The length bounds the field indexes an object may hold: 188 admits 0 to 187. Creations carry it;
// most value updates here are built with from_pairs alone and are held to the length the object
// was created with.
ObjectFields block(uint16_t len, std::vector<std::pair<uint16_t, uint32_t>> pairs = {}) {
    ObjectFields f = ObjectFields::from_pairs(pairs);
    f.block_len = len;
    return f;
}

// The network plug-in without threads, the player known, and commands recorded.
struct ObjectLife : ::testing::Test {
    engine::App app;
    // Bound from the application, so it has to be declared after it; members initialise in
    // declaration order.
    engine::World& w = app.world();
    std::pair<engine::Sender<ClientCommand>, engine::Receiver<ClientCommand>> channel =
        engine::unbounded<ClientCommand>();
    engine::Receiver<ClientCommand>& sent = channel.second;
    ObjectLife() {
        app.add_plugin(NetPlugin(false));
        // Takes the place of the plug-in's own sender, so it must follow the plug-in. What the
        // handlers send then lands in the receiver the tests read.
        w.insert_resource(NetCommands{channel.first});
        w.res_mut<SelfGuid>()->guid = kSelf;
        w.insert_resource(engine::RealTime{});
        advance(0);  // the first update only records its instant
    }
    void send(SessionEvent e) {
        std::vector<SessionEvent> v;
        v.push_back(std::move(e));
        handlers::dispatch(w, std::move(v));
    }
    // The position is fixed at (1, 2, 3), which the spawn log line is checked against. Leaving out
    // the deck means the object stands on no transport, and leaving out the timer means the
    // creation carried none.
    void create(uint64_t guid, ev::EntityKind kind, ObjectFields fields,
                std::optional<msg::movement::TransportPose> deck = std::nullopt,
                std::optional<uint32_t> timer = std::nullopt) {
        ev::ObjectCreate c;
        c.guid = guid;
        c.kind = kind;
        c.position = {1, 2, 3};
        c.fields = std::move(fields);
        c.transport = deck;
        c.transport_time = timer;
        send(SessionEvent(K::ObjectCreate, std::move(c)));
    }
    // Empty for a GUID that is not indexed; callers that dereference the result directly rely on a
    // creation that has just succeeded.
    std::optional<engine::Entity> find(uint64_t guid) { return w.res<GuidIndex>()->find(guid); }
    size_t changes() { return w.res<engine::Messages<FieldChanged>>()->len(); }
    // Drains the queue, so each call reports just what was sent since the previous one. Order and
    // repeats are kept, which lets a test prove that a query went out once.
    std::vector<ClientCommandKind> commands() {
        std::vector<ClientCommandKind> out;
        while (auto c = sent.try_recv()) out.push_back(c->kind());
        return out;
    }
    void advance(double seconds) {
        w.res_mut<engine::RealTime>()->update_with_duration(std::chrono::duration_cast<engine::Duration>(
            std::chrono::duration<double>(seconds)));
    }
};

// Entities are held in locals because the GUID lookup stops finding them as soon as they are
// destroyed, while the entity itself may live on.
TEST_F(ObjectLife, CreateReuseAndTheThreeWaysOfGoing) {
    create(kUnit, ev::EntityKind::Unit, block(188, {{3, 256}, {46, 1}}));
    const engine::Entity unit = *find(kUnit);
    EXPECT_EQ(changes(), 0u) << "a new object announces no fields";
    EXPECT_EQ(commands(), (std::vector{ClientCommandKind::CreatureQuery})) << "its creature record is asked once";
    // Put on by hand to show that a second creation clears motion left over from the first.
    w.insert(unit, motion::remote::RemoteMotion{});
    // Field 3 repeats its value and field 46 goes from 1 to 2, so exactly one change is announced.
    create(kUnit, ev::EntityKind::Unit, block(188, {{3, 256}, {46, 2}}));
    EXPECT_EQ(*find(kUnit), unit) << "a second creation reuses the entity";
    EXPECT_EQ(changes(), 1u);
    EXPECT_FALSE(w.has<motion::remote::RemoteMotion>(unit));
    EXPECT_TRUE(commands().empty()) << "the pending ask is not repeated";

    // A destroyed creature is unindexed and fades; without model parts it goes on the next run.
    send(SessionEvent(K::ObjectDestroyed, ev::ObjectDestroyed{kUnit}));
    EXPECT_FALSE(find(kUnit));
    ASSERT_TRUE(w.alive(unit));
    // With the GUID off the fading entity, the same GUID can be given to a new entity before the
    // old one is gone; the next creation below depends on the index being free.
    EXPECT_FALSE(w.has<Guid>(unit));
    EXPECT_TRUE(w.has<DespawnFade>(unit));
    EXPECT_LT(w.get<DespawnFade>(unit)->started, 0.0f) << "the model fade arms it";
    quarnel_world::model_mat::apply_despawn_fade(w);
    EXPECT_FALSE(w.alive(unit));

    // A removal out of range tears down the same way.
    create(kUnit, ev::EntityKind::Unit, block(188));
    const engine::Entity again = *find(kUnit);
    EXPECT_NE(again, unit);
    send(SessionEvent(K::ObjectsRemoved, ev::ObjectsRemoved{{kUnit}}));
    EXPECT_TRUE(w.has<DespawnFade>(again));
    quarnel_world::model_mat::apply_despawn_fade(w);
    EXPECT_FALSE(w.alive(again));

    // Items go at once; a game object with an announced despawn animation waits for it.
    send(SessionEvent(K::ItemCreate, ev::ItemCreate{kItem, block(48), false}));
    // Items share the GUID index with world objects but carry a different marker, and their
    // teardown skips the fade: the entity is dead without a run of the fade system.
    const engine::Entity item = *find(kItem);
    EXPECT_TRUE(w.has<quarnel_app::items::ItemObject>(item));
    EXPECT_FALSE(w.has<NetEntity>(item));
    send(SessionEvent(K::ObjectDestroyed, ev::ObjectDestroyed{kItem}));
    EXPECT_FALSE(w.alive(item));
    {
        const quarnel_fixtures::DebugLines debug;
        // Fields 3 and 21 come back in the line as entry 9 and type 3; no display was sent, hence
        // None. The expected text stops before the scale's value, which is left open.
        create(kObject, ev::EntityKind::GameObject, block(26, {{3, 9}, {21, 3}}));
        EXPECT_EQ(quarnel_fixtures::log_lines_with(
                      "gameobject spawn: entry Some(9) display None type Some(3) pos [1.00, 2.00, 3.00] scale "),
                  1u)
            << "the position with two decimals";
    }
    const engine::Entity chest = *find(kObject);
    // The queue was last drained before the first destruction, so this also shows that creating
    // the creature again and the item's coming and going sent nothing.
    EXPECT_EQ(commands(), (std::vector{ClientCommandKind::GameObjectQuery}));
    w.insert(chest, DespawnAnimAnnounced{});
    send(SessionEvent(K::ObjectDestroyed, ev::ObjectDestroyed{kObject}));
    EXPECT_FALSE(find(kObject));
    // The index has let go of the object, yet its GUID component stays until the teardown proper.
    EXPECT_TRUE(w.has<PendingDestroy>(chest));
    EXPECT_TRUE(w.has<Guid>(chest));
    // The game-object animation lets go of it once its despawn clip has ended: the teardown then
    // takes the GUID off and fades it out.
    w.remove<PendingDestroy>(chest);
    objects::tear_down(w, chest);
    EXPECT_FALSE(w.has<Guid>(chest));
    ASSERT_TRUE(w.has<DespawnFade>(chest));
    quarnel_world::model_mat::apply_despawn_fade(w);
    EXPECT_FALSE(w.alive(chest)) << "nothing drawn under it: gone without a fade";

    // Values for an object never created are dropped.
    send(SessionEvent(K::ObjectValues, ev::ObjectValues{0xF130000300000001ull, block(0, {{46, 1}})}));
    EXPECT_FALSE(find(0xF130000300000001ull));
}

TEST_F(ObjectLife, TransportsElevatorsAndRiders) {
    struct Case {
        const char* name;
        uint32_t type;
        std::optional<uint32_t> timer;
        bool anchored, seeded;
    };
    // An anchor needs both a timer and type 11 or 15; the seed is for type 11 alone. The last two
    // rows each take away one of the two conditions.
    const std::vector<Case> cases = {
        {"elevator with a timer", 11, 100u, true, true},
        {"map-object transport with a timer", 15, 100u, true, false},
        {"elevator without a timer", 11, std::nullopt, false, false},
        {"door with a timer", 0, 100u, false, false},
    };
    uint64_t guid = kObject;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The GUID is raised before use, so the cases take kObject + 1 to kObject + 4 and kObject
        // itself stays free for the check at the end.
        create(++guid, ev::EntityKind::GameObject, block(26, {{3, 40}, {21, c.type}}), std::nullopt, c.timer);
        const engine::Entity e = *find(guid);
        EXPECT_EQ(w.has<TransportAnchor>(e), c.anchored);
        EXPECT_EQ(w.has<ElevatorSeed>(e), c.seeded);
        EXPECT_EQ(*w.get<engine::Visibility>(e), c.anchored ? engine::Visibility::Hidden : engine::Visibility::Inherited);
    }
    // The GUID is still that of the last case, the door, which has no anchor: the rider is
    // recorded from the pose alone, whatever the object it names.
    create(kUnit, ev::EntityKind::Unit, block(188), msg::movement::TransportPose{guid, {1, 2, 0}, 0.5f});
    ASSERT_TRUE(w.has<TransportRider>(*find(kUnit)));
    EXPECT_EQ(w.get<TransportRider>(*find(kUnit))->transport, guid);
    create(kUnit, ev::EntityKind::Unit, block(188));
    EXPECT_FALSE(w.has<TransportRider>(*find(kUnit))) << "created again off the deck";
    create(kObject, ev::EntityKind::GameObject, block(26), msg::movement::TransportPose{guid, {}, 0});
    EXPECT_FALSE(w.has<TransportRider>(*find(kObject))) << "only units ride";
}

TEST_F(ObjectLife, OwnCorpseUntilBonesOrDestroyed) {
    // The owner's GUID is split over two 32-bit fields, the low half in 6 and the high half in 7.
    // Field 35 holds the flags, where 1 stands for bones in this test.
    const auto corpse_fields = [](uint64_t owner, uint32_t flags) {
        return block(38, {{6, uint32_t(owner)}, {7, uint32_t(owner >> 32)}, {35, flags}});
    };
    create(kCorpse, ev::EntityKind::Corpse, corpse_fields(99, 0));
    EXPECT_FALSE(w.res<OwnCorpse>()->guid) << "someone else's corpse";
    // Reuses the corpse's GUID with another owner, so ownership has to be judged again on a
    // repeated creation.
    create(kCorpse, ev::EntityKind::Corpse, corpse_fields(kSelf, 0));
    EXPECT_EQ(w.res<OwnCorpse>()->guid, kCorpse);
    ObjectFields bones = ObjectFields::from_pairs({{6, uint32_t(kSelf)}, {7, 0}, {35, 1}});
    send(SessionEvent(K::ObjectValues, ev::ObjectValues{kCorpse, bones}));
    EXPECT_FALSE(w.res<OwnCorpse>()->guid) << "turned to bones";
    // The flag alone decides: with it back at 0 the same corpse counts as the player's own again,
    // without a new creation.
    send(SessionEvent(K::ObjectValues, ev::ObjectValues{kCorpse, ObjectFields::from_pairs({{6, uint32_t(kSelf)}, {7, 0}, {35, 0}})}));
    EXPECT_EQ(w.res<OwnCorpse>()->guid, kCorpse);
    send(SessionEvent(K::ObjectDestroyed, ev::ObjectDestroyed{kCorpse}));
    EXPECT_FALSE(w.res<OwnCorpse>()->guid);
}

TEST_F(ObjectLife, PartyMembersLeavingViewAreSnapshotBeforeTeardown) {
    constexpr uint64_t kAnn = 21, kBob = 22, kStranger = 23;
    // The stranger is created like the other two and is missing only from the roster, so any
    // difference below comes from party membership.
    for (uint64_t g : {kAnn, kBob, kStranger}) create(g, ev::EntityKind::Player, block(1282));
    // Throws away whatever the creations sent, so the next reading holds the removal's commands
    // only.
    commands();
    w.res_mut<quarnel_app::ui_party::GroupState>()->roster = {{"Ann", kAnn, 1, 0}, {"Bob", kBob, 1, 0}};
    // The stranger stands between the two members, so passing over a non-member must not end the
    // walk through the list.
    send(SessionEvent(K::ObjectsRemoved, ev::ObjectsRemoved{{kAnn, kStranger, kBob}}));
    EXPECT_EQ(commands(), (std::vector{ClientCommandKind::RequestPartyMemberStats,
                                       ClientCommandKind::RequestPartyMemberStats}));
    // Both requests are of one kind and do not tell whose they are; the snapshots show which
    // members were handled.
    EXPECT_TRUE(w.res<quarnel_app::ui_party::GroupState>()->member_stats.contains(kAnn));
    EXPECT_TRUE(w.res<quarnel_app::ui_party::GroupState>()->member_stats.contains(kBob));
    EXPECT_FALSE(w.res<quarnel_app::ui_party::GroupState>()->member_stats.contains(kStranger));
}

TEST_F(ObjectLife, ItemTemplatesAreAskedOnceAndReleasedAtSessionEnd) {
    const quarnel_app::items::Items& items = *w.res<quarnel_app::items::Items>();
    // The first call finds nothing and sends the query; the second finds it pending and stays
    // quiet, which leaves one command for two calls.
    EXPECT_FALSE(items.template_of(25, kItem, w.res_mut<NetCommands>()));
    EXPECT_FALSE(items.template_of(25, kItem, w.res_mut<NetCommands>()));
    EXPECT_EQ(commands(), (std::vector{ClientCommandKind::ItemQuery}));
    // Ending the session drops the pending mark too. Otherwise an item whose answer was lost with
    // the connection would not be asked for again.
    send(SessionEvent(K::Disconnected, ev::Disconnected{"disconnected: gone"}));
    EXPECT_FALSE(items.template_of(25, kItem, w.res_mut<NetCommands>()));
    EXPECT_EQ(commands().size(), 1u) << "asked again after the session ended";
    msg::items::ItemInfo sword;
    sword.name = "Sword";
    sword.armor = 12;
    const quarnel_fixtures::DebugLines lines;
    send(SessionEvent(K::ItemTemplate, msg::items::ItemQueryResponse{25, sword}));
    send(SessionEvent(K::ItemTemplate, msg::items::ItemQueryResponse{26, std::nullopt}));
    // The line shows the whole answer, not only its name.
    EXPECT_EQ(quarnel_fixtures::log_lines_with("net: item template 25 → Some(ItemInfo { class: 0, subclass: 0, "
                                               "name: \"Sword\", display_info_id: 0"),
              1u);
    EXPECT_EQ(quarnel_fixtures::log_lines_with("armor: 12, resistances: [0, 0, 0, 0, 0, 0], "), 1u);
    EXPECT_EQ(quarnel_fixtures::log_lines_with("net: item template 26 → None"), 1u);
    ASSERT_TRUE(items.template_cached(25));
    EXPECT_EQ(items.template_cached(25)->name, "Sword");
    // An answer without a record is remembered as unknown, which is not the same as unanswered,
    // and it is left out of the arrivals.
    EXPECT_TRUE(items.template_answered_unknown(26));
    EXPECT_EQ(items.arrived, (std::vector<uint32_t>{25}));
}

// ---- a server that breaks the rules -------------------------------------------------------------

size_t warnings(std::string_view needle) {
    // Counts lines that hold the warning level, the net prefix and the needle together, so the
    // same words logged at another level do not count.
    size_t n = 0;
    for (const auto& l : engine::log::recent())
        if (l.find("s WARN  ") != std::string::npos && l.find(": net: ") != std::string::npos && l.find(needle) != std::string::npos) ++n;
    return n;
}

TEST_F(ObjectLife, FieldsPastTheLayoutAreRefusedCountedAndLoggedOncePerType) {
    engine::log::clear_recent();
    constexpr uint64_t kPlayer = 0x42;
    // Field 187 is the last one a unit has; 188 is the first past it and 1000 lies far beyond.
    create(kUnit, ev::EntityKind::Unit, block(188, {{3, 1}, {187, 5}, {188, 6}, {1000, 7}}));
    ObjectFields update = ObjectFields::from_pairs({{20, 4}, {190, 1}});
    update.refused = 2;  // what the reader had already dropped
    send(SessionEvent(K::ObjectValues, ev::ObjectValues{kUnit, update}));
    send(SessionEvent(K::ObjectValues, ev::ObjectValues{kUnit, ObjectFields::from_pairs({{500, 1}})}));
    const ObjectFields& unit = w.get<ObjectStore>(*find(kUnit))->fields;
    EXPECT_EQ(unit.raw(187), 5u);
    EXPECT_EQ(unit.raw(20), 4u);
    for (uint32_t past : {188u, 190u, 500u, 1000u}) EXPECT_FALSE(unit.is_sent(past)) << past;
    // 188 fields at 32 to a mask word need 6 words; had field 1000 been stored, the mask would
    // have grown to 32.
    EXPECT_EQ(unit.mask.size(), 6u) << "no more than the unit layout's words";
    EXPECT_EQ(unit.refused, 0);

    // The largest layout holds to its last field and no further.
    create(kPlayer, ev::EntityKind::Player, block(1282, {{1281, 1}}));
    send(SessionEvent(K::ObjectValues, ev::ObjectValues{kPlayer, ObjectFields::from_pairs({{1282, 1}})}));
    const ObjectFields& player = w.get<ObjectStore>(*find(kPlayer))->fields;
    EXPECT_EQ(player.raw(1281), 1u);
    // 1282 fields need 41 words, the last of which holds just fields 1280 and 1281.
    EXPECT_EQ(player.mask.size(), 41u);

    const auto& refused = w.res<ObjectStoreGuard>()->refused_fields;
    // Indexed by object type, 3 for units: 188 and 1000 from the creation, 190 and the reader's 2
    // from the first update, and 500 from the second make 6.
    EXPECT_EQ(refused[3], 6u);
    EXPECT_EQ(refused[4], 1u);
    EXPECT_EQ(warnings("lie past its update-field layout"), 2u) << "one line per object type";
}

TEST_F(ObjectLife, CreationsPastTheCapAreRefusedWithOneWarning) {
    engine::log::clear_recent();
    w.res_mut<ObjectStoreGuard>()->max_live = 4;
    for (uint64_t i = 0; i < 10; ++i) create(kUnit + i, ev::EntityKind::Unit, block(188, {{187, 1}}));
    send(SessionEvent(K::ItemCreate, ev::ItemCreate{kItem, block(48), false}));
    EXPECT_EQ(w.res<GuidIndex>()->map.size(), 4u);
    EXPECT_FALSE(find(kUnit + 4));
    EXPECT_FALSE(find(kItem));
    // Of ten units four fit and six are refused; the item is the seventh, so items count against
    // the same cap.
    EXPECT_EQ(w.res<ObjectStoreGuard>()->refused_creations, 7u);
    size_t stores = 0;
    for (auto [store] : w.query<const ObjectStore&>()) {
        ++stores;
        // The layout's 188 fields rounded up to whole mask words give 192 values at most.
        EXPECT_LE(store.fields.values.size(), 6u * 32);
    }
    // Counted by query and not through the index, so a refused creation that left an unindexed
    // entity behind would show.
    EXPECT_EQ(stores, 4u);

    // At the cap an object already known still takes its creation, and a place set free is taken.
    const engine::Entity first = *find(kUnit);
    create(kUnit, ev::EntityKind::Unit, block(188, {{3, 9}}));
    EXPECT_EQ(find(kUnit), first);
    EXPECT_EQ(w.get<ObjectStore>(first)->fields.raw(3), 9u);
    send(SessionEvent(K::ObjectDestroyed, ev::ObjectDestroyed{kUnit + 1}));
    // This GUID was refused above; the refusal leaves no mark against it once there is room.
    create(kUnit + 7, ev::EntityKind::Unit, block(188));
    EXPECT_TRUE(find(kUnit + 7));
    EXPECT_EQ(warnings("live objects reached"), 1u);
}

TEST_F(ObjectLife, UnknownTypesAndOddGuidsAreLoggedOncePerKind) {
    engine::log::clear_recent();
    struct Case {
        const char* name;
        uint64_t guid;
        ev::EntityKind kind;
        uint16_t block_len;
        std::optional<uint8_t> unknown_type;
        std::string needle;
        bool kept;
    };
    const std::vector<Case> cases = {
        {"unknown type", 0xF1000000000000A1ull, ev::EntityKind::Other, 6, 9, "created with unknown type 9", true},
        {"GUID 0", 0, ev::EntityKind::Unit, 188, std::nullopt, "names GUID 0", false},
        {"player GUID on a unit", 0x51, ev::EntityKind::Unit, 188, std::nullopt, "Unit 0x51 carries a player GUID", true},
        {"creature GUID on a player", 0xF1300000000000B1ull, ev::EntityKind::Player, 1282, std::nullopt,
         "names no player", true},
    };
    for (const Case& c : cases) {
        for (uint64_t again = 0; again < 2; ++again) {
            // The second round uses a different GUID, 0x51 and then 0x151, so it is a new object
            // of the same oddity and not a repeated creation. GUID 0 has to stay 0 to be the case
            // it is.
            const uint64_t guid = c.guid == 0 ? 0 : c.guid + again * 0x100;
            // Built by hand because the fixture's helper has no parameter for the unknown type.
            ev::ObjectCreate create;
            create.guid = guid;
            create.kind = c.kind;
            create.fields = block(c.block_len);
            create.unknown_type = c.unknown_type;
            send(SessionEvent(K::ObjectCreate, std::move(create)));
            EXPECT_EQ(find(guid).has_value(), c.kept) << c.name;
        }
        EXPECT_EQ(warnings(c.needle), 1u) << c.name;
    }
    send(SessionEvent(K::ObjectValues, ev::ObjectValues{0, ObjectFields::from_pairs({{3, 1}})}));
    // GUID 0 was already warned about by the creations, so a value update naming it adds to the
    // count but not to the log.
    EXPECT_EQ(warnings("names GUID 0"), 1u);
    const auto* guard = w.res<ObjectStoreGuard>();
    EXPECT_EQ(guard->unknown_types, 2u);
    // Three odd cases sent twice make 6, and the value update for GUID 0 is the seventh. The
    // unknown type has a counter of its own.
    EXPECT_EQ(guard->odd_guids, 7u);
}

}  // namespace
}  // namespace session_net_objects_test_file

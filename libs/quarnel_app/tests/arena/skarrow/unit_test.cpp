// Arena units on the replicated-object model: the update fields of units, objects and ground
// effects, their GUIDs, aura marks and what they write, shown finds, and the effect messages.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <numbers>

#include "engine/app/app.hpp"
#include "engine/app/main_schedule.hpp"
#include "engine/ecs/commands.hpp"
#include "engine/ecs/world.hpp"
#include "engine/scene/transform.hpp"
#include "engine/scene/visibility.hpp"
#include "quarnel_app/game/combat_text/spawn.hpp"
#include "quarnel_app/session/net/motion/facing.hpp"
#include "quarnel_app/arena/skarrow/unit.hpp"

namespace arena_skarrow_unit_test_file {

namespace {

namespace units = quarnel_app::skarrow::units;
namespace net = quarnel_app::net;
namespace anim = quarnel_app::creature_anim;
using quarnel_app::skarrow::data::HeldItem;
using quarnel_app::skarrow::data::WeaponDef;
using units::FieldPairs;
using units::Marks;

// Field values are raw 32-bit words, so a float is expected by its bit pattern, not its numeric
// value: bits(1.0f) is 0x3F800000.
std::uint32_t bits(float f) { return std::bit_cast<std::uint32_t>(f); }

// Reads everything with a fresh cursor, copies it out and clears the queue, so a second drain
// returns only what was written after the first. The flush test relies on this to show that a
// repeated flush writes nothing.
template <class M>
std::vector<M> drain(engine::Messages<M>& m) {
    std::vector<M> out;
    engine::MessageCursor c;
    for (const M* x : m.read(c)) out.push_back(*x);
    m.clear();
    return out;
}

// The pairs are compared as a sequence, so their order counts as well as their content: the three
// fields of slot 0 come before those of slot 2, although 39 is smaller than 40.
TEST(ArenaUnits, UnitFieldsFollowTheSpecInOrderWithEveryHeldHand) {
    // Slot n puts its display at field 37 + n, its info at 40 + 2n and its sheath at 41 + 2n, so
    // slot 2 lands on 39, 44 and 45. Slot 3 would put its display on 40, which already holds the
    // info of slot 0. The info bytes pack lowest first: {2, 7, 1, 0} becomes 0x00010702.
    const std::array<HeldItem, 3> held{{
        {.display = 2145, .slot = 0, .info = {2, 7, 1, 0}, .sheath = 3},
        {.display = 20336, .slot = 2, .info = {2, 2, 2, 0x11}, .sheath = 0},  // a bow
        {.display = 99, .slot = 3, .info = {1, 1, 1, 1}, .sheath = 1},        // no such hand: not shown
    }};
    // The serial has bits in both halves: the low word 7 goes to field 0, and the high word 2 is
    // joined with 0xF1300000 to give 0xF1300002 in field 1.
    const units::UnitSpec spec{.held = held, .serial = 0x0000000200000007ull, .display = 1563, .scale = 1.25f,
                               .level = 60, .faction = 35, .bytes0 = 0x01030101, .sheath = 2};
    // Fields 22 and 28 are expected at 100 although the spec sets neither, so these two values
    // come from unit_fields and its defaults.
    const FieldPairs expected{
        {0, 7},           {1, 0xF1300002},     {2, 9},   {4, bits(1.25f)}, {22, 100},
        {28, 100},        {34, 60},            {35, 35}, {36, 0x01030101}, {164, 2},
        {37, 2145},       {40, 0x00010702},    {41, 3},  {39, 20336},      {44, 0x11020202},
        {45, 0},
    };
    EXPECT_EQ(units::unit_fields(spec), expected);
}

// One serial is used for all three kinds, so the GUIDs differ only in the prefix of their high
// word. Each GUID is also checked against the first two fields, since the GUID function and the
// field function must agree on the same object.
TEST(ArenaUnits, GuidsSitUnderTheServedGamesHighWords) {
    struct Case {
        std::uint64_t guid;
        FieldPairs fields;
        std::uint64_t expected;
    };
    // The high half of the serial is not zero on purpose: it must survive beside the prefix, as in
    // 0xF1300000 with 1 giving 0xF1300001.
    const std::uint64_t serial = 0x0000000100000042ull;
    const Case cases[] = {
        {units::unit_guid(serial), units::unit_fields({.serial = serial}), 0xF130000100000042ull},
        {units::object_guid(serial), units::object_fields(serial, 1, 1.0f), 0xF110000100000042ull},
        {units::area_guid(serial), units::area_fields(serial, 1, 1.0f, {}), 0xF100000100000042ull},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.guid, c.expected);
        // Stops here if the list is too short, because the next lines index its first two entries.
        ASSERT_GE(c.fields.size(), 2u);
        // The low word comes first, in field 0, and the high word with the kind's prefix follows
        // in field 1.
        EXPECT_EQ(c.fields[0], (std::pair<std::uint16_t, std::uint32_t>{0, 0x42}));
        EXPECT_EQ(c.fields[1], (std::pair<std::uint16_t, std::uint32_t>{1, std::uint32_t(c.expected >> 32)}));
    }
}

TEST(ArenaUnits, ObjectAndAreaFieldsCarryTheirTypesAndTheAreaInTheServedGamesAxes) {
    const FieldPairs object{{0, 5}, {1, 0xF1100000}, {2, 33}, {4, bits(0.5f)}, {8, 6400}, {14, 1}, {21, 5}};
    EXPECT_EQ(units::object_fields(5, 6400, 0.5f), object);
    // The position (10, 5, -20) is written as 20, -10, 5: field 11 takes -z, field 12 takes -x and
    // field 13 takes y. Three different magnitudes make a swapped axis or a lost sign visible. The
    // 6.0 goes to field 10, while field 4 stays at 1.0.
    const FieldPairs area{{0, 9},          {1, 0xF1000000},   {2, 65},          {3, 2120},
                          {4, bits(1.0f)}, {8, 1},            {9, 2120},        {10, bits(6.0f)},
                          {11, bits(20.0f)}, {12, bits(-10.0f)}, {13, bits(5.0f)}, {14, 0}};
    EXPECT_EQ(units::area_fields(9, 2120, 6.0f, {10.0f, 5.0f, -20.0f}), area);
}

TEST(ArenaUnits, SpawnedUnitCarriesTheReplicatedObjectComponents) {
    engine::App app;
    struct Spawned {
        engine::Entity unit, object, area;
    };
    // A system has no return value, so the entities it spawns come back through this resource,
    // which must be in the world before the update runs.
    app.world().insert_resource(Spawned{});
    app.add_systems(engine::Update, engine::system("spawn", [](engine::Commands& commands,
                                                               engine::ResMut<Spawned> out) {
                        out->unit = units::spawn_unit(commands, {.serial = 3, .display = 1563, .scale = 2.0f},
                                                      {1, 2, 3}, std::numbers::pi_v<float> / 2);
                        out->object = units::spawn_object(commands, 4, 6400, 0.5f, {4, 5, 6});
                        out->area = units::spawn_area_object(commands, 5, 2120, 6.0f, {7, 8, 9});
                    }));
    // One update both runs the system and applies the commands it queued; only after it can the
    // components be read from the world.
    app.update();
    engine::World& w = app.world();
    const Spawned& s = *w.res<Spawned>();

    EXPECT_EQ(w.get<net::Guid>(s.unit)->value, 0xF130000000000003ull);
    // The scale of 2.0 is carried by the NetEntity, while the Transform below keeps a scale of 1.
    // Putting it in both would change two of these expectations.
    EXPECT_EQ(*w.get<net::NetEntity>(s.unit), (net::NetEntity{net::EntityKind::Unit, 1563u, 2.0f}));
    EXPECT_EQ(w.get<net::ObjectStore>(s.unit)->fields.raw(22), 100u);
    EXPECT_TRUE(w.get<anim::MovementState>(s.unit));
    EXPECT_TRUE(w.get<net::motion::facing::ScriptedFacing>(s.unit));
    EXPECT_TRUE(w.get<quarnel_app::skarrow::RunEntity>(s.unit));
    EXPECT_EQ(*w.get<engine::Visibility>(s.unit), engine::Visibility::Inherited);
    const engine::Transform& at = *w.get<engine::Transform>(s.unit);
    EXPECT_EQ(at.translation, glm::vec3(1, 2, 3));
    EXPECT_EQ(at.scale, glm::vec3(1.0f));
    // A quarter turn about the vertical axis sends the forward axis (−Z) to −X.
    const glm::vec3 forward = at.forward();
    // Compared with a tolerance because a float cannot hold pi / 2 exactly, so the turned axis is
    // not exactly on −X.
    EXPECT_NEAR(forward.x, -1.0f, 1e-6f);
    EXPECT_NEAR(forward.z, 0.0f, 1e-6f);

    EXPECT_EQ(*w.get<net::NetEntity>(s.object), (net::NetEntity{net::EntityKind::GameObject, 6400u, 0.5f}));
    EXPECT_EQ(w.get<net::ObjectStore>(s.object)->fields.raw(8), 6400u);
    EXPECT_TRUE(w.get<quarnel_app::skarrow::RunEntity>(s.object));
    // An area has no display of its own, hence nullopt, and the 6.0 passed to spawn_area_object
    // does not become its scale, which stays 1.
    EXPECT_EQ(*w.get<net::NetEntity>(s.area), (net::NetEntity{net::EntityKind::DynamicObject, std::nullopt, 1.0f}));
    EXPECT_EQ(w.get<net::Guid>(s.area)->value, 0xF100000000000005ull);
    EXPECT_EQ(w.get<engine::Transform>(s.area)->translation, glm::vec3(7, 8, 9));
}

// The expected angles agree with atan2(-x, -z): for (1, 0, 1) that is atan2(-1, -1), or -3 pi / 4.
// The last case, (-2, 7, 2), shows that the height and the length of the direction do not matter.
TEST(ArenaUnits, YawTowardTurnsTheForwardAxisOntoTheDirection) {
    struct Case {
        glm::vec3 direction;
        float yaw;
    };
    const float pi = std::numbers::pi_v<float>;
    for (const Case& c : {Case{{0, 0, -1}, 0.0f}, Case{{-1, 0, 0}, pi / 2}, Case{{1, 0, 0}, -pi / 2},
                          Case{{1, 0, 1}, -3 * pi / 4}, Case{{-2, 7, 2}, 3 * pi / 4}})
        EXPECT_NEAR(units::yaw_toward(c.direction), c.yaw, 1e-6f);
}

TEST(ArenaMarks, AddKeepsTheLongerDurationAndDropsPastEightSlots) {
    Marks m;
    m.add(100, 5.0f);
    EXPECT_TRUE(m.dirty);
    // The flag is reset by hand before each step, so that the next expectation speaks of that step
    // alone.
    m.dirty = false;
    m.add(100, 2.0f);  // shorter: kept at 5, not a change of the fields
    EXPECT_EQ(m.slots[0], (Marks::Slot{100, 5.0f}));
    EXPECT_FALSE(m.dirty);
    m.add(100, 9.0f);
    // The longer time replaces the shorter one in the same slot, yet the marks stay unchanged as
    // far as the fields go, because a flush writes spells and not seconds.
    EXPECT_EQ(m.slots[0].seconds, 9.0f);
    EXPECT_FALSE(m.dirty);
    m.add(0, 3.0f);  // 0 reads as an empty slot
    EXPECT_FALSE(m.dirty);
    // Spells 101 to 107 are seven more, which with 100 fill all eight slots.
    for (std::uint32_t s = 101; s < 108; ++s) m.add(s, 1.0f);
    EXPECT_TRUE(m.dirty);
    m.dirty = false;
    // A ninth different spell finds no free slot: it is dropped without replacing an older one and
    // without setting the flag.
    m.add(200, 1.0f);
    EXPECT_FALSE(m.dirty);
    EXPECT_TRUE(std::none_of(m.slots.begin(), m.slots.end(), [](const Marks::Slot& s) { return s.spell == 200; }));
}

TEST(ArenaMarks, SetAndClearChangeTheSlotsOnlyWhenTheSpellsDiffer) {
    Marks m;
    // Clearing marks that are already empty changes no slot, so nothing needs to be written.
    m.clear();
    EXPECT_FALSE(m.dirty);
    const std::uint32_t spells[] = {11, 12, 13, 14, 15, 16, 17, 18, 19};  // the ninth has no slot
    // Slots are filled in the order of the list, so the eighth spell, 18, sits in slot 7 and 19 is
    // left out. Spells given this way carry kPermanent in place of a time.
    m.set(spells);
    EXPECT_TRUE(m.dirty);
    EXPECT_EQ(m.slots[7], (Marks::Slot{18, Marks::kPermanent}));
    m.dirty = false;
    // The same nine spells again give the same eight slots. The one that does not fit must not
    // count as a difference, or each repeated call would cause a new write.
    m.set(spells);
    EXPECT_FALSE(m.dirty);
    // A shorter list also empties the slots behind it: 11 and 12 stay, and slot 2, which held 13,
    // goes back to its default.
    m.set(std::span(spells, 2));
    EXPECT_TRUE(m.dirty);
    EXPECT_EQ(m.slots[2], Marks::Slot{});
    m.dirty = false;
    m.clear();
    EXPECT_TRUE(m.dirty);
    EXPECT_EQ(m.slots, Marks{}.slots);
}

TEST(ArenaMarks, FlushWritesTheAuraFieldsAndFlagsOfItsBaseOnce) {
    struct Case {
        std::uint8_t base;
        std::uint16_t first, flags;
        std::uint32_t nibble;
    };
    // Each base selects its own block of eight spell fields, its own flags field and its own
    // nibble, so both are run through the same checks.
    for (const Case& c : {Case{Marks::kFoeBase, 79, 99, 2}, Case{Marks::kHeroBase, 47, 95, 3}}) {
        SCOPED_TRACE(int(c.base));
        Marks m;
        m.base = c.base;
        m.add(700, 4.0f);
        m.add(701, 4.0f);
        m.add(702, 4.0f);
        // The gap is made directly in the slots; the flag is still set from the adds above, so the
        // flush goes ahead.
        m.slots[1] = Marks::Slot{};  // a gap: its nibble stays clear
        net::ObjectStore store{net::ObjectFields::from_pairs({{22, 100}})};
        engine::Messages<net::FieldChanged> messages;
        engine::MessageWriter<net::FieldChanged> changed(&messages);
        const engine::Entity e = engine::Entity{7, 0};
        m.flush(e, 0xF130000000000001ull, store, changed);
        EXPECT_FALSE(m.dirty);
        for (std::uint16_t i = 0; i < 8; ++i) {
            // Empty slots are sent too, as 0. Leaving them out would let an earlier spell remain
            // in the field after its mark is gone.
            EXPECT_TRUE(store.fields.is_sent(c.first + i));
            EXPECT_EQ(store.fields.raw(c.first + i), i == 0 ? 700u : i == 2 ? 702u : 0u);
        }
        // The block ends after eight fields; the next one must not be touched.
        EXPECT_FALSE(store.fields.is_sent(c.first + 8));
        // Slot i owns the four bits from 4 * i. With slots 0 and 2 filled, nibble 2 gives 0x202
        // and nibble 3 gives 0x303, and the bits of slot 1 stay zero.
        EXPECT_EQ(store.fields.raw(c.flags), c.nibble | c.nibble << 8);
        EXPECT_EQ(store.fields.raw(22), 100u);
        const auto written = drain(messages);
        ASSERT_EQ(written.size(), 1u);
        // One message stands for the whole block and carries its first field, however many slots
        // are filled.
        EXPECT_EQ(written[0], (net::FieldChanged{e, 0xF130000000000001ull, 0, 1, c.first, 3}));
        // The first flush cleared the flag, so this one has nothing to write and nothing to
        // announce.
        m.flush(e, 0xF130000000000001ull, store, changed);
        EXPECT_TRUE(drain(messages).empty());
    }
}

TEST(ArenaUnits, ApplyEquipShowsTheGivenHandsAndAnnouncesEach) {
    const auto find = [](std::uint32_t display, quarnel_app::skarrow::data::ItemInfo info, std::uint8_t sheath) {
        WeaponDef w;
        w.display = display;
        w.info = info;
        w.sheath = sheath;
        return w;
    };
    // The cases below keep pointers to these two, so they must live as long as the table does.
    const WeaponDef sword = find(5001, {2, 7, 1, 0}, 3), shield = find(6002, {4, 6, 0, 0}, 4);
    struct Case {
        const WeaponDef* main;
        const WeaponDef* off;
        FieldPairs fields;
        std::vector<std::uint16_t> announced;
    };
    // A null pointer leaves that hand alone and does not clear it: with neither weapon given, the
    // store is unchanged and no message is sent.
    const Case cases[] = {
        {nullptr, nullptr, {}, {}},
        {&sword, nullptr, {{37, 5001}, {40, 0x00010702}, {41, 3}}, {37}},
        {nullptr, &shield, {{38, 6002}, {42, 0x00000604}, {43, 4}}, {38}},
        {&sword, &shield, {{37, 5001}, {40, 0x00010702}, {41, 3}, {38, 6002}, {42, 0x00000604}, {43, 4}}, {37, 38}},
    };
    const engine::Entity e = engine::Entity{3, 0};
    for (const Case& c : cases) {
        net::ObjectStore store{net::ObjectFields::from_pairs({{22, 100}})};
        const net::ObjectStore before = store;
        engine::Messages<net::FieldChanged> messages;
        engine::MessageWriter<net::FieldChanged> changed(&messages);
        units::apply_equip(store, e, 42, changed, c.main, c.off);
        net::ObjectStore expected{net::ObjectFields::from_pairs({{22, 100}})};
        expected.fields.merge(net::ObjectFields::from_pairs(c.fields));
        // Comparing the whole mask and all values also catches a field written by mistake, which a
        // check of the expected fields alone would miss.
        EXPECT_EQ(store.fields.mask, (c.fields.empty() ? before : expected).fields.mask);
        EXPECT_EQ(store.fields.values, (c.fields.empty() ? before : expected).fields.values);
        std::vector<std::uint16_t> announced;
        for (const net::FieldChanged& f : drain(messages)) {
            // A message must agree with what the store now holds. Just the display fields, 37 and
            // 38, are announced; the info and sheath fields change without a message of their own.
            EXPECT_EQ(f.new_value, store.fields.raw(f.field));
            EXPECT_EQ(f.old_value, 0u);
            EXPECT_EQ(f.object_type, 3u);
            announced.push_back(f.field);
        }
        EXPECT_EQ(announced, c.announced);
    }
}

TEST(ArenaUnits, KillUnitZeroesOnlyTheHealthField) {
    net::ObjectStore store{net::ObjectFields::from_pairs(units::unit_fields({.serial = 1}))};
    units::kill_unit(store);
    EXPECT_EQ(store.fields.raw(22), 0u);
    // Zero is a value that is sent, not a field taken away, so field 22 stays in the mask.
    EXPECT_TRUE(store.fields.is_sent(22));
    EXPECT_EQ(store.fields.raw(28), 100u);
}

// An `Fx` over local storage, with the messages it wrote.
struct FxRig {
    // Starts at 10 rather than 0, so the first effect that takes a number gets 11 and a number
    // that was never set stands out.
    anim::PlaySeq seq{10};
    engine::ResourceTicks ticks;
    engine::Messages<anim::CastEvent> casts;
    engine::Messages<anim::SpellGoTargets> go;
    engine::Messages<anim::SwingMessage> swings;
    engine::Messages<quarnel_app::combat_text::CombatTextSpawn> numbers;
    // Holds pointers to the members above, so it is declared after them. A copied rig would still
    // write into the original's queues.
    units::Fx fx{engine::ResMut<anim::PlaySeq>(&seq, &ticks, 0, 1), engine::MessageWriter(&casts),
                 engine::MessageWriter(&go), engine::MessageWriter(&swings), engine::MessageWriter(&numbers)};
};

TEST(ArenaFx, CastsSwingsAndImpactsTakeTheNextSequenceNumber) {
    FxRig r;
    const engine::Entity a = engine::Entity{1, 0}, b = engine::Entity{2, 0},
                         c = engine::Entity{3, 0};
    const std::array<engine::Entity, 2> targets{b, c};
    r.fx.cast(a, 133, targets, glm::vec3(1, 2, 3));
    r.fx.swing(a, b, 17.9f);
    r.fx.swing(a, b, -4.0f);
    r.fx.impact(b, 11129);
    // One cast, two swings and one impact take four numbers: 10 + 4 = 14.
    EXPECT_EQ(r.seq.value, 14u);

    const auto casts = drain(r.casts);
    ASSERT_EQ(casts.size(), 2u);
    EXPECT_EQ(casts[0].kind, anim::CastEvent::Kind::Go);
    EXPECT_EQ(casts[0].caster, a);
    EXPECT_EQ(casts[0].cast, 11u);
    EXPECT_EQ(casts[0].spell, 133u);
    EXPECT_EQ(casts[1].kind, anim::CastEvent::Kind::Impact);
    EXPECT_EQ(casts[1].weapon_visual, std::nullopt);
    // An impact has no separate victim: the entity it happens on is put in the caster field.
    EXPECT_EQ(casts[1].caster, b);
    EXPECT_EQ(casts[1].cast, 14u);
    EXPECT_EQ(casts[1].spell, 11129u);

    const auto go = drain(r.go);
    ASSERT_EQ(go.size(), 1u);
    EXPECT_EQ(go[0].caster, a);
    // The cast event and its targets share number 11, which ties the two messages together.
    EXPECT_EQ(go[0].cast, 11u);
    EXPECT_EQ(go[0].spell, 133u);
    EXPECT_EQ(go[0].hits, (std::vector<engine::Entity>{b, c}));
    EXPECT_TRUE(go[0].misses.empty());
    EXPECT_EQ(go[0].destination, glm::vec3(1, 2, 3));

    const auto swings = drain(r.swings);
    ASSERT_EQ(swings.size(), 2u);
    for (const auto& s : swings) {
        EXPECT_EQ(s.attacker, a);
        EXPECT_EQ(s.victim, b);
        EXPECT_EQ(s.hit_info, 2u);
        EXPECT_EQ(s.victim_state, 1u);
    }
    EXPECT_EQ(swings[0].seq, 12u);
    // Damage is cut to a whole number, not rounded, so 17.9 shows 17, and a negative amount
    // becomes 0.
    EXPECT_EQ(swings[0].damage, 17u);
    EXPECT_EQ(swings[1].damage, 0u);
    EXPECT_TRUE(drain(r.numbers).empty());
}

TEST(ArenaFx, NumbersRoundToAtLeastOneAndMarkCriticalHits) {
    struct Case {
        float amount;
        bool critical;
        const char* text;
        std::uint8_t style;
    };
    // 0.2 would round to 0 and is raised to 1, as are the negative amount and NAN. 2.5 rounds up
    // to 3, and 1e12 is held at the largest 32-bit value. A critical hit takes category 2, any
    // other 0.
    const Case cases[] = {
        {0.2f, false, "1", 0},   {-5.0f, false, "1", 0},    {2.5f, true, "3", 2},
        {41.4f, false, "41", 0}, {NAN, false, "1", 0},      {1e12f, false, "4294967295", 0},
    };
    FxRig r;
    const engine::Entity u = engine::Entity{5, 0};
    for (const Case& c : cases) r.fx.number(u, c.amount, c.critical, 0xFFFF3030);
    const auto numbers = drain(r.numbers);
    // The loop below pairs each message with its case by index, so the counts must match first.
    ASSERT_EQ(numbers.size(), std::size(cases));
    for (std::size_t i = 0; i < numbers.size(); ++i) {
        EXPECT_EQ(numbers[i].text, cases[i].text);
        EXPECT_EQ(numbers[i].category, cases[i].style);
        EXPECT_EQ(numbers[i].colour, 0xFFFF3030u);
        EXPECT_EQ(numbers[i].target, u);
    }
    EXPECT_EQ(r.seq.value, 10u);  // numbers take no sequence number
}

TEST(ArenaTerrain, WithoutLoadedTerrainTheHeightIsNoneAndTheFallbackHolds) {
    const quarnel_app::skarrow::Terrain none(nullptr);
    EXPECT_EQ(none.height({1, 2, 3}), std::nullopt);
    // The x and z of the point are kept and its height is replaced by the fallback, so (1, 2, 3)
    // with 7 gives (1, 7, 3).
    EXPECT_EQ(none.on({1, 2, 3}, 7.0f), glm::vec3(1, 7, 3));
    // As a system parameter over a world that streams no terrain.
    engine::App app;
    // The system's result comes back through this resource; its starting value differs from the
    // expected one, so a system that never ran would fail the test.
    app.world().insert_resource(glm::vec3(0.0f));
    app.add_systems(engine::Update, engine::system("place", [](quarnel_app::skarrow::Terrain terrain,
                                                               engine::ResMut<glm::vec3> out) {
                        *out = terrain.on({4, 5, 6}, -1.0f);
                    }));
    app.update();
    EXPECT_EQ(*app.world().res<glm::vec3>(), glm::vec3(4, -1, 6));
}

}  // namespace
}  // namespace arena_skarrow_unit_test_file

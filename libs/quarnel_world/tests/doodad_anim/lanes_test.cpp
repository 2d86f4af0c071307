// Material animation lanes: row quantisation, the texture transform row, registration rules, the
// tick's visibility, freeze and clean-up, the duty gate and the host's cursor.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/core/env.hpp"
#include "engine/core/log.hpp"
#include "engine/core/time.hpp"
#include "engine/ecs/world.hpp"
#include "engine/render/material.hpp"
#include "quarnel_world/doodad_anim/lanes.hpp"
#include "quarnel_world/model_mat/batch.hpp"
#include "quarnel_world/model_mat/fade.hpp"
#include "quarnel_world/model_mat/parked.hpp"
#include "quarnel_world/model_mat/water_side.hpp"
#include "quarnel_world/wmo_portal/pick.hpp"

namespace {

using namespace quarnel_world::doodad_anim;
using quarnel_world::mat_anim_table::MatAnimTable;
using quarnel_m2::Vec2;

// Material store for the tests that records which slot was written to which component. Id 404
// never exists, and ids put into gone stop existing partway through a test, which is how a dropped
// material is played out.
struct FakeMaterials final : LaneMaterials {
    std::map<MaterialId, std::array<float, 3>> slots;  // anim_slots x, y, z
    std::set<MaterialId> gone;
    bool exists(MaterialId m) const override { return !gone.contains(m) && m != 404; }
    std::optional<glm::vec3> set_anim_slot(MaterialId m, int c, uint16_t slot) override {
        if (!exists(m)) return std::nullopt;
        // A first write creates the entry with all three components at zero, so components never
        // written read as slot 0.
        slots[m][size_t(c)] = slot;
        // The return value becomes the lane's seed. Component 0 gives (0.25, 0), which is where
        // the 0.25 subtracted from the rows in the tick test comes from.
        return c == 0 ? glm::vec3(0.25f, 0, 0) : glm::vec3(0.5f, 0.5f, 0.5f);
    }
};

// A straight ramp along x from 0 to per_second * len, so at one unit per second the value equals
// the time: 4 s into a 10 s loop gives 4.
std::shared_ptr<const KeyAnim<Vec2>> scroll(float per_second, float len) {
    return std::make_shared<const KeyAnim<Vec2>>(
        KeyAnim<Vec2>{{{0.0f, Vec2{0, 0}}, {len, Vec2{per_second * len, 0}}}, len, false, true});
}

TEST(Lanes, RowsAreQuantisedAndRelativeToTheSeed) {
    UvAnimEntry e{std::nullopt, UvLoop{UvLoop::Loop{scroll(1.0f, 10.0f)}}, {0.25f, 0}, 1};
    EXPECT_EQ(e.delta(0.5f, 0.5, std::nullopt), glm::vec4(0.5f - 0.25f, 0, 0, 0));
    // The extra 0.00001 is about 0.04 of a 1/4096 step, so both values round to the same row.
    const float fine = 0.5f + 0.00001f;  // differs only past 1/4096
    EXPECT_EQ(e.delta(fine, fine, std::nullopt), e.delta(0.5f, 0.5, std::nullopt));
    EXPECT_EQ(quantise(-0.5f / 4096, 4096), -1.0f / 4096);  // halves away from zero
    // Without a curve the tint is white, and the row holds the difference from the seed: 1 - 0.5 =
    // 0.5.
    TintAnimEntry t{TintAnimEntry::Loop{}, glm::vec3(0.5f), 2};
    EXPECT_EQ(t.delta(0, 0, std::nullopt), glm::vec4(0.5f, 0.5f, 0.5f, 0));  // no curve: white
}

TEST(Lanes, TextureTransformRow) {
    // A quaternion stores the sine and cosine of half the angle, so 0.5 here is a turn of 1 radian
    // about z.
    auto rot = std::make_shared<const SeqLoops<quarnel_m2::Vec4>>(SeqLoops<quarnel_m2::Vec4>{
        {KeyAnim<quarnel_m2::Vec4>{{{0.0f, quarnel_m2::Vec4{0, 0, std::sin(0.5f), std::cos(0.5f)}}}, 1.0f}}});
    auto sc = std::make_shared<const Vec2Loops>(Vec2Loops{{KeyAnim<Vec2>{{{0.0f, Vec2{2, 3}}}, 1.0f}}});
    UvAnimEntry e{UvAffine{rot, sc, 7}, UvLoop{UvLoop::Loop{}}, {}, 1};
    // The row is stored as a difference from identity: cos - 1, sin, then each scale minus 1.
    // Scales of 2 and 3 therefore give 1 and 2, and a row of zeros means no transform.
    const auto a = *e.affine(0, 0, std::nullopt);
    EXPECT_NEAR(a.x, std::cos(1.0f) - 1, 1e-6f);  // a turn by twice the half-angle
    EXPECT_NEAR(a.y, std::sin(1.0f), 1e-6f);
    EXPECT_EQ(a.z, 1.0f);
    EXPECT_EQ(a.w, 2.0f);
    UvAnimEntry none{UvAffine{nullptr, nullptr, 7}, UvLoop{UvLoop::Loop{}}, {}, 1};
    EXPECT_EQ(*none.affine(0, 0, std::nullopt), glm::vec4(0));  // identity
}

TEST(Lanes, RegistrationRules) {
    MatAnimTable table;
    UvAnimMaterials uv;
    FakeMaterials mats;
    // The first registration gets slot 1. The refused second one must not use up a slot, or the
    // failed call below would hand back 3 instead of 2.
    EXPECT_TRUE(register_uv(uv, table, mats, 1, UvLoop{UvLoop::Loop{scroll(1, 1)}}));
    EXPECT_FALSE(register_uv(uv, table, mats, 1, UvLoop{UvLoop::Loop{}}));  // the first wins
    EXPECT_EQ(uv.entries.at(1).slot, 1);
    EXPECT_EQ(uv.entries.at(1).seed, glm::vec2(0.25f, 0));
    EXPECT_FALSE(register_uv(uv, table, mats, 404, UvLoop{}));  // no material: the slot goes back
    EXPECT_EQ(table.free_slots, (std::vector<uint16_t>{2}));
    // Both calls must do nothing: the free list still holds its one slot afterwards, so none was
    // taken.
    attach_affine(uv, table, mats, 99, nullptr, std::make_shared<const Vec2Loops>());  // no entry
    attach_affine(uv, table, mats, 1, nullptr, nullptr);                             // no tracks
    EXPECT_EQ(table.free_slots.size(), 1u);
    // Slot 2, given back by the failed registration, is used again here and written to the third
    // component of material 1.
    attach_affine(uv, table, mats, 1, nullptr, std::make_shared<const Vec2Loops>());
    EXPECT_EQ(uv.entries.at(1).transform->slot, 2);
    EXPECT_EQ(mats.slots[1][2], 2.0f);
}

TEST(Lanes, TickVisibleOnlyEffectsAlwaysAndGoneMaterialsFreed) {
    MatAnimTable table;
    UvAnimMaterials uv;
    TintAnimMaterials tint;
    FakeMaterials mats;
    register_uv(uv, table, mats, 1, UvLoop{UvLoop::Loop{scroll(1, 10)}});
    // The effect starts at 1.0 s and runs on its own age, so a tick at 3.0 s samples the ramp at 2
    // and stores 2 - 0.25 = 1.75.
    register_fx_uv(uv, table, mats, 2, UvLoops{nullptr, scroll(1, 10), nullptr, nullptr}, engine::Entity{}, 1.0f);
    // Gives material 2 a second slot, so the clean-up at the end has two to return.
    attach_affine(uv, table, mats, 2, nullptr, std::make_shared<const Vec2Loops>(Vec2Loops{{KeyAnim<Vec2>{{{0.0f, Vec2{2, 2}}}, 1}}}));
    const uint16_t loop_slot = uv.entries.at(1).slot, fx_slot = uv.entries.at(2).slot;
    TickInputs hidden{{}, false, true, {}};
    tick_lanes(uv, tint, table, mats, hidden, 3.0f, 3.0);
    EXPECT_EQ(table.row(loop_slot), glm::vec4(0));  // not visible: not ticked
    EXPECT_EQ(table.row(fx_slot), glm::vec4(2.0f - 0.25f, 0, 0, 0));  // age 2, hidden or not
    // Material 1 is visible now but the lanes are frozen, so its row stays at zero. The effect
    // moves on regardless, to age 3.
    TickInputs frozen{{1}, true, true, {}};
    tick_lanes(uv, tint, table, mats, frozen, 4.0f, 4.0);
    EXPECT_EQ(table.row(loop_slot), glm::vec4(0));
    EXPECT_EQ(table.row(fx_slot).x, 3.0f - 0.25f);
    TickInputs seen{{1}, false, true, {}};
    tick_lanes(uv, tint, table, mats, seen, 4.0f, 4.0);
    EXPECT_EQ(table.row(loop_slot).x, 4.0f - 0.25f);
    // A material that is gone gives back its UV and transform slots in the same tick.
    const uint16_t affine_slot = uv.entries.at(2).transform->slot;
    mats.gone.insert(2);
    tick_lanes(uv, tint, table, mats, seen, 5.0f, 5.0);
    EXPECT_FALSE(uv.entries.contains(2));
    EXPECT_EQ(table.row(fx_slot), glm::vec4(0));
    // Both slots come back, the UV slot before the transform slot, and the freed UV row no longer
    // holds its old offset.
    EXPECT_EQ(table.free_slots, (std::vector<uint16_t>{fx_slot, affine_slot}));
}

TEST(Lanes, HostCursorAndDutyGate) {
    // One curve per sequence: the first runs from 0 to 1 along x, the second holds (0, 5).
    auto per_seq = std::make_shared<const Vec2Loops>(Vec2Loops{{KeyAnim<Vec2>{{{0.0f, Vec2{0, 0}}, {1.0f, Vec2{1, 0}}}, 1},
                                                                KeyAnim<Vec2>{{{0.0f, Vec2{0, 5}}}, 1}}});
    UvAnimEntry e{std::nullopt, UvLoop{UvLoop::Host{per_seq, engine::Entity{}}}, {}, 1};
    EXPECT_EQ(e.delta(9, 9, std::nullopt), glm::vec4(0));  // no cursor: (0, 0)
    // The cursor gives a sequence and a time within it, and the 9s passed as clock times play no
    // part. Halfway through sequence 0 is 0.5.
    EXPECT_EQ(e.delta(9, 9, Cursor{{0, 0.5f}}), glm::vec4(0.5f, 0, 0, 0));
    EXPECT_EQ(e.delta(9, 9, Cursor{{1, 0.5f}}), glm::vec4(0, 5, 0, 0));
    // The values below fit a start time and a half period. Up to 5 s everything runs, then 2 s of
    // running and 2 s of standing still take turns. At 8.9 s, (8.9 - 5) mod 4 = 3.9 is in the
    // second half and stops, while at 9.0 s the remainder is 0 and it runs again.
    const auto duty = parse_duty(" 5 : 2 ");
    ASSERT_TRUE(duty);
    struct Case {
        double t;
        bool stops;
    } cases[] = {{0, false}, {6.9, false}, {7.0, true}, {8.9, true}, {9.0, false}, {11.5, true}, {13.0, false}};
    for (auto c : cases) EXPECT_EQ(duty_stops(duty, c.t), c.stops) << c.t;
    EXPECT_EQ(parse_duty("+5:+2"), (std::pair{5.0, 2.0}));
    EXPECT_FALSE(parse_duty("5"));
    EXPECT_FALSE(parse_duty("a:2"));
    // A zero half period never stops, even at 8 s, where "5:2" would.
    EXPECT_FALSE(duty_stops(parse_duty("5:0"), 8));
}

// Parts marked animated with no lane at all are told once per run: also in a frame the duty gate
// stops, and under one flag whether or not the model materials are behind the lanes yet.
TEST(Lanes, ADeadLaneIsToldOnceWhateverStopsTheFrame) {
    // The told-once flag outlives a single world, so it is reset at both ends: here so an earlier
    // test cannot have used it up, and at the end so this test does not silence a later one.
    reset_lane_warnings();
    engine::World w;
    w.init_resource<UvAnimMaterials>();
    w.init_resource<TintAnimMaterials>();
    w.init_resource<MatAnimTable>();
    // Marked as animated while both registries are empty, which is the state the warning is about.
    w.spawn(AnimMatPart{7});
    w.insert_resource(engine::RealTime{});
    // At 8 s, (8 - 5) mod 4 = 3 falls in the still half, so the first gated call below is a
    // stopped frame.
    w.res_mut<engine::RealTime>()->advance_to(engine::duration_from_secs(8));  // 5:2 stands still from 7 s to 9 s
    const auto told = [] {
        size_t n = 0;
        for (const auto& l : engine::log::recent())
            if (l.find("parts are marked animated but NOTHING is registered") != std::string::npos) ++n;
        return n;
    };
    engine::log::clear_recent();
    tick_anim_materials_gated(w, parse_duty("5:2"));
    EXPECT_EQ(told(), 1u) << "the duty gate does not hold it back";
    tick_anim_materials_gated(w, std::nullopt);  // no lane materials yet
    w.insert_resource(LaneMaterialsRef{std::make_shared<FakeMaterials>()});
    tick_anim_materials_gated(w, std::nullopt);
    EXPECT_EQ(told(), 1u) << "one flag for the one text";
    reset_lane_warnings();
}

// Only the very first sequence is asked. In the second row a curve stands at index 1, yet the
// loop's (0, 7) is the answer. With neither, the offset is zero.
TEST(Lanes, OpenOffsetPrefersTheFirstSequenceThenTheLoop) {
    const KeyAnim<Vec2> at3{{{0.0f, Vec2{3, 0}}}, 1};
    auto seqs = [](std::vector<std::optional<KeyAnim<Vec2>>> l) { return std::make_shared<const Vec2Loops>(Vec2Loops{std::move(l)}); };
    auto loop = std::make_shared<const KeyAnim<Vec2>>(KeyAnim<Vec2>{{{0.0f, Vec2{0, 7}}}, 1});
    struct Case {
        UvLoops loops;
        glm::vec2 want;
    } cases[] = {
        {{seqs({at3, std::nullopt}), loop, nullptr, nullptr}, {3, 0}},
        {{seqs({std::nullopt, at3}), loop, nullptr, nullptr}, {0, 7}},  // the first is absent
        {{seqs({}), loop, nullptr, nullptr}, {0, 7}},
        {{seqs({std::nullopt}), nullptr, nullptr, nullptr}, {0, 0}},
        {{}, {0, 0}},
    };
    for (size_t i = 0; i < std::size(cases); ++i) EXPECT_EQ(cases[i].loops.open_offset(), cases[i].want) << i;
}

TEST(Lanes, ProbeTimeFromTheEnvironmentValue) {
    // An unset variable means no probe at all, while a value that does not parse, empty included,
    // still asks for one at 20 s.
    EXPECT_FALSE(parse_probe_at(nullptr));
    EXPECT_EQ(parse_probe_at("3.5"), 3.5);
    EXPECT_EQ(parse_probe_at("+30"), 30.0);
    EXPECT_EQ(parse_probe_at("soon"), 20.0);
    EXPECT_EQ(parse_probe_at(""), 20.0);
}

namespace mm = quarnel_world::model_mat;

// The probe once, in the first frame at its time: a far part through its near material, a part
// without any lane, and a lane no part shows.
TEST(Lanes, ProbeReportsPartsAndUnmarkedLanesOnce) {
    engine::env::ScopedEnv env({});
    // Parked lane state is shared beyond this world, so it is cleared before the test and again at
    // its end.
    mm::parked::reset_for_tests();
    engine::World w;
    auto& store = w.init_resource<mm::MaterialStore>();
    mm::ModelMaterial blended;
    blended.base.alpha = engine::AlphaMode::Blend;
    const auto source = store.add(blended), plain = store.add(mm::ModelMaterial{}), lone = store.add(mm::ModelMaterial{});
    auto& twins = w.init_resource<mm::FarSideTwins>();
    // The part below wears this twin, but the lane is registered on the source. The probe has to
    // go from the twin back to the source to find it.
    const auto twin = mm::far_twin(twins, store, source);
    auto& uv = w.init_resource<UvAnimMaterials>();
    w.init_resource<TintAnimMaterials>();
    auto& table = w.init_resource<MatAnimTable>();
    auto lanes = std::make_shared<mm::ParkedLaneMaterials>(store);
    w.insert_resource(LaneMaterialsRef{lanes});
    ASSERT_TRUE(register_uv(uv, table, *lanes, mm::lane_id(source.id()), UvLoop{UvLoop::Loop{scroll(1.0f, 2.0f)}}));
    // No part uses this material, so its lane can show up only in the "(unmarked)" line.
    ASSERT_TRUE(register_uv(uv, table, *lanes, mm::lane_id(lone.id()), UvLoop{UvLoop::Loop{}}));
    const auto owner = w.spawn(quarnel_world::wmo_portal::pick::WorldObject{"World\\Props\\flag.m2", "", 17, 0});
    w.spawn(AnimMatPart{mm::lane_id(twin.id())}, engine::MeshMaterial3d<mm::ModelMaterial>{twin},
            engine::Visibility::Inherited, mm::ParentModel{owner});
    // This part has neither a lane nor a parent model, which gives UNREGISTERED and "-" in place
    // of a name.
    w.spawn(AnimMatPart{mm::lane_id(plain.id())}, engine::Visibility::Hidden);
    w.insert_resource(MatAnimProbe{1.0});
    auto& clock = w.init_resource<engine::VirtualTime>();
    auto probe_lines_logged = [] {
        std::vector<std::string> out;
        for (const auto& l : engine::log::recent())
            if (l.find("matanim") != std::string::npos) out.push_back(l);
        return out;
    };
    engine::log::clear_recent();
    clock.advance_by(engine::duration_from_secs(0.5));
    matanim_probe(w);
    EXPECT_TRUE(probe_lines_logged().empty());  // before its time
    // Brings the clock to exactly 1.0 s, so reaching the probe time is enough to fire it.
    clock.advance_by(engine::duration_from_secs(0.5));
    matanim_probe(w);
    const auto lines = probe_lines_logged();
    ASSERT_EQ(lines.size(), 4u);
    // The 3 counts the two spawned parts and the lane without a part, and the 2 counts the lanes
    // on source and lone. With this heading that makes four lines.
    EXPECT_NE(lines[0].find("matanim probe at 1.00s — 3 animated part(s), 2 uv / 0 tint registry entries"), std::string::npos);
    auto has = [&](size_t i, const char* text) { EXPECT_NE(lines[i].find(text), std::string::npos) << lines[i]; };
    // Sorted as texts: "(unmarked)" < "-" < "flag.m2#17".
    has(1, "matanim  (unmarked)  mat ");
    has(1, "uv slot 2 seed (+0.0000,+0.0000) row (+0.0000,+0.0000) live (+0.0000,+0.0000) shared period 0.000s loop");
    has(2, "matanim  -  mat ");
    has(2, "  anim_slots (0, 0, 0)  vis Hidden drawn 0  UNREGISTERED");
    has(3, "matanim  flag.m2#17  mat " );
    // No tick has run, so the stored row is still zero while the live value at 1 s is already 1.
    // The loop figures are the values the ramp has at 0, 0.5 and 1 s.
    has(3, " FAR  anim_slots (1, 0, 0)  vis Inherited drawn 0  uv slot 1 seed (+0.0000,+0.0000) row (+0.0000,+0.0000) "
           "live (+1.0000,+0.0000) shared period 2.000s loop (+0.0000,+0.0000) (+0.5000,+0.0000) (+1.0000,+0.0000)");
    // Both searches must land on the same place, so the first "mat " in the line is followed by
    // the source's index and not the twin's.
    EXPECT_EQ(lines[3].find("mat " + std::to_string(source.id().index) + "v"), lines[3].find("mat "));  // the near material
    clock.advance_by(engine::duration_from_secs(1.0));
    matanim_probe(w);
    EXPECT_EQ(probe_lines_logged().size(), 4u);  // once per run
    mm::parked::reset_for_tests();
}

}  // namespace

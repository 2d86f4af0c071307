// Footprints: which events are footsteps, the print queues' caps and expiry, the fade, the
// projection with its mirrored right foot, the draws, and the reset on a map change.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <numbers>

#include <glm/gtc/quaternion.hpp>

#include "engine/app/app.hpp"
#include "engine/assets/assets.hpp"
#include "engine/core/time.hpp"
#include "engine/ecs/world.hpp"
#include "engine/scene/hierarchy.hpp"
#include "engine/scene/transform.hpp"
#include "quarnel_app/session/creature_anim/messages.hpp"
#include "quarnel_app/game/creature_anim/types.hpp"
#include "quarnel_app/game/entities/catalogs.hpp"
#include "quarnel_app/game/footprints/footprints.hpp"
#include "quarnel_app/game/footprints/plugin.hpp"
#include "quarnel_app/game/footprints/prints.hpp"
#include "quarnel_app/session/net/types.hpp"
#include "quarnel_world/collision.hpp"
#include "quarnel_world/lane/buffer.hpp"
#include "quarnel_world/lane/decal.hpp"
#include "quarnel_world/terrain/state.hpp"
#include "quarnel_world/view.hpp"

namespace game_footprints_prints_test_file {

namespace {

using namespace quarnel_app::footprints;
namespace coll = quarnel_world::collision;
namespace lane = quarnel_world::lane;

// The parameter is a reference to an array of five chars, so only a literal of exactly four
// characters compiles. The closing null is dropped and the four bytes are kept in order.
std::array<uint8_t, 4> tag(const char (&s)[5]) { return {uint8_t(s[0]), uint8_t(s[1]), uint8_t(s[2]), uint8_t(s[3])}; }

// Makes a print of one white, opaque triangle with its first corner on the centre. The birth time
// drives expiry and eviction in the queue tests, and x lets a draw be matched to the print it came
// from.
Print print_born(float born, float x = 0) {
    Print p;
    p.born = born;
    p.centre = {x, 0, 0};
    p.vertices = {lane::EffectVertex{{x, 0, 0}, {0, 0}, glm::vec4(1.0f)}, lane::EffectVertex{{x, 0, 1}, {0, 1}, glm::vec4(1.0f)},
                  lane::EffectVertex{{x + 1, 0, 0}, {1, 0}, glm::vec4(1.0f)}};
    return p;
}

TEST(Footprints, FootstepEventsNameTheirFoot) {
    struct Case {
        const char* tag;
        std::optional<bool> right;
    };
    // A footstep starts with '$' and has L or R as its third character, here with B, F, R, S or W
    // in second place. "$CSL" has its L only in fourth place, so it names no foot, and "#BL "
    // fails on its first character alone.
    const Case cases[] = {{"$BRx", true}, {"$FL0", false}, {"$RRx", true}, {"$SLa", false}, {"$WR ", true},
                          {"$CSL", std::nullopt}, {"FSL ", std::nullopt}, {"$BX ", std::nullopt}, {"#BL ", std::nullopt}};
    for (const Case& c : cases) {
        // The case holds a pointer, which tag() does not accept, so the four characters are copied
        // into a zero-filled array of five that still ends in a null.
        char text[5] = {};
        std::copy(c.tag, c.tag + 4, text);
        EXPECT_EQ(footstep_side(tag(text)), c.right) << c.tag;
    }
}

TEST(Footprints, FadeHoldsHalfOpacityForThreeSecondsThenFallsToZeroAtSix) {
    struct Case {
        float age;
        uint32_t steps;  // of 255
    };
    // The opacity is cut down to whole steps, not rounded. At age 3.03 the remaining share is 2.97
    // / 6 = 0.495, times 255 is 126.2, so 126; at 4.5 it is 63.75, which gives 63. Ages past six
    // stay at zero and do not go negative.
    const Case cases[] = {{0.0f, 127}, {3.0f, 127}, {3.01f, 127}, {3.03f, 126}, {4.5f, 63}, {5.99f, 0}, {6.0f, 0}, {9.0f, 0}};
    // Birth is at 100 and not at zero, so a fade that used the clock itself instead of the
    // difference between the two times would fail in each of the early cases.
    for (const Case& c : cases) EXPECT_FLOAT_EQ(print_fade(100.0f + c.age, 100.0f), float(c.steps) / 255.0f) << c.age;
}

TEST(Footprints, EachQueueDropsItsOldestAtItsCap) {
    Footprints f;
    for (int i = 0; i < 65; ++i) f.add(true, print_born(float(i)));
    for (int i = 0; i < 10; ++i) f.add(false, print_born(float(i)));
    ASSERT_EQ(f.own.size(), 64u);
    EXPECT_FLOAT_EQ(f.own.front().born, 1.0f) << "the 65th print evicted the first";
    EXPECT_FLOAT_EQ(f.own.back().born, 64.0f);
    EXPECT_EQ(f.shared.size(), 10u) << "other units do not count against the own cap";
    // With the ten already there the shared queue is offered 610 prints and keeps 512, so the
    // oldest 98 go: the first ten and then births 0 to 87. That leaves 88 at the front.
    for (int i = 0; i < 600; ++i) f.add(false, print_born(float(i)));
    ASSERT_EQ(f.shared.size(), 512u);
    EXPECT_FLOAT_EQ(f.shared.front().born, 88.0f);
    EXPECT_EQ(f.own.size(), 64u);
}

TEST(Footprints, ExpiryTakesPrintsOnceTheirSixSecondsAreOver) {
    Footprints f;
    f.add(true, print_born(0.0f));
    f.add(true, print_born(1.0f));
    f.add(false, print_born(0.5f));
    // The limit is inclusive: a print goes at an age of exactly six. At 6.0 only the one born at 0
    // is due, and at 6.5 the shared one born at 0.5 reaches six while the own one born at 1.0 is
    // at 5.5.
    f.expire(5.99f);
    EXPECT_EQ(f.own.size() + f.shared.size(), 3u);
    f.expire(6.0f);
    EXPECT_EQ(f.own.size(), 1u);
    EXPECT_EQ(f.shared.size(), 1u);
    f.expire(6.5f);
    EXPECT_EQ(f.own.size(), 1u);
    EXPECT_TRUE(f.shared.empty());
}

TEST(Footprints, YawIsTheTurnAboutTheVerticalAxis) {
    for (const float a : {0.0f, 0.4f, -2.0f, 3.0f}) {
        // The tilt about x is applied first and the turn about y after it, so the unit leans but
        // keeps its heading, and the yaw must come back without any trace of the 0.3. The angles
        // -2 and 3 lie beyond a quarter turn, where an arcsine alone would give a wrong answer.
        const glm::quat q = glm::angleAxis(a, glm::vec3(0, 1, 0)) * glm::angleAxis(0.3f, glm::vec3(1, 0, 0));
        EXPECT_NEAR(yaw_of(q), a, 1e-5f) << a;
    }
}

TEST(Footprints, ProjectionCoversThePrintAndMirrorsTheRightFoot) {
    coll::CollisionWorld cw;
    const engine::Entity floor{1, 0};
    // A flat floor of 8 by 8 at height zero, with both triangles wound to face up. The print's
    // centre is about 0.71 from the shared diagonal and its corners reach only 0.43, so at either
    // yaw it lies whole inside one triangle.
    coll::MeshData d{{{-4, 0, -4}, {4, 0, -4}, {4, 0, 4}, {-4, 0, 4}}, {{{0, 2, 1}}, {{0, 3, 2}}}};
    cw.add_mesh(floor, *coll::build_mesh_collider(d));
    const lane::decal::WorldDecal receivers(cw, {floor});
    const glm::vec3 centre{0.5f, 0.2f, -0.5f};
    for (const float yaw : {0.0f, 0.9f}) {
        std::vector<lane::EffectVertex> left, right;
        ASSERT_TRUE(project_print(left, receivers, centre, yaw, 0.4f, 0.15f, false));
        ASSERT_TRUE(project_print(right, receivers, centre, yaw, 0.4f, 0.15f, true));
        // On a flat floor the pieces must add up to the full rectangle, 0.8 by 0.3 = 0.24. A hole
        // would make the sum smaller and an overlap would make it larger.
        float area = 0;
        for (size_t i = 0; i + 2 < left.size(); i += 3)
            area += 0.5f * glm::length(glm::cross(left[i + 1].position - left[i].position, left[i + 2].position - left[i].position));
        EXPECT_NEAR(area, 0.8f * 0.3f, 1e-4f) << yaw;
        ASSERT_EQ(left.size(), right.size());
        const float c = std::cos(yaw), s = std::sin(yaw);
        for (size_t i = 0; i < left.size(); ++i) {
            // The offset from the centre is turned back by the yaw into the print's own axes,
            // where u runs across the width and v along the length. At yaw 0 the offset (-0.15,
            // -0.4) gives (0, 0) and (0.15, 0.4) gives (1, 1).
            const glm::vec3 p = left[i].position - centre;
            EXPECT_NEAR(left[i].uv.x, (c * p.x - s * p.z + 0.15f) / 0.3f, 1e-4f);
            EXPECT_NEAR(left[i].uv.y, (s * p.x + c * p.z + 0.4f) / 0.8f, 1e-4f);
            EXPECT_NEAR(right[i].uv.x, 1.0f - left[i].uv.x, 1e-5f) << "the right foot mirrors u";
            EXPECT_EQ(right[i].uv.y, left[i].uv.y);
            EXPECT_EQ(left[i].color, glm::vec4(1.0f)) << "opaque white";
        }
    }
    std::vector<lane::EffectVertex> none;
    EXPECT_FALSE(project_print(none, receivers, {0, 1.5f, 0}, 0.0f, 0.4f, 0.15f, false)) << "ground beyond a yard below";
}

// Holds the resources that the push works with: the queues, the quad lane, the clock and the
// entity that the draws name as their owner. There is no camera yet, so each test decides how many
// world cameras exist.
struct PrintWorld : ::testing::Test {
    engine::World w;
    engine::Entity lane_owner;
    PrintWorld() {
        w.insert_resource(Footprints{});
        w.insert_resource(lane::EffectQuads{});
        w.insert_resource(engine::FrameTime{});
        lane_owner = w.spawn_empty();
        w.insert_resource(FootprintLane{lane_owner});
    }
    // Takes a time counted from the start, not a step, so print ages can be read straight off the
    // calls.
    void at(float secs) { w.res_mut<engine::FrameTime>()->advance_to(engine::duration_from_secs(secs)); }
    Footprints& prints() { return *w.res_mut<Footprints>(); }
    const lane::EffectQuads& quads() { return *w.res<lane::EffectQuads>(); }
};

TEST_F(PrintWorld, PushDrawsOwnPrintsFirstWithTheirFadeAndExpiresOldOnes) {
    const engine::Entity camera = w.spawn(quarnel_world::view::WorldCamera{});
    prints().add(false, print_born(1.0f, 5));
    prints().add(true, print_born(2.0f, 7));
    prints().add(true, print_born(0.0f, 9));  // out of birth order only to show it goes first
    at(6.99f);
    push_footprints(w);
    EXPECT_EQ(prints().shared.size(), 1u) << "born at 1.0: still there at 6.99";
    // Only the draw list is emptied, so the count below belongs to the second push alone. The
    // vertices are left as they are, which is why the later checks reach them through d.start and
    // do not assume index zero.
    w.res_mut<lane::EffectQuads>()->draws.clear();
    at(7.0f);
    push_footprints(w);
    EXPECT_EQ(prints().own.size(), 2u) << "only the front of a queue expires";
    EXPECT_TRUE(prints().shared.empty()) << "born at 1.0: gone at 7.0";
    // Both draws are own prints, in queue order. The second is already seven seconds old, with a
    // fade of zero, but it still gets its draw because it stands behind a younger print that holds
    // the front.
    ASSERT_EQ(quads().draws.size(), 2u);
    const lane::EffectDraw& d = quads().draws[0];
    EXPECT_EQ(d.view, camera);
    EXPECT_EQ(d.owner, lane_owner);
    EXPECT_EQ(d.anchor, glm::vec3(7, 0, 0));
    EXPECT_FLOAT_EQ(d.sort_bias, -50000.0f);
    EXPECT_EQ(d.depth_bias, 32768);
    EXPECT_EQ(d.blend, lane::EffectBlend::Alpha);
    EXPECT_TRUE(d.tris);
    EXPECT_FALSE(d.no_depth);
    EXPECT_EQ(d.end - d.start, 3u);
    // Age 5: r = 1/6, 42 of 255.
    EXPECT_FLOAT_EQ(quads().vertices[d.start].color.a, 42.0f / 255.0f);
    EXPECT_EQ(quads().vertices[d.start].position, glm::vec3(7, 0, 0));
    // The fade goes only into the vertices copied to the lane. If it were written back to the
    // print, each frame would fade an already faded colour and the print would vanish too early.
    EXPECT_FLOAT_EQ(prints().own.front().vertices.front().color.a, 1.0f) << "the kept print stays opaque";

    // A draw names one view, and with two world cameras there is no single one to pick. The queues
    // must survive such a frame, so prints can be drawn again later.
    w.spawn(quarnel_world::view::WorldCamera{});
    w.res_mut<lane::EffectQuads>()->draws.clear();
    at(7.1f);
    push_footprints(w);
    EXPECT_TRUE(quads().draws.empty()) << "two world cameras: nothing drawn";
    EXPECT_EQ(prints().own.size(), 2u);
}

// Prints go only by age or by the cap: the plug-in's frame leaves both queues alone over a map change.
TEST(FootprintsPluginFrame, AMapChangeKeepsThePrints) {
    engine::App app;
    app.add_plugin(FootprintsPlugin{});
    app.add_message<quarnel_world::terrain::MapChange>();
    app.update();
    auto& prints = *app.world().res_mut<Footprints>();
    // One print goes into each queue, since a reset could clear either of them alone.
    prints.add(true, print_born(0.0f));
    prints.add(false, print_born(0.0f));
    app.world().write(quarnel_world::terrain::MapChange{});
    // Two updates follow the message, so a system that picks it up only in the next frame would
    // also have had its chance to clear the queues.
    app.update();
    app.update();
    EXPECT_EQ(app.world().res<Footprints>()->own.size(), 1u);
    EXPECT_EQ(app.world().res<Footprints>()->shared.size(), 1u);
}

}  // namespace

namespace {

namespace qnet = quarnel_app::net;

// A unit whose display 5 has footprint settings (texture 7, 36 × 18 model units: 1 × 0.5 yards).
struct PlanWorld : ::testing::Test {
    engine::World w;
    engine::Assets<engine::Image> images;
    quarnel_app::entities::Creatures creatures;
    FootprintInk ink;
    engine::Entity unit;
    glm::vec3 ground{};
    // The entity that the ground callback was last asked about; it stays empty until a plan gets
    // as far as asking. Together with ground it shows what the planner passed on.
    std::optional<engine::Entity> asked;

    PlanWorld() {
        // The settings are reached in steps: display 5 names model 3, the model names texture 7,
        // and the ink holds an image under that id. A break at any step means no print.
        quarnel_formats::creatures::ModelRow model;
        model.footprint_texture_id = 7;
        model.footprint_length = 36;
        model.footprint_width = 18;
        creatures.catalog.models.emplace(3, model);
        quarnel_formats::creatures::DisplayRow display;
        display.model_id = 3;
        creatures.catalog.displays.emplace(5, display);
        ink.textures.emplace(7, images.add(engine::Image::solid(1, 1, {255, 255, 255, 255})));
        unit = w.spawn(qnet::NetEntity{.kind = qnet::EntityKind::Unit, .display = 5, .scale = 2.0f},
                       engine::GlobalTransform::from(engine::Transform{{10, 0, 0}, glm::angleAxis(0.5f, glm::vec3(0, 1, 0))}));
    }
    // PLACEHOLDER stands for the fixture's unit, because a default argument cannot name a
    // non-static member. The camera is fixed at the origin, so distances can be read off the
    // positions.
    std::optional<PrintPlan> plan(const char (&id)[5], std::optional<glm::vec3> at = std::nullopt, bool ground_takes = true,
                                  engine::Entity who = engine::Entity::PLACEHOLDER) {
        quarnel_app::creature_anim::AnimSoundEvent e;
        e.at = at;
        e.entity = who == engine::Entity::PLACEHOLDER ? unit : who;
        e.tag = tag(id);
        return plan_print(w, e, creatures, ink, glm::vec3(0.0f), [&](engine::Entity asked_for, glm::vec3 p) {
            asked = asked_for;
            ground = p;
            return ground_takes;
        });
    }
};

TEST_F(PlanWorld, AFootstepPlansAPrintSizedByScaleAndTurnedWithTheUnit) {
    // The unit's scale of 2 doubles both halves: 0.5 × 2 × 1 yard gives 1.0 for the length, and
    // 0.5 × 2 × 0.5 yard gives 0.5 for the width.
    const auto left = plan("$FL ");
    ASSERT_TRUE(left);
    EXPECT_FALSE(left->right);
    EXPECT_EQ(left->centre, glm::vec3(10, 0, 0));
    EXPECT_NEAR(left->yaw, 0.5f, 1e-5f);
    EXPECT_FLOAT_EQ(left->half_length, 1.0f) << "0.5 × scale 2 × 1 yard";
    EXPECT_FLOAT_EQ(left->half_width, 0.5f);
    EXPECT_EQ(left->texture_id, 7u);
    EXPECT_FALSE(left->own);
    EXPECT_EQ(asked, unit);
    EXPECT_EQ(ground, glm::vec3(10, 0, 0)) << "the ground kind is asked at the entity";

    const auto right = plan("$BRx", glm::vec3(12, 1, 0));
    ASSERT_TRUE(right);
    EXPECT_TRUE(right->right);
    EXPECT_EQ(right->centre, glm::vec3(12, 1, 0)) << "the event's own position";
    EXPECT_EQ(ground, glm::vec3(10, 0, 0));

    EXPECT_FALSE(plan("$CSL")) << "a cast event is no footstep";
    EXPECT_FALSE(plan("$FL ", std::nullopt, false)) << "ground that takes no prints";
    // The unit itself stays 10 yards from the camera in both calls, so it is the print's position
    // that is measured against the limit.
    EXPECT_TRUE(plan("$FL ", glm::vec3(49.9f, 0, 0)));
    EXPECT_FALSE(plan("$FL ", glm::vec3(50.1f, 0, 0))) << "beyond 50 yards from the camera";
}

TEST_F(PlanWorld, TheRootDecidesWhoLeavesPrintsAndWhichQueue) {
    // The model sits under its unit's root: the root's scale, state and marker count.
    const engine::Entity root = w.spawn(qnet::NetEntity{.kind = qnet::EntityKind::Player, .display = 9, .scale = 1.0f});
    // Display 9 has no row in the catalogue, so a print shows that the settings still come from
    // the child's display 5. The size comes from the root: its scale of 1 gives a half length of
    // 0.5, where the child's scale of 2 would give 1.0.
    w.insert(unit, engine::ChildOf{root});
    struct Case {
        const char* name;
        std::function<void()> set;
        bool prints;
        float half_length = 0.5f;
    };
    // The lambdas run later, one at a time, each on a root that the loop has just reset. The
    // not-a-number case is separate from zero and negative because such a value compares false
    // with everything, so a check for "zero or less" would let it pass.
    const Case cases[] = {
        {"the root's scale", [] {}, true},
        {"the controlled unit's prints are its own", [&] { w.insert(root, qnet::Embodied{}); }, true},
        {"flying", [&] { w.insert(root, quarnel_app::creature_anim::MovementState{.flags = 0x40000000u}); }, false},
        {"other movement flags", [&] { w.insert(root, quarnel_app::creature_anim::MovementState{.flags = 0x1u}); }, true},
        {"stealthed", [&] { w.insert(root, qnet::ObjectStore{qnet::ObjectFields::from_pairs({{138, 0x02000000}})}); }, false},
        {"a ghost", [&] { w.insert(root, qnet::ObjectStore{qnet::ObjectFields::from_pairs({{190, 0x10}})}); }, false},
        {"scale 0", [&] { w.get_mut<qnet::NetEntity>(root)->scale = 0.0f; }, false},
        {"a negative scale", [&] { w.get_mut<qnet::NetEntity>(root)->scale = -1.0f; }, false},
        {"a scale that is not a number", [&] { w.get_mut<qnet::NetEntity>(root)->scale = std::nanf(""); }, false},
    };
    for (const Case& c : cases) {
        // Movement, fields and scale are put back, so a refusal in one case cannot carry over to
        // the next. Embodied is not removed: from the second case on the root keeps it, which is
        // why the own flag is compared with the component and not with a fixed value.
        w.remove<quarnel_app::creature_anim::MovementState>(root);
        w.remove<qnet::ObjectStore>(root);
        w.get_mut<qnet::NetEntity>(root)->scale = 1.0f;
        c.set();
        const auto p = plan("$FL ");
        ASSERT_EQ(p.has_value(), c.prints) << c.name;
        if (p) {
            EXPECT_FLOAT_EQ(p->half_length, c.half_length) << c.name;
            EXPECT_EQ(p->own, w.has<qnet::Embodied>(root)) << c.name;
        }
    }
}

TEST_F(PlanWorld, UnitsWithoutSettingsOrInkMakeNoPrint) {
    // Each unit lacks just one thing. This one has a transform but a display without a catalogue
    // row; the next has a known display but no transform.
    const engine::Entity plain = w.spawn(qnet::NetEntity{.kind = qnet::EntityKind::Unit, .display = 6, .scale = 1.0f},
                                         engine::GlobalTransform{});
    EXPECT_FALSE(plan("$FL ", std::nullopt, true, plain)) << "no footprint settings";
    const engine::Entity bare = w.spawn(qnet::NetEntity{.kind = qnet::EntityKind::Unit, .display = 5, .scale = 1.0f});
    EXPECT_FALSE(plan("$FL ", std::nullopt, true, bare)) << "no world transform";
    // The catalogue still names texture 7 after this, so the refusal comes from the missing image
    // alone.
    ink.textures.clear();
    EXPECT_FALSE(plan("$FL ")) << "a texture id without ink";
}

}  // namespace
}  // namespace game_footprints_prints_test_file

// Game-object hover: the mouse-over gate, the exact and lenient passes over pick boxes, the pick
// occlusion through the collision world, and the hover probe's aim and lines.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "engine/core/env.hpp"
#include "engine/core/log.hpp"
#include "quarnel_app/go_templates/go_templates.hpp"
#include "quarnel_app/target/hover.hpp"
#include "quarnel_app/target/hover_probe.hpp"
#include "quarnel_app/tests/target/hover_scene.hpp"
#include "quarnel_world/collision.hpp"

namespace {

using namespace quarnel_app;
using namespace quarnel_app::target;
using hover_scene::Scene;
using hover_scene::store_of;

// Builds small scenes with pick boxes on or beside the cursor ray, runs the hover passes over them
// and checks what lands in the scene's resources and in the recent log. The gate and the setting
// parser are called directly with tables of cases, while the scene tests go through
// watch_pick_parts, a spawned object and run_objects, in that order. State carries over between
// frames in the hovered object, the memory of the last one and the probe's aim, so many tests run
// several frames and change one thing in between. The probe tests also share the process-wide
// environment source and log buffer, which they replace or clear first.
constexpr uint64_t kChest = 0xF110000001000001ull;  // entry 1
// The entry ties the object to its template: the tests insert the template "Pole" under key 2, and
// the two must agree for the highlight setting to be found.
constexpr uint64_t kPole = 0xF110000002000002ull;   // entry 2

// Builds the field store of a game object: field 21 holds the type, 9 the flags, 19 the dynamic
// flags and 20 the faction. Inserting a new store on an existing entity is how the tests change an
// object's type between frames.
net::ObjectStore go(uint32_t type, uint32_t flags = 0, uint32_t dynamic = 0, uint32_t faction = 0) {
    return store_of(26, {{21, type}, {9, flags}, {19, dynamic}, {20, faction}});
}

TEST(MouseoverGate, TypesFlagsReactionsAndTemplates) {
    using hover::mouseover_eligible;
    // An empty reaction means it could not be told, which is not the same as neutral: a trap is
    // eligible with an unknown reaction but refused with a neutral one.
    const std::optional<uint8_t> unknown, hostile = 1, neutral = 3;
    struct Case {
        const char* what;
        uint32_t type, flags, dynamic;
        std::optional<bool> highlight;
        std::optional<uint8_t> reaction;
        bool own_channel, queued, expect;
    };
    // The rows come mostly in pairs that differ in one input, so a failure points at one rule.
    // Flag 0x04, for example, refuses a chest unless dynamic bit 0x01 is set too, and a generic
    // object without a template counts as highlighted until a template says otherwise.
    const Case cases[] = {
        {"a bobber not channelled on", 17, 0, 0, {}, neutral, false, false, false},
        {"a bobber channelled on", 17, 0, 0, {}, neutral, true, false, true},
        {"a hostile trap", 6, 0, 0, {}, hostile, false, false, true},
        {"a trap of unknown reaction", 6, 0, 0, {}, unknown, false, false, true},
        {"a neutral trap", 6, 0, 0, {}, neutral, false, false, false},
        {"a hostile chest", 3, 0, 0, {}, hostile, false, false, false},
        {"a neutral chest", 3, 0, 0, {}, neutral, false, false, true},
        {"a stone while queued for its area", 23, 0, 0, {}, neutral, false, true, false},
        {"a stone otherwise", 23, 0, 0, {}, neutral, false, false, true},
        {"interaction condition, activatable", 3, 0x04, 0x01, {}, neutral, false, false, true},
        {"interaction condition, not activatable", 3, 0x04, 0, {}, neutral, false, false, false},
        {"in use", 3, 0x01, 0, {}, neutral, false, false, false},
        {"generic, highlight off", 5, 0, 0, false, neutral, false, false, false},
        {"generic before its template", 5, 0, 0, {}, neutral, false, false, true},
        {"a transport", 11, 0, 0, {}, neutral, false, false, false},
        {"a spell focus", 8, 0x10, 0, {}, hostile, false, false, true},
        {"an auction house", 20, 0, 0, {}, neutral, false, false, false},
        {"a guard post", 21, 0, 0, {}, neutral, false, false, false},
        {"past the known types", 31, 0, 0, {}, neutral, false, false, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(mouseover_eligible(c.type, c.flags, c.dynamic, c.highlight, c.reaction, c.own_channel, c.queued), c.expect)
            << c.what;
    // Without an object or tables to ask, faction 0 still resolves to neutral (3), while a real
    // faction such as 35 stays unknown.
    EXPECT_EQ(hover::go_reaction(nullptr, 0, nullptr), std::optional<uint8_t>(3));
    EXPECT_FALSE(hover::go_reaction(nullptr, 35, nullptr));
}

TEST(ObjectHover, ExactHitsPublishAndLenientOnesGiveWayToAHoveredUnit) {
    Scene s;
    hover::watch_pick_parts(s.w);
    const auto chest = s.object({0.9f, 0, -6}, kChest, go(3));  // 0.4 yd beside the ray
    s.run_objects();
    EXPECT_EQ(s.object_hovered().entity, chest) << "the lenient pass";
    // The box is 0.5 in each half, so its own face lies at z = -5.5 and growing it by 1 brings
    // that to -4.5. Distances here come out 0.1 shorter than the depth of the face, hence 4.4.
    EXPECT_NEAR(s.object_hovered().distance, 4.4f, 1e-3f);  // the grown box's face at z = -4.5

    // With a unit hovered the lenient pass does not run...
    s.w.res_mut<Hovered>()->unit_entity = s.w.spawn_empty();
    s.run_objects();
    EXPECT_FALSE(s.object_hovered().entity);
    EXPECT_EQ(s.object_hovered().distance, target::kNoHit);
    // A frame without a hit also clears the last object, so no earlier preference survives it.
    EXPECT_FALSE(s.object_memory().last);
    // ... but an exact hit still publishes.
    const auto pole = s.object({0, 0, -9}, kPole, go(3));
    // The chest is still there, and its grown box at 4.4 is nearer than the pole at 8.4. The pole
    // wins because the exact pass comes first and the lenient one is held back by the unit.
    s.run_objects();
    EXPECT_EQ(s.object_hovered().entity, pole);
    EXPECT_EQ(s.object_hovered().object, kPole);
    EXPECT_NEAR(s.object_hovered().distance, 8.4f, 1e-3f);

    // A generic object whose template turns the highlight off is never published.
    s.w.insert(pole, go(5));
    go_templates::GameObjectTemplates templates;
    // The template data is all zeros, which reads as highlight off for type 5.
    std::array<int32_t, 24> data{};
    templates.insert(2, 5, "Pole", data);
    s.w.insert_resource(std::move(templates));
    s.run_objects();
    EXPECT_FALSE(s.object_hovered().entity);
    EXPECT_EQ(s.object_memory().last, pole) << "a refused object is still the last one";
}

TEST(ObjectHover, LenientPassPrefersTheLastObjectAndSkipsTransports) {
    Scene s;
    hover::watch_pick_parts(s.w);
    const auto far = s.object({0, 0, -9}, kPole, go(3));
    // This first frame is an exact hit and makes the pole the last object, on which the preference
    // below depends.
    s.run_objects();
    ASSERT_EQ(s.object_hovered().entity, far);
    // Move it beside the ray and put a nearer near miss in front: the last object keeps the hover.
    for (const auto part : *s.w.get<engine::Children>(far))
        s.w.insert(part, engine::GlobalTransform{hover_scene::at({-0.9f, 0, -9})});
    s.object({0.9f, 0, -5}, kChest, go(3));
    s.run_objects();
    EXPECT_EQ(s.object_hovered().entity, far);

    // A transport's parts never enter the pickable set.
    Scene t;
    hover::watch_pick_parts(t.w);
    t.object({0, 0, -5}, 0xF120000003000003ull, go(11));
    t.run_objects();
    EXPECT_TRUE(t.object_memory().pickable.empty());
    EXPECT_FALSE(t.object_hovered().entity);
}

TEST(PickOcclusion, OnlyMarkedCollidersBlockAndTheHoversRespectIt) {
    Scene s;
    s.w.insert_resource(quarnel_world::collision::CollisionWorld{});
    auto& collision = *s.w.res_mut<quarnel_world::collision::CollisionWorld>();
    const auto wall = s.w.spawn_empty();
    // The box is centred at z = -5 with a half depth of 0.5, so its near face is at -4.5.
    collision.add_box(wall, {0, 0, -5}, {3, 3, 0.5f});
    hover::update_pick_occlusion(s.w);
    EXPECT_FALSE(s.w.res<PickOcclusion>()->blocked) << "a collider without the marker";
    EXPECT_EQ(s.w.res<PickOcclusion>()->distance, std::numeric_limits<float>::infinity());

    // The marker goes on the entity that owns the collider; the collider itself is not added
    // again.
    s.w.insert(wall, quarnel_world::collision::PickOccluder{});
    hover::update_pick_occlusion(s.w);
    ASSERT_TRUE(s.w.res<PickOcclusion>()->blocked);
    EXPECT_NEAR(s.w.res<PickOcclusion>()->distance, 4.4f, 1e-3f);
    EXPECT_NEAR(s.w.res<PickOcclusion>()->blocked->z, -4.5f, 1e-3f);

    hover::watch_pick_parts(s.w);
    // Both targets stand straight behind the wall, at z = -8 and -9, so only the occlusion can
    // keep them from being hovered.
    s.unit({0, 0, -8});
    s.object({0, 0, -9}, kPole, go(3));
    s.run();
    s.run_objects();
    EXPECT_FALSE(s.hovered().unit_entity);
    EXPECT_FALSE(s.object_hovered().entity);
    // This unit is at z = -3, nearer than the wall: occlusion is a limit on distance and does not
    // switch hovering off.
    const auto front = s.unit({0, 0, -3});
    s.run();
    EXPECT_EQ(s.hovered().unit_entity, front);
}

// ---- the probe ---------------------------------------------------------------------------------

TEST(HoverProbe, SettingForms) {
    using hover_probe::Aim;
    using hover_probe::AimMode;
    struct Case {
        const char* text;
        std::optional<Aim> expect;
    };
    // Blanks around the text and around each number are allowed, and so is a sign, but the words
    // are case-sensitive. The last row fails because 3000000000 does not fit a signed 32-bit
    // integer.
    const Case cases[] = {
        {"  centre ", Aim{AimMode::Centre, {}}},
        {"center", Aim{AimMode::Centre, {}}},
        {"Centre", std::nullopt},
        {"sweep", Aim{AimMode::Sweep, {}}},
        {"lock", Aim{AimMode::Lock, {}}},
        {"10,20", Aim{AimMode::Point, {10, 20}}},
        {"10, 20", Aim{AimMode::Point, {10, 20}}},
        {" -5 ,+7", Aim{AimMode::Point, {-5, 7}}},
        {"10;20", std::nullopt},
        {"10,", std::nullopt},
        {"a10,20", std::nullopt},
        {"10,20b", std::nullopt},
        {"10,20,30", std::nullopt},
        {"3000000000,1", std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(hover_probe::parse_aim(c.text), c.expect) << c.text;

    // The sweep walks 7 columns by 5 rows over the middle half of the window and starts again
    // after 35 points. Index 8 is column 1 of row 1: x = 800 * (0.25 + 0.5 / 6), about 266.7, and
    // y = 600 * (0.25 + 0.5 / 4) = 225.
    const glm::vec2 size{800, 600};
    EXPECT_EQ(hover_probe::sweep_point(0, size), glm::vec2(200, 150));
    EXPECT_EQ(hover_probe::sweep_point(35, size), hover_probe::sweep_point(0, size));
    EXPECT_EQ(hover_probe::sweep_point(70, size), hover_probe::sweep_point(0, size));
    EXPECT_EQ(hover_probe::sweep_point(34, size), glm::vec2(600, 450));
    EXPECT_EQ(hover_probe::sweep_point(8, size), glm::vec2(800 * (0.25f + 0.5f / 6.0f), 600 * 0.375f));
}

// Answers the probe's variable with the given value and every other name with nothing, and drops
// writes. The source is global and the destructor resets it, so two of these must not overlap: the
// end of the first would also remove the second's value.
struct ProbeEnv {
    explicit ProbeEnv(std::string value) {
        engine::env::override_source({[value](std::string_view name) -> std::optional<std::string> {
                                          if (name == "QUARNEL_HOVER_PROBE") return value;
                                          return std::nullopt;
                                      },
                                      [](std::string_view, std::string_view) {}});
    }
    ~ProbeEnv() { engine::env::reset_source(); }
};

// Counts recent log lines that contain the text anywhere, so stamps or prefixes do not matter.
// Counts are exact only if the log was cleared at the start of the test.
size_t lines_with(std::string_view text) {
    const auto lines = engine::log::recent();
    return size_t(std::ranges::count_if(lines, [&](const std::string& l) { return l.find(text) != std::string::npos; }));
}

TEST(HoverProbe, AimsWithoutACursorAndReportsEachChangeOnce) {
    engine::log::clear_recent();
    {
        // The inner scope ends this override before the next one is set up.
        ProbeEnv env("Centre");
        EXPECT_FALSE(hover_probe::armed());
        EXPECT_EQ(lines_with("hover probe: QUARNEL_HOVER_PROBE=\"Centre\" is not `centre`, `sweep`, `lock` or `x,y`"), 1u);
    }
    ProbeEnv env(" centre ");
    ASSERT_TRUE(hover_probe::armed());
    Scene s;
    hover::watch_pick_parts(s.w);
    s.cursor(std::nullopt);
    const auto pole = s.object({0, 0, -9}, kPole, go(5));
    go_templates::GameObjectTemplates templates;
    templates.insert(2, 5, "Pole", {});
    s.w.insert_resource(std::move(templates));
    for (int i = 0; i < 3; ++i) s.run_objects();
    EXPECT_EQ(hover_probe::now(), glm::vec2(100, 100));
    EXPECT_FALSE(s.object_hovered().entity);
    EXPECT_EQ(lines_with("hover probe: guid 0xf110000002000002 type 5 at 8.4 yd \u2014 hover \u2717 (tmpl Some(\"Pole\"), "
                         "highlight Some(false)): the eligibility gate refused it, so there is no tooltip BY DESIGN"),
              1u)
        << "the same refusal every frame is logged once";

    // The template still has its highlight off, but that only refuses the generic type 5; as type
    // 3 the same object is published.
    s.w.insert(pole, go(3));
    s.run_objects();
    EXPECT_EQ(s.object_hovered().entity, pole);
    EXPECT_EQ(lines_with("hover probe: guid 0xf110000002000002 type 3 at 8.4 yd \u2014 hover \u2713, published "
                         "(tmpl Some(\"Pole\"), highlight Some(false), occlusion inf)"),
              1u);

    // A real cursor inside the window picks; the probe's point is still published for the tooltip.
    s.cursor(glm::dvec2(10, 10));
    s.run_objects();
    EXPECT_FALSE(s.object_hovered().entity);
    EXPECT_EQ(hover_probe::now(), glm::vec2(100, 100));
    EXPECT_EQ(lines_with("hover probe: aim (10, 10) \u2014 no GameObject hit (pickable 1)"), 1u);

    // Census every 60 frames.
    while (s.object_memory().frame % 60 != 59) s.run_objects();
    s.run_objects();
    EXPECT_GE(lines_with("hover probe census: window 200x200, 1 pickable \u2014 "), 1u);
}

TEST(HoverProbe, LockHoldsTheAimOnTheFirstPublishedObject) {
    engine::log::clear_recent();
    ProbeEnv env("lock");
    Scene s;
    hover::watch_pick_parts(s.w);
    s.cursor(std::nullopt);
    // Sweep point 0 is (50, 50) in a 200 × 200 window: put a chest on that ray.
    const auto ray = hover::cursor_view(s.w)->ray_at({50, 50});
    ASSERT_TRUE(ray);
    // Eight yards along the ray of the first sweep point, so the sweep is sure to cross the chest.
    const glm::vec3 p = ray->origin + ray->direction * 8.0f;
    const auto chest = s.object(p, kChest, go(3), 0.3f);
    // The sweep moves on every frame until the chest is published; then the aim holds on it.
    for (int i = 0; i < 35 && !s.object_hovered().entity; ++i) s.run_objects();
    ASSERT_EQ(s.object_hovered().entity, chest);
    EXPECT_EQ(lines_with("hover probe: LOCKED on"), 1u);
    const auto held = hover_probe::now();
    ASSERT_TRUE(held);
    for (int i = 0; i < 5; ++i) {
        s.run_objects();
        EXPECT_EQ(s.object_hovered().entity, chest) << "the aim stays on the chest";
        ASSERT_TRUE(hover_probe::now());
        // Neighbouring sweep points are about 16.7 pixels apart in this window, so an aim that
        // still moved would miss this tolerance by far.
        EXPECT_NEAR(hover_probe::now()->x, held->x, 1e-3f);
        EXPECT_NEAR(hover_probe::now()->y, held->y, 1e-3f);
    }
    EXPECT_EQ(lines_with("hover probe: LOCKED on"), 1u) << "taken once, held for good";
}

}  // namespace

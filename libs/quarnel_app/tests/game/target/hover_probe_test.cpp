// The hover probe: its setting, its sweep, and the lines and the lock it gives while it aims the
// game-object hover without a cursor.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include <glm/gtc/matrix_transform.hpp>

#include "engine/core/env.hpp"
#include "engine/core/log.hpp"
#include "quarnel_app/session/go_templates/go_templates.hpp"
#include "quarnel_app/game/target/hover.hpp"
#include "quarnel_app/game/target/hover_probe.hpp"
#include "quarnel_app/tests/game/target/hover_scene.hpp"

namespace target_hover_probe_test {
namespace {

using namespace quarnel_app;
using namespace quarnel_app::target;
using hover_scene::Scene;
using hover_scene::store_of;

constexpr uint64_t kChest = 0xF110000001000001ull;  // entry 1
constexpr uint64_t kPole = 0xF110000002000002ull;   // entry 2

net::ObjectStore go(uint32_t type) { return store_of(26, {{21, type}}); }

TEST(HoverProbe, SettingForms) {
    using hover_probe::Aim;
    using hover_probe::AimMode;
    struct Case {
        const char* text;
        std::optional<Aim> expect;
    };
    // Blanks are trimmed at the ends and around the comma, a leading plus is accepted, and the
    // words are case-sensitive. A number that does not fit a signed 32-bit integer, such as
    // 3000000000, is refused and not wrapped.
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

    const glm::vec2 size{800, 600};
    // The sweep is a grid of 7 columns by 5 rows over the middle half of the window, walked row by
    // row, so it repeats after 35 points. Point 8 is column 1 of row 1: x = 800 * (0.25 + 0.5 /
    // 6), about 266.7, and y = 600 * (0.25 + 0.5 / 4) = 225.
    EXPECT_EQ(hover_probe::sweep_point(0, size), glm::vec2(200, 150));
    EXPECT_EQ(hover_probe::sweep_point(35, size), hover_probe::sweep_point(0, size));
    EXPECT_EQ(hover_probe::sweep_point(70, size), hover_probe::sweep_point(0, size));
    EXPECT_EQ(hover_probe::sweep_point(34, size), glm::vec2(600, 450));
    EXPECT_EQ(hover_probe::sweep_point(8, size), glm::vec2(800 * (0.25f + 0.5f / 6.0f), 600 * 0.375f));
}

// Replaces the environment source for the length of a scope: the probe's variable reads as the
// given value, other names read as unset, and writes are dropped. The lambda holds its own copy of
// the string. The destructor resets the source outright and does not restore an earlier override,
// so two of these must not overlap.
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

// Counts the recent log lines that contain the text anywhere. The log is shared between tests, so
// a test that counts lines clears it first.
size_t lines_with(std::string_view text) {
    const auto lines = engine::log::recent();
    return size_t(std::ranges::count_if(lines, [&](const std::string& l) { return l.find(text) != std::string::npos; }));
}

TEST(HoverProbe, AimsWithoutACursorAndReportsEachChangeOnce) {
    engine::log::clear_recent();
    {
        ProbeEnv env("Centre");
        EXPECT_FALSE(hover_probe::armed());
        EXPECT_EQ(lines_with("hover probe: QUARNEL_HOVER_PROBE=\"Centre\" is not `centre`, `sweep`, `lock` or `x,y`"), 1u);
    }
    // The setting has to be read afresh here: armed() was false for the value in the block above
    // and must be true now, within one process.
    ProbeEnv env(" centre ");
    ASSERT_TRUE(hover_probe::armed());
    Scene s;
    hover::watch_pick_parts(s.w);
    // With no cursor in the window the probe's point is the one source of a ray; centre means
    // (100, 100) in the 200 × 200 window.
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

    // Type 3 gets through although the template still says highlight off, because that switch
    // holds back generic objects of type 5. The changed outcome also makes the probe log a new
    // line.
    s.w.insert(pole, go(3));
    s.run_objects();
    EXPECT_EQ(s.object_hovered().entity, pole);
    EXPECT_EQ(lines_with("hover probe: guid 0xf110000002000002 type 3 at 8.4 yd \u2014 hover \u2713, published "
                         "(tmpl Some(\"Pole\"), highlight Some(false), occlusion inf)"),
              1u);

    // A real cursor inside the window picks; the probe's point is still published for the tooltip.
    s.cursor(glm::dvec2(10, 10));
    // The ray through (10, 10) misses the pole, yet the pole stays in the pickable set, which is
    // why the line below reports no hit with 1 pickable.
    s.run_objects();
    EXPECT_FALSE(s.object_hovered().entity);
    EXPECT_EQ(hover_probe::now(), glm::vec2(100, 100));
    EXPECT_EQ(lines_with("hover probe: aim (10, 10) \u2014 no GameObject hit (pickable 1)"), 1u);

    // Census every 60 frames.
    while (s.object_memory().frame % 60 != 59) s.run_objects();
    // The loop stops with the frame counter at 59 modulo 60, so this run reaches the next multiple
    // of 60. The check asks for at least one line, since an earlier frame may have printed a
    // census too.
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
    // Eight yards along the ray of the first sweep point, so the sweep is sure to cross the chest
    // within one round of 35 points.
    const glm::vec3 p = ray->origin + ray->direction * 8.0f;
    const auto chest = s.object(p, kChest, go(3), 0.3f);
    // The sweep moves on every frame until the chest is published; then the aim holds on it.
    for (int i = 0; i < 35 && !s.object_hovered().entity; ++i) s.run_objects();
    ASSERT_EQ(s.object_hovered().entity, chest);
    EXPECT_EQ(lines_with("hover probe: LOCKED on"), 1u);
    const auto held = hover_probe::now();
    ASSERT_TRUE(held);
    // A sweep that carried on would move by 200 * 0.5 / 6, about 16.7 pixels, from one column to
    // the next, far outside the tolerance of 1e-3.
    for (int i = 0; i < 5; ++i) {
        s.run_objects();
        EXPECT_EQ(s.object_hovered().entity, chest) << "the aim stays on the chest";
        ASSERT_TRUE(hover_probe::now());
        EXPECT_NEAR(hover_probe::now()->x, held->x, 1e-3f);
        EXPECT_NEAR(hover_probe::now()->y, held->y, 1e-3f);
    }
    EXPECT_EQ(lines_with("hover probe: LOCKED on"), 1u) << "taken once, held for good";
}

TEST(HoverProbe, TheLockLineNamesTheEntityAndThePointInItsOwnSpace) {
    engine::log::clear_recent();
    hover_probe::LockedAim aim;
    // The transform is a pure translation, so the point in the entity's space is the difference:
    // (1.5, 2, 2.75) - (1, 2, 3) = (0.5, 0, -0.25). The entity prints as its two numbers joined by
    // a v.
    aim.hold(engine::Entity{7, 2}, glm::translate(glm::mat4(1.0f), glm::vec3(1, 2, 3)), glm::vec3(1.5f, 2, 2.75f));
    EXPECT_EQ(lines_with("hover probe: LOCKED on 7v2 at its own Vec3(0.5, 0.0, -0.25) \u2014 the aim holds here now"), 1u);
}

}  // namespace
}  // namespace target_hover_probe_test

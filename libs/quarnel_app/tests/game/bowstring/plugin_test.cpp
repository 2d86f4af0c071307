// Bowstring drawing: one strip of two segments per visible bow, in the string colour, only while
// the debug lines are on; the plug-in places it where the models' transforms are final.
#include <gtest/gtest.h>

#include "engine/app/app.hpp"
#include "engine/app/main_schedule.hpp"
#include "engine/ecs/world.hpp"
#include "engine/render/gizmos.hpp"
#include "engine/scene/transform.hpp"
#include "engine/scene/visibility.hpp"
#include "quarnel_app/game/bowstring/plugin.hpp"
#include "quarnel_app/game/bowstring/string.hpp"
#include "quarnel_app/game/world_touch/props.hpp"

namespace game_bowstring_plugin_test_file {

namespace {

using namespace quarnel_app::bowstring;
namespace wt = quarnel_app::world_touch;

// App whose one added system is the drawing itself, with a visible bow at x = 5, a hidden one at x
// = 9 and a visible entity without a string. The differing positions show which bow a strip came
// from.
struct StringApp {
    engine::App app;
    engine::Entity shown, hidden;
    StringApp() {
        w().init_resource<engine::Gizmos>().enabled = true;
        app.add_systems(engine::PostUpdate, engine::system<&draw_bowstrings>());
        const engine::Entity unit = w().spawn(engine::GlobalTransform{});
        shown = bow(unit, {5, 0, 0}, true);
        hidden = bow(unit, {9, 0, 0}, false);
        w().spawn(engine::GlobalTransform{}, engine::InheritedVisibility{true});  // not a bow
    }
    // The string ends sit one yard above and below the bow on joints 0 and 1. No pose is attached,
    // so the bow's global transform alone places them.
    engine::Entity bow(engine::Entity unit, glm::vec3 at, bool visible) {
        return w().spawn(wt::Bowstring{unit, {wt::StringJoint{0, {0, 1, 0}}, wt::StringJoint{1, {0, -1, 0}}}, {}},
                         engine::GlobalTransform::from(engine::Transform::from_translation(at)),
                         engine::InheritedVisibility{visible});
    }
    engine::World& w() { return app.world(); }
    // Taking the strips empties the buffer, so each call returns what that one update drew.
    std::vector<engine::GizmoStrip> frame() {
        app.update();
        return w().res_mut<engine::Gizmos>()->take();
    }
};

// For the bow at (5, 0, 0) the ends are (5, 1, 0) and (5, −1, 0) with the midpoint between them:
// three points, two segments.
TEST(BowstringDraw, OneStripThroughTheMiddlePerVisibleBowWhileTheLinesAreOn) {
    StringApp t;
    auto strips = t.frame();
    ASSERT_EQ(strips.size(), 1u) << "the hidden bow and the other entity draw nothing";
    EXPECT_EQ(strips[0].points, (std::vector<glm::vec3>{{5, 1, 0}, {5, 0, 0}, {5, -1, 0}}));
    EXPECT_EQ(strips[0].color, string_colour());
    EXPECT_EQ(t.frame().size(), 1u) << "drawn again each frame";

    // The system still runs in the next update; only the switch on the gizmo resource differs.
    t.w().res_mut<engine::Gizmos>()->enabled = false;
    EXPECT_TRUE(t.frame().empty());
}

}  // namespace
}  // namespace game_bowstring_plugin_test_file

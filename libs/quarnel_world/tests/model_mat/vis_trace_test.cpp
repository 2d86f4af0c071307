/*
 * Checks the text lines that trace the visibility of models: how the switch value becomes a search
 * string, and how the objects of a world become one line per match. A single trace object and a
 * hand-moved clock run through the second test, so the order of its steps matters: whether a call
 * gives lines depends on the time since the last call that did. The expected lines are spelled out
 * in full, so a changed field name, order or number format fails here.
 */
#include <gtest/gtest.h>

#include "engine/core/time.hpp"
#include "engine/ecs/world.hpp"
#include "engine/scene/transform.hpp"
#include "engine/scene/visibility.hpp"
#include "quarnel_world/billboard.hpp"
#include "quarnel_world/model_mat/vis_trace.hpp"
#include "quarnel_world/view.hpp"
#include "quarnel_world/wmo_portal/pick.hpp"

namespace {

namespace mm = quarnel_world::model_mat;
using quarnel_world::wmo_portal::pick::WorldObject;

engine::GlobalTransform at(glm::vec3 p, float scale = 1.0f) {
    engine::Transform t;
    t.translation = p;
    t.scale = glm::vec3(scale);
    return engine::GlobalTransform::from(t);
}

TEST(ModelVisTrace, SwitchValues) {
    EXPECT_FALSE(mm::VisTrace::from_value(std::nullopt));
    EXPECT_FALSE(mm::VisTrace::from_value("")) << "an empty value traces nothing";
    EXPECT_EQ(mm::VisTrace::from_value("World\\Crate")->search, "world\\crate");
}

// Matching by lowered path, the fields of a line, the four-a-second gate and the camera fallback.
TEST(ModelVisTrace, LinesForMatchingObjects) {
    engine::World w;
    auto& clock = w.init_resource<engine::FrameTime>();
    auto trace = *mm::VisTrace::from_value("CRATE");

    // The scale of 2 acts on the whole box: its centre height 1 becomes 2, and its half extents
    // (3, 4, 0), of length 5, give r=10.
    const auto boxed = w.spawn(WorldObject{"World\\Generic\\Crate.m2", "", 1, 0}, at({10, 0, -20}, 2.0f),
                               engine::Visibility::Hidden, engine::InheritedVisibility{false},
                               engine::ViewVisibility{true}, engine::Aabb{{0, 1, 0}, {3, 4, 0}});
    w.spawn(WorldObject{"World\\Generic\\Barrel.m2", "", 2, 0}, at({0, 0, 0}), engine::Visibility::Inherited,
            engine::InheritedVisibility{true});
    // Without a ViewVisibility and an Aabb the line prints view=- and r=NaN, and the bound falls
    // back to the origin.
    const auto card = w.spawn(WorldObject{"world\\crate_card.m2", "", 3, 0}, at({1, 2, 3}), engine::Visibility::Visible,
                              engine::InheritedVisibility{true}, quarnel_world::billboard::BillboardCard{});

    // No camera: the origin looking along +Z.
    auto lines = mm::vis_trace_lines(w, trace);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0], fmt::format("VIS_TRACE {}v{} World\\Generic\\Crate.m2 vis=Hidden inh=false view=true card=false "
                                    "origin=[10.0,0.0,-20.0] bound=[10.0,2.0,-20.0] r=10.0 depth=-20.0 cam=[0.0,0.0,0.0]",
                                    boxed.index, boxed.gen));
    EXPECT_EQ(lines[1], fmt::format("VIS_TRACE {}v{} world\\crate_card.m2 vis=Visible inh=true view=- card=true "
                                    "origin=[1.0,2.0,3.0] bound=[1.0,2.0,3.0] r=NaN depth=3.0 cam=[0.0,0.0,0.0]",
                                    card.index, card.gen));

    EXPECT_TRUE(mm::vis_trace_lines(w, trace).empty()) << "at most four traces a second";
    // 0.2 s is short of the quarter second. The refused call must not restart the wait, since
    // another 0.05 s is enough for the next lines.
    clock.advance_by(engine::duration_from_secs(0.2));
    EXPECT_TRUE(mm::vis_trace_lines(w, trace).empty());
    clock.advance_by(engine::duration_from_secs(0.05));

    // A camera at (0, 0, 10) looking down −Z: the crate lies 30 yards in front of it.
    w.spawn(quarnel_world::view::WorldCamera{}, at({0, 0, 10}));
    lines = mm::vis_trace_lines(w, trace);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_NE(lines[0].find(" depth=30.0 cam=[0.0,0.0,10.0]"), std::string::npos) << lines[0];
}

}  // namespace

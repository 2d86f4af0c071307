// Texts whose last child went away are shaped again; other removals leave them alone.
#include <gtest/gtest.h>

#include <vector>

#include "engine/app/app.hpp"
#include "engine/app/main_schedule.hpp"
#include "engine/ecs/query.hpp"
#include "engine/ecs/schedule.hpp"
#include "engine/scene/hierarchy.hpp"
#include "engine/ui/node.hpp"
#include "quarnel_app/interface/text_reshape.hpp"

namespace quarnel_app::text_reshape {
namespace {

// The plug-in, and a probe after it in the same stage that lists the texts changed in each frame.
struct ReshapeApp {
    engine::App app;
    // Bound to app, so app has to be declared first. The probe below also captures this, so a
    // ReshapeApp must stay where it was built.
    engine::World& w = app.world();
    std::vector<engine::Entity> changed;
    ReshapeApp() {
        app.add_plugin(engine::HierarchyPlugin{}).add_plugin(TextReshapePlugin{});
        // The probe runs after the reshape system, so a mark made in a frame is seen by the probe
        // in that same frame.
        app.add_systems(engine::PostUpdate,
                        engine::system("probe", [this](engine::Query<engine::Entity, engine::Changed<engine::Text>> q) {
                            // Cleared on each run, so frame() reports one frame and not a running
                            // total.
                            changed.clear();
                            for (auto [e] : q) changed.push_back(e);
                        }).after<&reshape_emptied_text_roots>());
    }
    std::vector<engine::Entity> frame() {
        app.update();
        return changed;
    }
};

TEST(TextReshape, OnlyTheLossOfTheLastChildReshapesTheText) {
    ReshapeApp t;
    const engine::Entity root = t.w.spawn(engine::Text::plain("root"));
    const engine::Entity a = t.w.spawn(engine::ChildOf{root});
    const engine::Entity b = t.w.spawn(engine::ChildOf{root});
    t.frame();  // the spawn itself counts as a change
    EXPECT_TRUE(t.frame().empty());

    t.w.despawn(a);
    EXPECT_TRUE(t.frame().empty()) << "a children list is left";
    // A copy, taken before the last child goes, so the text can be compared by value once it has
    // been marked.
    const engine::Text before = *t.w.get<engine::Text>(root);
    t.w.despawn(b);
    EXPECT_EQ(t.frame(), std::vector<engine::Entity>{root});
    EXPECT_EQ(*t.w.get<engine::Text>(root), before) << "marked, not altered";
    EXPECT_TRUE(t.frame().empty());
}

TEST(TextReshape, SkipsDespawnedAndTextlessParents) {
    ReshapeApp t;
    const engine::Entity plain = t.w.spawn(engine::Node{});
    const engine::Entity plain_child = t.w.spawn(engine::ChildOf{plain});
    const engine::Entity gone = t.w.spawn(engine::Text::plain("gone"));
    t.w.spawn(engine::ChildOf{gone});
    t.frame();

    t.w.despawn(plain_child);
    // Takes the child and its parent together, so the parent that lost its last child no longer
    // exists when the systems run.
    engine::despawn_recursive(t.w, gone);
    EXPECT_TRUE(t.frame().empty());
    // The childless plain node must not gain a text from being looked at.
    EXPECT_FALSE(t.w.has<engine::Text>(plain));
}

}  // namespace
}  // namespace quarnel_app::text_reshape

// The focus step: hover by stack order, blocking and passing nodes, the pressed state and its
// release, hidden and undisplayed nodes, transformed nodes.
#include <gtest/gtest.h>

#include <glm/gtc/constants.hpp>

#include "engine/ui/tests/ui_app.hpp"

namespace {

using namespace engine;
using engine::ui_test::UiApp;
using platform::MouseButton;

Node box(float x, float y, float w, float h) {
    Node n;
    n.position = PositionType::Absolute;
    n.left = Val::px(x);
    n.top = Val::px(y);
    n.width = Val::px(w);
    n.height = Val::px(h);
    return n;
}

struct FocusApp : ::testing::Test {
    UiApp ui;
    World& w = ui.w;
    // One frame with the pointer at p (none: outside the window); the button edges of the frame
    // are applied first and forgotten after it, as the input step does.
    void frame(std::optional<glm::dvec2> p, bool press = false, bool release = false) {
        auto& in = ui.input();
        in.cursor = p;
        if (press) in.mouse.press(MouseButton::Left);
        if (release) in.mouse.release(MouseButton::Left);
        ui.app.update();
        ui.input().mouse.clear();
    }
    Interaction state(Entity e) const { return *w.get<Interaction>(e); }
};

TEST_F(FocusApp, TopmostHitIsHoveredAndBlockingStopsTheWalk) {
    Entity below = w.spawn(box(0, 0, 100, 100), Interaction::None);
    Entity button = w.spawn(box(0, 0, 100, 100), Button{}, Interaction::None);  // later in tree order: above
    Entity passing = w.spawn(box(50, 50, 100, 100), Interaction::None, FocusPolicy::Pass, ZIndex{1});
    Entity plain = w.spawn(box(300, 0, 50, 50));                                // no Interaction, passes
    Entity under_plain = w.spawn(box(300, 0, 50, 50), Interaction::None, ZIndex{-1});
    Entity wall = w.spawn(box(400, 0, 50, 50), FocusPolicy::Block, GlobalZIndex{1});
    Entity behind_wall = w.spawn(box(400, 0, 50, 50), Interaction::None);
    frame(std::nullopt);  // lay out

    struct Case {
        glm::dvec2 at;
        std::vector<Entity> hovered;
    } cases[] = {
        {{10, 10}, {button}},             // the button blocks the node below it
        {{60, 60}, {passing, button}},    // a passing node lets the pointer through
        {{120, 120}, {passing}},
        {{310, 10}, {under_plain}},       // a node without a policy passes
        {{410, 10}, {}},                  // a blocking node without Interaction still blocks
        {{700, 500}, {}},
    };
    std::vector<Entity> all{below, button, passing, under_plain, behind_wall};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.at.x << "," << c.at.y);
        frame(c.at);
        for (Entity e : all) {
            bool want = std::find(c.hovered.begin(), c.hovered.end(), e) != c.hovered.end();
            EXPECT_EQ(state(e), want ? Interaction::Hovered : Interaction::None) << "entity " << e.index;
        }
    }
    (void)plain;
    (void)wall;
    frame(std::nullopt);  // the pointer left the window
    for (Entity e : all) EXPECT_EQ(state(e), Interaction::None);
}

TEST_F(FocusApp, PressedFromThePressUntilTheRelease) {
    Entity a = w.spawn(box(0, 0, 100, 100), Button{}, Interaction::None);
    Entity b = w.spawn(box(200, 0, 100, 100), Button{}, Interaction::None);
    frame(std::nullopt);
    frame(glm::dvec2(10, 10), true);
    EXPECT_EQ(state(a), Interaction::Pressed);
    frame(glm::dvec2(250, 10));  // held and dragged away: a stays pressed, b is only hovered
    EXPECT_EQ(state(a), Interaction::Pressed);
    EXPECT_EQ(state(b), Interaction::Hovered);
    frame(glm::dvec2(10, 10), false, true);  // released back over a: hovered at once
    EXPECT_EQ(state(a), Interaction::Hovered);
    EXPECT_EQ(state(b), Interaction::None);
    frame(glm::dvec2(250, 10), true);
    frame(glm::dvec2(500, 10), false, true);  // released elsewhere
    EXPECT_EQ(state(b), Interaction::None);
    frame(glm::dvec2(10, 10), true, true);  // a click within one frame shows for that frame
    EXPECT_EQ(state(a), Interaction::Pressed);
    frame(glm::dvec2(10, 10));
    EXPECT_EQ(state(a), Interaction::Hovered);
}

TEST_F(FocusApp, HiddenAndUndisplayedNodesAreNeverHit) {
    Entity under = w.spawn(box(0, 0, 100, 100), Interaction::None);
    Entity hidden = w.spawn(box(0, 0, 100, 100), Button{}, Interaction::None, Visibility::Hidden);
    Entity parent = w.spawn(box(200, 0, 100, 100), Visibility::Hidden);
    Entity child = w.spawn(box(0, 0, 100, 100), Button{}, Interaction::None, ChildOf{parent});
    Node none = box(400, 0, 100, 100);
    none.display = Display::None;
    Entity undisplayed = w.spawn(none, Button{}, Interaction::None);
    frame(std::nullopt);
    frame(glm::dvec2(10, 10));
    EXPECT_EQ(state(hidden), Interaction::None);
    EXPECT_EQ(state(under), Interaction::Hovered);  // the hidden button does not block either
    frame(glm::dvec2(210, 10));
    EXPECT_EQ(state(child), Interaction::None);
    frame(glm::dvec2(410, 10));
    EXPECT_EQ(state(undisplayed), Interaction::None);

    Entity shown = w.spawn(box(600, 0, 100, 100), Button{}, Interaction::None);
    frame(std::nullopt);
    frame(glm::dvec2(610, 10), true);
    ASSERT_EQ(state(shown), Interaction::Pressed);
    *w.get_mut<Visibility>(shown) = Visibility::Hidden;  // hidden while held
    frame(glm::dvec2(610, 10));                          // the hiding propagates after this focus step
    EXPECT_EQ(state(shown), Interaction::Pressed);
    frame(glm::dvec2(610, 10));
    EXPECT_EQ(state(shown), Interaction::None);
}

TEST_F(FocusApp, TransformedNodesAreHitWhereTheyAreDrawn) {
    // 200 × 50 turned a quarter clockwise about its centre (200, 125): drawn over 175–225 × 25–225.
    Entity turned = w.spawn(box(100, 100, 200, 50), Button{}, Interaction::None, UiTransform{{0, 0}, {1, 1}, glm::half_pi<float>()});
    // Doubled about its centre (450, 350); the child's own move of 10 is doubled with it, so the child
    // (laid out over 400–420 × 300–320) is drawn over 370–410 × 250–290.
    Entity parent = w.spawn(box(400, 300, 100, 100), UiTransform{{0, 0}, {2, 2}, 0});
    Entity child = w.spawn(box(0, 0, 20, 20), Button{}, Interaction::None, UiTransform{{10, 0}, {1, 1}, 0}, ChildOf{parent});
    Entity flat = w.spawn(box(600, 0, 100, 100), Button{}, Interaction::None, UiTransform{{0, 0}, {0, 1}, 0});
    frame(std::nullopt);

    struct Case {
        glm::dvec2 at;
        Entity hovered;
    } cases[] = {
        {{200, 40}, turned},        // drawn there, laid out below
        {{210, 210}, turned},
        {{120, 125}, Entity{}},     // laid out there, drawn elsewhere
        {{405, 260}, child},        // the parent's scale applies after the child's move
        {{365, 260}, Entity{}},
        {{410, 310}, Entity{}},     // the child's layout box
        {{650, 50}, Entity{}},      // scaled to nothing: never hit
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.at.x << "," << c.at.y);
        frame(c.at);
        for (Entity e : {turned, child, flat}) EXPECT_EQ(state(e), e == c.hovered ? Interaction::Hovered : Interaction::None);
    }
    // Without the transforms the nodes are hit where the layout put them again.
    w.remove<UiTransform>(turned);
    w.remove<UiTransform>(parent);
    w.remove<UiTransform>(child);
    frame(std::nullopt);
    frame(glm::dvec2(410, 310));
    EXPECT_EQ(state(child), Interaction::Hovered);
    frame(glm::dvec2(120, 125));
    EXPECT_EQ(state(turned), Interaction::Hovered);
    EXPECT_FALSE(w.has<UiGlobalTransform>(child));
}

}  // namespace

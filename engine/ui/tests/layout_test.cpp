// The layout step: small node trees and the rectangles they give, the stack order, and writes only
// where a value changed.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "engine/assets/assets.hpp"
#include "engine/ecs/query.hpp"
#include "engine/ecs/system_param.hpp"
#include "engine/scene/hierarchy.hpp"
#include "engine/ui/clip.hpp"
#include "engine/ui/tests/ui_app.hpp"

namespace {

using namespace engine;
using engine::ui_test::UiApp;

// Fixes both lengths and leaves the rest at the defaults. The expected rectangles lean on those
// defaults: children run in a row, and a child without a height is stretched across it.
Node sized(float w, float h) {
    Node n;
    n.width = Val::px(w);
    n.height = Val::px(h);
    return n;
}
// The node comes in by value, so the edit touches a copy and the result can go straight into a
// spawn call next to the other components.
Node with(Node n, const std::function<void(Node&)>& edit) {
    edit(n);
    return n;
}

// The expected sizes take a glyph as half the font size wide and a line as one font size high: at
// 40, "ab" measures 40 × 40; at 10, "00:01" is 25 wide. Text nodes spawned without a font come out
// at 10 × 20 a glyph.
TextFont font_of(float size) {
    TextFont f;
    f.font_size = size;
    return f;
}
// Without `rect` the whole image gives the size; with it, the size of the cut does. `Auto` lets
// the source size the node, while `Stretch` gives the node no size of its own.
ImageNode image_of(Handle<Image> h, std::optional<URect> rect = {}, ImageMode::Kind mode = ImageMode::Auto) {
    ImageNode n;
    n.image = std::move(h);
    n.rect = rect;
    n.mode.kind = mode;
    return n;
}

// Compared exactly, with no tolerance, so the numbers must be the rounded physical pixels, after
// the window scale and UiScale.
struct Want {
    Entity e;
    glm::vec4 rect;  // x, y, width, height in physical pixels
};

// The tree is built in a fresh app of the given window and scale, so a case may insert resources
// such as UiScale or an image store without touching the next one.
struct Case {
    const char* name;
    glm::uvec2 window{800, 600};
    float scale = 1;
    // Spawns the tree and names the nodes to check with their rectangles.
    std::function<std::vector<Want>(World&)> tree;
};

TEST(UiLayout, TreesGiveRectangles) {
    const Case cases[] = {
        {"row: padding, border, gap, margin",
         {800, 600}, 1,
         [](World& w) -> std::vector<Want> {
             // The content starts at border 2 + padding 5 = 7 on both axes. The first child ends
             // at 107; the gap of 10 and the second child's margin of 3 add up, which puts that
             // child at 120. The root has no size and fills the window.
             Entity root = w.spawn(with(Node{}, [](Node& n) {
                 n.padding = UiRect::all(Val::px(5));
                 n.border = UiRect::all(Val::px(2));
                 n.column_gap = Val::px(10);
             }));
             Entity a = w.spawn(sized(100, 50), ChildOf{root});
             Entity b = w.spawn(with(sized(50, 20), [](Node& n) { n.margin.left = Val::px(3); }), ChildOf{root});
             return {{root, {0, 0, 800, 600}}, {a, {7, 7, 100, 50}}, {b, {120, 7, 50, 20}}};
         }},
        {"column centred on both axes",
         {800, 600}, 1,
         [](World& w) -> std::vector<Want> {
             // Down the column the items take 100 + 20 + 60 = 180 of 600, and half of the
             // remaining 420 goes above them: 210, then 210 + 100 + 20 = 330. Across it, each is
             // centred by its own width: (800 - 200) / 2 = 300 and (800 - 100) / 2 = 350.
             Entity root = w.spawn(with(Node{}, [](Node& n) {
                 n.direction = FlexDirection::Column;
                 n.justify = JustifyContent::Center;
                 n.align = AlignItems::Center;
                 n.row_gap = Val::px(20);
             }));
             Entity a = w.spawn(sized(200, 100), ChildOf{root});
             Entity b = w.spawn(sized(100, 60), ChildOf{root});
             return {{a, {300, 210, 200, 100}}, {b, {350, 330, 100, 60}}};
         }},
        {"row to the end, items at the end",
         {800, 600}, 1,
         [](World& w) -> std::vector<Want> {
             // Both axes push the item to the far edge: 800 - 100 = 700 and 600 - 100 = 500.
             Entity root = w.spawn(with(Node{}, [](Node& n) {
                 n.justify = JustifyContent::End;
                 n.align = AlignItems::End;
             }));
             Entity a = w.spawn(sized(100, 100), ChildOf{root});
             return {{a, {700, 500, 100, 100}}};
         }},
        {"space between, and stretch on the cross axis",
         {800, 600}, 1,
         [](World& w) -> std::vector<Want> {
             // The three widths leave 400 - 300 = 100, split into two gaps of 50, so the items
             // start at 0, 150 and 300. The first has no height and is stretched to 80; the others
             // keep the 10 they ask for.
             Entity root = w.spawn(with(sized(400, 80), [](Node& n) { n.justify = JustifyContent::SpaceBetween; }));
             Entity a = w.spawn(with(Node{}, [](Node& n) { n.width = Val::px(100); }), ChildOf{root});
             Entity b = w.spawn(sized(100, 10), ChildOf{root});
             Entity c = w.spawn(sized(100, 10), ChildOf{root});
             return {{a, {0, 0, 100, 80}}, {b, {150, 0, 100, 10}}, {c, {300, 0, 100, 10}}};
         }},
        {"percent of the viewport and of the parent's content",
         {800, 600}, 1,
         [](World& w) -> std::vector<Want> {
             // A node's size includes its padding: the root is 50% of 800 by 25% of 600, that is
             // 400 × 150, and its content is 380 × 130. The child's percentages are taken from
             // that content, hence 190 × 130 and not 200 × 150.
             Entity root = w.spawn(with(Node{}, [](Node& n) {
                 n.width = Val::percent(50);
                 n.height = Val::percent(25);
                 n.padding = UiRect::all(Val::px(10));
             }));
             Entity a = w.spawn(with(Node{}, [](Node& n) {
                 n.width = Val::percent(50);
                 n.height = Val::percent(100);
             }), ChildOf{root});
             // The viewport units are crossed on purpose to tell the axes apart: the width is half
             // the window's height (300), the height a tenth of its width (80).
             Entity frame = w.spawn(with(Node{}, [](Node& n) {
                 n.position = PositionType::Absolute;
                 n.width = Val::vh(50);
                 n.height = Val::vw(10);
             }));
             return {{root, {0, 0, 400, 150}}, {a, {10, 10, 190, 130}}, {frame, {0, 0, 300, 80}}};
         }},
        {"absolute by insets inside the border, auto insets at the content start",
         {800, 600}, 1,
         [](World& w) -> std::vector<Want> {
             // Insets count from the inner edge of the border and ignore the padding. That box
             // runs from 10 to 390 across and from 10 to 290 down.
             Entity root = w.spawn(with(sized(400, 300), [](Node& n) {
                 n.border = UiRect::all(Val::px(10));
                 n.padding = UiRect::all(Val::px(5));
             }));
             // With both insets of an axis set and no size, the size is what they leave: 380 - 10
             // - 30 = 340 wide and 280 - 20 - 40 = 220 high, starting at (10 + 10, 10 + 20).
             Entity filled = w.spawn(with(Node{}, [](Node& n) {
                 n.position = PositionType::Absolute;
                 n.left = Val::px(10);
                 n.top = Val::px(20);
                 n.right = Val::px(30);
                 n.bottom = Val::px(40);
             }), ChildOf{root});
             // From the far edges: x is 390 - 50 = 340. The bottom percentage is of the 280 inside
             // the border, so 28, and y is 290 - 28 - 50 = 212.
             Entity corner = w.spawn(with(sized(50, 50), [](Node& n) {
                 n.position = PositionType::Absolute;
                 n.right = Val::px(0);
                 n.bottom = Val::percent(10);
             }), ChildOf{root});
             // With no inset at all the node falls back to the start of the content, border 10 +
             // padding 5, the same spot where the first child in the flow lands.
             Entity loose = w.spawn(with(sized(20, 20), [](Node& n) { n.position = PositionType::Absolute; }), ChildOf{root});
             Entity flow = w.spawn(sized(30, 30), ChildOf{root});  // absolute siblings take no room
             return {{filled, {20, 30, 340, 220}},
                     {corner, {340, 212, 50, 50}},
                     {loose, {15, 15, 20, 20}},
                     {flow, {15, 15, 30, 30}}};
         }},
        {"display none takes no room, nor does its subtree",
         {800, 600}, 1,
         [](World& w) -> std::vector<Want> {
             Entity root = w.spawn(Node{});
             Entity a = w.spawn(sized(100, 10), ChildOf{root});
             // An undisplayed node still has a ComputedNode, with a zero rectangle, and so does
             // the child below it. The next sibling follows the first at 100 as if nothing stood
             // between them.
             Entity gone = w.spawn(with(sized(100, 10), [](Node& n) { n.display = Display::None; }), ChildOf{root});
             Entity under = w.spawn(sized(5, 5), ChildOf{gone});
             Entity c = w.spawn(sized(100, 10), ChildOf{root});
             return {{a, {0, 0, 100, 10}}, {gone, {0, 0, 0, 0}}, {under, {0, 0, 0, 0}}, {c, {100, 0, 100, 10}}};
         }},
        {"max width caps a stretched child and the width its text wraps at",
         {800, 600}, 1,
         [](World& w) -> std::vector<Want> {
             // A column stretches its children to the full 800, so the first child shows the cap
             // at 300. The text wraps at its cap of 95, not at 800: twenty glyphs of 10 make lines
             // of 9, 9 and 2, which is 3 × 20 = 60 high.
             Entity root = w.spawn(with(Node{}, [](Node& n) { n.direction = FlexDirection::Column; }));
             Entity capped = w.spawn(with(Node{}, [](Node& n) {
                 n.max_width = Val::px(300);
                 n.height = Val::px(10);
             }), ChildOf{root});
             Entity text = w.spawn(with(Node{}, [](Node& n) { n.max_width = Val::px(95); }), Text::plain("abcdefghijklmnopqrst"),
                                   ChildOf{root});
             return {{capped, {0, 0, 300, 10}}, {text, {0, 10, 95, 60}}};  // nine glyphs a line
         }},
        {"text nodes sized by the backend, wrapped at a fixed width, relative offsets",
         {800, 600}, 1,
         [](World& w) -> std::vector<Want> {
             // Aligning to the start keeps the column from stretching its children, so an
             // automatic width comes from the text itself.
             Entity root = w.spawn(with(Node{}, [](Node& n) {
                 n.direction = FlexDirection::Column;
                 n.align = AlignItems::Start;
             }));
             // Spans run on in one line: six glyphs of 10 give a width of 60.
             Entity line = w.spawn(Node{}, Text{{TextSpan{"abc"}, TextSpan{"def"}}}, ChildOf{root});
             Entity big = w.spawn(Node{}, Text::plain("ab"), font_of(40), ChildOf{root});
             // A width of 25 holds two glyphs of 10, so six glyphs take three lines and the node
             // is 60 high.
             Entity boxed = w.spawn(with(Node{}, [](Node& n) { n.width = Val::px(25); }), Text::plain("abcdef"), ChildOf{root});
             // With wrapping off the text stays on one line of 20, and the node keeps its width of
             // 25 though the line is 60 long. The flow puts it at y = 20 + 40 + 60 = 120; the
             // relative offsets then move it by (3, -4) to (3, 116).
             Entity one_line = w.spawn(with(Node{}, [](Node& n) {
                 n.width = Val::px(25);
                 n.left = Val::px(3);
                 n.top = Val::px(-4);
             }), Text::plain("abcdef"), TextLayout{Justify::Left, false}, ChildOf{root});
             return {{line, {0, 0, 60, 20}}, {big, {0, 20, 40, 40}}, {boxed, {0, 60, 25, 60}}, {one_line, {3, 116, 25, 20}}};
         }},
        {"window scale and UiScale multiply; edges round to whole pixels",
         {800, 600}, 1.5f,
         [](World& w) -> std::vector<Want> {
             // The factors give 1.5 × 2 = 3 physical pixels to a logical one, so 100 × 50 becomes
             // 300 × 150.
             w.insert_resource(UiScale{2});
             Entity a = w.spawn(with(sized(100, 50), [](Node& n) { n.position = PositionType::Absolute; }));
             // The edges are rounded, not the size: 1.25 × 3 = 3.75 would round to 4 on its own,
             // but the box between the rounded edges 2 and 5 is 3 wide. Neighbours that share an
             // edge thus meet without a gap.
             Entity b = w.spawn(with(sized(1.25f, 1), [](Node& n) {
                 n.position = PositionType::Absolute;
                 n.left = Val::px(0.5f);
                 n.top = Val::px(10);
             }));
             return {{a, {0, 0, 300, 150}}, {b, {2, 30, 3, 3}}};  // edges 1.5 → 2 and 1.5 + 3.75 → 5
         }},
        {"a zero scale factor counts as 1",
         {800, 600}, 0,
         [](World& w) -> std::vector<Want> {
             // Taken literally, a factor of 0 would shrink the rectangle to nothing.
             Entity a = w.spawn(sized(100, 50));
             return {{a, {0, 0, 100, 50}}};
         }},
        {"lengths that are not finite count as automatic",
         {800, 600}, 1,
         [](World& w) -> std::vector<Want> {
             Entity root = w.spawn(with(Node{}, [](Node& n) { n.align = AlignItems::Start; }));
             // The infinite width falls back to automatic, so the node takes its child's 30, while
             // its finite height of 10 stands. The NaN margin moves nothing: x stays 0.
             Entity a = w.spawn(with(sized(INFINITY, 10), [](Node& n) { n.margin.left = Val::percent(NAN); }), ChildOf{root});
             w.spawn(sized(30, 5), ChildOf{a});
             // Each inset is judged by itself: the NaN `left` gives the start of the content, 0,
             // and the valid `top` of 3 still applies.
             Entity b = w.spawn(with(sized(5, 5), [](Node& n) {
                 n.position = PositionType::Absolute;
                 n.left = Val::px(NAN);
                 n.top = Val::px(3);
             }));
             return {{a, {0, 0, 30, 10}}, {b, {0, 3, 5, 5}}};
         }},
        {"automatic image nodes take the source's size, keeping the aspect",
         {800, 600}, 1,
         [](World& w) -> std::vector<Want> {
             auto& images = w.init_resource<Assets<Image>>();
             Handle<Image> img = images.add(Image::solid(64, 32, {255, 255, 255, 255}));
             // Start alignment matters here: a stretched row would set the automatic heights to
             // the window's instead of leaving them to the image.
             Entity root = w.spawn(with(Node{}, [](Node& n) { n.align = AlignItems::Start; }));
             Entity natural = w.spawn(Node{}, image_of(img), ChildOf{root});
             // One fixed length gives the other from the aspect: 128 × 32 / 64 = 64.
             Entity wide = w.spawn(with(Node{}, [](Node& n) { n.width = Val::px(128); }), image_of(img), ChildOf{root});
             Entity cut = w.spawn(Node{}, image_of(img, URect{{0, 0}, {16, 8}}), ChildOf{root});
             // This node contributes no size, so its rectangle is empty, at x = 64 + 128 + 16 =
             // 208.
             Entity stretched = w.spawn(Node{}, image_of(img, {}, ImageMode::Stretch), ChildOf{root});
             return {{natural, {0, 0, 64, 32}}, {wide, {64, 0, 128, 64}}, {cut, {192, 0, 16, 8}}, {stretched, {208, 0, 0, 0}}};
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        UiApp ui(c.window, c.scale);
        std::vector<Want> wants = c.tree(ui.w);
        // One update has to settle the whole tree, text and image sizes included; nothing here
        // waits for a second frame.
        ui.app.update();
        for (const Want& want : wants) {
            const ComputedNode& got = ui.node(want.e);
            EXPECT_EQ(glm::vec4(got.position, got.size), want.rect) << "entity " << want.e.index;
        }
    }
}

// At scale 2 the box of 10 becomes 20, the border 2, and the padding 4 across and 6 down;
// BorderRect lists left, right, top, bottom. The content is what remains: 2 + 4 = 6 to 14 across,
// 2 + 6 = 8 to 12 down.
TEST(UiLayout, ScaleAndBoxesReachTheComputedNode) {
    UiApp ui({800, 600}, 2);
    Entity a = ui.w.spawn(with(sized(10, 10), [](Node& n) {
        n.border = UiRect::all(Val::px(1));
        n.padding = UiRect::axes(Val::px(2), Val::px(3));
    }));
    ui.app.update();
    const ComputedNode& c = ui.node(a);
    EXPECT_FLOAT_EQ(c.inverse_scale_factor, 0.5f);
    EXPECT_EQ(c.border, BorderRect::all(2));
    EXPECT_EQ(c.padding, (BorderRect{4, 4, 6, 6}));
    EXPECT_EQ(c.content(), (URect{{6, 8}, {14, 12}}));
}

// A clipping node cuts every descendant to its box less its border, nested clips intersect, the
// node itself and its siblings stay uncut, and removing the marker lifts the clip again.
TEST(UiLayout, ClipChildrenCutsTheDescendantsToTheBoxInsideTheBorder) {
    UiApp ui;
    World& w = ui.w;
    // The box of 100 × 50 less a border of 2 gives the clip (2, 2) to (98, 48).
    Entity outer = w.spawn(with(sized(100, 50), [](Node& n) { n.border = UiRect::all(Val::px(2)); }), ClipChildren{});
    Entity child = w.spawn(sized(300, 20), ChildOf{outer});
    // Placed from inside the outer border, this box starts at (82, 12) and would end at (122, 92).
    // For its child the outer clip cuts that to (98, 48).
    Entity inner = w.spawn(with(sized(40, 80), [](Node& n) {
                               n.position = PositionType::Absolute;
                               n.left = Val::px(80);
                               n.top = Val::px(10);
                           }),
                           ClipChildren{}, ChildOf{outer});
    Entity grandchild = w.spawn(sized(10, 10), ChildOf{inner});
    Entity sibling = w.spawn(sized(10, 10));
    ui.app.update();
    EXPECT_FALSE(ui.node(outer).clip) << "a node is not cut by its own marker";
    EXPECT_EQ(ui.node(child).clip, (URect{{2, 2}, {98, 48}}));
    EXPECT_EQ(ui.node(inner).clip, (URect{{2, 2}, {98, 48}}));
    EXPECT_EQ(ui.node(grandchild).clip, (URect{{82, 12}, {98, 48}})) << "the inner box cut by the outer clip";
    EXPECT_FALSE(ui.node(sibling).clip);

    // Nothing else is written in this frame, so the removal alone must refresh the descendants.
    // The grandchild then gets the whole inner box, up to (122, 92).
    w.remove<ClipChildren>(outer);
    ui.app.update();
    EXPECT_FALSE(ui.node(child).clip);
    EXPECT_EQ(ui.node(grandchild).clip, (URect{{82, 12}, {122, 92}}));
}

TEST(UiLayout, StackGoesByGlobalZThenLocalZThenTreeOrder) {
    UiApp ui;
    World& w = ui.w;
    // Trees with equal GlobalZIndex follow in spawn order, and a child comes right after its
    // parent unless a ZIndex moves it among its siblings. So `low_root` and what remains below it
    // precede `second_root`, although `cover` was spawned between them.
    Entity low_root = w.spawn(Node{});
    Entity a = w.spawn(Node{}, ChildOf{low_root});
    Entity a1 = w.spawn(Node{}, ChildOf{a});
    Entity b = w.spawn(Node{}, ZIndex{-1}, ChildOf{low_root});  // before its older sibling
    Entity lifted = w.spawn(Node{}, GlobalZIndex{5}, ChildOf{a});  // above every tree at 0
    Entity gone = w.spawn(with(Node{}, [](Node& n) { n.display = Display::None; }), ChildOf{low_root});
    Entity cover = w.spawn(Node{}, GlobalZIndex{1});
    Entity second_root = w.spawn(Node{});
    ui.app.update();
    // The undisplayed node is missing from the list, and `lifted` stands last, apart from its
    // parent `a`, because 5 beats the 1 of `cover`.
    std::vector<Entity> want{low_root, b, a, a1, second_root, cover, lifted};
    EXPECT_EQ(w.res<UiStack>()->nodes, want);
    // The index kept in each node must be its place in the list, with no holes left by nodes that
    // are not displayed.
    for (uint32_t i = 0; i < want.size(); ++i) EXPECT_EQ(ui.node(want[i]).stack_index, i);
    EXPECT_FALSE(ui.node(gone).displayed);
}

TEST(UiLayout, WritesOnlyWhatChanged) {
    UiApp ui;
    World& w = ui.w;
    std::vector<Entity> changed;
    // Running after the layout in the same schedule, this system sees the writes of the current
    // frame. It empties the list on each run, so after an update the list holds just that frame's
    // changes.
    ui.app.add_systems(PostUpdate, system("watch", [&](Query<Entity, Changed<ComputedNode>> q) {
                                       changed.clear();
                                       for (auto [e] : q) changed.push_back(e);
                                   }).after(labels::UiLayout));
    Entity root = w.spawn(Node{});
    Entity a = w.spawn(sized(10, 10), ChildOf{root});
    Entity b = w.spawn(sized(10, 10), ChildOf{root});
    Entity c = w.spawn(Node{}, Text::plain("ab"), ChildOf{root});
    ui.app.update();
    EXPECT_EQ(changed.size(), 4u);
    int measures = ui.text->measures;
    ui.app.update();
    EXPECT_TRUE(changed.empty());
    EXPECT_EQ(ui.text->measures, measures);  // a still frame does no work
    // Widening `b` from 10 to 20 changes its size and pushes `c` from x = 20 to 30.
    w.get_mut<Node>(b)->width = Val::px(20);
    ui.app.update();
    EXPECT_EQ(changed, std::vector<Entity>({b, c}));  // a and the root keep their values
    (void)a;
    // The fixed children stay at the start of the row and keep their sizes; `c` has no height, so
    // its stretched height follows the window.
    w.get_mut<platform::Window>(ui.window)->physical = {400, 300};
    ui.app.update();
    EXPECT_EQ(changed, std::vector<Entity>({root, c}));  // only the root's size and c's stretch depend on it
}

// Writers that mark the image store every frame (animated pictures) leave the layout alone; a new
// size of an automatic image node's source is laid out.
TEST(UiLayout, ImageStoreWritesLayOutOnlyWhenAnAutomaticImageChangesSize) {
    UiApp ui;
    World& w = ui.w;
    auto& images = w.init_resource<Assets<Image>>();
    const Handle<Image> shown = images.add(Image::solid(64, 32, {255, 255, 255, 255}));
    const Handle<Image> other = images.add(Image::solid(8, 8, {255, 255, 255, 255}));
    Entity root = w.spawn(with(Node{}, [](Node& n) { n.align = AlignItems::Start; }));
    Entity picture = w.spawn(Node{}, image_of(shown), ChildOf{root});
    // This text is a probe: a solve that measured it again would show in the backend's count,
    // which is what the check below reads.
    w.spawn(Node{}, Text::plain("ab"), ChildOf{root});
    ui.app.update();
    ASSERT_EQ(ui.node(picture).size, glm::vec2(64, 32));
    const int measures = ui.text->measures;
    *w.res_mut<Assets<Image>>()->get_mut(other) = Image::solid(16, 16, {0, 0, 0, 255});
    *w.res_mut<Assets<Image>>()->get_mut(shown) = Image::solid(64, 32, {0, 0, 0, 255});
    ui.app.update();
    EXPECT_EQ(ui.text->measures, measures);
    *w.res_mut<Assets<Image>>()->get_mut(shown) = Image::solid(100, 50, {0, 0, 0, 255});
    ui.app.update();
    EXPECT_EQ(ui.node(picture).size, glm::vec2(100, 50));
}


// A write that leaves a node's values as they were costs no solve; a text that grows is measured
// again, alone, and moves what follows it.
TEST(UiLayout, WritesThatChangeNothingSolveNothing) {
    UiApp ui;
    World& w = ui.w;
    Entity row = w.spawn(with(Node{}, [](Node& n) { n.align = AlignItems::Start; }));
    Entity level = w.spawn(Node{}, Text::plain("Level 1"), ChildOf{row});
    Entity timer = w.spawn(Node{}, Text::plain("00:01"), font_of(10), ChildOf{row});
    Entity bar = w.spawn(sized(50, 8), ImageNode{}, ChildOf{row});
    Entity tail = w.spawn(sized(10, 10), ChildOf{row});
    Entity world_thing = w.spawn();
    ui.app.update();
    // Seven glyphs of 10, five of 5 and the bar's 50 put the tail at 145. The sum checks the
    // starting point before any counter is compared.
    ASSERT_EQ(ui.node(tail).position.x, 70 + 25 + 50);
    // Taken as a copy: the resource goes on counting, and a reference would compare it with
    // itself.
    const UiLayoutCounters start = *w.res<UiLayoutCounters>();

    struct Quiet {
        const char* name;
        std::function<void()> write;
    };
    // Each write reaches its component through mutable access or a spawn, so change marks alone
    // cannot tell it from a real edit; the layout has to compare the values it uses. The cases
    // share one app and the same starting count, so a solve caused by one also fails those after
    // it.
    const Quiet quiet[] = {
        {"the same strings written again", [&] {
             *w.get_mut<Text>(level) = Text::plain("Level 1");
             *w.get_mut<Text>(timer) = Text::plain("00:01");
         }},
        {"only the colour of a text", [&] { w.get_mut<Text>(level)->spans[0].colour = glm::vec4(1, 0, 0, 1); }},
        {"a node and a font set to themselves", [&] {
             *w.get_mut<Node>(bar) = *w.get<Node>(bar);
             *w.get_mut<TextFont>(timer) = font_of(10);
         }},
        {"the colour of an image node", [&] { w.get_mut<ImageNode>(bar)->colour = glm::vec4(0.5f); }},
        {"a hierarchy outside the interface", [&] { w.spawn(ChildOf{world_thing}); }},
    };
    for (const Quiet& q : quiet) {
        SCOPED_TRACE(q.name);
        const int measures = ui.text->measures;
        q.write();
        ui.app.update();
        EXPECT_EQ(w.res<UiLayoutCounters>()->solves, start.solves);
        EXPECT_EQ(ui.text->measures, measures);
    }

    // The eighth glyph widens the text from 70 to 80. The timer moves to 80 and the tail to 155,
    // yet the timer is not measured again, since its own text and font are unchanged.
    const int measures = ui.text->measures;
    *w.get_mut<Text>(level) = Text::plain("Level 10");
    ui.app.update();
    const UiLayoutCounters& after = *w.res<UiLayoutCounters>();
    EXPECT_EQ(after.solves, start.solves + 1);
    EXPECT_EQ(after.full_solves, start.full_solves) << "one text grew: a partial solve";
    EXPECT_EQ(ui.text->measures, measures + 1) << "only the grown text is measured";
    EXPECT_EQ(after.texts_measured, start.texts_measured + 1);
    EXPECT_EQ(ui.node(level).size.x, 80);
    EXPECT_EQ(ui.node(timer).position.x, 80);
    EXPECT_EQ(ui.node(tail).position.x, 80 + 25 + 50);
}

// Taking away a component the layout reads lays the node out again.
TEST(UiLayout, RemovingATextOrAnImageLaysTheNodeOutAgain) {
    UiApp ui;
    World& w = ui.w;
    auto& images = w.init_resource<Assets<Image>>();
    const Handle<Image> img = images.add(Image::solid(64, 32, {255, 255, 255, 255}));
    // Start alignment lets the nodes drop to zero on both axes once they are empty; a stretched
    // row would give them the window's height.
    Entity root = w.spawn(with(Node{}, [](Node& n) { n.align = AlignItems::Start; }));
    Entity text = w.spawn(Node{}, Text::plain("abcd"), ChildOf{root});
    Entity picture = w.spawn(Node{}, image_of(img), ChildOf{root});
    ui.app.update();
    ASSERT_EQ(ui.node(text).size, glm::vec2(40, 20));
    ASSERT_EQ(ui.node(picture).size, glm::vec2(64, 32));
    // After a removal there is no component left to carry a change mark, so the layout must notice
    // the loss itself or the old 40 × 20 and 64 × 32 would stay.
    w.remove<Text>(text);
    w.remove<ImageNode>(picture);
    ui.app.update();
    EXPECT_EQ(ui.node(text).size, glm::vec2(0, 0));
    EXPECT_EQ(ui.node(picture).size, glm::vec2(0, 0));
}

// Random trees of every kind of node the layout knows, edited a few values a frame: after each
// frame, the partial solve of one app equals the full solve of a twin app given the same edits.
class RandomTree {
public:
    // Two trees with the same seed draw the same numbers as long as they make the same calls in
    // the same order. An extra draw in one of them would make the twins drift apart.
    explicit RandomTree(uint32_t seed) : rng_(seed) {}

    // The image handle must come from the store of this same world, and later edits must go to it
    // too, since `nodes_` holds its entities.
    void build(World& w, Handle<Image> image) {
        image_ = std::move(image);
        // Hidden nodes first, so that the tree's values sit in later blocks of their stores.
        Entity filler = w.spawn(with(Node{}, [](Node& n) { n.display = Display::None; }));
        // The filler nodes stay out of `nodes_`, so no edit picks them.
        for (int i = 0; i < 70; ++i) w.spawn(sized(1, 1), Text::plain("f"), ChildOf{filler});
        Entity root = w.spawn(random_node(true));
        nodes_.push_back(root);
        grow(w, root, 0);
        // A second root with its own clip and a higher global order, so the comparison also covers
        // clips and stacking across trees. It grows from depth 1, one level less than the main
        // tree.
        Entity floating = w.spawn(with(sized(120, 90), [](Node& n) {
                                      n.position = PositionType::Absolute;
                                      n.left = Val::px(300);
                                      n.top = Val::px(200);
                                  }),
                                  GlobalZIndex{2}, ClipChildren{});
        nodes_.push_back(floating);
        grow(w, floating, 1);
    }

    // One frame's edits: a few values of random nodes, some of them written unchanged.
    void edit(World& w) {
        const int edits = 1 + pick(3);
        for (int i = 0; i < edits; ++i) {
            // Entities are never despawned, so each entry stays valid. Nodes without a Text or
            // TextFont skip those edits, and as the twins have the same components they skip the
            // same draws.
            Entity e = nodes_[size_t(pick(int(nodes_.size())))];
            switch (pick(9)) {
                case 0:
                    // The length is 0 to 13 glyphs, so a text may also become empty.
                    if (Text* t = w.get_mut<Text>(e)) *t = Text::plain(std::string(size_t(pick(14)), 'x'));
                    break;
                case 1: w.get_mut<Node>(e)->width = random_len(); break;
                case 2: w.get_mut<Node>(e)->height = random_len(); break;
                case 3: w.get_mut<Node>(e)->padding = UiRect::all(Val::px(float(pick(6)))); break;
                case 4:
                    // Most draws give Flex, so hidden nodes tend to come back, and a node already
                    // shown is often written with the value it had.
                    w.get_mut<Node>(e)->display = pick(4) == 0 ? Display::None : Display::Flex;
                    break;
                case 5: w.get_mut<Node>(e)->left = Val::px(float(pick(40))); break;
                case 6:
                    if (TextFont* f = w.get_mut<TextFont>(e)) f->font_size = float(8 + pick(20));
                    break;
                case 7: w.insert(e, ZIndex{pick(3) - 1}); break;
                // Marks the node as changed while its values stay the same.
                case 8: *w.get_mut<Node>(e) = *w.get<Node>(e); break;
            }
        }
        // In about one frame in five the shared picture gets a size of 8 to 67 a side, which can
        // move each automatic image node in the world at once.
        if (pick(5) == 0) *w.res_mut<Assets<Image>>()->get_mut(image_) = Image::solid(uint32_t(8 + pick(60)), uint32_t(8 + pick(60)), {0, 0, 0, 255});
    }

private:
    // Gives 0 to n - 1; n must be above zero. The plain remainder keeps a seed's sequence the same
    // on every standard library, which the library's distributions do not promise.
    int pick(int n) { return int(rng_() % uint32_t(n)); }
    Val random_len() {
        switch (pick(4)) {
            case 0: return Val::automatic();
            case 1: return Val::percent(float(10 + pick(90)));
            default: return Val::px(float(5 + pick(150)));
        }
    }
    Node random_node(bool root) {
        Node n;
        n.direction = pick(2) ? FlexDirection::Row : FlexDirection::Column;
        // The cast takes the values 0 to 3 of each enumeration.
        n.justify = JustifyContent(pick(4));
        n.align = AlignItems(pick(4));
        n.column_gap = Val::px(float(pick(5)));
        // Percentages in gaps and margins tie a node to its parent's size, so an edit higher up
        // has to reach nodes that were not written themselves.
        n.row_gap = Val::percent(float(pick(3)));
        n.padding = UiRect::all(Val::px(float(pick(4))));
        n.border = UiRect::all(Val::px(float(pick(2))));
        n.margin = UiRect::axes(Val::px(float(pick(3))), Val::percent(float(pick(2))));
        // The root leaves before sizes, position and display are drawn, so it starts out displayed
        // and filling the window.
        if (root) return n;
        if (pick(3) == 0) n.width = random_len();
        if (pick(3) == 0) n.height = random_len();
        if (pick(6) == 0) n.max_width = Val::px(float(30 + pick(100)));
        if (pick(8) == 0) {
            n.position = PositionType::Absolute;
            // Pinned by the far edges, so the place depends on the parent's size as well as the
            // node's own.
            n.right = Val::px(float(pick(20)));
            n.bottom = Val::px(float(pick(20)));
        }
        if (pick(10) == 0) n.display = Display::None;
        return n;
    }
    void grow(World& w, Entity parent, int depth) {
        // Depth 3 ends the recursion without drawing a number; above it a node gets one to four
        // children.
        const int kids = depth >= 3 ? 0 : 1 + pick(4);
        for (int i = 0; i < kids; ++i) {
            Node n = random_node(false);
            Entity e;
            // At depth 2 two kinds in three are leaves, higher up two in five, which keeps the
            // upper levels branching.
            const int kind = depth == 2 ? pick(3) : pick(5);
            if (kind == 0) {
                e = w.spawn(n, Text::plain(std::string(size_t(1 + pick(12)), 'a')), font_of(float(8 + pick(20))),
                            TextLayout{Justify::Left, pick(2) == 0}, ChildOf{parent});
            } else if (kind == 1) {
                e = w.spawn(n, image_of(image_), ChildOf{parent});
            } else {
                e = w.spawn(n, ChildOf{parent});
                if (pick(6) == 0) w.insert(e, ClipChildren{});
                grow(w, e, depth + 1);
            }
            // Added after its subtree, so a container follows its descendants in the list. The
            // order itself is free, but it must be the same in both twins, as `edit` picks by
            // index.
            nodes_.push_back(e);
        }
    }

    std::mt19937 rng_;
    Handle<Image> image_;
    std::vector<Entity> nodes_;
};

TEST(UiLayout, PartialSolvesEqualAFullSolve) {
    int partial = 0;
    for (uint32_t seed = 1; seed <= 40; ++seed) {
        SCOPED_TRACE(testing::Message() << "seed " << seed);
        UiApp part, full;
        RandomTree edits_part(seed), edits_full(seed);
        // Each app gets its own store and picture, because a handle belongs to the world whose
        // store made it.
        for (auto [ui, tree] : {std::pair{&part, &edits_part}, std::pair{&full, &edits_full}}) {
            auto& images = ui->w.init_resource<Assets<Image>>();
            tree->build(ui->w, images.add(Image::solid(40, 20, {255, 255, 255, 255})));
        }
        for (int frame = 0; frame < 12; ++frame) {
            SCOPED_TRACE(testing::Message() << "frame " << frame);
            // Frame 0 compares the trees as built; the first layout may be a full solve and is
            // left out of the counts.
            if (frame > 0) {
                edits_part.edit(part.w);
                edits_full.edit(full.w);
            }
            const UiLayoutCounters before = *part.w.res<UiLayoutCounters>();
            part.app.update();
            full.app.update();
            // Comes after the twin's own update, which brings its viewport and components up to
            // date, and solves everything again whatever changed.
            layout_ui(full.w, *full.w.res<UiViewport>());
            const UiLayoutCounters& after = *part.w.res<UiLayoutCounters>();
            if (frame > 0) {
                EXPECT_EQ(after.full_solves, before.full_solves) << "value edits solve in part";
                partial += int(after.solves - before.solves);
            }
            // Entities are compared across two worlds. That works because both spawn in the same
            // order and so hand out the same ids; a mismatch stops the test, as the node checks
            // below look up by id.
            ASSERT_EQ(part.w.res<UiStack>()->nodes, full.w.res<UiStack>()->nodes);
            for (auto [e, got] : part.w.query<Entity, const ComputedNode&>()) {
                const ComputedNode* want = full.w.get<ComputedNode>(e);
                ASSERT_TRUE(want);
                // The rectangle is checked apart so that a failure prints its numbers; the next
                // check covers the rest of the node, such as clip and stack index.
                EXPECT_EQ(glm::vec4(got.position, got.size), glm::vec4(want->position, want->size)) << "entity " << e.index;
                EXPECT_EQ(got, *want) << "entity " << e.index;
            }
        }
    }
    // There are 40 × 11 = 440 edited frames. The bound leaves room for those whose edits changed
    // nothing, and fails if the edits hardly reach the partial solve any more.
    EXPECT_GT(partial, 300) << "most frames changed something";
}
}  // namespace

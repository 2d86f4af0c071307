// The layout step: small node trees and the rectangles they give, the stack order, and writes only
// where a value changed.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "engine/assets/assets.hpp"
#include "engine/ecs/query.hpp"
#include "engine/ecs/system_param.hpp"
#include "engine/ui/clip.hpp"
#include "engine/ui/tests/ui_app.hpp"

namespace {

using namespace engine;
using engine::ui_test::UiApp;

Node sized(float w, float h) {
    Node n;
    n.width = Val::px(w);
    n.height = Val::px(h);
    return n;
}
Node with(Node n, const std::function<void(Node&)>& edit) {
    edit(n);
    return n;
}

TextFont font_of(float size) {
    TextFont f;
    f.font_size = size;
    return f;
}
ImageNode image_of(Handle<Image> h, std::optional<URect> rect = {}, ImageMode::Kind mode = ImageMode::Auto) {
    ImageNode n;
    n.image = std::move(h);
    n.rect = rect;
    n.mode.kind = mode;
    return n;
}

struct Want {
    Entity e;
    glm::vec4 rect;  // x, y, width, height in physical pixels
};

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
             Entity root = w.spawn(with(sized(400, 80), [](Node& n) { n.justify = JustifyContent::SpaceBetween; }));
             Entity a = w.spawn(with(Node{}, [](Node& n) { n.width = Val::px(100); }), ChildOf{root});
             Entity b = w.spawn(sized(100, 10), ChildOf{root});
             Entity c = w.spawn(sized(100, 10), ChildOf{root});
             return {{a, {0, 0, 100, 80}}, {b, {150, 0, 100, 10}}, {c, {300, 0, 100, 10}}};
         }},
        {"percent of the viewport and of the parent's content",
         {800, 600}, 1,
         [](World& w) -> std::vector<Want> {
             Entity root = w.spawn(with(Node{}, [](Node& n) {
                 n.width = Val::percent(50);
                 n.height = Val::percent(25);
                 n.padding = UiRect::all(Val::px(10));
             }));
             Entity a = w.spawn(with(Node{}, [](Node& n) {
                 n.width = Val::percent(50);
                 n.height = Val::percent(100);
             }), ChildOf{root});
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
             Entity root = w.spawn(with(sized(400, 300), [](Node& n) {
                 n.border = UiRect::all(Val::px(10));
                 n.padding = UiRect::all(Val::px(5));
             }));
             Entity filled = w.spawn(with(Node{}, [](Node& n) {
                 n.position = PositionType::Absolute;
                 n.left = Val::px(10);
                 n.top = Val::px(20);
                 n.right = Val::px(30);
                 n.bottom = Val::px(40);
             }), ChildOf{root});
             Entity corner = w.spawn(with(sized(50, 50), [](Node& n) {
                 n.position = PositionType::Absolute;
                 n.right = Val::px(0);
                 n.bottom = Val::percent(10);
             }), ChildOf{root});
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
             Entity gone = w.spawn(with(sized(100, 10), [](Node& n) { n.display = Display::None; }), ChildOf{root});
             Entity under = w.spawn(sized(5, 5), ChildOf{gone});
             Entity c = w.spawn(sized(100, 10), ChildOf{root});
             return {{a, {0, 0, 100, 10}}, {gone, {0, 0, 0, 0}}, {under, {0, 0, 0, 0}}, {c, {100, 0, 100, 10}}};
         }},
        {"max width caps a stretched child and the width its text wraps at",
         {800, 600}, 1,
         [](World& w) -> std::vector<Want> {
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
             Entity root = w.spawn(with(Node{}, [](Node& n) {
                 n.direction = FlexDirection::Column;
                 n.align = AlignItems::Start;
             }));
             Entity line = w.spawn(Node{}, Text{{TextSpan{"abc"}, TextSpan{"def"}}}, ChildOf{root});
             Entity big = w.spawn(Node{}, Text::plain("ab"), font_of(40), ChildOf{root});
             Entity boxed = w.spawn(with(Node{}, [](Node& n) { n.width = Val::px(25); }), Text::plain("abcdef"), ChildOf{root});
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
             w.insert_resource(UiScale{2});
             Entity a = w.spawn(with(sized(100, 50), [](Node& n) { n.position = PositionType::Absolute; }));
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
             Entity a = w.spawn(sized(100, 50));
             return {{a, {0, 0, 100, 50}}};
         }},
        {"lengths that are not finite count as automatic",
         {800, 600}, 1,
         [](World& w) -> std::vector<Want> {
             Entity root = w.spawn(with(Node{}, [](Node& n) { n.align = AlignItems::Start; }));
             Entity a = w.spawn(with(sized(INFINITY, 10), [](Node& n) { n.margin.left = Val::percent(NAN); }), ChildOf{root});
             w.spawn(sized(30, 5), ChildOf{a});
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
             Entity root = w.spawn(with(Node{}, [](Node& n) { n.align = AlignItems::Start; }));
             Entity natural = w.spawn(Node{}, image_of(img), ChildOf{root});
             Entity wide = w.spawn(with(Node{}, [](Node& n) { n.width = Val::px(128); }), image_of(img), ChildOf{root});
             Entity cut = w.spawn(Node{}, image_of(img, URect{{0, 0}, {16, 8}}), ChildOf{root});
             Entity stretched = w.spawn(Node{}, image_of(img, {}, ImageMode::Stretch), ChildOf{root});
             return {{natural, {0, 0, 64, 32}}, {wide, {64, 0, 128, 64}}, {cut, {192, 0, 16, 8}}, {stretched, {208, 0, 0, 0}}};
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        UiApp ui(c.window, c.scale);
        std::vector<Want> wants = c.tree(ui.w);
        ui.app.update();
        for (const Want& want : wants) {
            const ComputedNode& got = ui.node(want.e);
            EXPECT_EQ(glm::vec4(got.position, got.size), want.rect) << "entity " << want.e.index;
        }
    }
}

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
    Entity outer = w.spawn(with(sized(100, 50), [](Node& n) { n.border = UiRect::all(Val::px(2)); }), ClipChildren{});
    Entity child = w.spawn(sized(300, 20), ChildOf{outer});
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

    w.remove<ClipChildren>(outer);
    ui.app.update();
    EXPECT_FALSE(ui.node(child).clip);
    EXPECT_EQ(ui.node(grandchild).clip, (URect{{82, 12}, {122, 92}}));
}

TEST(UiLayout, StackGoesByGlobalZThenLocalZThenTreeOrder) {
    UiApp ui;
    World& w = ui.w;
    Entity low_root = w.spawn(Node{});
    Entity a = w.spawn(Node{}, ChildOf{low_root});
    Entity a1 = w.spawn(Node{}, ChildOf{a});
    Entity b = w.spawn(Node{}, ZIndex{-1}, ChildOf{low_root});  // before its older sibling
    Entity lifted = w.spawn(Node{}, GlobalZIndex{5}, ChildOf{a});  // above every tree at 0
    Entity gone = w.spawn(with(Node{}, [](Node& n) { n.display = Display::None; }), ChildOf{low_root});
    Entity cover = w.spawn(Node{}, GlobalZIndex{1});
    Entity second_root = w.spawn(Node{});
    ui.app.update();
    std::vector<Entity> want{low_root, b, a, a1, second_root, cover, lifted};
    EXPECT_EQ(w.res<UiStack>()->nodes, want);
    for (uint32_t i = 0; i < want.size(); ++i) EXPECT_EQ(ui.node(want[i]).stack_index, i);
    EXPECT_FALSE(ui.node(gone).displayed);
}

TEST(UiLayout, WritesOnlyWhatChanged) {
    UiApp ui;
    World& w = ui.w;
    std::vector<Entity> changed;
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
    w.get_mut<Node>(b)->width = Val::px(20);
    ui.app.update();
    EXPECT_EQ(changed, std::vector<Entity>({b, c}));  // a and the root keep their values
    (void)a;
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

}  // namespace

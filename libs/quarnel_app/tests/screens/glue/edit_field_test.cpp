// Glue edit fields: the five parts of a field from its state, masking, the caret by focus and
// blink, painting that writes only changes, and the field's tree with and without its frame art.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "engine/assets/plugin.hpp"
#include "engine/ecs/commands.hpp"
#include "engine/ecs/world.hpp"
#include "engine/scene/hierarchy.hpp"
#include "engine/ui/plugin.hpp"
#include "quarnel_app/screens/glue/art.hpp"
#include "quarnel_app/screens/glue/edit_field.hpp"
#include "quarnel_app/interface/textinput/textinput.hpp"

namespace quarnel_app::glue::edit_field {
namespace {

using P = GlueFieldPart;

// The texts of parts 0, 1, 3 and 4.
std::vector<std::string> parts_of(const textinput::EditBoxState& s) {
    // Every part is cut from this one display string, and each text is copied into out before the
    // string goes out of scope.
    const std::string shown = s.display();
    std::vector<std::string> out;
    for (const P p : {P::Before, P::SelectedBefore, P::SelectedAfter, P::After}) {
        const FieldPartView v = glue_field_part(s, shown, true, p);
        EXPECT_TRUE(v.shown);
        out.push_back(std::string(v.text.value_or("<none>")));
    }
    return out;
}

// The selected text goes to part 1 or part 3 depending on which side of the caret it lies. Anchor
// 1 and caret 5 put the selection before the caret, so part 1 holds it. Swapping the two puts the
// same characters after the caret, in part 3. Masking yields one star per character, not per byte,
// so the four selected bytes become three stars.
TEST(GlueFieldPart, SplitsTheDisplayedTextAtTheSelectionAndCaret) {
    struct Case {
        const char* name;
        bool masked;
        // The offsets must fall on character boundaries. The wide letter occupies bytes 2 and 3,
        // so 4 is the first offset after it.
        size_t anchor, caret;  // bytes of the text
        std::vector<std::string> parts;
    };
    // "ab" + a two-byte letter + "de": five characters, six bytes.
    const std::vector<Case> cases = {
        {"caret at the end", false, 6, 6, {"ab\xC3\xA9" "de", "", "", ""}},
        {"caret at the start", false, 0, 0, {"", "", "", "ab\xC3\xA9" "de"}},
        {"caret after the wide letter", false, 4, 4, {"ab\xC3\xA9", "", "", "de"}},
        {"selected rightwards", false, 1, 5, {"a", "b\xC3\xA9" "d", "", "e"}},
        {"selected leftwards", false, 5, 1, {"a", "", "b\xC3\xA9" "d", "e"}},
        {"masked, rightwards", true, 1, 5, {"*", "***", "", "*"}},
        {"masked, caret after the wide letter", true, 4, 4, {"***", "", "", "**"}},
    };
    for (const Case& c : cases) {
        textinput::EditBoxState s = textinput::field(16, c.masked);
        s.set_text("ab\xC3\xA9" "de");
        // The first move drops any selection and sets the anchor; the second keeps that anchor and
        // extends to the caret. Equal offsets leave nothing selected, so parts 1 and 3 are empty.
        s.move_caret_to(c.anchor, false);
        s.move_caret_to(c.caret, true);
        EXPECT_EQ(parts_of(s), c.parts) << c.name;
    }
}

TEST(GlueFieldPart, TheCaretShowsOnlyWhileFocusedAndBlinkedOn) {
    textinput::EditBoxState s = textinput::field(16, false);
    s.set_text("x");
    for (const bool focused : {false, true})
        for (const bool blink : {false, true}) {
            // Setting the blink state directly covers both phases without running a timer.
            s.caret_shown = blink;
            const FieldPartView v = glue_field_part(s, s.display(), focused, P::Caret);
            EXPECT_FALSE(v.text);
            EXPECT_EQ(v.shown, focused && blink) << focused << blink;
        }
}

// A world with the hierarchy, the image store and the frame art (when asked for).
struct FieldWorld {
    engine::World w;
    engine::Entity parent;
    art::GlueArt art;
    explicit FieldWorld(bool framed) {
        // The hooks are installed before the first spawn, so the parent and everything built under
        // it go through them.
        engine::install_hierarchy_hooks(w);
        engine::install_node_hooks(w);
        engine::init_asset<engine::Image>(w);
        parent = w.spawn(engine::Node{});
        // Leaving the art empty is what makes the builder take its unframed path.
        if (!framed) return;
        auto& images = *w.res_mut<engine::Assets<engine::Image>>();
        art.tooltip_bg = images.add(engine::Image::solid(64, 64, {255, 255, 255, 255}));
        backdrop::BackdropEdges edges;
        for (auto& h : edges.images) h = images.add(engine::Image::solid(16, 16, {255, 255, 255, 255}));
        art.glue_tooltip_edges = edges;
    }
    // Gives a copy of the child list, in order, and an empty list when the entity has no Children
    // component.
    std::vector<engine::Entity> children(engine::Entity e) const {
        const auto* c = w.get<engine::Children>(e);
        return c ? c->to_vector() : std::vector<engine::Entity>{};
    }
};

// NameText goes on all five parts and lets a paint query pick out this field; NameField goes on
// the field's root only.
struct NameText {};
struct NameField {};

TEST(GlueEditBox, BuildsTheRowOfPartsFramedOrOnATranslucentBackground) {
    for (const bool framed : {true, false}) {
        SCOPED_TRACE(framed ? "framed" : "unframed");
        FieldWorld f(framed);
        const FieldColours colours{{0.8f, 0.8f, 0.8f, 1}, {0.09f, 0.09f, 0.09f, 1}};
        const auto build = f.w.register_system("build", [&](engine::Commands c) {
            // The scale of 2 multiplies the lengths checked below: the width of 300 becomes 600
            // px, the left inset of 15 becomes 30 px and the bottom inset of 5 becomes 10 px.
            glue_edit_box(c, f.parent, f.art, "font.ttf", std::tuple(NameField{}), 300, 32, colours,
                          FieldInsets{15, 0, 0, 5}, 2, NameText{});
        });
        ASSERT_TRUE(f.w.run_system(build));
        const engine::Entity root = f.children(f.parent).back();
        EXPECT_TRUE(f.w.has<NameField>(root));
        EXPECT_EQ(f.w.get<engine::Node>(root)->width, engine::Val::px(600));
        const std::vector<engine::Entity> kids = f.children(root);
        // With a frame the children are the background image, the border and the row, in that
        // order. Without one only the row is left, and the background colour sits on the root
        // itself.
        ASSERT_EQ(kids.size(), framed ? 3u : 1u);
        if (framed) {
            EXPECT_FALSE(f.w.has<engine::BackgroundColor>(root));
            const engine::ImageNode& bg = *f.w.get<engine::ImageNode>(kids[0]);
            EXPECT_EQ(bg.colour, colours.background);
            EXPECT_FLOAT_EQ(bg.mode.tiled.stretch_value, 0.5f);
            EXPECT_EQ(f.w.get<engine::Node>(kids[0])->bottom, engine::Val::px(18));
            EXPECT_FLOAT_EQ(f.w.get<backdrop::BackdropRig>(kids[1])->edge, 16);
        } else {
            // The red, green and blue come from the field's colours, but the alpha is 0.8 in place
            // of the 1 passed in.
            EXPECT_EQ(f.w.get<engine::BackgroundColor>(root)->colour, glm::vec4(0.09f, 0.09f, 0.09f, 0.8f));
        }
        const engine::Entity row = kids.back();
        EXPECT_EQ(f.w.get<engine::Node>(row)->left, engine::Val::px(30));
        EXPECT_EQ(f.w.get<engine::Node>(row)->bottom, engine::Val::px(10));
        const std::vector<engine::Entity> parts = f.children(row);
        ASSERT_EQ(parts.size(), 5u);
        // Child order must equal the enum order, since the parts are laid out as a row. Only the
        // two selection parts have a background, and only the caret has no text.
        for (uint8_t i = 0; i < 5; ++i) {
            EXPECT_EQ(*f.w.get<GlueFieldPart>(parts[i]), GlueFieldPart(i));
            EXPECT_TRUE(f.w.has<NameText>(parts[i]));
            EXPECT_EQ(f.w.has<engine::BackgroundColor>(parts[i]), i == 1 || i == 3);
            EXPECT_EQ(f.w.has<engine::Text>(parts[i]), i != 2);
        }
        EXPECT_EQ(f.w.get<engine::TextFont>(parts[0])->line_height, std::optional<float>(1.2f * 36));
        const engine::Entity caret = parts[2];
        EXPECT_EQ(*f.w.get<engine::Visibility>(caret), engine::Visibility::Hidden);
        EXPECT_EQ(f.w.get<engine::ZIndex>(caret)->v, 1);
        // The caret takes no width in the row, so showing it does not push the following text
        // aside. Its visible bar is a child that overflows it, and the z-index lifts that bar over
        // the neighbouring parts.
        EXPECT_EQ(f.w.get<engine::Node>(caret)->width, engine::Val::px(0));
        const std::vector<engine::Entity> bar = f.children(caret);
        ASSERT_EQ(bar.size(), 1u);
        EXPECT_EQ(f.w.get<engine::Node>(bar[0])->width, engine::Val::px(8));
        EXPECT_EQ(f.w.get<engine::Node>(bar[0])->height, engine::Val::px(18 * 1.2f * 2));
    }
}

TEST(GlueEditBox, PaintingWritesOnlyWhatChanged) {
    FieldWorld f(false);
    const auto build = f.w.register_system("build", [&](engine::Commands c) {
        glue_edit_box(c, f.parent, f.art, "font.ttf", std::tuple<>(), 300, 32, FieldColours{}, FieldInsets{}, 1, NameText{});
    });
    ASSERT_TRUE(f.w.run_system(build));
    textinput::EditBoxState state = textinput::field(16, true);
    state.set_text("pass");
    state.highlight_text(1, 3);
    size_t texts = 0, shown = 0;
    // Text is optional in this query because the caret part has none; requiring it would drop the
    // caret and its visibility would never be painted.
    const auto paint = f.w.register_system(
        "paint", [&](engine::Query<const GlueFieldPart&, engine::Opt<engine::Mut<engine::Text>>,
                                   engine::Mut<engine::Visibility>, engine::With<NameText>> parts) {
            paint_glue_field(state, true, parts);
        });
    // Changed filters report what was written since this system's own previous run, so the same
    // registered system has to do the counting each time.
    const auto count = f.w.register_system(
        "count", [&](engine::Query<engine::Entity, engine::Changed<engine::Text>, engine::With<NameText>> t,
                     engine::Query<engine::Entity, engine::Changed<engine::Visibility>, engine::With<NameText>> v) {
            texts = t.count();
            shown = v.count();
        });
    // This run uses up the changes made by building the field; without it the next count would
    // include all the freshly spawned parts.
    ASSERT_TRUE(f.w.run_system(count));
    ASSERT_TRUE(f.w.run_system(paint));
    ASSERT_TRUE(f.w.run_system(count));
    EXPECT_EQ(texts, 3u) << "parts 0, 1 and 4; part 3 stays empty";
    EXPECT_EQ(shown, 1u) << "the caret";
    std::vector<std::string> got(5, "<none>");
    for (auto [part, text] : f.w.query<const GlueFieldPart&, const engine::Text&>()) got[size_t(part)] = text.spans[0].text;
    EXPECT_EQ(got, (std::vector<std::string>{"*", "**", "<none>", "", "*"}));
    ASSERT_TRUE(f.w.run_system(paint));
    ASSERT_TRUE(f.w.run_system(count));
    EXPECT_EQ(texts + shown, 0u) << "the same state painted again";
}

}  // namespace
}  // namespace quarnel_app::glue::edit_field

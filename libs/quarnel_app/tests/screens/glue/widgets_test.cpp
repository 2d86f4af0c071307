// The widget builders: markup runs, the outlined text's tree, panel buttons by style and art, icon
// buttons and dial arrows with and without their art.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/assets/plugin.hpp"
#include "engine/ecs/commands.hpp"
#include "engine/ecs/world.hpp"
#include "engine/scene/hierarchy.hpp"
#include "engine/ui/plugin.hpp"
#include "engine/scene/visibility.hpp"
#include "quarnel_app/screens/glue/art.hpp"
#include "quarnel_app/screens/glue/widgets.hpp"

namespace quarnel_app::glue::widgets {
namespace {

// What the escape |cffff0000 gives: ff, 00 and 00 after the two alpha digits become 1, 0 and 0,
// and the alpha is 1 whatever those digits say.
const glm::vec4 kRed{1, 0, 0, 1};

// Text outside an escape takes the base colour passed in, and |r returns to it. Runs left empty by
// an escape are dropped, but a text with nothing to show still gives one empty run in the base
// colour.
TEST(GlueMarkupSpans, SplitsAtColourEscapes) {
    struct Case {
        const char* name;
        std::string text;
        // Chooses what a line break turns into: a newline when true, a single space when false.
        bool wrap;
        std::vector<MarkupRun> runs;
    };
    // Neighbouring runs of equal colour are not merged, so "a" and "b" stay two red runs. A
    // carriage return with a line feed counts as one break, and a lone carriage return as another.
    // A byte that is not valid UTF-8 is replaced by the three bytes of U+FFFD.
    const std::vector<Case> cases = {
        {"empty", "", false, {{"", kGlueGold}}},
        {"plain", "Okay", false, {{"Okay", kGlueGold}}},
        {"red word, then the rest", "|cffff0000Red|r rest", false, {{"Red", kRed}, {" rest", kGlueGold}}},
        {"two escapes in a row", "|cff00ff00|cffff0000Red", false, {{"Red", kRed}}},
        {"alpha digits ignored", "|c00ff0000a|cffff0000b", false, {{"a", kRed}, {"b", kRed}}},
        {"only a colour change", "|cffff0000|r", false, {{"", kGlueGold}}},
        {"doubled bar", "a||b", false, {{"a|b", kGlueGold}}},
        {"line break, wrapped", "a|nb", true, {{"a\nb", kGlueGold}}},
        {"line break, one line", "a|nb", false, {{"a b", kGlueGold}}},
        {"carriage return and line feed", "a\r\nb\rc", true, {{"a\nb\nc", kGlueGold}}},
        {"link text stays", "|Hitem:1|h[Sword]|h", false, {{"[Sword]", kGlueGold}}},
        {"invalid escape shows as text", "|cfoo", false, {{"|cfoo", kGlueGold}}},
        {"invalid UTF-8", "a\xFFz", false, {{"a\xEF\xBF\xBDz", kGlueGold}}},
    };
    for (const Case& c : cases) EXPECT_EQ(markup_spans(c.text, kGlueGold, c.wrap), c.runs) << c.name;
}

// A world with the image store and a parent node; builders run as one system.
struct BuildWorld {
    engine::World w;
    engine::Entity parent;
    art::GlueArt art;
    BuildWorld() {
        // The hooks come before the first spawn, and both asset stores must exist before image()
        // or overlay() is called, as those dereference the store without a check.
        engine::install_hierarchy_hooks(w);
        engine::install_node_hooks(w);
        engine::init_asset<engine::Image>(w);
        engine::init_asset<add_material::AddUiMaterial>(w);
        parent = w.spawn(engine::Node{});
    }
    // Each call adds a new asset, so handles can be compared to tell which image a node shows. One
    // pixel is enough, because the tests state the sheet size separately in SizedImage.
    engine::Handle<engine::Image> image() {
        return w.res_mut<engine::Assets<engine::Image>>()->add(engine::Image::solid(1, 1, {255, 255, 255, 255}));
    }
    art::OverlayHandle overlay() {
        return w.res_mut<engine::Assets<add_material::AddUiMaterial>>()->add(add_material::AddUiMaterial{});
    }
    // Returns nothing because ASSERT_TRUE needs a void function; callers pass entities out through
    // variables their lambda captures. The commands have taken effect by the time it returns, so
    // the tree can be read straight away.
    template <class F>
    void build(F f) {
        ASSERT_TRUE(w.run_system(w.register_system("build", [&](engine::Commands commands) { f(commands); })));
    }
    std::vector<engine::Entity> children(engine::Entity e) const {
        const auto* c = w.get<engine::Children>(e);
        return c ? c->to_vector() : std::vector<engine::Entity>{};
    }
    template <class C>
    engine::Entity child_with(engine::Entity e) const {
        for (engine::Entity c : children(e))
            if (w.has<C>(c)) return c;
        return engine::Entity::PLACEHOLDER;
    }
};

struct PickName {};

// The tree is a root with one wrapper, which holds nine text nodes: eight copies, then the main
// text. Left and centred text differ only in the justify value of their layout.
TEST(GlueOutlinedText, EightBlackCopiesUnderTheMainText) {
    for (const engine::Justify justify : {engine::Justify::Left, engine::Justify::Center}) {
        BuildWorld b;
        engine::Entity text;
        engine::Node node;
        node.width = engine::Val::px(440);
        b.build([&](engine::Commands& c) {
            const GlueTextSpec spec{"|cffff0000Red|r rest", kGlueGold, 18, true};
            // Both builders return the main text, not the root, so the root is looked up below as
            // the parent's last child.
            text = justify == engine::Justify::Left
                       ? outlined_text(c, b.parent, node, std::tuple(HoverLabel{}), spec, "font.ttf", 2, PickName{})
                       : outlined_text_centered(c, b.parent, node, std::tuple(HoverLabel{}), spec, "font.ttf", 2, PickName{});
        });
        const engine::Entity root = b.children(b.parent).back();
        // The caller's node is used as given: its width stays 440 px although the scale is 2. Only
        // the wrapper takes the upward shift checked below.
        EXPECT_EQ(*b.w.get<engine::Node>(root), node);
        EXPECT_TRUE(b.w.has<HoverLabel>(root));
        const std::vector<engine::Entity> wrapper = b.children(root);
        ASSERT_EQ(wrapper.size(), 1u);
        EXPECT_EQ(b.w.get<engine::Node>(wrapper[0])->top, engine::Val::px(-2));
        const std::vector<engine::Entity> layer = b.children(wrapper[0]);
        ASSERT_EQ(layer.size(), 9u);
        EXPECT_EQ(layer.back(), text) << "the main text draws above its copies";

        // The font size is the spec's 18 times the scale of 2.
        const engine::TextFont font{"font.ttf", 36, 400, std::nullopt};
        const engine::TextLayout layout{justify, true};
        // Copies are matched by index, so this must list the directions in the builder's spawn
        // order: row by row from the top left, leaving out the centre.
        const float directions[8][2] = {{-1, -1}, {0, -1}, {1, -1}, {-1, 0}, {1, 0}, {-1, 1}, {0, 1}, {1, 1}};
        for (size_t i = 0; i < 8; ++i) {
            const engine::Entity copy = layer[i];
            EXPECT_EQ(*b.w.get<OutlineCopy>(copy), (OutlineCopy{directions[i][0], directions[i][1]}));
            // A copy has the markup stripped and a single black span, so its glyphs match the main
            // text while the red word's colour does not show in the outline.
            EXPECT_EQ(*b.w.get<engine::Text>(copy), engine::Text::plain("Red rest", kOutlineBlack));
            EXPECT_EQ(*b.w.get<engine::TextFont>(copy), font);
            EXPECT_EQ(*b.w.get<engine::TextLayout>(copy), layout);
            const engine::Node& seat = *b.w.get<engine::Node>(copy);
            EXPECT_EQ(seat.position, engine::PositionType::Absolute);
            // At scale 2 a copy moves half a pixel per direction step, so the first one, {-1, -1},
            // sits at left -0.5 and top -0.5.
            EXPECT_EQ(seat.left, engine::Val::px(0.5f * directions[i][0]));
            EXPECT_EQ(seat.top, engine::Val::px(0.5f * directions[i][1]));
            // Copies are absolutely positioned, so they need the full width in order to wrap and
            // centre at the same places as the main text.
            EXPECT_EQ(seat.width, engine::Val::percent(100));
        }
        engine::Text main;
        main.spans = {{"Red", kRed}, {" rest", kGlueGold}};
        EXPECT_EQ(*b.w.get<engine::Text>(text), main);
        EXPECT_EQ(*b.w.get<engine::TextFont>(text), font);
        EXPECT_EQ(*b.w.get<engine::TextLayout>(text), layout);
        EXPECT_EQ(*b.w.get<engine::TextShadow>(text), (engine::TextShadow{{2, 2}, kOutlineBlack}));
        EXPECT_TRUE(b.w.has<PickName>(text));
        EXPECT_FALSE(b.w.has<OutlineCopy>(text));
    }
}

// Stands in for a screen's own action type; the builders put the value on the button's root, where
// the tests read it back.
struct MenuAction {
    uint8_t v = 0;
};

TEST(GlueButton, FaceCropCaptionAndHighlightByStyleAndArt) {
    struct Case {
        uint8_t style;
        bool art;
        // The part of the 128 by 32 image that the face shows, in image pixels; left empty in the
        // cases without art, where it is not read.
        engine::URect rect;
        float caption_size;
        // The caption's offset before scaling.
        glm::vec2 nudge;
    };
    // Styles 0 to 2 share one crop, while style 3 has its own: 3.2 and 68.48 are 0.025 and 0.535
    // of the 128 px width. Style 1 alone has the smaller caption. Caption size and nudge do not
    // depend on the art.
    const std::vector<Case> cases = {
        {0, true, {{0, 0}, {74, 24}}, 15, {-3, -2}},
        {1, true, {{0, 0}, {74, 24}}, 12, {0, -2}},
        {2, true, {{0, 0}, {74, 24}}, 15, {0, -1}},
        {3, true, {{3.2f, 0}, {68.48f, 24}}, 15, {0, -1}},
        {3, false, {}, 15, {0, -1}},
        {0, false, {}, 15, {-3, -2}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "style " << int(c.style) << (c.art ? " with art" : " without art"));
        BuildWorld b;
        if (c.art) {
            b.art.button_up = art::SizedImage{b.image(), {128, 32}};
            b.art.button_highlight = b.overlay();
        }
        engine::Entity root;
        b.build([&](engine::Commands& cmd) {
            // The scale of 1.5 turns the 200 by 40 size into 300 by 60 px.
            root = glue_button(cmd, b.parent, b.art, "font.ttf", MenuAction{4}, "Okay", 200, 40, c.style, 1.5f);
        });
        EXPECT_EQ(b.w.get<MenuAction>(root)->v, 4);
        EXPECT_TRUE(b.w.has<GlueBtn>(root) && b.w.has<engine::Button>(root));
        EXPECT_FALSE(b.w.get<GlueDisabled>(root)->v);
        EXPECT_EQ(*b.w.get<engine::Interaction>(root), engine::Interaction::None);
        const engine::Node& n = *b.w.get<engine::Node>(root);
        EXPECT_EQ(n.width, engine::Val::px(300));
        EXPECT_EQ(n.height, engine::Val::px(60));
        EXPECT_EQ(n.justify, engine::JustifyContent::Center);
        EXPECT_EQ(n.align, engine::AlignItems::Center);
        // The texture coordinates marker follows the style alone, so a style 3 button has it even
        // without art. The image face and the fallback face, in contrast, exclude each other.
        EXPECT_EQ(b.w.has<BtnTexCoords>(root), c.style == 3);
        EXPECT_EQ(b.w.has<FallbackFace>(root), !c.art);
        EXPECT_EQ(b.w.has<engine::ImageNode>(root), c.art);
        if (c.art) {
            const engine::ImageNode& face = *b.w.get<engine::ImageNode>(root);
            EXPECT_EQ(face.image, b.art.button_up->image);
            EXPECT_EQ(face.colour, kFaceWhite);
            ASSERT_TRUE(face.rect);
            EXPECT_FLOAT_EQ(face.rect->min.x, c.rect.min.x);
            EXPECT_FLOAT_EQ(face.rect->max.x, c.rect.max.x);
            EXPECT_FLOAT_EQ(face.rect->max.y, c.rect.max.y);
        } else {
            EXPECT_EQ(b.w.get<engine::BackgroundColor>(root)->colour, kFallbackFace);
        }
        const std::vector<engine::Entity> kids = b.children(root);
        // The highlight exists only with art and comes before the caption, so the caption is drawn
        // over it and is the last child either way.
        ASSERT_EQ(kids.size(), c.art ? 2u : 1u);
        if (c.art) {
            EXPECT_TRUE(b.w.has<Hilight>(kids[0]));
            EXPECT_EQ(*b.w.get<engine::Visibility>(kids[0]), engine::Visibility::Hidden);
            EXPECT_EQ(b.w.get<engine::MaterialNode<add_material::AddUiMaterial>>(kids[0])->h, *b.art.button_highlight);
            EXPECT_EQ(b.w.get<engine::Node>(kids[0])->width, engine::Val::percent(100));
        }
        const engine::Entity caption_root = kids.back();
        // For style 0 the nudge of {-3, -2} becomes left -4.5 px and top -3 px.
        EXPECT_EQ(b.w.get<engine::Node>(caption_root)->left, engine::Val::px(c.nudge.x * 1.5f));
        EXPECT_EQ(b.w.get<engine::Node>(caption_root)->top, engine::Val::px(c.nudge.y * 1.5f));
        // Goes from the caption's root to its single wrapper and takes the last child there, which
        // is the main text above its eight outline copies.
        const engine::Entity caption = b.children(b.children(caption_root)[0]).back();
        EXPECT_TRUE(b.w.has<GlueCaption>(caption));
        EXPECT_EQ(*b.w.get<engine::Text>(caption), engine::Text::plain("Okay", kGlueGold));
        EXPECT_FLOAT_EQ(b.w.get<engine::TextFont>(caption)->font_size, c.caption_size * 1.5f);
        EXPECT_FALSE(b.w.get<engine::TextLayout>(caption)->wrap);
    }
}

// RaceFace marks the node that shows the icon, LabelText the main text of the label.
struct RaceFace {};
struct LabelText {};

TEST(GlueIconButton, FaceShadowHighlightAndHiddenLabel) {
    for (const bool full : {true, false}) {
        SCOPED_TRACE(full ? "with art and face" : "without");
        BuildWorld b;
        std::optional<IconFace> face;
        if (full) {
            b.art.races = art::SizedImage{b.image(), {512, 256}};
            b.art.icon_shadow = b.image();
            b.art.hilight = b.overlay();
            face = IconFace{b.art.races->image, {{64, 0}, {128, 64}}};
        }
        b.build([&](engine::Commands& c) {
            icon_button(c, b.parent, "font.ttf", MenuAction{2}, std::optional<RaceFace>(RaceFace{}), face,
                        std::optional<LabelText>(LabelText{}), "Orc", b.art, 2);
        });
        const engine::Entity root = b.children(b.parent).back();
        EXPECT_EQ(b.w.get<MenuAction>(root)->v, 2);
        EXPECT_FALSE(b.w.get<LockHighlight>(root)->v);
        // The button is 48 units wide before the scale of 2.
        EXPECT_EQ(b.w.get<engine::Node>(root)->width, engine::Val::px(96));
        EXPECT_EQ(b.w.has<FallbackFace>(root), !full);
        const std::vector<engine::Entity> kids = b.children(root);
        // The order is shadow, face, highlight, label. Without art the shadow and highlight are
        // not spawned, so the index i advances only past nodes that exist.
        ASSERT_EQ(kids.size(), full ? 4u : 2u);
        size_t i = 0;
        if (full) {
            const engine::Node& shadow = *b.w.get<engine::Node>(kids[i++]);
            // The shadow reaches beyond the 96 px button: it runs from -12 to 116 px, which is 12
            // px over on the left and 20 px on the right.
            EXPECT_EQ(shadow.left, engine::Val::px(-12));
            EXPECT_EQ(shadow.width, engine::Val::px(128));
        }
        const engine::Entity face_node = kids[i++];
        // The face node is built even when no face is given, so its marker can still be found; a
        // fully transparent colour keeps it from showing.
        EXPECT_TRUE(b.w.has<RaceFace>(face_node));
        const engine::ImageNode& shown = *b.w.get<engine::ImageNode>(face_node);
        if (full) {
            EXPECT_EQ(shown.rect, (engine::URect{{64, 0}, {128, 64}}));
            EXPECT_EQ(shown.colour, kFaceWhite);
        } else {
            EXPECT_EQ(shown.colour, glm::vec4(0.0f)) << "no face: transparent";
        }
        if (full) {
            EXPECT_TRUE(b.w.has<Hilight>(kids[i++]));
        }
        const engine::Entity label = kids[i];
        EXPECT_TRUE(b.w.has<HoverLabel>(label));
        EXPECT_EQ(*b.w.get<engine::Visibility>(label), engine::Visibility::Hidden);
        EXPECT_EQ(b.w.get<engine::Node>(label)->bottom, engine::Val::px(1));
        // The label is an outlined text too, so the marked main text is again the last child of
        // the wrapper.
        const engine::Entity text = b.children(b.children(label)[0]).back();
        EXPECT_TRUE(b.w.has<LabelText>(text));
        EXPECT_EQ(*b.w.get<engine::Text>(text), engine::Text::plain("Orc", kGlueGold));
    }
}

TEST(GlueDialArrow, ArtWithSwapAndHighlightOrAGlyph) {
    BuildWorld b;
    // An arrow's art is its normal image, its pressed image and its highlight. The last two are
    // optional, and the bare arrow leaves them out.
    art::ArrowArt full{b.image(), b.image(), b.overlay()};
    art::ArrowArt bare{b.image(), std::nullopt, std::nullopt};
    b.build([&](engine::Commands& c) {
        dial_arrow(c, b.parent, &full, "font.ttf", MenuAction{1}, 10, "<", 2);
        dial_arrow(c, b.parent, &bare, "font.ttf", MenuAction{2}, 10, "<", 2);
        // A null art pointer selects the glyph; the text argument is drawn in this case only.
        dial_arrow(c, b.parent, nullptr, "font.ttf", MenuAction{3}, 10, ">\xFF", 2);
    });
    const std::vector<engine::Entity> roots = b.children(b.parent);
    ASSERT_EQ(roots.size(), 3u);
    const engine::Node& n = *b.w.get<engine::Node>(roots[0]);
    EXPECT_EQ(n.position, engine::PositionType::Absolute);
    // The offset of 10 and the arrow's 32 unit size are both doubled by the scale.
    EXPECT_EQ(n.left, engine::Val::px(20));
    EXPECT_EQ(n.width, engine::Val::px(64));
    EXPECT_EQ(b.w.get<engine::ImageNode>(roots[0])->image, full.up);
    // The swap component is added only when there is a pressed image, so the bare arrow has none.
    // The full arrow's single child is its highlight.
    EXPECT_EQ(b.w.get<ArtSwap>(roots[0])->pressed, *full.down);
    EXPECT_EQ(b.children(roots[0]).size(), 1u);
    EXPECT_FALSE(b.w.has<ArtSwap>(roots[1]));
    EXPECT_TRUE(b.children(roots[1]).empty());
    EXPECT_TRUE(b.w.has<FallbackFace>(roots[2]));
    EXPECT_FALSE(b.w.has<engine::ImageNode>(roots[2]));
    // The glyph is a plain text directly under the root, without the outline's wrapper and copies.
    const std::vector<engine::Entity> glyph = b.children(roots[2]);
    ASSERT_EQ(glyph.size(), 1u);
    EXPECT_EQ(*b.w.get<engine::Text>(glyph[0]), engine::Text::plain(">\xEF\xBF\xBD", kGlueGold)) << "bytes that are no UTF-8 read as U+FFFD";
    // 14 units at scale 2.
    EXPECT_FLOAT_EQ(b.w.get<engine::TextFont>(glyph[0])->font_size, 28);
}

}  // namespace
}  // namespace quarnel_app::glue::widgets

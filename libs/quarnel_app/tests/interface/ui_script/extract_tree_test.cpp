// Frame trees through the draw extraction and the entry conversion the paint runs: what is drawn and
// what stays out (hidden regions, disabled layers, textures with neither file nor colour),
// interface units landing on window pixels with y turned down, draw order as ascending z, scroll
// frames clipping their children (an inverted one shutting them out), and the lines of edit boxes
// and message frames placed in their frames over the frames' backgrounds, cut at their edges.
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/assets/assets.hpp"
#include "engine/render/image.hpp"
#include "quarnel_app/interface/ui_script/extract/convert.hpp"
#include "quarnel_app/interface/ui_script/reference_ui/probes.hpp"
#include "quarnel_app/render2d/ui_text/engine/gpu.hpp"
#include "quarnel_assets/world_assets.hpp"
#include "quarnel_ui/layout.hpp"
#include "quarnel_ui/script.hpp"
#include "quarnel_ui/script/backdrop.hpp"
#include "quarnel_ui/script/extract.hpp"
#include "quarnel_ui/script/model.hpp"
#include "quarnel_ui/widget.hpp"
#include "quarnel_ui/widget/kinds/editbox.hpp"
#include "quarnel_ui/widget/kinds/messageframe.hpp"
#include "tests/fixtures/installation/interface_fonts.hpp"
#include "tests/fixtures/memory_chain.hpp"
#include "tests/fixtures/tga_writer.hpp"

namespace quarnel_app::ui_script::extract {
namespace extract_tree_test {
namespace {

using quarnel_ui::layout::Rect;
using quarnel_ui::widget::FrameKind;
using ui_pass::UiQuad;
using ui_pass::UiRect;
namespace kinds = quarnel_ui::widget::kinds;
namespace draw_layer = quarnel_ui::widget::draw_layer;
namespace region_kind = quarnel_ui::widget::region_kind;

// An 8 × 8 image of 32-bit pixels whose bytes are all 0xFF, so it decodes to opaque white. With
// every pixel the same, the row order a TGA file may use cannot change the picture.
std::vector<uint8_t> white_tga() {
    quarnel_fixtures::TgaWriter tga;
    tga.width = 8;
    tga.height = 8;
    tga.descriptor = 8;
    tga.pixels.assign(8 * 8 * 4, 0xFF);
    return tga.bytes();
}

// A 200 × 100 window over an interface screen of 400 × 200 units (half a pixel per unit), the
// world assets over two images and the interface fonts, and the text engine.
struct Tree {
    // The first test writes rectangles and region data straight into this model, so no layout pass
    // stands between its numbers and the extraction.
    quarnel_ui::script::model::Model model;
    quarnel_fixtures::MemoryChain chain;
    engine::Assets<engine::Image> images;
    std::optional<quarnel_assets::WorldAssets> assets;
    std::optional<ui_text::engine::gpu::UiFontAtlas> atlas;
    // Holds pointers to this object's own `assets`, `images` and `atlas`. A Tree therefore has to
    // stay where it was built: a copy would go on pointing into the first one.
    ConversionContext context;

    Tree() {
        model.set_screen_size(400, 200);
        chain.archive("interface.MPQ", {{"Interface\\Bg.tga", white_tga()}, {"Interface\\Art.tga", white_tga()}});
        chain.archive("fonts.MPQ", quarnel_fixtures::installation::interface_font_files());
        assets.emplace(chain.shared());
        // Takes the assets by reference, so they are emplaced first. The result is empty when the
        // engine could not start; both tests assert on `atlas` before they convert anything.
        atlas = ui_text::engine::gpu::start_engine(*assets, 1, images);
        // 200 pixels for 400 units across and 100 for 200 upwards give the same factor of 0.5. It
        // has to match the screen size set on the model above, or every expected rectangle shifts.
        context.pixel_scale = 0.5f;
        context.width = 200;
        context.height = 100;
        context.assets = &*assets;
        context.images = &images;
        context.atlas = atlas ? &*atlas : nullptr;
    }

    // Every entry of the draw list with the quads it converts to, in list order.
    struct Drawn {
        types::ExtractedQuad entry;
        std::vector<UiQuad> quads;
    };
    // Extracts anew on each call, so a test can change the model and draw again. The link spans
    // and the minimap output are demanded by the conversion but dropped here; only the quads are
    // kept.
    std::vector<Drawn> draw() {
        std::vector<Drawn> out;
        for (types::ExtractedQuad& entry : quarnel_ui::script::extract::extract(model)) {
            std::vector<UiQuad> quads;
            std::vector<quarnel_ui::script::feeds::LinkSpan> links;
            std::optional<MinimapOutput> minimap;
            convert_entry(entry, context, {quads, links, minimap});
            // The entry is moved away only after its conversion, which still reads it.
            out.push_back({std::move(entry), std::move(quads)});
        }
        return out;
    }
};

// Null for an entry of another kind, which is how the helpers below tell text from art.
const types::quad::Text* text_content(const types::ExtractedQuad& e) { return std::get_if<types::quad::Text>(&e.content); }

// The texts of the draw list that convert to glyphs, in list order.
std::vector<std::string> drawn_texts(const std::vector<Tree::Drawn>& drawn) {
    std::vector<std::string> out;
    // An entry without quads does not count, so a text that was extracted but left no glyph is not
    // reported as drawn.
    for (const auto& d : drawn)
        if (const auto* t = text_content(d.entry); t && t->text && !d.quads.empty()) out.push_back(*t->text);
    return out;
}

const Tree::Drawn* text_entry(const std::vector<Tree::Drawn>& drawn, std::string_view text) {
    // The first match is returned even when it converted to no quads, so callers check `quads`
    // before they read a glyph. The pointer goes into the caller's vector and is good only as long
    // as that is unchanged.
    for (const auto& d : drawn)
        if (const auto* t = text_content(d.entry); t && t->text == text) return &d;
    return nullptr;
}

// The quads of entries that are no text, in list order.
std::vector<UiQuad> art_quads(const std::vector<Tree::Drawn>& drawn) {
    std::vector<UiQuad> out;
    for (const auto& d : drawn)
        if (!text_content(d.entry)) out.insert(out.end(), d.quads.begin(), d.quads.end());
    return out;
}

// Rectangles go in as units and are expected as pixels: x is halved, y becomes 100 − y / 2, so top
// and bottom change places. The background, the fill and the art get different colours, by which
// they are told apart among the quads.
TEST(TreePaint, DrawsTheVisibleTreeInOrderAtWindowPixelsClippedByItsScrollFrame) {
    Tree tree;
    ASSERT_TRUE(tree.atlas) << "no text engine over the interface fonts";
    auto& model = tree.model;
    const auto scroll = model.arena.create(FrameKind::ScrollFrame, "Scroll", std::nullopt);
    // Left 40 and right 240 become 20 and 120; top 120 becomes 100 − 60 = 40 and bottom 20 becomes
    // 100 − 10 = 90. That is both the backdrop's place and the clip expected on the child's
    // content.
    model.frame_rects[scroll] = Rect{20, 40, 120, 240};  // bottom, left, top, right
    const auto child = model.arena.create(FrameKind::Frame, "Child", scroll);
    // Taller than the scroll frame (0 to 200 against 20 to 120), so the child's own rectangle
    // cannot pass for the clip.
    model.frame_rects[child] = Rect{0, 40, 200, 240};
    std::get<kinds::ScrollFrameState>(model.arena.frame_mut(scroll)->state).scroll_child = child;
    quarnel_ui::script::backdrop::Backdrop backdrop;
    // Named without an extension, while the archive holds the file as a .tga.
    backdrop.bg_file = "Interface\\Bg";
    backdrop.bg_color = {0.5f, 0.5f, 0.5f, 1};
    model.backdrops[scroll] = backdrop;
    const auto add_region = [&](uint8_t kind, uint8_t layer, Rect rect) {
        const auto region = *model.arena.create_region(child, kind, layer, 0);
        model.region_rects[region] = rect;
        return region;
    };
    // Created before the fill although its layer is drawn later, so the z comparisons below hold
    // by layer and not by order of creation.
    const auto art = add_region(region_kind::texture, draw_layer::artwork, Rect{100, 60, 120, 100});
    model.region_data[art].texture = "Interface\\Art";
    model.region_data[art].alpha = 0.5f;
    const auto fill = add_region(region_kind::texture, draw_layer::background, Rect{20, 40, 40, 240});
    model.region_data[fill].solid_color = types::Color{1, 0, 0, 1};
    // Multiplies the solid colour: (1, 0, 0, 1) times (1, 1, 1, 0.5) gives the (1, 0, 0, 0.5) that
    // `is_fill` looks for.
    model.region_data[fill].vertex_color = {1, 1, 1, 0.5f};
    const auto caption = add_region(region_kind::font_string, draw_layer::overlay, Rect{60, 60, 80, 200});
    model.region_data[caption].text = "Caption";
    model.region_data[caption].text_height = 20;
    // What the model says is not drawn stays out.
    const auto hidden = add_region(region_kind::texture, draw_layer::artwork, Rect{20, 40, 120, 240});
    // The file exists, so the flag set next is the only thing that can keep this region out.
    model.region_data[hidden].texture = "Interface\\Art";
    model.region_data[hidden].hidden = true;
    (void)model.region_data[add_region(region_kind::texture, draw_layer::artwork, Rect{20, 40, 120, 240})];
    const auto highlight = add_region(region_kind::texture, draw_layer::highlight, Rect{20, 40, 120, 240});
    model.region_data[highlight].texture = "Interface\\Art";
    // One bit per layer, at the layer's number. Only the highlight bit is set, so the child's
    // other layers still draw.
    model.arena.frame_mut(child)->disabled_layers = 1u << draw_layer::highlight;

    const auto drawn = tree.draw();
    const std::vector<UiQuad> quads = art_quads(drawn);
    // A lower bound, which leaves the backdrop free to make more than one quad. It also has to
    // hold before `front()` is read.
    ASSERT_GE(quads.size(), 3u) << "the backdrop's background, the fill and the art";
    const UiQuad& bg = quads.front();
    EXPECT_EQ(bg.rect, (UiRect{20, 40, 120, 90}));
    EXPECT_EQ(bg.color, (glm::vec4{0.5f, 0.5f, 0.5f, 1}));
    EXPECT_EQ(bg.clip, std::nullopt) << "the scroll frame's own backdrop is not clipped";
    const auto is_fill = [](const UiQuad& q) { return q.color == glm::vec4(1, 0, 0, 0.5f); };
    const auto is_art = [](const UiQuad& q) { return q.color == glm::vec4(1, 1, 1, 0.5f); };
    // Exactly one match each, so the iterators found below may be dereferenced.
    ASSERT_EQ(std::ranges::count_if(quads, is_fill), 1);
    ASSERT_EQ(std::ranges::count_if(quads, is_art), 1) << "the hidden and the disabled layer's textures stay out";
    const UiQuad& filled = *std::ranges::find_if(quads, is_fill);
    const UiQuad& tex = *std::ranges::find_if(quads, is_art);
    EXPECT_EQ(filled.rect, (UiRect{20, 80, 120, 90}));
    // Units 60 to 100 across become 30 to 50, and 100 to 120 upwards become 50 to 40 from the top.
    EXPECT_EQ(tex.rect, (UiRect{30, 40, 50, 50}));
    EXPECT_EQ(tex.clip, (UiRect{20, 40, 120, 90})) << "the scroll frame's rectangle";
    EXPECT_LT(bg.z, filled.z) << "the background layer first";
    EXPECT_LT(filled.z, tex.z);

    EXPECT_EQ(drawn_texts(drawn), std::vector<std::string>{"Caption"});
    const Tree::Drawn* words = text_entry(drawn, "Caption");
    ASSERT_TRUE(words && words->entry.rect);
    EXPECT_EQ(screen_rect(*words->entry.rect, 0.5f, 100), (UiRect{30, 60, 100, 70}));
    // A text height of 20 units at half a pixel per unit, with an entry scale of 1.
    EXPECT_EQ(text_pixel_size(*text_content(words->entry), 0.5f, words->entry.scale), 10.0f);
    for (const UiQuad& glyph : words->quads) {
        EXPECT_GT(glyph.z, tex.z) << "the overlay layer over the artwork";
        EXPECT_EQ(glyph.clip, (UiRect{20, 40, 120, 90}));
    }

    // A scroll frame whose rectangle is inverted shuts its child out entirely.
    model.frame_rects[scroll] = Rect{120, 40, 20, 240};
    const auto shut = tree.draw();
    EXPECT_TRUE(drawn_texts(shut).empty());
    for (const UiQuad& q : art_quads(shut)) EXPECT_EQ(q.clip, std::nullopt) << "only the scroll frame's own backdrop";
    // The loop above would also pass on an empty list; this makes sure the backdrop is still
    // there.
    EXPECT_FALSE(art_quads(shut).empty());
}

// The lines of an edit box, a message frame and a scrolling message frame, built by a script with
// fonts 20 units high: two whole rows in each message frame.
constexpr std::string_view kLines = R"lua(
local box = CreateFrame("EditBox", "Input")
box:SetWidth(200) box:SetHeight(40) box:SetPoint("BOTTOMLEFT", nil, "BOTTOMLEFT", 40, 20)
box:SetFont("Fonts\\FRIZQT__.TTF", 20) box:SetTextInsets(10, 10, 0, 0) box:SetAutoFocus(false)
local field = box:CreateTexture(nil, "BACKGROUND") field:SetAllPoints(box) field:SetTexture(0.2, 0.2, 0.3, 1)
box:SetText("say hi")
local notices = CreateFrame("MessageFrame", "Notices")
notices:SetWidth(400) notices:SetHeight(45) notices:SetPoint("BOTTOMLEFT", nil, "BOTTOMLEFT", 0, 100)
notices:SetFont("Fonts\\FRIZQT__.TTF", 20) notices:SetInsertMode("TOP")
for _, line in ipairs({ "oldest", "middle", "newest" }) do notices:AddMessage(line, 1, line == "newest" and 0 or 1, line == "newest" and 0 or 1) end
local history = CreateFrame("ScrollingMessageFrame", "History")
history:SetWidth(400) history:SetHeight(45) history:SetPoint("BOTTOMLEFT", nil, "BOTTOMLEFT", 0, 0)
history:SetFont("Fonts\\FRIZQT__.TTF", 20) history:SetFading(false) history:SetAlpha(0.5)
local back = history:CreateTexture(nil, "BACKGROUND") back:SetAllPoints(history) back:SetTexture(0, 0, 0, 1)
for _, line in ipairs({ "first", "second", "third" }) do history:AddMessage(line, 0, 1, 0) end
)lua";

// Here a real script host builds the frames, and the Tree lends only its archives and conversion
// context. The script's frames are extracted by the host and then converted as in `Tree::draw`.
TEST(TreePaint, EditBoxTextAndMessageLinesLandInTheirFramesOverTheirBackgrounds) {
    Tree tree;
    ASSERT_TRUE(tree.atlas) << "no text engine over the interface fonts";
    auto created = quarnel_ui::script::UiScript::create();
    ASSERT_TRUE(created) << created.error().message;
    quarnel_ui::script::UiScript& host = *created;
    reference_ui::install_addon_asset_resolvers(host, {tree.chain.shared(), std::nullopt});
    // The same 400 × 200 units as the Tree's model, because the context's factor of 0.5 is reused
    // for the host's entries.
    host.set_screen_size(400, 200);
    const auto ran = host.run(kLines);
    ASSERT_TRUE(ran) << ran.error().message;
    // The script turns automatic focus off, so the box gets the focus here by name.
    ASSERT_TRUE(host.focus_editbox("Input"));
    // The script has only set sizes and anchors; they are resolved into places before the entries
    // are extracted.
    host.resolve();
    std::vector<Tree::Drawn> drawn;
    for (types::ExtractedQuad& entry : host.extract()) {
        std::vector<UiQuad> quads;
        std::vector<quarnel_ui::script::feeds::LinkSpan> links;
        std::optional<MinimapOutput> minimap;
        convert_entry(entry, tree.context, {quads, links, minimap});
        drawn.push_back({std::move(entry), std::move(quads)});
    }
    // Errors the host has gathered do not show in the result of `run`, so they are asked for
    // separately.
    EXPECT_EQ(host.take_errors(), std::vector<std::string>{});

    const std::vector<std::string> texts = drawn_texts(drawn);
    // "oldest" and "first" are left out of this list: three lines of 20 units do not fit a frame
    // 45 units high, and those two are the ones pushed past its two whole rows.
    for (const char* shown : {"say hi", "newest", "middle", "third", "second"})
        EXPECT_EQ(std::ranges::count(texts, std::string(shown)), 1) << shown << ": " << ::testing::PrintToString(texts);
    // A line past its frame's last whole row is cut at the frame's edges (the bottom one a pixel
    // lower, room for the glyphs' shadow).
    const UiRect notices_px{0, 27.5f, 200, 51}, history_px{0, 77.5f, 200, 101};
    // The notices span 100 to 145 units upwards, which is 27.5 to 50 pixels from the top, and the
    // history spans 0 to 45, which is 77.5 to 100. One pixel more at the bottom gives 51 and 101.
    for (const auto& [line, frame] : {std::pair{"oldest", notices_px}, std::pair{"first", history_px}}) {
        const Tree::Drawn* cut = text_entry(drawn, line);
        ASSERT_TRUE(cut) << line;
        for (const UiQuad& glyph : cut->quads) EXPECT_EQ(glyph.clip, std::optional<UiRect>(frame)) << line;
    }

    // Reads the first quad, so it may be called only on an entry already known to have some.
    const auto z_of = [](const Tree::Drawn* d) { return d->quads.front().z; };
    const auto quads = art_quads(drawn);
    const Tree::Drawn* typed = text_entry(drawn, "say hi");
    ASSERT_TRUE(typed && !typed->quads.empty());
    const auto field_quad = std::ranges::find_if(quads, [](const UiQuad& q) { return q.color == glm::vec4(0.2f, 0.2f, 0.3f, 1); });
    ASSERT_NE(field_quad, quads.end());
    EXPECT_GT(z_of(typed), field_quad->z) << "the text over the box's background";
    // The box spans 40 to 240 units; insets of 10 on both sides leave 50 to 230, which is 25 to
    // 115 pixels.
    for (const UiQuad& glyph : typed->quads) {
        EXPECT_GE(glyph.rect.min_x, 25.0f) << "within the box's left inset";
        EXPECT_LE(glyph.rect.max_x, 115.0f) << "within the box's right inset";
    }

    const Tree::Drawn* third = text_entry(drawn, "third");
    const Tree::Drawn* second = text_entry(drawn, "second");
    ASSERT_TRUE(third && second && !third->quads.empty() && !second->quads.empty());
    // Opaque black from the script times the frame's alpha of 0.5.
    const auto back_quad = std::ranges::find_if(quads, [](const UiQuad& q) { return q.color == glm::vec4(0, 0, 0, 0.5f); });
    ASSERT_NE(back_quad, quads.end()) << "the history's background, at the frame's alpha";
    EXPECT_GT(z_of(third), back_quad->z) << "the lines draw over their frame's background";
    // Window y grows downward, so the larger value is the lower row.
    EXPECT_GT(third->quads.front().rect.min_y, second->quads.front().rect.min_y) << "the newest history line lowest";
    EXPECT_FLOAT_EQ(third->quads.back().color.a, 0.5f) << "tinted by the frame's alpha";
    const Tree::Drawn* newest = text_entry(drawn, "newest");
    const Tree::Drawn* middle = text_entry(drawn, "middle");
    ASSERT_TRUE(newest && middle && !newest->quads.empty() && !middle->quads.empty());
    // The opposite order to the history, since this frame inserts its messages at the top.
    EXPECT_LT(newest->quads.front().rect.min_y, middle->quads.front().rect.min_y) << "the newest notice on the top row";
    // The script passes 1, 0, 0 for this line and 1, 1, 1 for the other two. The frame has no
    // alpha of its own set, so the red stays opaque.
    EXPECT_EQ(newest->quads.back().color, glm::vec4(1, 0, 0, 1));
}

}  // namespace
}  // namespace quarnel_app::ui_script::extract
}  // namespace extract_tree_test

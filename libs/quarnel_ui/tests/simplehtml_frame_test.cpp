// SimpleHTML frames through Lua: the text-style methods, the column SetText lays out, and the reuse
// of the previous call's regions (the same result as a layout from scratch, with bounded growth).
#include <gtest/gtest.h>
#include <lua.hpp>

#include <algorithm>
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "object_fixture.hpp"
#include "quarnel_ui/justify.hpp"
#include "quarnel_ui/layout.hpp"
#include "quarnel_ui/script/font.hpp"
#include "quarnel_ui/script/font_object.hpp"
#include "quarnel_ui/script/host/install_table.hpp"
#include "quarnel_ui/script/lua50.hpp"
#include "quarnel_ui/script/model.hpp"
#include "quarnel_ui/script/object.hpp"
#include "quarnel_ui/script/region.hpp"
#include "quarnel_ui/script/simplehtml.hpp"
#include "quarnel_ui/script/stdlib.hpp"
#include "quarnel_ui/script/types.hpp"
#include "quarnel_ui/widget.hpp"

namespace quarnel_ui::script::testing {
namespace {

// The array is static, so the returned span stays valid after the function returns.
// simplehtml::install comes after object::install, and the cast picks the stdlib::install overload
// that takes just the Lua state.
std::span<const host::InstallStep> html_host_steps() {
    static const std::array<host::InstallStep, 5> steps{{
        {"stdlib::sandbox", &stdlib::sandbox},
        {"lua50::install", &lua50::install},
        {"stdlib::install", static_cast<Step (*)(lua_State*)>(&stdlib::install)},
        {"object::install", &object::install},
        {"simplehtml::install", &simplehtml::install},
    }};
    return steps;
}

struct HtmlHost : ObjectHost {
    HtmlHost() {
        auto built = UiScript::create_with_steps(html_host_steps());
        if (!built) ADD_FAILURE() << "html host: " << built.error().message;
        host = std::move(built.value());
    }

    // Precondition: a frame of this name exists, since the lookup result is dereferenced directly.
    widget::FrameHandle frame(std::string_view name) { return *model()->arena.lookup(name); }

    // Storing under font_key lets a script name the object in another case, as 'bigfont' does for
    // BigFont below. Adding a name again replaces the object.
    void add_font_object(std::string_view name, font::FontObject object) {
        model()->font_objects.insert_or_assign(font::font_key(name), std::move(object));
    }
};

// One region of a SimpleHTML column as a fresh layout would make it: anchors name the frame as
// kFrameTarget and the column's own regions by their position plus one.
constexpr uint32_t kFrameTarget = 0xFFFFFFFFu;

// The defaulted comparison covers the whole RegionData, so a field left over from a reused region
// makes two views unequal.
struct HtmlRegionView {
    uint8_t kind = 0;
    uint8_t layer = 0;
    int8_t sublevel = 0;
    bool detached = false;
    types::RegionData data{};
    bool operator==(const HtmlRegionView&) const = default;
};

// Turns a frame's column into values that can be compared across frames. Region and frame ids
// differ from frame to frame, so an anchor target found among the column's ids becomes a position:
// an anchor on the first region reads 1, one on the second reads 2. A target that is neither the
// frame nor in the column keeps its id.
std::vector<HtmlRegionView> html_column(model::Model& model, widget::FrameHandle frame) {
    const auto* state = simplehtml::find_state(model, frame);
    std::vector<HtmlRegionView> out;
    if (state == nullptr) return out;
    const ids::ScriptId frame_id = model.frame_id(frame);
    std::vector<ids::ScriptId> ids;
    // The ids are gathered before any view is built, so an anchor can be matched to a region at
    // any place in the column.
    for (const auto region : state->regions) ids.push_back(model.region_id(region));
    for (const auto region : state->regions) {
        const widget::Region* record = model.arena.region(region);
        EXPECT_NE(record, nullptr);
        if (record == nullptr) continue;
        // The view holds a copy of the region data, so rewriting its anchors leaves the model's
        // own anchors as they were.
        HtmlRegionView view{record->kind, record->layer, record->sublevel, record->detached, model.region_data[region]};
        for (layout::Anchor& anchor : view.data.anchors) {
            if (anchor.target == uint32_t(frame_id)) {
                anchor.target = kFrameTarget;
                continue;
            }
            for (size_t i = 0; i < ids.size(); ++i) {
                if (uint32_t(ids[i]) == anchor.target) anchor.target = uint32_t(i + 1);
            }
        }
        out.push_back(std::move(view));
    }
    return out;
}

bool html_contains(const std::string& text, std::string_view part) { return text.find(part) != std::string::npos; }

TEST(SimpleHtmlFrameTest, TextStyleMethods) {
    HtmlHost h;
    h.add_font_object("BigFont", font::FontObject{.font = "Fonts/big.ttf", .height = 20.0f});
    ASSERT_EQ(h.first(R"(CreateFrame("SimpleHTML", "Page", UIParent); CreateFrame("Frame", "Plain"))"), "");
    struct Case {
        const char* code;
        const char* expected;  // all results joined, or a part of the error text after "error: "
    };
    // The rows share one Page and run in order, so later rows read what earlier ones stored.
    // SetFont('', 12) answers nil yet stores the height, which the next row reads as nil,12; flags
    // given as a table leave H3's THICKOUTLINE in place; an alpha given as the string '0.2' reads
    // back as 1.
    const Case cases[] = {
        {"return Page:GetFont()", "nil,nil,"},
        {"return Page:SetFont('H2', 'Fonts/a.ttf', 14)", "1"},
        {"return Page:GetFont('h2')", "Fonts/a.ttf,14,"},
        {"return Page:GetFont()", "nil,nil,"},
        {"return Page:SetFont('', 12)", "nil"},
        {"return Page:GetFont('P')", "nil,12,"},
        {"Page:SetFont('H3', 'Fonts/b.ttf', '13.5', 'THICKOUTLINE'); return Page:GetFont('H3')",
         "Fonts/b.ttf,13.5,THICKOUTLINE"},
        {"Page:SetFont('H3', 7, 1, {}); return Page:GetFont('H3')", "7,1,THICKOUTLINE"},
        {"return Page:SetFont(nil, 12)", R"(error: Usage: <SimpleHTML>:SetFont("font", fontHeight [, flags]))"},
        {"return Page:SetFont('f', '12px')", R"(error: Usage: <SimpleHTML>:SetFont("font", fontHeight [, flags]))"},
        {"Page:SetJustifyH('RIGHT'); return Page:GetJustifyH(), Page:GetJustifyV()", "RIGHT,MIDDLE"},
        {"Page:SetJustifyH('top'); return Page:GetJustifyH()", "UNKNOWN"},
        {"Page:SetJustifyV('H1', 'BOTTOM'); return Page:GetJustifyV('H1'), Page:GetJustifyH('H1')", "BOTTOM,CENTER"},
        {"Page:SetJustifyH(nil)", R"(error: Usage: <SimpleHTML>:SetJustifyH("justify"))"},
        {"Page:SetJustifyV('H1', 'sideways')", R"(error: Usage: <SimpleHTML>:SetJustifyV("justify"))"},
        {"return Page:GetTextColor()", "1,1,1,1"},
        {"Page:SetTextColor('0.5', 0, 0, '0.2'); return Page:GetTextColor()", "0.5,0,0,1"},
        {"Page:SetTextColor(1, nil, 0)", "error: bad argument #3 (number expected, got nil)"},
        {"return Page:GetShadowColor('H1')", "0,0,0,1"},
        {"Page:SetShadowOffset('H1', 2, -2); return Page:GetShadowColor('H1')", "0,0,0,1"},
        {"Page:SetShadowColor('H1', 1, 0, 0, 0.5); return Page:GetShadowOffset('H1')", "2,-2"},
        {"return Page:GetShadowOffset()", "0,0"},
        {"Page:SetSpacing('H1', 4); return Page:GetSpacing('H1'), Page:GetSpacing()", "4,0"},
        {"return Page:GetHyperlinkFormat()", "|H%s|h%s|h"},
        {"Page:SetHyperlinkFormat(12)", R"(error: Usage: <SimpleHTML>:SetHyperlinkFormat("format"))"},
        {"Page:SetHyperlinkFormat('[%s]'); return Page:GetHyperlinkFormat()", "[%s]"},
        {"Page.SetText(Plain, 'x')", "error: not a SimpleHTML"},
        {"Page:SetFontObject('H1', 'Missing')", "error: SetFontObject: no font object named 'Missing' is registered"},
        {"Page:SetFontObject('H1', true)", "error: SetFontObject: expected a font object, a font name, or nil, got boolean"},
        {"Page:SetFontObject('H1', Plain)", "error: SetFontObject: the argument is a table but not a font object"},
        {"Page:SetFontObject('H1', 'bigfont'); return type(Page:GetFontObject('H1')), Page:GetFont('H1')",
         "table,Fonts/big.ttf,20,"},
        {"return Page:GetSpacing('H1'), Page:GetJustifyV('H1')", "4,BOTTOM"},
        {"Page:SetFontObject('H1', nil); return Page:GetFontObject('H1'), Page:GetFont('H1')",
         "nil,Fonts/big.ttf,20,"},
        {"return Page:GetFontObject()", "nil"},
    };
    for (const Case& c : cases) {
        const std::string got = h.all(c.code);
        // An error row matches when the result starts with the prefix and holds the rest anywhere.
        // The 7 characters of "error: " are cut from the expected text, so whatever stands between
        // prefix and message does not matter.
        if (std::string_view(c.expected).starts_with("error: ")) {
            EXPECT_TRUE(got.starts_with("error: ") && html_contains(got, std::string_view(c.expected).substr(7)))
                << c.code << " -> " << got;
        } else {
            EXPECT_EQ(got, c.expected) << c.code;
        }
    }
    // The frozen look stays when the font object changes afterwards.
    h.add_font_object("BigFont", font::FontObject{.font = "Fonts/other.ttf", .height = 9.0f});
    // The font object was dropped from H1 with nil above, which kept the copied file and height.
    // Replacing BigFont must therefore not turn them into other.ttf and 9.
    EXPECT_EQ(h.all("return Page:GetFont('H1')"), "Fonts/big.ttf,20,");
}

TEST(SimpleHtmlFrameTest, LoaderEntryPoints) {
    // Case is ignored and the whole tag must match: a missing letter or a header number above 3
    // gives no element. Element 0 is the plain text, 1 to 3 are the headers.
    const std::pair<std::string_view, std::optional<uint32_t>> tags[] = {
        {"FontString", 0}, {"fontstringheader1", 1}, {"FONTSTRINGHEADER2", 2}, {"FontStringHeader3", 3},
        {"FontStringHeader4", std::nullopt}, {"FontStrin", std::nullopt}, {"", std::nullopt},
    };
    for (const auto& [tag, element] : tags) EXPECT_EQ(simplehtml::element_of_xml_tag(tag), element) << tag;

    HtmlHost h;
    ASSERT_EQ(h.first(R"(CreateFrame("SimpleHTML", "Page", UIParent))"), "");
    lua_State* L = h.L();
    // Page is pushed once and the three calls below name it as index -1, so they must leave the
    // stack as they found it until the pop.
    lua_getfield(L, LUA_GLOBALSINDEX, "Page");
    ASSERT_TRUE(simplehtml::apply_element_font_parts(L, -1, 2, "Fonts/h.ttf", 11.0f, "thick").has_value());
    // An empty file name without height or flags is accepted and changes nothing, so H1 still
    // reads nil,nil below.
    ASSERT_TRUE(simplehtml::apply_element_font_parts(L, -1, 1, "", std::nullopt, std::nullopt).has_value());
    EXPECT_FALSE(simplehtml::apply_element_font_parts(L, -1, 4, "Fonts/h.ttf", std::nullopt, std::nullopt));
    lua_pop(L, 1);
    EXPECT_EQ(h.all("return Page:GetFont('H2')"), "Fonts/h.ttf,11,THICKOUTLINE");
    EXPECT_EQ(h.all("return Page:GetFont('H1')"), "nil,nil,");
}

TEST(SimpleHtmlFrameTest, ColumnLayout) {
    HtmlHost h;
    ASSERT_EQ(h.first(R"(CreateFrame("SimpleHTML", "Page", UIParent); Page:SetWidth(200))"), "");
    const auto page = h.frame("Page");
    const auto column = [&] { return html_column(*h.model(), page); };

    // A non-floating 32-high image between two paragraphs of spacing 4 moves the second 36 down.
    ASSERT_EQ(h.first(R"(Page:SetSpacing(4); Page:SetFont("Fonts/p.ttf", 10)
        Page:SetText('<html><body><p>one</p><img src="a" height="32"/><p align="right">two</p></body></html>'))"),
              "");
    auto regions = column();
    ASSERT_EQ(regions.size(), 3u);
    EXPECT_EQ(regions[0].kind, region::kind::font_string);
    EXPECT_EQ(regions[0].data.anchors, (std::vector<layout::Anchor>{{kFrameTarget, 0, 0, 0, 0}}));
    EXPECT_EQ(regions[0].data.size, (std::array<float, 2>{200, 0}));
    EXPECT_EQ(regions[0].data.font, "Fonts/p.ttf");
    EXPECT_EQ(regions[1].kind, region::kind::texture);
    // Target 1 is the first paragraph. The image hangs from its bottom by the paragraph's spacing
    // of 4.
    EXPECT_EQ(regions[1].data.anchors,
              (std::vector<layout::Anchor>{{1, 0, -4, layout::point::TopLeft, layout::point::BottomLeft}}));
    // The second paragraph is anchored to the first, not to the image between them, so the image's
    // height enters the offset: 4 + 32 = 36.
    EXPECT_EQ(regions[2].data.anchors,
              (std::vector<layout::Anchor>{{1, 0, -36, layout::point::TopLeft, layout::point::BottomLeft}}));
    EXPECT_EQ(regions[2].data.text, "two");
    EXPECT_EQ(regions[2].data.justify.horizontal, justify::Horizontal::Right);
    EXPECT_EQ(regions[0].layer, widget::draw_layer::artwork);

    // A leading image sits at the frame's top; the first paragraph still starts at the top-left.
    // A vertical align word gives the image no anchor; a floating one does not push.
    ASSERT_EQ(h.first(R"(Page:SetText('<html><body><img align="center" height="10"/><p>a</p>'
        .. '<img align="middle" height="50"/><img align="right" height="70"/><p>b</p></body></html>'))"),
              "");
    regions = column();
    ASSERT_EQ(regions.size(), 5u);
    // Nothing stands above a leading image, so it is anchored to the frame itself. Its height of
    // 10 does not push the first paragraph, whose offset below is 0.
    EXPECT_EQ(regions[0].data.anchors, (std::vector<layout::Anchor>{{kFrameTarget, 0, 0, 1, 1}}));
    EXPECT_EQ(regions[1].data.anchors, (std::vector<layout::Anchor>{{kFrameTarget, 0, 0, 0, 0}}));
    // Even without an anchor this image counts towards the text flow: its 50 plus the spacing of 4
    // give the -54 of both entries after it.
    EXPECT_TRUE(regions[2].data.anchors.empty());
    EXPECT_EQ(regions[3].data.anchors, (std::vector<layout::Anchor>{{2, 0, -54, 2, 8}}));
    // The right-aligned image of height 70 adds nothing, so the paragraph has the same -54 as that
    // image, measured from the paragraph at position 2.
    EXPECT_EQ(regions[4].data.anchors, (std::vector<layout::Anchor>{{2, 0, -54, 0, 6}}));

    // An image without a height asks the size probe; an unknown texture does not move the text.
    h.model()->texture_size_probe = [](std::string_view path) -> std::optional<std::pair<uint32_t, uint32_t>> {
        if (path == "known") return std::pair<uint32_t, uint32_t>{8, 24};
        return std::nullopt;
    };
    ASSERT_EQ(h.first(R"(Page:SetText('<html><body><p>a</p><img src="known"/><p>b</p><img src="unknown"/><p>c</p></body></html>'))"),
              "");
    regions = column();
    ASSERT_EQ(regions.size(), 5u);
    // The spacing of 4 plus the probe's height of 24 gives 28.
    EXPECT_EQ(regions[2].data.anchors[0].y, -28.0f);
    // With no size from the probe the image adds no height, and the spacing of 4 remains.
    EXPECT_EQ(regions[4].data.anchors[0].y, -4.0f);

    // nil gives one empty paragraph, a number its shortest text; links follow the frame's format.
    const std::pair<const char*, const char*> texts[] = {
        {"Page:SetText(nil)", ""},
        {"Page:SetText(5)", "5"},
        {"Page:SetText(0.1)", "0.1"},
        {"Page:SetText('plain |cffff0000red|r')", "plain |cffff0000red|r"},
        {R"(Page:SetHyperlinkFormat('[%s]'); Page:SetText('<html><body><p><a href="item:12">Sword</a></p></body></html>'))",
         "[item:12]"},
    };
    for (const auto& [code, expected] : texts) {
        ASSERT_EQ(h.first(code), "") << code;
        regions = column();
        ASSERT_EQ(regions.size(), 1u) << code;
        // A format with one %s receives the link target first, so '[%s]' shows item:12 and the
        // link's text Sword is left out.
        EXPECT_EQ(regions[0].data.text, expected) << code;
    }
}

TEST(SimpleHtmlFrameTest, AnAxisWithoutAJustificationBitIsCentredAndUnknown) {
    struct Case {
        const char* setup;
        const char* markup;
        uint32_t bits;  // as GetJustifyH and GetJustifyV read them
        justify::Justify drawn;
    };
    using H = justify::Horizontal;
    using V = justify::Vertical;
    // In the third row align="top" leaves no horizontal bit, so just kMiddle remains and the text
    // is drawn centred. In the fifth, SetJustifyV('LEFT') leaves no vertical bit, and that axis is
    // drawn as Middle. In the last, the RIGHT stored by SetJustifyV gives way to the markup's
    // center.
    const Case cases[] = {
        {"", "<p>a</p>", justify::kLeft | justify::kMiddle, {H::Left, V::Middle}},
        {"", "<p align=\"right\">a</p>", justify::kRight | justify::kMiddle, {H::Right, V::Middle}},
        {"", "<p align=\"top\">a</p>", justify::kMiddle, {H::Center, V::Middle}},
        {"Page:SetJustifyV('BOTTOM')", "<p align=\"bottom\">a</p>", justify::kBottom, {H::Center, V::Bottom}},
        {"Page:SetJustifyV('LEFT')", "<p>a</p>", justify::kLeft, {H::Left, V::Middle}},
        {"Page:SetJustifyV('TOP') Page:SetJustifyV('RIGHT')", "<p align=\"center\">a</p>", justify::kCenter,
         {H::Center, V::Middle}},
    };
    for (const Case& c : cases) {
        HtmlHost h;
        ASSERT_EQ(h.first(std::string(R"(CreateFrame("SimpleHTML", "Page", UIParent) )") + c.setup +
                          " Page:SetText('<html><body>" + c.markup + "</body></html>')"),
                  "")
            << c.markup;
        const auto page = h.frame("Page");
        const auto regions = html_column(*h.model(), page);
        ASSERT_EQ(regions.size(), 1u) << c.markup;
        // The bits keep the gap that the drawn value hides: a missing axis has no bit here, yet
        // the drawn pair needs a value for both.
        EXPECT_EQ(regions[0].data.justify_bits(), c.bits) << c.setup << " " << c.markup;
        EXPECT_EQ(regions[0].data.justify, c.drawn) << c.setup << " " << c.markup;
    }
}

TEST(SimpleHtmlFrameTest, VanishedFrameStopsQuietly) {
    HtmlHost h;
    ASSERT_EQ(h.first(R"(CreateFrame("SimpleHTML", "Page", UIParent); Page:SetText("<html><body><p>a</p></body></html>"))"),
              "");
    auto model = h.model();
    const auto page = *model->arena.lookup("Page");
    // A copy, because set_text replaces the state's list and the old handles are needed at the
    // end.
    const auto old = simplehtml::find_state(*model, page)->regions;
    model->arena.destroy(page);
    // The state outlives the arena's frame, so it can still be found after this call. set_text
    // reports success, but no region is made for the dead frame, and the list ends empty.
    EXPECT_TRUE(simplehtml::set_text(*model, page, "<html><body><p>b</p><img/></body></html>"));
    EXPECT_TRUE(simplehtml::find_state(*model, page)->regions.empty());
    for (const auto region : old) EXPECT_FALSE(model->arena.is_live(region));
}

TEST(SimpleHtmlFrameTest, HeaderFallbackAndWarnings) {
    HtmlHost h;
    ASSERT_EQ(h.first(R"(CreateFrame("SimpleHTML", "Page", UIParent)
        Page:SetFont("Fonts/p.ttf", 10); Page:SetTextColor(1, 0, 0); Page:SetSpacing(3)
        Page:SetSpacing("H1", 9); Page:SetTextColor("H2", 0, 1, 0); Page:SetFont("H2", "Fonts/h2.ttf", 16)
        Page:SetJustifyH("RIGHT"))"),
              "");
    h.model()->warnings.clear();
    ASSERT_EQ(h.first(R"(Page:SetText('<html><head/><body><h1>a</h1><h2>b<b>x</b></h2><p>c</p><h4/></body></html>'))"),
              "");
    const auto page = h.frame("Page");
    const auto regions = html_column(*h.model(), page);
    // h1, h2 and p give one region each; head, the nested b and h4 give a warning and no region of
    // their own.
    ASSERT_EQ(regions.size(), 3u);
    // H1 has no font file: the whole paragraph look is used, its spacing too.
    EXPECT_EQ(regions[0].data.font, "Fonts/p.ttf");
    EXPECT_EQ(regions[0].data.text_color, (types::Color{1, 0, 0, 1}));
    EXPECT_EQ(regions[0].data.justify.horizontal, justify::Horizontal::Left);  // the markup decides
    // The gap comes from the block above. H1 fell back to the paragraph look, so the gap under it
    // is 3 and not its own 9.
    EXPECT_EQ(regions[1].data.anchors[0].y, -3.0f);
    EXPECT_EQ(regions[1].data.font, "Fonts/h2.ttf");
    EXPECT_EQ(regions[1].data.font_height, 16.0f);
    EXPECT_EQ(regions[1].data.text_color, (types::Color{0, 1, 0, 1}));
    // H2 has a font file and keeps its own look, whose spacing was never set, so the paragraph
    // follows without a gap.
    EXPECT_EQ(regions[2].data.anchors[0].y, 0.0f);
    EXPECT_EQ(h.model()->warnings,
              (std::vector<std::string>{"Frame Page: Unknown element type: head (expected BODY)",
                                        "Frame Page: Unknown element type: b", "Frame Page: Unknown element type: h4"}));
}

TEST(SimpleHtmlFrameTest, FontObjectReachesTheColumn) {
    HtmlHost h;
    h.add_font_object("BigFont", font::FontObject{.font = "Fonts/big.ttf", .height = 20.0f,
                                                  .color = types::Color{0, 0, 1, 1}});
    // The empty file name in SetFont keeps the font object's file and sets just the height, so H1
    // owns its 5 and still takes file and colour from BigFont.
    ASSERT_EQ(h.first(R"(CreateFrame("SimpleHTML", "Page", UIParent)
        Page:SetFontObject("H1", "BigFont"); Page:SetFont("H1", "", 5)
        Page:SetText('<html><body><h1>a</h1></body></html>'))"),
              "");
    auto model = h.model();
    const auto page = *model->arena.lookup("Page");
    const auto region = simplehtml::find_state(*model, page)->regions.at(0);
    {
        const types::RegionData& data = model->region_data[region];
        EXPECT_EQ(data.font_object, "BigFont");
        EXPECT_EQ(data.font, "Fonts/big.ttf");
        EXPECT_EQ(data.font_height, 5.0f);
        EXPECT_EQ(data.text_color, (types::Color{0, 0, 1, 1}));
    }
    // A later change of the font object reaches the parts H1 did not set itself.
    auto& object = model->font_objects.at(font::font_key("BigFont"));
    // The object is edited in place, and propagate is then called with its name to carry the
    // change to the region.
    object.color = types::Color{0, 1, 0, 1};
    object.height = 40.0f;
    font::propagate(*model, "BigFont");
    const types::RegionData& data = model->region_data[region];
    EXPECT_EQ(data.text_color, (types::Color{0, 1, 0, 1}));
    // The object's new height of 40 stops at H1's own 5, while the colour, which H1 never set,
    // goes through.
    EXPECT_EQ(data.font_height, 5.0f);
}

TEST(SimpleHtmlFrameTest, ReusedRegionsEqualAFreshLayout) {
    // The texts differ in length, in the order of images and text and in heading levels, and
    // include plain words and an empty body. Running them in pairs makes columns grow, shrink and
    // change kind, 6 x 6 = 36 times in all.
    const char* texts[] = {
        "<html><body><p>a</p><img src='x' height='5'/><h1>b</h1></body></html>",
        "<html><body><img src='y' width='3' height='4'/><img align='right'/><p>c</p></body></html>",
        "plain words",
        "<html><body><p>1</p><p>2</p><p>3</p><p>4</p><h2>5</h2></body></html>",
        "<html><body></body></html>",
        "<html><body><h3 align='center'>z</h3><img src='q'/></body></html>",
    };
    for (const char* before : texts) {
        for (const char* after : texts) {
            HtmlHost h;
            // Both frames get the same width, font and spacing, so a difference between their
            // columns points to the reuse.
            ASSERT_EQ(h.first(R"(CreateFrame("SimpleHTML", "Used", UIParent); CreateFrame("SimpleHTML", "Fresh", UIParent)
                for _, f in ipairs({Used, Fresh}) do f:SetWidth(50); f:SetFont("Fonts/p.ttf", 9); f:SetSpacing(2) end)"),
                      "");
            auto model = h.model();
            const auto used = *model->arena.lookup("Used");
            const auto fresh = *model->arena.lookup("Fresh");
            simplehtml::set_text(*model, used, before);
            const auto first = simplehtml::find_state(*model, used)->regions;
            simplehtml::set_text(*model, used, after);
            simplehtml::set_text(*model, fresh, after);
            EXPECT_EQ(html_column(*model, used), html_column(*model, fresh)) << before << " then " << after;
            // Every region of the first call is either in the new column or gone.
            const auto& now = simplehtml::find_state(*model, used)->regions;
            for (const auto region : first) {
                const bool kept = std::find(now.begin(), now.end(), region) != now.end();
                EXPECT_EQ(model->arena.is_live(region), kept) << before << " then " << after;
            }
            // Within each kind the draw order follows the column, as in a fresh layout.
            uint32_t last[2] = {0, 0};
            // The first region of a kind has nothing to be compared with, and its order may be 0,
            // so a flag marks it rather than the stored order.
            bool seen[2] = {false, false};
            for (const auto region : now) {
                const widget::Region* record = model->arena.region(region);
                // Textures and font strings are tracked apart, as the order is checked within a
                // kind and not between them.
                const size_t k = record->kind == region::kind::texture ? 0 : 1;
                if (seen[k]) {
                    EXPECT_GT(record->order, last[k]) << before << " then " << after;
                }
                seen[k] = true;
                last[k] = record->order;
            }
        }
    }
}

TEST(SimpleHtmlFrameTest, LayoutPassPlacesTheColumn) {
    HtmlHost h;
    ASSERT_EQ(h.first(R"(CreateFrame("SimpleHTML", "Page", UIParent)
        Page:SetWidth(120); Page:SetHeight(300); Page:SetPoint("TOPLEFT", UIParent, "TOPLEFT", 10, -20)
        Page:SetSpacing(5)
        Page:SetText('<html><body><p>a</p><img src="x" width="16" height="16"/><p>b</p></body></html>'))"),
              "");
    h.host.resolve_layout();
    const auto rects = [&] {
        auto model = h.model();
        std::vector<layout::Rect> out;
        for (const auto region : simplehtml::find_state(*model, *model->arena.lookup("Page"))->regions) {
            out.push_back(model->region_rects[region]);
        }
        return out;
    };
    const auto first = rects();
    ASSERT_EQ(first.size(), 3u);
    // The image hangs 5 below the first paragraph; the second paragraph 21 below it.
    EXPECT_EQ(first[1].top, first[0].bottom - 5);
    // The spacing of 5 plus the image height of 16 gives 21, measured from the first paragraph's
    // bottom.
    EXPECT_EQ(first[2].top, first[0].bottom - 21);
    EXPECT_EQ(first[0].left, 10.0f);
    // Laying the same text out again over the reused regions gives the same rectangles.
    ASSERT_EQ(h.first(R"(Page:SetText('<html><body><p>a</p><img src="x" width="16" height="16"/><p>b</p></body></html>'))"),
              "");
    h.host.resolve_layout();
    EXPECT_EQ(rects(), first);
    // A new shape over the reused font strings moves them.
    ASSERT_EQ(h.first(R"(Page:SetText('<html><body><p>a</p><p>b</p></body></html>'))"), "");
    h.host.resolve_layout();
    const auto second = rects();
    ASSERT_EQ(second.size(), 2u);
    EXPECT_EQ(second[0], first[0]);
    // With the image gone its 16 drops out, and the second paragraph rises to the plain spacing of
    // 5.
    EXPECT_EQ(second[1].top, first[0].bottom - 5);
}

TEST(SimpleHtmlFrameTest, ManyCallsStayBounded) {
    HtmlHost h;
    ASSERT_EQ(h.first(R"(CreateFrame("SimpleHTML", "Page", UIParent)
        Page:CreateTexture("Own")
        local a = '<html><body><p>a</p><img/><p>b</p><img/><p>c</p></body></html>'
        for i = 1, 2000 do Page:SetText(a) end)"),
              "");
    const auto page = h.frame("Page");
    {
        // 10,000 regions were laid out with the same shape: the first call's five serve them all.
        auto model = h.model();
        const widget::Frame* frame = model->arena.frame(page);
        // One script texture + five column regions = 6. A counter that grew with each laid-out
        // region would stand at 10,001.
        EXPECT_EQ(frame->region_counter, 6u);
        EXPECT_EQ(frame->regions.size(), 6u);
    }
    // A column that keeps changing shape creates and frees regions, but its orders stay compact
    // (below the draw key's sub-level bits) and the script's own texture keeps drawing first.
    ASSERT_EQ(h.first(R"(
        local a = '<html><body><p>a</p><img/><p>b</p><img/><p>c</p></body></html>'
        local b = '<html><body><p>1</p><p>2</p><p>3</p><p>4</p><p>5</p><p>6</p></body></html>'
        for i = 1, 3000 do Page:SetText(i % 2 == 0 and a or b) end)"),
              "");
    auto model = h.model();
    const widget::Frame* frame = model->arena.frame(page);
    // Going from a to b needs at least 3 more font strings and going back 2 new textures, so 1,500
    // rounds hand out some 7,500 regions. A counter that never came down would pass 4096.
    EXPECT_LT(frame->region_counter, 4096u);
    // The loop ends on i = 3000, which is even, so the last text is a: five regions plus the
    // script's texture.
    EXPECT_EQ(frame->regions.size(), 6u);
    // Freed regions must give up their ids too, or the table would grow with each change of shape.
    EXPECT_LE(model->region_ids.size(), 8u);
    uint32_t highest = 0;
    for (const auto region : frame->regions) highest = std::max(highest, model->arena.region(region)->order);
    // The counter alone would not show an old region left with a high order, so the live orders
    // are checked as well.
    EXPECT_LT(highest, 4096u);
    // The texture was created before the column, and keeping the orders compact must not move it
    // behind the column's regions.
    EXPECT_EQ(model->arena.region(frame->regions.front())->order, 0u);  // the script's texture
    const auto column = html_column(*model, page);
    ASSERT_EQ(column.size(), 5u);
    EXPECT_EQ(column[4].data.text, "c");
}

}  // namespace
}  // namespace quarnel_ui::script::testing

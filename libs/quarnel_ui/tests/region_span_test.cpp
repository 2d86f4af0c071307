// The size a region reports for itself, and the render probes behind a texture's natural size.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <optional>
#include <string>

#include "quarnel_ui/script.hpp"
#include "quarnel_ui/script/model.hpp"
#include "quarnel_ui/script/object/settle.hpp"
#include "quarnel_ui/script/region.hpp"
#include "quarnel_ui/script/surface.hpp"
#include "region_fixture.hpp"

namespace quarnel_ui::script::testing {
namespace {

using Span = std::pair<float, float>;
// NaN equals nothing, itself included, so a result that may hold it has to be checked with
// std::isnan instead of a pair comparison.
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

// One row of the table below. The rows fill the members by position, so a member added in the
// middle or moved shifts the meaning of each row.
struct SpanCase {
    const char* what;
    uint8_t kind;
    // When false, no record is stored at all, and the row's other settings go unused: the first
    // row names a size of 5 by 5 and still expects 0 by 0.
    bool record = true;
    std::optional<std::array<float, 2>> size{};
    bool solid = false;
    std::optional<std::string> texture{};
    std::optional<std::string> text{};
    std::optional<Span> measured{};  // stored under the region's current key
    bool stale_measure = false;      // stored under another key
    Span expected{};
};

// A size of 0 on an axis means unset, and each kind fills it differently. A solid texture set to
// 32 by 0 gives 32 by 8. A title region stays at 0.5 by 0. A font string is raised to at least 1
// once its size is known: a measured width of 0.25 becomes 1, beside a set height of 30. With text
// but no valid measurement it reports 0 by 0, not 1 by 1.
TEST(RegionSpan, SizesByKind) {
    const SpanCase cases[] = {
        {"texture without record", region::kind::texture, false, std::array{5.0f, 5.0f}, false, {}, {}, {}, false, {0, 0}},
        {"font string without record", region::kind::font_string, false, {}, false, {}, {}, {}, false, {0, 0}},
        {"texture set size", region::kind::texture, true, std::array{20.0f, 10.0f}, true, {}, {}, {}, false, {20, 10}},
        {"solid fill fills an unset axis", region::kind::texture, true, std::array{32.0f, 0.0f}, true, {}, {}, {}, false, {32, 8}},
        {"file without size probe", region::kind::texture, true, {}, false, "Interface\\Sized", {}, {}, false, {0, 0}},
        {"texture nothing", region::kind::texture, true, {}, false, {}, {}, {}, false, {0, 0}},
        {"title keeps its set size", region::kind::title, true, std::array{0.5f, 0.0f}, true, {}, {}, {}, false, {0.5f, 0}},
        {"font string small width", region::kind::font_string, true, std::array{0.5f, 0.0f}, false, {}, {}, {}, false, {1, 1}},
        {"font string without text", region::kind::font_string, true, {}, false, {}, {}, Span{50, 12}, false, {1, 1}},
        {"font string empty text", region::kind::font_string, true, {}, false, {}, "", {}, false, {1, 1}},
        {"font string unmeasured", region::kind::font_string, true, {}, false, {}, "Hello", {}, false, {0, 0}},
        {"font string stale measurement", region::kind::font_string, true, {}, false, {}, "Hello", Span{40, 12}, true, {0, 0}},
        {"font string measured", region::kind::font_string, true, std::array{0.0f, 30.0f}, false, {}, "Hello", Span{0.25f, 12}, false, {1, 30}},
    };
    for (const SpanCase& c : cases) {
        // Each case gets a bare model without a host, so no size probe is installed and a file
        // texture has no natural size to report.
        model::Model model;
        const auto frame = model.arena.create(widget::FrameKind::Frame, std::nullopt, std::nullopt);
        model.arena.frame_mut(frame)->effective_scale = 2.0f;
        const auto region = *model.arena.create_region(frame, c.kind, widget::draw_layer::artwork, 0);
        if (c.record) {
            auto& data = model.region_data[region];
            data.size = c.size;
            if (c.solid) data.solid_color = types::Color{};
            data.texture = c.texture;
            data.text = c.text;
            if (c.measured) {
                const std::string_view text = c.text ? std::string_view(*c.text) : std::string_view{};
                // The key depends on the scale as well as the text. The frame's effective scale is
                // 2, so a key made with 2 matches, while one made with 1 stands for a measurement
                // taken before a scale change and must be ignored.
                const uint64_t key = data.measure_key_of(text, c.stale_measure ? 1.0f : 2.0f);
                data.measured = types::TextMeasurement{key, c.measured->first, c.measured->second, 0};
            }
        }
        EXPECT_EQ(region::virtual_span(model, region), c.expected) << c.what;
    }
}

// NaN is not 0, so the axis counts as set and is not filled in. For the font string the minimum
// then turns it into 1, while the texture has no minimum and passes NaN on. The other axis is 0
// and is filled as usual: 1 for the font string, 8 for the solid texture.
TEST(RegionSpan, NanSizeCountsAsSet) {
    model::Model model;
    const auto frame = model.arena.create(widget::FrameKind::Frame, std::nullopt, std::nullopt);
    const auto text = *model.arena.create_region(frame, region::kind::font_string, 0, 0);
    const auto tex = *model.arena.create_region(frame, region::kind::texture, 0, 0);
    model.region_data[text].size = std::array{kNaN, 0.0f};
    model.region_data[tex].size = std::array{kNaN, 0.0f};
    model.region_data[tex].solid_color = types::Color{};
    EXPECT_EQ(region::virtual_span(model, text), (Span{1, 1}));
    const Span tex_span = region::virtual_span(model, tex);
    EXPECT_TRUE(std::isnan(tex_span.first));
    EXPECT_EQ(tex_span.second, 8.0f);
}

// The probe fills just the axes left unset: with a size of 0 by 16 the width comes from the file
// (64) and the set height of 16 wins over the file's 32. When the probe does not know the file,
// the unset width stays 0.
TEST(RegionSpan, TextureSizeProbeGivesTheNaturalSize) {
    ObjectHost h;
    std::string asked;
    h.host.set_texture_size_probe([&asked](std::string_view path) -> std::optional<std::pair<uint32_t, uint32_t>> {
        asked = std::string(path);
        if (path == "Unknown") return std::nullopt;
        return std::pair<uint32_t, uint32_t>{64, 32};
    });
    auto model = h.model();
    const auto frame = model->arena.create(widget::FrameKind::Frame, std::nullopt, std::nullopt);
    const auto tex = *model->arena.create_region(frame, region::kind::texture, 0, 0);
    model->region_data[tex].texture = "Interface\\Sized";
    EXPECT_EQ(region::virtual_span(*model, tex), (Span{64, 32}));
    EXPECT_EQ(asked, "Interface\\Sized");
    model->region_data[tex].size = std::array{0.0f, 16.0f};
    EXPECT_EQ(region::virtual_span(*model, tex), (Span{64, 16}));
    model->region_data[tex].texture = "Unknown";
    EXPECT_EQ(region::virtual_span(*model, tex), (Span{0, 16}));
}

// A texture anchored by one point with no set size takes its file's size only from the probe.
TEST(RegionSpan, LayoutPlacesAFileTextureBySizeProbe) {
    // The same layout is run without and then with the probe, each time in a fresh host, so that
    // nothing placed in one run carries over to the other.
    for (const bool with_probe : {false, true}) {
        RegionHost h;
        if (with_probe) {
            h.host.set_texture_size_probe([](std::string_view) -> std::optional<std::pair<uint32_t, uint32_t>> {
                return std::pair<uint32_t, uint32_t>{64, 32};
            });
        }
        // The icon shares the frame's bottom left corner at (10, 20). With a probed size of 64 by
        // 32 its rect runs from 10 to 74 across and from 20 to 52 upwards.
        ASSERT_EQ(h.first("local f = CreateFrame('Frame', 'Placed'); f:SetWidth(200); f:SetHeight(100); "
                          "f:SetPoint('BOTTOMLEFT', nil, 'BOTTOMLEFT', 10, 20); "
                          "Icon = f:CreateTexture(); Icon:SetPoint('BOTTOMLEFT', f, 'BOTTOMLEFT', 0, 0); return 1"),
                  "1");
        const auto icon = h.region("Icon");
        h.model()->region_data[*icon].texture = "Interface\\Icons\\Sized";
        // The file was written straight into the record, not through a setter, so the layout has
        // to be marked as changed by hand before it is settled.
        h.model()->touch_layout();
        // settle works through the Lua state, so the model is borrowed again after it and not held
        // across the call.
        object::layout_methods::settle(h.L());
        auto model = h.model();
        // Without a size on either axis the one point cannot place it at all.
        if (!with_probe) {
            EXPECT_FALSE(model->region_rects.contains(*icon));
            continue;
        }
        ASSERT_TRUE(model->region_rects.contains(*icon));
        const layout::Rect rect = model->region_rects.at(*icon);
        EXPECT_EQ(rect.right - rect.left, 64.0f);
        EXPECT_EQ(rect.top - rect.bottom, 32.0f);
        EXPECT_EQ(rect.left, 10.0f);
        EXPECT_EQ(rect.bottom, 20.0f);
    }
}

// The rows run in order on one icon, and each starts from the fill the row before left behind.
// There is no touch_layout here: each setter has to mark the layout itself, or settle would leave
// the old rect in place and the size check would fail.
TEST(RegionSpan, EveryFillSetterMovesARegionSizedByItsFill) {
    RegionHost h;
    h.host.set_texture_size_probe([](std::string_view path) -> std::optional<std::pair<uint32_t, uint32_t>> {
        if (path == "a") return std::pair<uint32_t, uint32_t>{64, 32};
        if (path == "b") return std::pair<uint32_t, uint32_t>{16, 8};
        return std::nullopt;
    });
    ASSERT_EQ(h.first("local f = CreateFrame('Frame', 'Placed'); f:SetWidth(200); f:SetHeight(100); "
                      "f:SetPoint('BOTTOMLEFT', nil, 'BOTTOMLEFT', 10, 20); "
                      "Icon = f:CreateTexture('PlacedIcon'); Icon:SetPoint('BOTTOMLEFT', f, 'BOTTOMLEFT', 0, 0); "
                      "Icon:SetTexture('a'); return 1"),
              "1");
    const auto icon = h.region("Icon");
    ASSERT_TRUE(icon.has_value());
    const struct {
        const char* call;
        std::optional<Span> size;  // none: the one point cannot place the region at all
    } cases[] = {
        {"", Span{64, 32}},
        {"SetPortraitToTexture('PlacedIcon', 'b')", Span{16, 8}},
        {"SetPortraitTexture(Icon, 'player')", std::nullopt},
        {"SetPortraitToTexture('PlacedIcon', 'a')", Span{64, 32}},
        {"Icon:SetTexture(1, 1, 1)", Span{8, 8}},
        {"SetPortraitToTexture('PlacedIcon', 'b')", Span{8, 8}},  // the solid colour still decides
    };
    for (const auto& c : cases) {
        ASSERT_EQ(h.all(c.call), "") << c.call;
        object::layout_methods::settle(h.L());
        auto model = h.model();
        // A region that can no longer be placed must lose its rect. After the portrait call, the
        // 16 by 8 rect of the row before may not linger.
        const auto rect = model->region_rects.find(*icon);
        if (!c.size) {
            EXPECT_EQ(rect, model->region_rects.end()) << c.call;
            continue;
        }
        ASSERT_NE(rect, model->region_rects.end()) << c.call;
        EXPECT_EQ(Span(rect->second.right - rect->second.left, rect->second.top - rect->second.bottom), *c.size)
            << c.call;
    }
}

// Without probes a texture or font counts as existing, but its size is unknown. Once set, a
// probe's answer is used as it is.
TEST(RegionSpan, ProbesFallBackAndAreReplacedAtOnce) {
    ObjectHost h;
    {
        auto model = h.model();
        EXPECT_TRUE(surface::texture_exists(*model, "anything"));
        EXPECT_TRUE(surface::font_exists(*model, "anything"));
        EXPECT_EQ(surface::texture_size(*model, "anything"), std::nullopt);
    }
    auto first = std::make_shared<int>(0);
    std::weak_ptr<int> first_alive = first;
    // The pointer is moved into the probe, which makes the probe its sole owner. The weak pointer
    // then expires exactly when the host lets go of the probe, showing that replacing it destroys
    // the old one at once.
    h.host.set_texture_probe([held = std::move(first)](std::string_view) { return false; });
    h.host.set_font_probe([](std::string_view path) { return path == "Fonts\\Known.ttf"; });
    {
        auto model = h.model();
        EXPECT_FALSE(surface::texture_exists(*model, "anything"));
        EXPECT_TRUE(surface::font_exists(*model, "Fonts\\Known.ttf"));
        EXPECT_FALSE(surface::font_exists(*model, "Fonts\\Other.ttf"));
    }
    EXPECT_FALSE(first_alive.expired());
    h.host.set_texture_probe([](std::string_view) { return true; });
    EXPECT_TRUE(first_alive.expired());
    EXPECT_TRUE(surface::texture_exists(*h.model(), "anything"));
}

// The set width of 12 is kept, and the unset height becomes 1 because the font string has no text.
// After the free, the global still holds the wrapper, so the second call reaches the region lookup
// and fails there.
TEST(RegionSpan, MeasuredWidthAndHeightThroughTheWrapper) {
    RegionHost h;
    ASSERT_EQ(h.first("local f = CreateFrame('Frame'); Text = f:CreateFontString(); return 1"), "1");
    const auto text = h.region("Text");
    h.model()->region_data[*text].size = std::array{12.0f, 0.0f};
    lua_State* L = h.L();
    lua_getfield(L, LUA_GLOBALSINDEX, "Text");
    const auto span = region::measured_wh(L, -1);
    lua_pop(L, 1);
    ASSERT_TRUE(span);
    EXPECT_EQ(*span, (Span{12, 1}));
    region::free_region(*h.model(), *text);
    lua_getfield(L, LUA_GLOBALSINDEX, "Text");
    EXPECT_EQ(region::measured_wh(L, -1).error().message, "stale or invalid region handle");
    lua_pop(L, 1);
}

}  // namespace
}  // namespace quarnel_ui::script::testing

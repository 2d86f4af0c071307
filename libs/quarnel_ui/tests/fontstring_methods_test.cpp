// The font string's own methods run as snippets on a real font string: text in and out,
// justification words, the non-space-wrap flag, the text height and the natural width with and
// without a measurer.
#include <gtest/gtest.h>
#include <lua.hpp>

#include <algorithm>
#include <memory>
#include <optional>
#include <string>

#include "quarnel_ui/script/extract.hpp"
#include "quarnel_ui/script/measure.hpp"
#include "quarnel_ui/script/measure/host.hpp"
#include "quarnel_ui/script/region.hpp"
#include "quarnel_ui/script/region/text.hpp"
#include "text_widget_fixture.hpp"

namespace quarnel_ui::script {
namespace {

using types::RegionData;
using widget::RegionHandle;

// Ten units per byte at scale 1, one row of 12; counts its calls.
struct FixedAdvance : measure::TextMeasure {
    int calls = 0;
    measure::TextSize measure(const types::MeasureRequest& request) override {
        ++calls;
        const float width = float(request.text.size()) * 10.0f;
        // The values are width, row height and single-line width, and GetStringWidth answers the
        // last. "abcd" gives 4 * 10 = 40. Scale plays no part in the sum, so a new measurement
        // after a change of scale shows up in calls alone.
        return {width, 12.0f, width};
    }
    measure::EditBoxAdvances editbox_advances(const types::EditBoxAdvanceRequest&) override { return {}; }
};

class FontStringMethods : public ::testing::Test {
protected:
    testing::TextWidgetHost host;

    void SetUp() override {
        // S is created without a name, so the snippet keeps it in a global for later snippets and
        // for handle(). The returned 1 proves that the snippet ran to its end.
        ASSERT_EQ(host.first("P = CreateFrame('Frame', 'Panel') S = P:CreateFontString() return 1"), "1");
    }

    // Pushes the global, reads the region handle from it and pops it again, which leaves the stack
    // as it was. If the value is no region, the test is marked as failed but goes on with an empty
    // handle.
    RegionHandle handle(const char* name = "S") {
        lua_State* L = host.L();
        lua_getglobal(L, name);
        auto region = region::region_handle_of(L, -1);
        lua_pop(L, 1);
        EXPECT_TRUE(region.has_value());
        return region.value_or(RegionHandle{});
    }

    // Returns a copy, so it has to be fetched again after a change. The handle is looked up before
    // the model is held, and a string without a record reads as a default one.
    RegionData record() {
        const RegionHandle region = handle();
        auto model = host.model();
        auto found = model->region_data.find(region);
        return found == model->region_data.end() ? RegionData{} : found->second;
    }

    // Whether the font string is on the list of regions to measure again.
    bool marked() {
        const RegionHandle region = handle();
        auto model = host.model();
        if (!model->stale_measures) return true;  // no list: every text region counts
        return std::ranges::find(*model->stale_measures, region) != model->stale_measures->end();
    }

    // An empty list is not the same as none: without a list marked() answers true for every
    // region, and a check that nothing was marked could not succeed.
    void clear_marks() { host.model()->stale_measures = std::vector<RegionHandle>{}; }
};

TEST_F(FontStringMethods, SnippetTable) {
    struct Case {
        const char* code;
        const char* expected;
    };
    // SetText stores text, so 12.5 reads back as "12.5", while '', nil and no argument read back
    // as nil. The invalid byte 255 becomes U+FFFD, whose UTF-8 bytes are 239, 191 and 189. A word
    // of the other axis clears the axis it is given to: SetJustifyH('TOP') leaves UNKNOWN there
    // and does not touch the vertical one. In SetNonSpaceWrap false turns the flag off, while nil,
    // no argument and 0 turn it on.
    const Case cases[] = {
        {"return S:GetText(), S:GetJustifyH(), S:GetJustifyV(), S:CanNonSpaceWrap()", "nil,CENTER,MIDDLE,1"},
        {"S:SetText('') return S:GetText()", "nil"},
        {"S:SetText(12.5) return S:GetText()", "12.5"},
        {"S:SetText('abc') S:SetText() return S:GetText()", "nil"},
        {"S:SetText('abc') S:SetText(nil) return S:GetText()", "nil"},
        {"S:SetText('a\\255b') return S:GetText() == 'a\\239\\191\\189b'", "true"},
        {"S:SetJustifyH('right') return S:GetJustifyH(), S:GetJustifyV()", "RIGHT,MIDDLE"},
        {"S:SetJustifyH('TOP') return S:GetJustifyH(), S:GetJustifyV()", "UNKNOWN,MIDDLE"},
        {"S:SetJustifyH('TOP') S:SetJustifyH('left') return S:GetJustifyH()", "LEFT"},
        {"S:SetJustifyV('bottom') return S:GetJustifyV()", "BOTTOM"},
        {"S:SetJustifyV('Center') return S:GetJustifyH(), S:GetJustifyV()", "CENTER,UNKNOWN"},
        {"S:SetNonSpaceWrap(false) return S:CanNonSpaceWrap()", "nil"},
        {"S:SetNonSpaceWrap(false) S:SetNonSpaceWrap(nil) return S:CanNonSpaceWrap()", "1"},
        {"S:SetNonSpaceWrap(false) S:SetNonSpaceWrap() return S:CanNonSpaceWrap()", "1"},
        {"S:SetNonSpaceWrap(0) return S:CanNonSpaceWrap()", "1"},
        {"return S:GetStringWidth()", "0"},
    };
    for (const Case& c : cases) {
        testing::TextWidgetHost fresh;
        ASSERT_EQ(fresh.first("P = CreateFrame('Frame') S = P:CreateFontString() return 1"), "1");
        EXPECT_EQ(fresh.all(c.code), c.expected) << c.code;
    }
}

// Each call raises the error of the first step that fails: the word's conversion, then the
// receiver (G is a freed font string, P a frame), then the word's reading.
TEST_F(FontStringMethods, BadArgumentsRaiseAndChangeNothing) {
    struct Case {
        const char* code;
        const char* error;  // the start of the error's text
    };
    // The freed G shows the order: {} fails in the conversion as argument #2, while 'up' converts
    // and so meets the stale handle before the word is read. On the live S, the number 3 converts
    // to '3' and gets the usage error.
    const Case cases[] = {
        {"S:SetJustifyH('up')", "error: runtime error: Usage: <FontString>:SetJustifyH(\"justify\")"},
        {"S:SetJustifyH(' LEFT')", "error: runtime error: Usage: <FontString>:SetJustifyH(\"justify\")"},
        {"S:SetJustifyV(3)", "error: runtime error: Usage: <FontString>:SetJustifyV(\"justify\")"},
        {"S:SetJustifyH({})", "error: runtime error: bad argument #2"},
        {"S:SetText(true)", "error:"},
        {"S:SetText({})", "error:"},
        {"S:SetTextHeight('tall')", "error: runtime error: bad argument #2"},
        {"S:SetTextHeight()", "error: runtime error: bad argument #2"},
        {"S.SetText({}, 'x')", "error: runtime error: not a quarnel frame/region object (missing T[0] identity)"},
        {"S.GetText(P)", "error: runtime error: stale or invalid region handle"},
        {"S.SetJustifyH(P, 'up')", "error: runtime error: stale or invalid region handle"},
        {"S.SetJustifyV(P, true)", "error: runtime error: bad argument #2"},
        {"G:SetJustifyH('LEFT')", "error: runtime error: stale or invalid region handle"},
        {"G:SetJustifyH('up')", "error: runtime error: stale or invalid region handle"},
        {"G:SetJustifyV('sideways')", "error: runtime error: stale or invalid region handle"},
        {"G:SetJustifyH({})", "error: runtime error: bad argument #2"},
        {"G:SetJustifyV()", "error: runtime error: bad argument #2"},
        {"S.SetText(5, 'x')", "error:"},
    };
    ASSERT_EQ(host.first("S:SetText('kept') S:SetJustifyH('RIGHT') G = P:CreateFontString() return 1"), "1");
    const RegionHandle gone = handle("G");  // resolved before the model is borrowed
    // The region is freed, but the Lua table G keeps its identity, so calls on it get as far as
    // the handle check.
    region::free_region(*host.model(), gone);
    for (const Case& c : cases) {
        const std::string got = host.all(c.code);
        EXPECT_EQ(got.substr(0, std::string(c.error).size()), c.error) << c.code << " -> " << got;
    }
    // The rows ran on one host, so a failed call that had changed the text or the horizontal word
    // of S would show here.
    EXPECT_EQ(host.all("return S:GetText(), S:GetJustifyH()"), "kept,RIGHT");
}

TEST_F(FontStringMethods, SetTextAlwaysClearsTheGradientAndMarks) {
    ASSERT_EQ(host.first("S:SetText('ab') S:SetAlphaGradient(0, 1) return 1"), "1");
    // Without this check the one after the second SetText would pass even if no gradient had ever
    // been set.
    ASSERT_TRUE(record().alpha_gradient.has_value());
    clear_marks();
    ASSERT_EQ(host.first("S:SetText('ab') return 1"), "1");  // the same text again
    EXPECT_FALSE(record().alpha_gradient.has_value());
    EXPECT_TRUE(marked());

    clear_marks();
    ASSERT_EQ(host.first("S:SetJustifyH('LEFT') S:SetNonSpaceWrap(false) return 1"), "1");
    EXPECT_FALSE(marked());  // neither enters the measurement
    const RegionData data = record();
    EXPECT_TRUE(data.justify_h_mark);
    EXPECT_FALSE(data.justify_v_mark);

    // '7' has to stay last, since the check after the loop reads the height that remains; it also
    // shows that a numeric string is converted. Zero, negative and infinite heights mark the
    // string too.
    for (const char* height : {"0", "-3", "1/0", "'7'"}) {
        clear_marks();
        ASSERT_EQ(host.first(std::string("S:SetTextHeight(") + height + ") return 1"), "1") << height;
        EXPECT_TRUE(marked()) << height;
    }
    EXPECT_EQ(record().text_height, 7.0f);
}

TEST_F(FontStringMethods, AJustificationSetOnTheStringOutlivesAFontObject) {
    ASSERT_EQ(host.first("F = CreateFont('TopRight') F:SetJustifyV('TOP') F:SetJustifyH('RIGHT') return 1"), "1");
    EXPECT_EQ(host.all("S:SetJustifyV('BOTTOM') S:SetFontObject(F) return S:GetJustifyH(), S:GetJustifyV()"),
              "RIGHT,BOTTOM");
    // The UNKNOWN that 'TOP' leaves on the horizontal axis counts as the string's own setting, so
    // F's RIGHT does not replace it. The vertical axis was never set on T and takes F's TOP.
    EXPECT_EQ(host.all("T = P:CreateFontString() T:SetJustifyH('TOP') T:SetFontObject(F) "
                       "return T:GetJustifyH(), T:GetJustifyV()"),
              "UNKNOWN,TOP");
}

TEST_F(FontStringMethods, AnAxisClearedByAWordOfTheOtherAxisIsDrawnCentred) {
    struct Case {
        const char* code;
        types::JustifyH h;
        types::JustifyV v;
    };
    // What the getters call UNKNOWN reaches the quad as Center or Middle. In the last row 'bottom'
    // clears LEFT, and BOTTOM remains from the call before.
    const Case cases[] = {
        {"S:SetJustifyH('RIGHT') S:SetJustifyV('BOTTOM')", types::JustifyH::Right, types::JustifyV::Bottom},
        {"S:SetJustifyH('RIGHT') S:SetJustifyH('TOP')", types::JustifyH::Center, types::JustifyV::Middle},
        {"S:SetJustifyV('TOP') S:SetJustifyV('LEFT')", types::JustifyH::Center, types::JustifyV::Middle},
        {"S:SetJustifyH('LEFT') S:SetJustifyV('BOTTOM') S:SetJustifyH('bottom')", types::JustifyH::Center,
         types::JustifyV::Bottom},
    };
    for (const Case& c : cases) {
        testing::TextWidgetHost fresh;
        ASSERT_EQ(fresh.first(std::string("P = CreateFrame('Frame') P:SetWidth(100) P:SetHeight(20) "
                                          "P:SetPoint('CENTER', nil) S = P:CreateFontString() "
                                          "S:SetAllPoints(P) S:SetText('words') ") +
                              c.code + " return 1"),
                  "1")
            << c.code;
        // The anchors and sizes set by the snippet are resolved before the quads are taken out.
        fresh.host.resolve();
        std::optional<types::quad::Text> drawn;
        for (const types::ExtractedQuad& quad : fresh.host.extract())
            if (const auto* text = std::get_if<types::quad::Text>(&quad.content)) drawn = *text;
        ASSERT_TRUE(drawn.has_value()) << c.code;
        EXPECT_EQ(drawn->justify_h, c.h) << c.code;
        EXPECT_EQ(drawn->justify_v, c.v) << c.code;
    }
}

TEST_F(FontStringMethods, StringWidthWithoutAMeasurerIsTheCurrentMeasurementOnly) {
    ASSERT_EQ(host.first("S:SetText('hello') return 1"), "1");
    EXPECT_EQ(host.first("return S:GetStringWidth()"), "0");
    {
        auto model = host.model();
        auto pending = measure::fontstrings_needing_measure(*model);
        ASSERT_EQ(pending.size(), 1u);
        // The width 40 and the single-line width 55 differ, so the 55 read below shows which one
        // is answered. The key copied from the pending entry ties the row to the state it was
        // measured for.
        const measure::MeasureRow row{pending[0].region, 40, 12, 55, pending[0].key};
        measure::set_measured_text(*model, std::span<const measure::MeasureRow>(&row, 1));
    }
    EXPECT_EQ(host.first("return S:GetStringWidth()"), "55");  // the single-line width
    EXPECT_EQ(host.first("S:SetText('other') return S:GetStringWidth()"), "0");
    // The stored measurement outlives a change of text: with 'hello' back its key fits again, and
    // 55 returns without a new row.
    EXPECT_EQ(host.first("S:SetText('hello') return S:GetStringWidth()"), "55");
    EXPECT_EQ(host.first("P:SetScale(2) return S:GetStringWidth()"), "0");  // another scale: stale
}

TEST_F(FontStringMethods, StringWidthWithAMeasurerMeasuresAtOnceWhenStale) {
    auto measurer = std::make_shared<FixedAdvance>();
    host.host.set_text_measurer(measurer);
    EXPECT_EQ(host.first("S:SetText('abcd') return S:GetStringWidth()"), "40");
    EXPECT_EQ(host.first("return S:GetStringWidth()"), "40");
    EXPECT_EQ(measurer->calls, 1);  // current: not asked again
    EXPECT_EQ(host.first("S:SetText('abcdef') return S:GetStringWidth()"), "60");
    EXPECT_EQ(measurer->calls, 2);
    // The width stays 6 * 10 = 60 at scale 2, but the stored measurement no longer fits, so the
    // measurer is asked a third time.
    EXPECT_EQ(host.first("P:SetScale(2) return S:GetStringWidth()"), "60");
    EXPECT_EQ(measurer->calls, 3);
}

}  // namespace
}  // namespace quarnel_ui::script

// The widget method probe against a live host, against hosts whose CreateFrame was replaced, and
// the reading of its answer lines.
// The cases name only the fields they set.
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"

#include "quarnel_app/tools/addon_harness/methods.hpp"

#include <gtest/gtest.h>

#include <algorithm>

#include "quarnel_ui/script.hpp"

namespace quarnel_app::addon_harness {
namespace method_probe_tests {

// Asks a newly created script host which widget kinds have which methods, and compares the
// MethodOracle that comes back: a roster of kinds, plus rows that map a method name to the kinds
// having it. Tests that need a host create their own, and the replaced CreateFrame cases create
// one each, so a replacement in one case cannot reach the next. The reading of answer lines and
// the difference between two kind lists are checked as plain functions, without a host.
quarnel_ui::script::UiScript fresh_host() {
    auto host = quarnel_ui::script::UiScript::create();
    EXPECT_TRUE(host.has_value());
    return std::move(*host);
}

bool contains(const Texts& list, std::string_view item) { return std::find(list.begin(), list.end(), item) != list.end(); }

TEST(WidgetMethodProbe, AnswersWhichKindsOfTheLiveInterfaceHaveEachMethod) {
    auto host = fresh_host();
    // Runs the generated chunk by itself first so that a Lua failure shows its message; the check
    // on the oracle below can only say that there was no answer.
    const auto answer = host.eval_string(method_probe::chunk({"Show"}));
    ASSERT_TRUE(answer.has_value()) << answer.error().message;
    const auto oracle = widget_method_kinds(host, {"CreateTexture", "NoSuchMethodAnywhere", "SetText"});
    ASSERT_TRUE(oracle.has_value());

    // The roster keeps the table's order, with the two region kinds last.
    Texts order(WIDGET_KINDS.begin(), WIDGET_KINDS.end());
    order.push_back("Texture");
    order.push_back("FontString");
    Texts in_order;
    for (const auto& kind : order)
        if (contains(oracle->roster, kind)) in_order.push_back(kind);
    // Compares whole lists, so a kind listed twice or a kind outside the known order fails here as
    // well as a wrong order.
    EXPECT_EQ(oracle->roster, in_order);
    // Must stop the test when it fails: the index size() - 2 below would wrap around on a shorter
    // roster.
    ASSERT_GE(oracle->roster.size(), 3u);
    EXPECT_EQ(oracle->roster.front(), "Frame");
    EXPECT_EQ(oracle->roster[oracle->roster.size() - 2], "Texture");
    EXPECT_EQ(oracle->roster.back(), "FontString");

    ASSERT_EQ(oracle->rows.size(), 3u);
    // A name that no kind has still gets its row, with an empty list, so three names asked give
    // three rows.
    EXPECT_EQ(oracle->rows.at("NoSuchMethodAnywhere"), Texts{});
    const Texts& creates = oracle->rows.at("CreateTexture");
    EXPECT_TRUE(contains(creates, "Frame"));
    EXPECT_FALSE(contains(creates, "Texture"));
    EXPECT_FALSE(contains(creates, "FontString"));
    const Texts& sets_text = oracle->rows.at("SetText");
    EXPECT_TRUE(contains(sets_text, "FontString"));
    EXPECT_TRUE(contains(sets_text, "Button"));
    EXPECT_FALSE(contains(sets_text, "Frame"));
    EXPECT_FALSE(contains(sets_text, "Texture"));
    // Every row names kinds of the roster, in roster order.
    for (const auto& [name, kinds] : oracle->rows) {
        // The search position only moves forward. With a roster of Frame, Button, Texture, a row
        // of Button, Frame finds Button, steps past it and then runs to the end looking for Frame;
        // a repeated kind fails the same way.
        auto at = oracle->roster.begin();
        for (const auto& kind : kinds) {
            at = std::find(at, oracle->roster.end(), kind);
            // Has to come before the increment, because an end iterator must not be advanced.
            ASSERT_NE(at, oracle->roster.end()) << name << " " << kind;
            ++at;
        }
    }
}

TEST(WidgetMethodProbe, AnEmptyListOfNamesStillAnswersTheRoster) {
    auto host = fresh_host();
    const auto oracle = widget_method_kinds(host, {});
    ASSERT_TRUE(oracle.has_value());
    EXPECT_FALSE(oracle->roster.empty());
    EXPECT_TRUE(oracle->rows.empty());
}

TEST(WidgetMethodProbe, NarrowsToTheKindsThatStandUpAndFailsWhenNoneDoes) {
    struct Case {
        const char* what;
        const char* create_frame;
        std::optional<MethodOracle> want;
    };
    // A field counts as a method only when it holds a function, so Hide = 1 leaves an empty row
    // for Hide. In the last case Button hands out a texture but raises for the font string, so
    // Texture joins the roster and FontString does not. Slider has no CreateTexture at all and is
    // still listed, because CreateFrame answered a table for it.
    const Case cases[] = {
        {"every kind raises", "CreateFrame = function(kind) error('no ' .. kind) end", std::nullopt},
        {"a kind answers something that is not a table", "CreateFrame = function() return 1 end", std::nullopt},
        {"frames without textures or font strings",
         "CreateFrame = function(kind) if kind == 'Frame' then return {Show = function() end, Hide = 1} end "
         "error('no') end",
         MethodOracle{.roster = {"Frame"}, .rows = {{"Hide", {}}, {"Show", {"Frame"}}}}},
        {"a region whose creation raises is left out",
         "local texture = {Show = function() end}\n"
         "CreateFrame = function(kind)\n"
         "  if kind == 'Button' then\n"
         "    return {Show = function() end, CreateTexture = function() return texture end,\n"
         "            CreateFontString = function() error('no fonts') end}\n"
         "  end\n"
         "  if kind == 'Slider' then return {Hide = function() end} end\n"
         "  error('no')\n"
         "end",
         MethodOracle{.roster = {"Button", "Slider", "Texture"}, .rows = {{"Hide", {"Slider"}}, {"Show", {"Button", "Texture"}}}}},
    };
    for (const Case& c : cases) {
        auto host = fresh_host();
        // This chunk only assigns the global, so it succeeds even for a CreateFrame that raises;
        // the raise comes later, when the probe calls it.
        ASSERT_TRUE(host.run(c.create_frame).has_value()) << c.what;
        EXPECT_EQ(widget_method_kinds(host, {"Hide", "Show"}), c.want) << c.what;
    }
}

TEST(WidgetMethodProbe, ReadsTheAnswerLines) {
    // The star line carries the roster. A later line for the same key replaces the earlier one, so
    // both the roster and Show end as Frame alone. A line without an equals sign is dropped, an
    // empty right side gives an empty row, and empty items between commas vanish:
    // ",Frame,,Button," reads as Frame, Button.
    const MethodOracle got = method_probe::read_answer({"*=Frame,Button", "Show=Frame,Button", "Gone=", "no sign here",
                                                        "Odd=,Frame,,Button,", "*=Frame", "Show=Frame"});
    const MethodOracle want{.roster = {"Frame"},
                            .rows = {{"Gone", {}}, {"Odd", {"Frame", "Button"}}, {"Show", {"Frame"}}}};
    EXPECT_EQ(got, want);
}

TEST(WidgetMethodProbe, NamesTheKindsThatLackAMethod) {
    struct Case {
        Texts kinds;
        Texts others;
        Texts want;
    };
    // The result keeps the order and the repeats of the first list: Frame, Button, Frame, Slider
    // without Button gives Frame, Frame, Slider. Names compare by exact case, so "frame" does not
    // remove "Frame".
    const Case cases[] = {
        {{"Frame", "Button", "Frame", "Slider"}, {"Button"}, {"Frame", "Frame", "Slider"}},
        {{"Frame"}, {}, {"Frame"}},
        {{}, {"Frame"}, {}},
        {{"Frame", "Button"}, {"Button", "Frame"}, {}},
        {{"Frame"}, {"frame"}, {"Frame"}},
    };
    for (const Case& c : cases) EXPECT_EQ(only_on(c.kinds, c.others), c.want);
}

}  // namespace method_probe_tests
}  // namespace quarnel_app::addon_harness

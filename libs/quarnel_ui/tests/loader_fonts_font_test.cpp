// Top-level <Font> elements: the font object each one registers (file, height, shadow, colour,
// outline, justification and their defaults), inheritance between fonts, the element kept for later
// fonts, and the Lua global published under the font's name.
#include <gtest/gtest.h>

#include <lua.hpp>

#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "object_fixture.hpp"
#include "quarnel_ui/framexml.hpp"
#include "quarnel_ui/loader.hpp"
#include "quarnel_ui/script/font_object.hpp"
#include "quarnel_ui/script/model.hpp"

namespace {

namespace fx = quarnel_ui::framexml;
namespace ld = quarnel_ui::loader;
namespace font = quarnel_ui::script::font;
using quarnel_ui::justify::Horizontal;
using quarnel_ui::justify::Vertical;
using quarnel_ui::script::testing::ObjectHost;
using quarnel_ui::script::types::Color;
using quarnel_ui::script::types::Outline;

class UiLoaderFont : public ::testing::Test {
protected:
    // Gives every <Font> item of "<Ui>" + xml + "</Ui>" to the loader, in document order.
    void load(std::string_view xml) {
        auto document = fx::parse("<Ui>" + std::string(xml) + "</Ui>");
        // A fatal assertion leaves this helper, not the calling test, which goes on to its own
        // checks with nothing registered.
        ASSERT_TRUE(document.has_value()) << document.error().message();
        for (const auto& item : document->items) {
            // Hands the element straight to do_font without walking the document; items that are
            // not fonts are skipped.
            if (const auto* element = std::get_if<fx::Font>(&item)) loader.do_font(element->element);
        }
    }

    // The font object stored under the key, or none.
    std::optional<font::FontObject> stored(const std::string& key) {
        const auto model = fix.host.model_mut();
        // An exact lookup, so finding an object under "bare" for a font written as "Bare" shows
        // that the keys are stored in lower case.
        const auto found = model->font_objects.find(key);
        if (found == model->font_objects.end()) return std::nullopt;
        return found->second;
    }

    std::optional<fx::Element> element_kept(const std::string& name) {
        const auto model = fix.host.model_mut();
        // This map is keyed by the name as written, unlike font_objects, so a lookup in another
        // letter case finds nothing.
        const auto found = model->font_elements.find(name);
        if (found == model->font_elements.end()) return std::nullopt;
        return found->second;
    }

    // Covers the report's text lists: warnings, errors and missing files.
    bool report_is_empty() const {
        return loader.report.warnings.empty() && loader.report.errors.empty() && loader.report.missing.empty();
    }

    // Must stay declared before the loader: members are built in order, so the Lua state exists
    // when the loader takes it, and it is destroyed after the loader.
    ObjectHost fix;
    // The provider finds no file whatever it is asked for; the elements are given to the loader
    // directly.
    ld::Loader loader{fix.L(), [](std::string_view) { return std::optional<std::string>(); }, "", ""};
};

TEST_F(UiLoaderFont, ANameAloneRegistersTheDefaultsAndAGlobal) {
    load(R"(<Font name="Bare"/>)");
    EXPECT_EQ(stored("bare"), font::FontObject{});
    EXPECT_EQ(stored("bare")->outline, Outline::None);
    // Slot 0 is read with rawget, so the font's name has to be in the table itself and cannot come
    // from a metatable.
    EXPECT_EQ(fix.all("return type(Bare), rawget(Bare, 0)"), "table,Bare");
    EXPECT_TRUE(report_is_empty());
}

TEST_F(UiLoaderFont, ReadsEveryPartOfTheElement) {
    struct Case {
        std::string_view xml;
        std::string key;
        // Fields a case does not name keep the defaults of FontObject, so each case also checks
        // that nothing else was set.
        font::FontObject want;
    };
    // Repeated children follow different rules by place. Directly under Font the last Color wins
    // whole, so r=1 followed by g=1 gives 0,1,0 and not yellow. Inside a Shadow the first Color
    // counts, so b=1 stays. An unreadable last FontHeight leaves the default height and does not
    // fall back to the 9 before it, while " 14 " is trimmed and read as 14.
    const Case cases[] = {
        {R"(<Font name="Full" font="Fonts\FRIZQT__.TTF" outline="thick" justifyH="left" justifyV="bottom">
                <FontHeight val="12"/><Color r="1"/><Color g="1"/>
            </Font>)",
         "full",
         {.font = "Fonts\\FRIZQT__.TTF",
          .height = 12.0f,
          .color = Color{0, 1, 0, 1},  // the last Color
          .outline = Outline::Thick,
          .justify_h = Horizontal::Left,
          .justify_v = Vertical::Bottom}},
        // A Shadow without children is black, opaque and not offset; unknown words centre.
        {R"(<Font name="Plain" outline="NORMAL" justifyH="centre" justifyV="x"><Shadow/></Font>)",
         "plain",
         {.shadow = font::FontShadow{},
          .outline = Outline::Normal,
          .justify_h = Horizontal::Center,
          .justify_v = Vertical::Middle}},
        // The last Shadow and the last FontHeight count, even when that height does not parse.
        {R"(<Font name="Last" justifyH="" justifyV="TOP" outline="OUTLINE">
                <Shadow><Offset><AbsDimension x="1" y="-1"/></Offset><Color r="0.5" a="0.25"/></Shadow>
                <Shadow><Offset x="2"/><Color b="1"/><Color r="1"/></Shadow>
                <FontHeight val="9"/><FontHeight><AbsValue val="big"/></FontHeight>
            </Font>)",
         "last",
         {.shadow = font::FontShadow{Color{0, 0, 1, 1}, 2, 0},
          .justify_h = Horizontal::Center,
          .justify_v = Vertical::Top}},
        {R"(<Font name="Offsets"><Shadow><Offset><AbsDimension x="1" y="-1"/></Offset>
                <Color r="0.5" a="0.25"/></Shadow><FontHeight><AbsValue val=" 14 "/></FontHeight></Font>)",
         "offsets",
         {.height = 14.0f, .shadow = font::FontShadow{Color{0.5f, 0, 0, 0.25f}, 1, -1}}},
    };
    for (const auto& c : cases) {
        // One loader takes all the cases, so their font names have to differ.
        load(c.xml);
        EXPECT_EQ(stored(c.key), c.want) << c.xml;
    }
    EXPECT_TRUE(report_is_empty());
}

TEST_F(UiLoaderFont, InheritsTheMergedElementOfAnEarlierFont) {
    load(R"(
        <Font name="GameFontNormal" font="Fonts\A.ttf" justifyH="LEFT">
            <FontHeight val="12"/><Color r="1" g="0.82"/>
        </Font>
        <Font name="GameFontSmall" inherits="GameFontNormal"><FontHeight val="10"/></Font>
        <Font name="GameFontTiny" inherits="gamefontsmall" font="Fonts\B.ttf"><Shadow/></Font>
    )");
    const font::FontObject normal{.font = "Fonts\\A.ttf",
                                  .height = 12.0f,
                                  .color = Color{1, 0.82f, 0, 1},
                                  .justify_h = Horizontal::Left};
    EXPECT_EQ(stored("gamefontnormal"), normal);
    {
        // The inner scope ends this model handle before stored() takes its own further down.
        const auto model = fix.host.model_mut();
        // font_object() ignores letter case, so both spellings reach the same entry, where the map
        // itself has to be asked in lower case.
        EXPECT_EQ(model->font_object("GAMEFONTNORMAL"), model->font_object("gamefontnormal"));
    }

    font::FontObject small = normal;
    small.height = 10.0f;  // its own FontHeight comes after the inherited one
    EXPECT_EQ(stored("gamefontsmall"), small);

    // The chain runs through the merged GameFontSmall, looked up ignoring letter case.
    font::FontObject tiny = small;
    // Its own font attribute replaces the inherited one, while height 10, colour and justification
    // come down from the two fonts above.
    tiny.font = "Fonts\\B.ttf";
    tiny.shadow = font::FontShadow{};
    EXPECT_EQ(stored("gamefonttiny"), tiny);

    // The kept element is the merged one, under the name as written.
    const auto kept = element_kept("GameFontSmall");
    ASSERT_TRUE(kept.has_value());
    EXPECT_EQ(kept->attr("font"), "Fonts\\A.ttf");
    // Three children are the inherited FontHeight and Color followed by the font's own FontHeight.
    // Both heights are kept, and 10 wins over 12 because the last one counts.
    EXPECT_EQ(kept->children.size(), 3u);
    EXPECT_FALSE(element_kept("gamefontsmall").has_value());
    EXPECT_TRUE(report_is_empty());
    EXPECT_EQ(fix.all("return rawget(GameFontNormal, 0), rawget(GameFontTiny, 0)"), "GameFontNormal,GameFontTiny");
}

TEST_F(UiLoaderFont, ReportsAnUnknownParentAndStillRegisters) {
    load(R"(<Font name="Orphan" inherits="NoSuchFont" font="x.ttf"/>)");
    std::vector<std::string> want;
    // The expected warning is produced by expanding a similar element against an empty template
    // map, so its wording is not repeated here. The expanded element is discarded because just the
    // warning matters.
    const fx::Element alone{"Font", {{"name", "Orphan"}, {"inherits", "NoSuchFont"}}, {}, {}};
    (void)fx::expand(alone, fx::TemplateMap{}, want);
    ASSERT_EQ(want.size(), 1u);
    EXPECT_EQ(loader.report.warnings, want);
    // The unknown parent costs nothing but the inherited parts: the font's own file is still
    // registered.
    EXPECT_EQ(stored("orphan"), (font::FontObject{.font = "x.ttf"}));
}

TEST_F(UiLoaderFont, ANamelessFontIsIgnoredAndALaterOneReplaces) {
    // Attribute names are matched ignoring letter case, so NAME works. "Dup" and "DUP" share one
    // object key, where the later file b.ttf wins, but each spelling keeps its own element.
    load(R"(<Font font="x.ttf"/><Font NAME="Dup" font="a.ttf"/><Font name="DUP" font="b.ttf"/>)");
    EXPECT_EQ(fix.host.model_mut()->font_objects.size(), 1u);
    EXPECT_EQ(stored("dup"), (font::FontObject{.font = "b.ttf"}));
    EXPECT_TRUE(element_kept("Dup").has_value());
    EXPECT_TRUE(element_kept("DUP").has_value());
    EXPECT_TRUE(report_is_empty());
}

TEST_F(UiLoaderFont, KeepsAGlobalThatHoldsAValue) {
    // The global is set before the font loads, so publishing must leave the 5 alone; the font
    // object is registered all the same.
    ASSERT_EQ(fix.all("Taken = 5"), "");
    load(R"(<Font name="Taken" font="t.ttf"/>)");
    EXPECT_EQ(fix.first("return Taken"), "5");
    EXPECT_EQ(stored("taken"), (font::FontObject{.font = "t.ttf"}));
    EXPECT_TRUE(report_is_empty());
}

TEST_F(UiLoaderFont, WarnsWhenTheGlobalCannotBeSet) {
    // Locked does not exist in _G yet, so assigning it triggers __newindex. Level 0 keeps Lua from
    // adding a position, which leaves exactly "globals are locked" in the warning.
    ASSERT_EQ(fix.all(R"(setmetatable(_G, {__newindex = function() error("globals are locked", 0) end}))"), "");
    load(R"(<Font name="Locked" font="l.ttf"/>)");
    // Lifts the lock so that later chunks can assign globals again.
    ASSERT_EQ(fix.all("setmetatable(_G, nil)"), "");
    EXPECT_EQ(loader.report.warnings, (std::vector<std::string>{"<Font name=\"Locked\">: globals are locked"}));
    // A failed publication is a warning, not a stop: the object is in the model although Lua has
    // no global for it.
    EXPECT_EQ(stored("locked"), (font::FontObject{.font = "l.ttf"}));
    EXPECT_EQ(fix.first("return rawget(_G, 'Locked')"), "nil");
}

}  // namespace

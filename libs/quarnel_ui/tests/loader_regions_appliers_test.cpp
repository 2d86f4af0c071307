// The region appliers on small elements, read from the method-call log of a recorder region whose
// parent is the recorder "P": layout (sizes, justification, setAllPoints, anchors with deferral),
// font (font objects through templates, font files) and visuals (texture file or colour, gradient,
// coordinates, blend mode; a font string's text and colour).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "loader_calls_fixture.hpp"
#include "quarnel_ui/script/model.hpp"
#include "quarnel_ui/script/region.hpp"
#include "quarnel_ui/script/types.hpp"

namespace quarnel_ui::loader {
namespace {

using testing::CallHost;
using testing::element_of;
using Lines = std::vector<std::string>;

// Applies parsed XML fragments to one region and compares the calls it receives, so a changed
// value, a lost call or a different order fails a test. `element_of` turns a fragment into an
// element, a loader method applies it to `region`, and `take_log` and the loader's report show the
// outcome. The constructor makes the Lua globals P and R that the appliers work on; the fonts,
// templates and the `raising`, `absent` and `names` tables are filled by a test before it calls
// the loader. Where the recorder cannot show the result, a real font string and its stored data
// are used instead.
struct RegionHost : CallHost {
    LuaRef region;

    RegionHost() {
        // GetParent is stored straight into R with `rawset`, which bypasses any `__newindex`. It
        // answers P without leaving a line of its own: the expected logs name P as the anchor's
        // relative object but hold no GetParent call.
        const auto made = run("P = recorder('P'); R = recorder('R'); rawset(R, 'GetParent', function() return P end)");
        EXPECT_TRUE(made.has_value()) << made.error();
        region = global("R");
    }

    // A <Font> element of that name, as the font loader keeps it.
    void add_font(const std::string& name) {
        // The `this->` is needed: inside its own initializer the local `model` already hides the
        // member function of that name.
        auto model = this->model();
        model->font_elements.insert_or_assign(name, element_of("<Font name=\"" + name + "\"/>"));
    }

    // A template named `name` whose element inherits `inherits`.
    void add_template(const std::string& name, const std::string& inherits) {
        auto model = this->model();
        model->templates.insert(name);
        // The name goes into both containers, the set of template names and the map of their
        // elements. `insert_or_assign` means a second call with the same name replaces what the
        // template inherits.
        model->template_elements.insert_or_assign(
            name, element_of("<FontString virtual=\"true\" inherits=\"" + inherits + "\"/>"));
    }
};

TEST(LoaderRegionLayout, SizesJustificationAndAnchorsGoOutInTheirPasses) {
    struct Case {
        std::string fragment;
        bool skip_justify;
        Lines calls;
        Lines warnings;
    };
    // Unreadable values are dropped one at a time: "ten" gives no SetWidth, while " 7 " still
    // gives SetHeight(7). For `setAllPoints`, "TRUE" counts and "1" does not. An anchor without
    // `relativePoint` uses its own point, so LEFT goes to LEFT. Unlike Size, where all are
    // applied, only the first Offset of an anchor is read (-2,3 and not 9,9), and a missing y is
    // 0.
    const std::vector<Case> cases{
        // Every Size, the last one winning; a Size with only x sets the width alone.
        {R"(<Texture><Size x="10" y="20"/><Size><AbsDimension x="30" y="40"/></Size><Size x="5"/></Texture>)",
         false,
         {"R:SetWidth(10)", "R:SetHeight(20)", "R:SetWidth(30)", "R:SetHeight(40)", "R:SetWidth(5)"},
         {}},
        {R"(<Texture><Size x="ten" y=" 7 "/></Texture>)", false, {"R:SetHeight(7)"}, {}},
        // The passes run in their order whatever the document order.
        {R"(<FontString justifyV="TOP" setAllPoints="TRUE" justifyH="CENTER"><Anchors><Anchor point="LEFT"/></Anchors>
            <Size x="1"/></FontString>)",
         false,
         {"R:SetWidth(1)", "R:SetJustifyH(CENTER)", "R:SetJustifyV(TOP)", "R:SetAllPoints()",
          "R:SetPoint(LEFT,P,LEFT,0,0)"},
         {}},
        // A button's label: its justification is the button's business; no token check either way.
        {R"(<FontString justifyH="CENTER" justifyV="nowhere"/>)", true, {}, {}},
        {R"(<FontString justifyV="nowhere"/>)", false, {"R:SetJustifyV(nowhere)"}, {}},
        {R"(<Texture setAllPoints="1"/>)", false, {}, {}},
        {R"(<Texture><Anchors><Anchor point="CENTER"/></Anchors></Texture>)",
         false,
         {"R:SetPoint(CENTER,P,CENTER,0,0)"},
         {}},
        {R"(<Texture><Anchors><Anchor point="TOPLEFT" relativePoint="BOTTOMLEFT"><Offset><AbsDimension x="4"/></Offset></Anchor>
            <Anchor relativePoint="TOP"/><Anchor point="RIGHT"><Offset x="-2" y="3"/><Offset x="9" y="9"/></Anchor></Anchors>
            <Anchors><Anchor point="TOP"/></Anchors></Texture>)",
         false,
         {"R:SetPoint(TOPLEFT,P,BOTTOMLEFT,4,0)", "R:SetPoint(RIGHT,P,RIGHT,-2,3)",
          "R:SetPoint(TOP,P,TOP,0,0)"},
         {"Lbl: region <Anchor> without a point; skipped"}},
    };
    for (const auto& c : cases) {
        // A new host for each case keeps the log, the report and the deferred anchors of one
        // fragment out of the checks of the next.
        RegionHost host;
        host.loader.apply_region_layout(element_of(c.fragment), host.region, "Holder", "Lbl", c.skip_justify);
        EXPECT_EQ(host.take_log(), c.calls) << c.fragment;
        EXPECT_EQ(host.loader.report.warnings, c.warnings) << c.fragment;
        EXPECT_TRUE(host.loader.report.errors.empty()) << c.fragment;
        EXPECT_TRUE(host.loader.deferred_anchors.empty()) << c.fragment;
    }
}

TEST(LoaderRegionLayout, ARelativeNameResolvesParentAndWaitsWhenItIsNotMadeYet) {
    RegionHost host;
    // The frame has to exist under its global name before the applier runs, or the first anchor
    // would be deferred too. The entry in `names` is what lets the log print the frame argument as
    // HolderBar.
    ASSERT_TRUE(host.run("names[CreateFrame('Frame', 'HolderBar')] = 'HolderBar'"));
    const auto element = element_of(R"(<Texture><Anchors>
        <Anchor point="TOP" relativeTo="$parentBar" relativePoint="BOTTOM"/>
        <Anchor point="BOTTOM" relativeTo="$parentLater"><Offset x="1" y="2"/></Anchor>
      </Anchors></Texture>)");
    // "Holder" is the parent name put in place of `$parent`: `$parentBar` becomes HolderBar, which
    // exists and is placed at once, and `$parentLater` becomes HolderLater, which does not exist
    // yet.
    host.loader.apply_region_layout(element, host.region, "Holder", "Lbl", false);
    EXPECT_EQ(host.take_log(), Lines{"R:SetPoint(TOP,HolderBar,BOTTOM,0,0)"});
    ASSERT_EQ(host.loader.deferred_anchors.size(), 1u);
    const DeferredAnchor& waiting = host.loader.deferred_anchors.front();
    EXPECT_EQ(waiting.point, "BOTTOM");
    // No `relativePoint` was written, so the default is already filled in from the anchor's point
    // when the record is stored.
    EXPECT_EQ(waiting.relative_point, "BOTTOM");
    // The stored name is the resolved one, so a later retry does not need to know the parent's
    // name.
    EXPECT_EQ(waiting.relative_to, std::optional<std::string>("HolderLater"));
    EXPECT_EQ(waiting.x, 1.0f);
    EXPECT_EQ(waiting.y, 2.0f);
    EXPECT_EQ(waiting.label, "Lbl");
    // The flag travels with the record because a SetPoint that fails on retry is reported as
    // "region SetPoint" for regions and as plain "SetPoint" for frames.
    EXPECT_TRUE(waiting.is_region);
    EXPECT_TRUE(host.loader.report.warnings.empty());
}

TEST(LoaderRegionLayout, AFailingRegionMethodIsAnErrorAndTheRestStillApplies) {
    RegionHost host;
    // The two switches fail differently: a `raising` method is logged and then refuses, while an
    // `absent` one is nil, so the call never reaches the recorder.
    ASSERT_TRUE(host.run("raising.SetWidth = true; absent.SetJustifyH = true"));
    host.loader.apply_region_layout(element_of(R"(<FontString justifyH="LEFT"><Size x="3" y="4"/></FontString>)"),
                                    host.region, "Holder", "Lbl", false);
    // SetWidth(3) is in the log although it failed, and SetHeight(4) shows that the second half of
    // the same Size is still tried. SetJustifyH leaves no line.
    EXPECT_EQ(host.take_log(), (Lines{"R:SetWidth(3)", "R:SetHeight(4)"}));
    EXPECT_EQ(host.loader.report.errors,
              (Lines{"Lbl: region SetWidth: SetWidth refused",
                     "Lbl: region SetJustifyH: attempt to call a nil value (function 'SetJustifyH')"}));
}

TEST(LoaderRegionFonts, FontObjectsAreFoundExactlyThenIgnoringCase) {
    RegionHost host;
    host.add_font("GameFontNormal");
    EXPECT_TRUE(Loader::is_font_object(host.L(), "GameFontNormal"));
    EXPECT_TRUE(Loader::is_font_object(host.L(), "gamefontNORMAL"));
    EXPECT_FALSE(Loader::is_font_object(host.L(), "GameFontNormalX"));
    EXPECT_FALSE(Loader::is_font_object(host.L(), ""));
}

TEST(LoaderRegionFonts, TemplatesLeadToAFontObjectWithinEightNames) {
    RegionHost host;
    host.add_font("ChainFont");
    // T1 inherits T2 ... T8 inherits the font: from T2 the font is the eighth name, from T1 the ninth.
    for (int i = 1; i <= 8; ++i) {
        // The last link is written "chainfont" while the font is stored as "ChainFont", so the end
        // of the chain also depends on the match that ignores case.
        host.add_template("T" + std::to_string(i), i == 8 ? "chainfont" : "T" + std::to_string(i + 1));
    }
    // Counted from the start: T2 to T8 are seven names and "chainfont" is the eighth. The result
    // is the spelling found in the chain, not the stored one.
    EXPECT_EQ(Loader::font_object_through_templates(host.L(), "T2"), std::optional<std::string>("chainfont"));
    EXPECT_EQ(Loader::font_object_through_templates(host.L(), "T1"), std::nullopt);
    // A starting name that is itself a font object is returned as it was passed, with no template
    // involved.
    EXPECT_EQ(Loader::font_object_through_templates(host.L(), "CHAINFONT"), std::optional<std::string>("CHAINFONT"));
    // Template names are matched exactly; a chain into nothing and a cycle give none.
    EXPECT_EQ(Loader::font_object_through_templates(host.L(), "t8"), std::nullopt);
    // A template that inherits itself: the walk has to end with no result instead of following the
    // link for ever.
    host.add_template("Loop", "Loop");
    host.add_template("Dead", "Nowhere");
    EXPECT_EQ(Loader::font_object_through_templates(host.L(), "Loop"), std::nullopt);
    EXPECT_EQ(Loader::font_object_through_templates(host.L(), "Dead"), std::nullopt);
}

TEST(LoaderRegionFonts, InheritsAndFontPickTheFontObjectInOrder) {
    struct Case {
        std::string fragment;
        Lines calls;
    };
    // `inherits` is applied before `font` whatever the order of the attributes, so the font's call
    // comes last and wins. GAMEFONTSMALL matches GameFontSmall ignoring case, and SetFontObject
    // receives it as written in the element.
    const std::vector<Case> cases{
        {R"(<FontString/>)", {}},
        // A template that inherits a font object gives the font object's name.
        {R"(<FontString inherits="LabelTemplate"/>)", {"R:SetFontObject(GameFontNormal)"}},
        // Nothing reached: the inherits value itself.
        {R"(<FontString inherits="Unknown"/>)", {"R:SetFontObject(Unknown)"}},
        // A font naming a font object replaces what inherits set.
        {R"(<FontString font="GAMEFONTSMALL" inherits="LabelTemplate"/>)",
         {"R:SetFontObject(GameFontNormal)", "R:SetFontObject(GAMEFONTSMALL)"}},
    };
    for (const auto& c : cases) {
        RegionHost host;
        host.add_font("GameFontNormal");
        host.add_font("GameFontSmall");
        host.add_template("LabelTemplate", "GameFontNormal");
        host.loader.apply_fontstring_font(element_of(c.fragment), host.region, "Lbl");
        EXPECT_EQ(host.take_log(), c.calls) << c.fragment;
        EXPECT_TRUE(host.loader.report.errors.empty()) << c.fragment;
        EXPECT_TRUE(host.loader.report.warnings.empty()) << c.fragment;
    }
}

TEST(LoaderRegionFonts, AFailingSetFontObjectWarnsOncePerName) {
    RegionHost host;
    host.add_font("GameFontNormal");
    ASSERT_TRUE(host.run("raising.SetFontObject = true"));
    const auto inherits = element_of(R"(<FontString inherits="Missing"/>)");
    const auto font = element_of(R"(<FontString font="GameFontNormal"/>)");
    // The second round repeats both failures, to show that a name already warned about adds no
    // further warning.
    for (int i = 0; i < 2; ++i) {
        host.loader.apply_fontstring_font(inherits, host.region, "First");
        host.loader.apply_fontstring_font(font, host.region, "Second");
    }
    EXPECT_EQ(host.loader.report.warnings,
              (Lines{R"(First: <FontString inherits="Missing">: SetFontObject refused)",
                     R"(Second: <FontString font="GameFontNormal">: SetFontObject refused)"}));
    EXPECT_TRUE(host.loader.report.errors.empty());
    // Two rounds of two elements give four calls: only the warning is held back, the call itself
    // is tried again.
    EXPECT_EQ(host.take_log().size(), 4u);
}

TEST(LoaderRegionFonts, AFontFileGoesToTheFontStringWithItsHeightAndOutline) {
    RegionHost host;
    // Real font strings are needed here, because a font file's name, height and outline are read
    // back from the model's region data and not from logged calls.
    ASSERT_TRUE(host.run("Plain = CreateFrame('Frame'):CreateFontString(); "
                         "Thick = CreateFrame('Frame'):CreateFontString()"));
    host.loader.apply_fontstring_font(
        element_of(R"(<FontString font="Fonts\Body.ttf"><FontHeight><AbsValue val="12"/></FontHeight></FontString>)"),
        host.global("Plain"), "Lbl");
    host.loader.apply_fontstring_font(
        element_of(R"(<FontString font="Fonts\Head.ttf" outline="THICK"><FontHeight val="9"/></FontString>)"),
        host.global("Thick"), "Lbl");
    // The streamed `front()` is evaluated only when the expectation fails, which is when the list
    // has an element.
    EXPECT_TRUE(host.loader.report.errors.empty()) << host.loader.report.errors.front();
    // The global is popped before the expectation, so the Lua stack is balanced on either outcome.
    // Without a handle the lambda returns default data, and the test goes on to report the
    // mismatches.
    const auto data_of = [&](const std::string& name) {
        lua_getfield(host.L(), LUA_GLOBALSINDEX, name.c_str());
        const auto handle = script::region::region_handle_of(host.L(), -1);
        lua_pop(host.L(), 1);
        EXPECT_TRUE(handle.has_value());
        return handle ? host.model()->region_data[*handle] : script::types::RegionData{};
    };
    const auto plain = data_of("Plain");
    EXPECT_EQ(plain.font, std::optional<std::string>("Fonts\\Body.ttf"));
    EXPECT_EQ(plain.font_height, std::optional<float>(12.0f));
    EXPECT_FALSE(plain.outline_mark);
    const auto thick = data_of("Thick");
    EXPECT_EQ(thick.font, std::optional<std::string>("Fonts\\Head.ttf"));
    EXPECT_EQ(thick.font_height, std::optional<float>(9.0f));
    EXPECT_TRUE(thick.outline_mark);
    EXPECT_EQ(thick.outline, script::types::Outline::Thick);
    // A table that is no font string fails into errors.
    host.loader.apply_fontstring_font(element_of(R"(<FontString font="Fonts\Body.ttf"/>)"), host.region, "Lbl");
    // This has to be an ASSERT, since the next line indexes the first error.
    ASSERT_EQ(host.loader.report.errors.size(), 1u);
    EXPECT_TRUE(host.loader.report.errors[0].starts_with("Lbl: region font attrs: ")) << host.loader.report.errors[0];
}

TEST(LoaderRegionVisual, TexturesAndFontStringsGetTheirVisualsInOrder) {
    struct Case {
        std::string fragment;
        bool texture;
        Lines calls;
    };
    // A colour channel that is missing or unreadable becomes 0 and a missing alpha becomes 1. In
    // the gradient row the minimum goes first although MaxColor is written first: `g="1"` gives
    // 0,1,0,1, then `r="1" a="0.5"` gives 1,0,0,0.5. Of two Color elements the first is used.
    const std::vector<Case> cases{
        // The colour is used only without a file.
        {R"(<Texture file="Art\Bar.blp"><Color r="1"/></Texture>)", true, {R"(R:SetTexture(Art\Bar.blp))"}},
        {R"(<Texture><Color r="1" g="0.5" b="bad" a="0.25"/><Color g="1"/></Texture>)",
         true,
         {"R:SetTexture(1,0.5,0,0.25)"}},
        // A gradient without orientation passes the empty string; later gradients are not read.
        {R"(<Texture alphaMode="ADD"><Gradient><MaxColor r="1" a="0.5"/><MinColor g="1"/></Gradient>
            <Gradient orientation="VERTICAL"><MinColor/><MaxColor/></Gradient>
            <TexCoords left="0" right="1" top="0.25" bottom="0.75"/></Texture>)",
         true,
         {"R:SetGradientAlpha(,0,1,0,1,1,0,0,0.5)", "R:SetTexCoord(0,1,0.25,0.75)", "R:SetBlendMode(ADD)"}},
        // A gradient with one end only is ignored; so are incomplete coordinates.
        {R"(<Texture><Gradient orientation="HORIZONTAL"><MinColor r="1"/></Gradient>
            <TexCoords left="0" right="1" top="0"/></Texture>)",
         true,
         {}},
        {R"(<FontString text="Plain words"><Color r="0.5" g="0.5" b="0.5"/></FontString>)",
         false,
         {"R:SetText(Plain words)", "R:SetVertexColor(0.5,0.5,0.5,1)"}},
        // A GlobalStrings key becomes its text; a font string takes no texture attributes.
        {R"(<FontString text="OKAY" file="x.blp" alphaMode="ADD"/>)", false, {"R:SetText(Okay)"}},
    };
    for (const auto& c : cases) {
        RegionHost host;
        // The global must be set before the applier runs, because the text "OKAY" is looked up at
        // that moment; "Plain words" matches no key and passes through unchanged.
        ASSERT_TRUE(host.run("OKAY = 'Okay'"));
        host.loader.apply_region_visual(element_of(c.fragment), host.region, c.texture, "Lbl");
        EXPECT_EQ(host.take_log(), c.calls) << c.fragment;
        EXPECT_TRUE(host.loader.report.errors.empty()) << c.fragment;
        EXPECT_TRUE(host.loader.report.warnings.empty()) << c.fragment;
    }
}

TEST(LoaderRegionVisual, FailingLookupsAreRegionErrors) {
    RegionHost host;
    ASSERT_TRUE(host.run("absent.SetGradientAlpha = true; raising.SetText = true"));
    host.loader.apply_region_visual(
        element_of(R"(<Texture><Gradient><MinColor/><MaxColor/></Gradient></Texture>)"), host.region, true, "Lbl");
    // The loader is the same as for the texture above, so the errors of both calls gather in one
    // report, in call order.
    host.loader.apply_region_visual(element_of(R"(<FontString text="x"><Color/></FontString>)"), host.region, false,
                                    "Lbl");
    EXPECT_EQ(host.loader.report.errors,
              (Lines{"Lbl: region SetGradientAlpha: attempt to call a nil value (function 'SetGradientAlpha')",
                     "Lbl: region SetText: SetText refused"}));
    // The missing gradient method leaves no line. The refused SetText is logged and does not stop
    // the colour after it, where an empty Color element gives black with full alpha, 0,0,0,1.
    EXPECT_EQ(host.take_log(), (Lines{"R:SetText(x)", "R:SetVertexColor(0,0,0,1)"}));
}

}  // namespace
}  // namespace quarnel_ui::loader

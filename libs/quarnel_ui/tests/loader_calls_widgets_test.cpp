// The loader's widget calls: each variant reaches the target's own method by name with the target
// first and its own arguments; a missing, non-callable or raising method is one errors line worded
// for a frame or a region, and the calls after it still run.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "loader_calls_fixture.hpp"

namespace quarnel_ui::loader {
namespace {

using testing::CallHost;
using Lines = std::vector<std::string>;

// A recorder answers whatever method name is asked of it, so the logged line shows which name the
// loader looked up. The line would also end in "[wrong self]" if the first argument were another
// object than T, so equality with the plain text covers the target too.
TEST(LoaderWidgetCalls, EachVariantPassesTheTargetAndItsArguments) {
    CallHost host;
    ASSERT_TRUE(host.run("T = recorder('T'); Tab = recorder('Tab')"));
    const LuaRef target = host.global("T");
    const LuaRef table = host.global("Tab");
    Loader& loader = host.loader;

    // The call is kept as a closure so that nothing reaches the recorder while the table is being
    // built; each one runs in the loop, next to its own expected line.
    struct Case {
        std::function<void()> call;
        std::string logged;
    };
    // The fractions (0.25, 20.5, 0.125, 0.875) are exact in binary, so a float turned into a Lua
    // number prints without stray digits. An empty string argument shows as empty parentheses,
    // which the log cannot tell from no argument.
    const std::vector<Case> cases{
        {[&] { loader.call(target, "Hide", "F"); }, "T:Hide()"},
        {[&] { loader.call_bool(target, "EnableMouse", true, "F"); }, "T:EnableMouse(true)"},
        {[&] { loader.call_bool(target, "SetChecked", false, "F"); }, "T:SetChecked(false)"},
        {[&] { loader.call_int(target, "SetID", -7, "F"); }, "T:SetID(-7)"},
        {[&] { loader.call_float(target, "SetAlpha", 0.25f, "F"); }, "T:SetAlpha(0.25)"},
        {[&] { loader.call_float2(target, "SetMinResize", 10, 20.5f, "F"); }, "T:SetMinResize(10,20.5)"},
        {[&] { loader.call_float4(target, "SetHitRectInsets", 1, 2, 3, 4, "F"); }, "T:SetHitRectInsets(1,2,3,4)"},
        {[&] { loader.call_string(target, "SetFrameStrata", "DIALOG", "F"); }, "T:SetFrameStrata(DIALOG)"},
        {[&] { loader.call_string(target, "SetNormalTexture", "", "F"); }, "T:SetNormalTexture()"},
        {[&] { loader.call_table(target, "SetBackdrop", table, "F"); }, "T:SetBackdrop(Tab)"},
        {[&] { loader.call_string_opt(target, "SetStatusBarTexture", "bar", "OVERLAY", "F"); },
         "T:SetStatusBarTexture(bar,OVERLAY)"},
        // Without the optional string the method sees one argument, not a trailing nil.
        {[&] { loader.call_string_opt(target, "SetThumbTexture", "thumb", std::nullopt, "F"); },
         "T:SetThumbTexture(thumb)"},
        {[&] { loader.call_style_string(target, "SetJustifyH", "H1", "LEFT", "F"); }, "T:SetJustifyH(H1,LEFT)"},
        {[&] { loader.call_style_float4(target, "SetTextColor", "P", 1, 0.5f, 0, 1, "F"); },
         "T:SetTextColor(P,1,0.5,0,1)"},
        {[&] { loader.call_region(target, "ClearAllPoints", "F"); }, "T:ClearAllPoints()"},
        {[&] { loader.call_region_string(target, "SetBlendMode", "ADD", "F"); }, "T:SetBlendMode(ADD)"},
        {[&] { loader.call_region_float(target, "SetWidth", 64, "F"); }, "T:SetWidth(64)"},
        {[&] { loader.call_region_float4(target, "SetTexCoord", 0, 1, 0.125f, 0.875f, "F"); },
         "T:SetTexCoord(0,1,0.125,0.875)"},
    };
    // Taking the log also empties it, so each case is compared with its own call alone, and a
    // method called twice would fail as two lines.
    for (const auto& c : cases) {
        c.call();
        EXPECT_EQ(host.take_log(), Lines{c.logged});
    }
    EXPECT_TRUE(loader.report.errors.empty());
    EXPECT_TRUE(loader.report.warnings.empty());
}

// The two targets fail in different ways: T is a recorder whose lookup gives nil for one name,
// while V is a plain table whose fields exist but hold values that cannot be called.
TEST(LoaderWidgetCalls, AMethodThatIsNotAFunctionIsOneErrorNamingItsType) {
    CallHost host;
    ASSERT_TRUE(host.run("T = recorder('T'); "
                         "V = {Count = 3, Ratio = 1.5, Word = 'x', Sub = {}, Flag = true}"));
    const LuaRef target = host.global("T");
    const LuaRef values = host.global("V");
    // This works after T was made because the recorder reads the absent table at each lookup, not
    // at creation.
    ASSERT_TRUE(host.run("absent.SetModel = true"));

    // The target is held by reference, so the two LuaRef locals above must outlive the case list.
    struct Case {
        const LuaRef& target;
        std::string method;
        bool region;
        std::string error;
    };
    // The type name is finer than Lua's own "number": 3 is reported as integer and 1.5 as number.
    // The region variants differ just by the word "region" before the method name.
    const std::vector<Case> cases{
        {target, "SetModel", false, "Frame: SetModel: attempt to call a nil value (function 'SetModel')"},
        {target, "SetModel", true, "Frame: region SetModel: attempt to call a nil value (function 'SetModel')"},
        {values, "Count", false, "Frame: Count: attempt to call a integer value (function 'Count')"},
        {values, "Ratio", false, "Frame: Ratio: attempt to call a number value (function 'Ratio')"},
        {values, "Word", true, "Frame: region Word: attempt to call a string value (function 'Word')"},
        {values, "Sub", false, "Frame: Sub: attempt to call a table value (function 'Sub')"},
        {values, "Flag", false, "Frame: Flag: attempt to call a boolean value (function 'Flag')"},
    };
    for (const auto& c : cases) {
        // The report gathers errors over the loader's whole life, so without this the second case
        // would be compared with two lines.
        host.loader.report.errors.clear();
        if (c.region) {
            host.loader.call_region_float(c.target, c.method, 1, "Frame");
        } else {
            host.loader.call_float(c.target, c.method, 1, "Frame");
        }
        EXPECT_EQ(host.loader.report.errors, Lines{c.error});
    }
    // An absent method never gets as far as the logging closure, so an empty log shows that the
    // failed lookups called nothing on T.
    EXPECT_TRUE(host.take_log().empty());
    EXPECT_TRUE(host.loader.report.warnings.empty());
}

// The recorder logs before it raises, so the refused calls appear in the log as well as in the
// errors: three log lines against two errors.
TEST(LoaderWidgetCalls, ARaisingMethodIsOneErrorAndTheNextCallStillRuns) {
    CallHost host;
    ASSERT_TRUE(host.run("T = recorder('T'); raising.SetAlpha = true"));
    const LuaRef target = host.global("T");
    host.loader.call_float(target, "SetAlpha", 0.5f, "<Frame>");
    host.loader.call_region_float(target, "SetAlpha", 0.5f, "<Frame>");
    host.loader.call_bool(target, "EnableMouse", true, "<Frame>");
    EXPECT_EQ(host.take_log(), (Lines{"T:SetAlpha(0.5)", "T:SetAlpha(0.5)", "T:EnableMouse(true)"}));
    // The recorder raises with level 0, which adds no source position, so the message after the
    // owner and method is exactly "SetAlpha refused".
    EXPECT_EQ(host.loader.report.errors,
              (Lines{"<Frame>: SetAlpha: SetAlpha refused", "<Frame>: region SetAlpha: SetAlpha refused"}));
}

TEST(LoaderWidgetCalls, ATargetThatIsNoTableFailsIntoErrors) {
    CallHost host;
    ASSERT_TRUE(host.run("Flag = true"));
    // A default-constructed reference stands for no value, the same as what global() returns for
    // nil.
    const LuaRef nothing;
    const LuaRef flag = host.global("Flag");
    host.loader.call(nothing, "Hide", "F");
    host.loader.call_region_string(flag, "SetTexture", "x", "F");
    ASSERT_EQ(host.loader.report.errors.size(), 2u);
    // Here the method lookup itself has no table to work on. Just the prefix with owner and method
    // is compared, which leaves the wording after it free to change.
    EXPECT_TRUE(host.loader.report.errors[0].starts_with("F: Hide: ")) << host.loader.report.errors[0];
    EXPECT_TRUE(host.loader.report.errors[1].starts_with("F: region SetTexture: ")) << host.loader.report.errors[1];
}

// There is no recorder here, so the proof is in the frame's state: the sizes set through the
// loader are read back with the frame's own getters.
TEST(LoaderWidgetCalls, RealFramesAnswerThroughTheirKindsMethodTables) {
    CallHost host;
    ASSERT_TRUE(host.run("Made = CreateFrame('Frame', 'CallsMade')"));
    const LuaRef frame = host.global("Made");
    host.loader.call_float(frame, "SetWidth", 120, "CallsMade");
    host.loader.call_float(frame, "SetHeight", 30, "CallsMade");
    // A method of a widget family this frame kind does not have.
    host.loader.call_string(frame, "SetModel", "x.mdx", "CallsMade");
    // The failed SetModel comes after the two setters and leaves their result in place.
    EXPECT_EQ(host.all("return Made:GetWidth(), Made:GetHeight()"), "120,30");
    EXPECT_EQ(host.loader.report.errors,
              Lines{"CallsMade: SetModel: attempt to call a nil value (function 'SetModel')"});
}

}  // namespace
}  // namespace quarnel_ui::loader

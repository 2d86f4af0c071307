// Deferred anchors over a whole load: an anchor of a frame or its regions may name a frame made
// while that frame is decorated, and a name that never appears is reported once, after the children
// of its frame were made.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "object_fixture.hpp"
#include "quarnel_ui/framexml.hpp"
#include "quarnel_ui/loader.hpp"

namespace {

namespace fx = quarnel_ui::framexml;
namespace ld = quarnel_ui::loader;
using quarnel_ui::script::testing::ObjectHost;

ld::LoadReport load_text(ObjectHost& fix, std::string_view xml) {
    auto document = fx::parse(xml);
    if (!document) {
        ADD_FAILURE() << document.error().message();
        return {};
    }
    return ld::load_into(fix.L(), *document, "Interface/AddOns/Test/Test.xml",
                         [](std::string_view) { return std::optional<std::string>(); });
}

TEST(UiLoaderDeferredAnchor, ResolvesFramesMadeDuringTheDecorationAndWarnsAfterTheChildren) {
    ObjectHost fix;
    const auto report = load_text(fix, R"(<Ui>
        <Frame name="Other"/>
        <Frame name="Box">
            <Anchors><Anchor point="TOPLEFT" relativeTo="BoxFirst" relativePoint="BOTTOMRIGHT">
                <Offset><AbsDimension x="2" y="-3"/></Offset>
            </Anchor></Anchors>
            <Layers><Layer level="ARTWORK">
                <Texture name="$parentTex">
                    <Anchors><Anchor point="TOP" relativeTo="$parentSecond" relativePoint="BOTTOM"/></Anchors>
                </Texture>
            </Layer></Layers>
            <Frames>
                <Frame name="$parentFirst"><Anchors><Anchor point="CENTER" relativeTo="Other"/></Anchors></Frame>
                <Frame name="$parentEarly"><Anchors><Anchor point="LEFT" relativeTo="$parentSecond"/></Anchors></Frame>
                <Frame name="$parentSecond"><Anchors><Anchor point="CENTER" relativeTo="Other"/></Anchors></Frame>
                <Frame name="$parentLost">
                    <Anchors><Anchor point="TOP" relativeTo="NoSuchFrame"/></Anchors>
                    <Frames>
                        <Frame name="$parentKid">
                            <Anchors><Anchor point="LEFT" relativeTo="AlsoMissing"/></Anchors>
                        </Frame>
                    </Frames>
                </Frame>
            </Frames>
        </Frame>
    </Ui>)");
    // The frame's own anchor to its child and its texture's anchor to a child made after the
    // texture are applied once the children exist.
    EXPECT_EQ(fix.all(R"(
        local p, r, rp, x, y = Box:GetPoint(1)
        return p, r == BoxFirst, rp, x, y, Box:GetNumPoints()
    )"),
              "TOPLEFT,true,BOTTOMRIGHT,2,-3,1");
    EXPECT_EQ(fix.all(R"(
        for i = 1, BoxTex:GetNumPoints() do
            local p, r, rp, x, y = BoxTex:GetPoint(i)
            if r == BoxSecond then return p, rp, x, y end
        end
    )"),
              "TOP,BOTTOM,0,0");
    // A frame's retry comes at the end of its own decoration: a sibling made after it is not there
    // yet, and a child's warning comes before its parent's.
    const std::vector<std::string> want = {
        "BoxEarly: Couldn't find relative frame: BoxSecond",
        "BoxLostKid: Couldn't find relative frame: AlsoMissing",
        "BoxLost: Couldn't find relative frame: NoSuchFrame",
    };
    EXPECT_EQ(report.warnings, want);
    EXPECT_TRUE(report.errors.empty()) << report.errors.front();
    EXPECT_EQ(fix.first("return BoxEarly:GetNumPoints() + BoxLost:GetNumPoints()"), "0");
}

}  // namespace

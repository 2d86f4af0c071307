// The loader's application of one <Anchor>: the parent standing in for a missing relativeTo, the
// deferral of an anchor whose relative frame is not made yet and its retry, the warning for a name
// that never appears, and the error lines of a failing SetPoint on frames and regions.
#include <gtest/gtest.h>

#include <lua.hpp>

#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "object_fixture.hpp"
#include "quarnel_ui/loader.hpp"

namespace {

namespace ld = quarnel_ui::loader;
using quarnel_ui::script::testing::ObjectHost;

class UiLoaderAnchor : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(fix.all(R"(
            Parent = CreateFrame("Frame", "Parent")
            Child = CreateFrame("Frame", "Child", Parent)
            Tex = Child:CreateTexture("ChildTex", "ARTWORK")
        )"),
                  "");
    }

    // The Lua value of the global, held for the loader.
    ld::LuaRef global(const char* name) {
        lua_getglobal(fix.L(), name);
        return ld::LuaRef::pop(fix.L());
    }

    ld::DeferredAnchor anchor(const char* target, std::string point, std::string relative_point,
                              std::optional<std::string> relative_to, float x = 0, float y = 0) {
        ld::DeferredAnchor out;
        out.point = std::move(point);
        out.relative_point = std::move(relative_point);
        out.relative_to = std::move(relative_to);
        out.x = x;
        out.y = y;
        out.label = target;
        out.target = global(target);
        return out;
    }

    bool report_is_empty() const {
        return loader.report.warnings.empty() && loader.report.errors.empty() && loader.report.missing.empty();
    }

    ObjectHost fix;
    ld::Loader loader{fix.L(), [](std::string_view) { return std::optional<std::string>(); }, "", ""};
};

// What the target's first anchor holds, with the relative object by global name.
constexpr std::string_view kFirstPoint = R"(
    local p, r, rp, x, y = %s:GetPoint(1)
    local who = r == nil and "nil" or r == Parent and "Parent" or r == Child and "Child"
        or r == Later and "Later" or r == Tex and "Tex" or "?"
    return p, who, rp, x, y, %s:GetNumPoints()
)";

std::string first_point_of(ObjectHost& fix, std::string_view target) {
    std::string code(kFirstPoint);
    for (auto at = code.find("%s"); at != std::string::npos; at = code.find("%s")) code.replace(at, 2, target);
    return fix.all(code);
}

TEST_F(UiLoaderAnchor, PlacesRelativeToTheParentOrTheNamedObject) {
    struct Case {
        const char* target;
        std::string point;
        std::string relative_point;
        std::optional<std::string> relative_to;
        float x;
        float y;
        std::string want;  // GetPoint(1) and GetNumPoints()
    };
    const Case cases[] = {
        // Only a point: the builder's defaults reach SetPoint with the parent.
        {"Child", "CENTER", "CENTER", std::nullopt, 0, 0, "CENTER,Parent,CENTER,0,0,1"},
        {"Child", "topleft", "BOTTOMRIGHT", "Parent", 10, -5.5f, "TOPLEFT,Parent,BOTTOMRIGHT,10,-5.5,1"},
        // A frame without a parent is placed against the screen.
        {"Parent", "TOP", "TOP", std::nullopt, 0, 3, "TOP,nil,TOP,0,3,1"},
        // A region's parent is its frame; a region can be named as the relative object.
        {"Tex", "LEFT", "RIGHT", std::nullopt, 1, 2, "LEFT,Child,RIGHT,1,2,1"},
        {"Parent", "BOTTOM", "TOP", "ChildTex", 0, 0, "BOTTOM,Tex,TOP,0,0,1"},
    };
    for (const auto& c : cases) {
        ASSERT_EQ(fix.all(std::string(c.target) + ":ClearAllPoints()"), "");
        auto one = anchor(c.target, c.point, c.relative_point, c.relative_to, c.x, c.y);
        one.is_region = std::string_view(c.target) == "Tex";
        loader.apply_anchor(std::move(one), true);
        EXPECT_EQ(first_point_of(fix, c.target), c.want) << c.target << " " << c.point;
    }
    EXPECT_TRUE(report_is_empty());
    EXPECT_TRUE(loader.deferred_anchors.empty());
}

TEST_F(UiLoaderAnchor, DefersAnAnchorToAFrameMadeLaterAndPlacesItOnRetry) {
    loader.apply_anchor(anchor("Child", "TOPLEFT", "BOTTOMLEFT", "Later", 0, -4), true);
    ASSERT_EQ(loader.deferred_anchors.size(), 1u);
    EXPECT_EQ(loader.deferred_anchors[0].relative_to, "Later");
    EXPECT_EQ(fix.first("return Child:GetNumPoints()"), "0");
    EXPECT_TRUE(report_is_empty());

    ASSERT_EQ(fix.all(R"(Later = CreateFrame("Frame", "Later", Parent))"), "");
    auto waiting = std::exchange(loader.deferred_anchors, {});
    for (auto& deferred : waiting) loader.apply_anchor(std::move(deferred), false);
    EXPECT_EQ(first_point_of(fix, "Child"), "TOPLEFT,Later,BOTTOMLEFT,0,-4,1");
    EXPECT_TRUE(loader.deferred_anchors.empty());
    EXPECT_TRUE(report_is_empty());
}

TEST_F(UiLoaderAnchor, WarnsOnceForARelativeFrameThatNeverAppears) {
    loader.apply_anchor(anchor("Child", "TOPLEFT", "TOPLEFT", std::nullopt, 1, 1), true);
    loader.apply_anchor(anchor("Child", "BOTTOMRIGHT", "BOTTOMRIGHT", "Nowhere"), true);
    ASSERT_EQ(loader.deferred_anchors.size(), 1u);
    EXPECT_TRUE(report_is_empty());

    auto waiting = std::exchange(loader.deferred_anchors, {});
    for (auto& deferred : waiting) loader.apply_anchor(std::move(deferred), false);
    EXPECT_EQ(loader.report.warnings, (std::vector<std::string>{"Child: Couldn't find relative frame: Nowhere"}));
    EXPECT_TRUE(loader.report.errors.empty());
    EXPECT_TRUE(loader.deferred_anchors.empty());
    // The frame keeps the anchor it had.
    EXPECT_EQ(first_point_of(fix, "Child"), "TOPLEFT,Parent,TOPLEFT,1,1,1");
}

TEST_F(UiLoaderAnchor, ReportsAFailingSetPointForFramesAndRegions) {
    loader.apply_anchor(anchor("Child", "NOWHERE", "CENTER", std::nullopt), true);
    auto on_region = anchor("Tex", "MIDDLE", "CENTER", std::nullopt);
    on_region.is_region = true;
    on_region.label = "Child";
    loader.apply_anchor(std::move(on_region), false);
    // A value that is no frame at all has no SetPoint to call.
    lua_newtable(fix.L());
    lua_setglobal(fix.L(), "Plain");
    loader.apply_anchor(anchor("Plain", "CENTER", "CENTER", "Parent"), true);

    ASSERT_EQ(loader.report.errors.size(), 3u);
    EXPECT_TRUE(loader.report.errors[0].starts_with("Child: SetPoint: ")) << loader.report.errors[0];
    EXPECT_NE(loader.report.errors[0].find("Unknown region point"), std::string::npos) << loader.report.errors[0];
    EXPECT_TRUE(loader.report.errors[1].starts_with("Child: region SetPoint: ")) << loader.report.errors[1];
    EXPECT_TRUE(loader.report.errors[2].starts_with("Plain: SetPoint: ")) << loader.report.errors[2];
    EXPECT_TRUE(loader.report.warnings.empty());
    EXPECT_EQ(fix.first("return Child:GetNumPoints() + Tex:GetNumPoints()"), "0");
}

}  // namespace

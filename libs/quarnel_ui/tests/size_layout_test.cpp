// Sizes, scale and rectangle queries of frames and regions, and the layout settle that frame reads
// run first: snippets over a real state, with the layout state arranged through the model where a
// script could not reach it directly.
#include <gtest/gtest.h>
#include <lua.hpp>

#include <cmath>
#include <string>
#include <vector>

#include "object_fixture.hpp"
#include "quarnel_ui/layout.hpp"
#include "quarnel_ui/script/model.hpp"
#include "quarnel_ui/script/object/layout_methods.hpp"
#include "quarnel_ui/script/object/settle.hpp"
#include "quarnel_ui/script/region.hpp"

namespace {

using quarnel_ui::layout::Anchor;
using quarnel_ui::layout::Rect;
using quarnel_ui::script::model::Model;
using quarnel_ui::script::testing::ObjectHost;
using quarnel_ui::widget::FrameHandle;
using quarnel_ui::widget::RegionHandle;
namespace layout_methods = quarnel_ui::script::object::layout_methods;
namespace point = quarnel_ui::layout::point;

// Turns a global frame name into its handle. A missing name fails the test without stopping it,
// and the caller goes on with a default handle.
FrameHandle size_frame_named(ObjectHost& host, const char* name) {
    auto model = host.model();
    auto found = model->arena.lookup(name);
    EXPECT_TRUE(found.has_value()) << name;
    return found.value_or(FrameHandle{});
}

struct SizeCase {
    // A Lua snippet whose return values are compared as one comma-joined string, such as "5,6,20".
    const char* code;
    const char* expected;
};

// All snippets run in the same host, so a later case sees the globals, anchors and rectangles that
// earlier ones left. Reordering the list changes the results.
void shared_cases_in_order(ObjectHost& host, const std::vector<SizeCase>& cases) {
    for (const SizeCase& c : cases) EXPECT_EQ(host.all(c.code), c.expected) << c.code;
}

// ---- the pure rules ------------------------------------------------------------------------------

TEST(SizeScaleRule, EffectiveScaleFallsBackToOneForStaleAndVanishingScales) {
    Model model;
    const FrameHandle frame = model.arena.create(quarnel_ui::widget::FrameKind::Frame, std::nullopt, std::nullopt);
    struct Case {
        float scale;
        float expected;
    };
    // The check is on magnitude: 5e-7 of either sign counts as zero and yields 1, while -2 is
    // returned as it is. The fallback matters because sizes and positions are divided by this
    // scale.
    for (const Case c : {Case{2.0f, 2.0f}, Case{0.0f, 1.0f}, Case{5e-7f, 1.0f}, Case{-5e-7f, 1.0f}, Case{-2.0f, -2.0f}}) {
        model.arena.frame_mut(frame)->effective_scale = c.scale;
        EXPECT_EQ(layout_methods::eff_scale(model, frame), c.expected) << c.scale;
    }
    // Same slot but a different generation, so the handle is stale and must not read the scale of
    // the frame now living there.
    EXPECT_EQ(layout_methods::eff_scale(model, FrameHandle{frame.index, frame.generation + 1}), 1.0f);
    // No region was ever created in this model, so there is no owner to ask and the answer is
    // again 1.
    EXPECT_EQ(layout_methods::owner_scale(model, RegionHandle{7, 0}), 1.0f);
}

TEST(SizeScaleRule, SizeReadPrefersTheResolvedSpanInOwnUnits) {
    Model model;
    const FrameHandle frame = model.arena.create(quarnel_ui::widget::FrameKind::Frame, std::nullopt, std::nullopt);
    EXPECT_EQ(layout_methods::size_read(model, frame, true), 0.0f);  // no input, no rectangle

    // With no rectangle yet, the read returns the authored size as stored, and a negative height
    // is not clamped.
    model.layout_inputs[frame].width = 120;
    model.layout_inputs[frame].height = -10;
    EXPECT_EQ(layout_methods::size_read(model, frame, true), 120.0f);
    EXPECT_EQ(layout_methods::size_read(model, frame, false), -10.0f);

    // Rect is ordered bottom, left, top, right, so this one is 300 wide and 40 high. Divided by
    // scale 2 it reads 150 by 20, and the authored 120 and -10 no longer show.
    model.frame_rects[frame] = Rect{0, 0, 40, 300};
    model.arena.frame_mut(frame)->effective_scale = 2;
    EXPECT_EQ(layout_methods::size_read(model, frame, true), 150.0f);
    EXPECT_EQ(layout_methods::size_read(model, frame, false), 20.0f);
    // Scale 0 is treated as 1, so the span comes back undivided instead of as infinity.
    model.arena.frame_mut(frame)->effective_scale = 0;
    EXPECT_EQ(layout_methods::size_read(model, frame, true), 300.0f);
}

// ---- frame sizes ---------------------------------------------------------------------------------

TEST(SizeFrame, SetAndGetSizeOfAnUnplacedFrame) {
    ObjectHost host;
    ASSERT_EQ(host.first("F = CreateFrame('Frame', 'SizeF') return F:GetWidth()"), "0");
    struct Case {
        const char* code;
        const char* expected;
    };
    // The cases build on each other in one host. 1e39 exceeds the float range and is stored as
    // infinity, which ClearAllPoints leaves alone, so the next case still reads inf. Numeric
    // strings convert and extra arguments are ignored.
    const std::vector<Case> cases{
        {"F:SetWidth(120) return F:GetWidth(), F:GetHeight()", "120,0"},
        {"F:SetHeight('64') return F:GetHeight()", "64"},
        {"F:SetWidth(-10) return F:GetWidth()", "-10"},
        {"F:SetWidth(0.1) return F:GetWidth() == 0.1", "false"},  // stored as a 32-bit float
        {"F:SetWidth(1e39) return F:GetWidth() == 1/0", "true"},
        {"F:ClearAllPoints() return F:GetWidth()", "inf"},
        {"F:SetWidth(5, 'ignored', {}) return F:GetWidth()", "5"},
    };
    for (const Case& c : cases) EXPECT_EQ(host.all(c.code), c.expected) << c.code;
}

TEST(SizeFrame, BadSizeArgumentsAreConversionErrorsAndChangeNothing) {
    ObjectHost host;
    ASSERT_EQ(host.first("F = CreateFrame('Frame') F:SetWidth(7) return F:GetWidth()"), "7");
    // The frame itself is argument 1 of a method call, so the size is reported as argument 2. A
    // missing value fails just like an explicit nil.
    for (const char* code : {"F:SetWidth(nil)", "F:SetWidth()", "F:SetHeight({})", "F:SetWidth('wide')",
                             "F:SetHeight(true)"}) {
        // If the call succeeds the snippet returns 'no error', which contains neither expected
        // phrase, so a setter that wrongly accepts the value fails both checks.
        const std::string error = host.first(std::string("local ok, e = pcall(function() ") + code +
                                             " end) return ok and 'no error' or e");
        EXPECT_NE(error.find("bad argument #2"), std::string::npos) << code << ": " << error;
        EXPECT_NE(error.find("number expected"), std::string::npos) << code << ": " << error;
    }
    // The width set beforehand and the untouched height both survive the failed calls.
    EXPECT_EQ(host.all("return F:GetWidth(), F:GetHeight()"), "7,0");
}

TEST(SizeFrame, UnchangedSizeNotesNothingInTheLedger) {
    ObjectHost host;
    ASSERT_EQ(host.first("F = CreateFrame('Frame') F:SetWidth(50) return F:GetWidth()"), "50");
    // layout_epoch counts noted layout changes, so comparing it before and after shows whether a
    // setter recorded anything, even where the value read back is the same.
    const auto epoch = host.model()->layout_epoch;
    ASSERT_EQ(host.first("F:SetWidth(50) F:SetWidth(50.0) return F:GetWidth()"), "50");
    EXPECT_EQ(host.model()->layout_epoch, epoch);
    ASSERT_EQ(host.first("F:SetWidth(51) return 1"), "1");
    // Exactly one step for one real change; a setter that noted its change twice would fail here.
    EXPECT_EQ(host.model()->layout_epoch, epoch + 1);
    // Zero and minus zero differ bit for bit.
    ASSERT_EQ(host.first("F:SetHeight(-0) return 1"), "1");
    EXPECT_EQ(host.model()->layout_epoch, epoch + 2);
}

TEST(SizeFrame, ScriptSizeMakesAModelFrameAuthored) {
    ObjectHost host;
    ASSERT_EQ(host.first("M = CreateFrame('PlayerModel', 'SizeModel') return 1"), "1");
    const FrameHandle frame = size_frame_named(host, "SizeModel");
    // Looks the frame up afresh on each call, so the flag is read as it stands after the latest
    // script. std::get also throws if the frame's state is not a ModelState.
    auto size_not_authored = [&] {
        auto model = host.model();
        return std::get<quarnel_ui::widget::kinds::ModelState>(model->arena.frame(frame)->state).size_not_authored;
    };
    // A new PlayerModel starts with the flag set, and it stays set until a script gives the frame
    // a size.
    ASSERT_TRUE(size_not_authored());
    // The height is already 0, so the setter has no layout change to note. Clearing the flag must
    // therefore not depend on the value being different.
    ASSERT_EQ(host.first("M:SetHeight(0) return 1"), "1");  // unchanged value, still authored
    EXPECT_FALSE(size_not_authored());
}

TEST(SizeFrame, EffectiveScaleIsAPlainFrameMethod) {
    ObjectHost host;
    EXPECT_EQ(host.all("F = CreateFrame('Frame') return F:GetEffectiveScale()"), "1");
    // Two separate checks: a number fails the table test, while an empty table passes it and then
    // fails for lack of the identity in T[0].
    const std::string error = host.first("local ok, e = pcall(F.GetEffectiveScale, 4) return e");
    EXPECT_NE(error.find("table expected"), std::string::npos) << error;
    EXPECT_EQ(host.first("local ok, e = pcall(F.GetEffectiveScale, {}) return e"),
              "runtime error: not a quarnel frame/region object (missing T[0] identity)");
}

// ---- frame rectangles through settle --------------------------------------------------------------

// Anchors a frame through the model, as the anchor methods would, and notes the change.
void size_anchor(ObjectHost& host, FrameHandle frame, std::vector<Anchor> anchors) {
    auto model = host.model();
    // Replaces the whole anchor list, so a second call moves the frame instead of adding a
    // constraint. In an Anchor the id comes first, then the x and y offsets and the two points;
    // the tests use id 0 to anchor to the screen.
    model->layout_inputs[frame].anchors = std::move(anchors);
    // A direct write to the model goes unnoticed by itself. This call marks the frame as changed,
    // so that the next frame read runs a pass instead of reusing the old rectangle.
    model->touch_layout_frame(frame);
}

TEST(SizeRects, FrameReadsSettleTheLayoutFirst) {
    ObjectHost host;
    ASSERT_EQ(host.first("F = CreateFrame('Frame', 'RectF') F:SetWidth(20) F:SetHeight(40) return 1"), "1");
    const FrameHandle frame = size_frame_named(host, "RectF");
    EXPECT_EQ(host.all("return F:GetLeft(), F:GetCenter()"), "nil,nil,nil");  // never laid out

    // Left 10 plus width 20 gives right 30, and bottom 0 plus height 40 gives top 40, with y
    // growing upwards. The centre is therefore 20,20.
    size_anchor(host, frame, {Anchor{0, 10, 0, point::BottomLeft, point::BottomLeft}});
    EXPECT_EQ(host.all("return F:GetLeft(), F:GetRight(), F:GetTop(), F:GetBottom()"), "10,30,40,0");
    EXPECT_EQ(host.all("return F:GetCenter()"), "20,20");

    // A second read with nothing changed runs no new pass.
    const auto resolves = host.model()->layout_counters.resolves;
    EXPECT_EQ(host.all("return F:GetWidth(), F:GetHeight()"), "20,40");
    EXPECT_EQ(host.model()->layout_counters.resolves, resolves);

    // Moving it is seen by the very next read.
    size_anchor(host, frame, {Anchor{0, 100, 50, point::BottomLeft, point::BottomLeft}});
    EXPECT_EQ(host.all("return F:GetLeft(), F:GetBottom()"), "100,50");
}

TEST(SizeRects, ScaleConvertsScreenUnitsIntoOwnUnits) {
    ObjectHost host;
    ASSERT_EQ(host.first("F = CreateFrame('Frame', 'ScaledF') F:SetWidth(100) F:SetHeight(10) return 1"), "1");
    const FrameHandle frame = size_frame_named(host, "ScaledF");
    // Offsets are in the frame's own units and grow with its scale: at scale 2 the offset 10,20
    // lands at 20,40 on screen, and the 100 by 10 size covers 200 by 20.
    size_anchor(host, frame, {Anchor{0, 10, 20, point::BottomLeft, point::BottomLeft}});
    ASSERT_EQ(host.first("F:SetScale(2) return 1"), "1");
    // On screen the frame spans 20..220 x 40..60; in its own units half of that.
    EXPECT_EQ(host.all("return F:GetLeft(), F:GetRight(), F:GetBottom(), F:GetTop()"), "10,110,20,30");
    EXPECT_EQ(host.all("return F:GetWidth(), F:GetHeight(), F:GetEffectiveScale()"), "100,10,2");
    {
        auto model = host.model();
        // The stored rectangle stays in screen units, ordered bottom, left, top, right. The
        // conversion to own units happens on each read.
        EXPECT_EQ(model->frame_rects.at(frame), (Rect{40, 20, 60, 220}));
        // A vanishing scale counts as 1: the rectangle as the last pass left it, in screen units.
        // Read straight from the model, as a script read would settle the layout over the
        // hand-made state first.
        model->arena.frame_mut(frame)->effective_scale = 0;
        // Bottom 0, left 10, top 40 and right 30 make a span 20 wide and 40 high, which the reads
        // below return undivided.
        model->frame_rects[frame] = Rect{0, 10, 40, 30};
        EXPECT_EQ(layout_methods::eff_scale(*model, frame), 1.0f);
        EXPECT_EQ(layout_methods::size_read(*model, frame, true), 20.0f);
        EXPECT_EQ(layout_methods::size_read(*model, frame, false), 40.0f);
    }
}

TEST(SizeRects, TwoOppositeAnchorsGiveTheSpanAndClearingKeepsTheSetSize) {
    ObjectHost host;
    // The child's own width of 7 is set first, so the test can show the anchors overriding it and
    // the value returning later.
    ASSERT_EQ(host.first("P = CreateFrame('Frame', 'SpanP') P:SetWidth(300) P:SetHeight(200) "
                         "C = CreateFrame('Frame', 'SpanC', P) C:SetWidth(7) return 1"),
              "1");
    const FrameHandle parent = size_frame_named(host, "SpanP");
    const FrameHandle child = size_frame_named(host, "SpanC");
    uint32_t parent_id = 0;
    {
        auto model = host.model();
        // Anchors name their target by frame id, not by handle, so the parent's id is needed
        // before the child can be anchored to it.
        parent_id = model->frame_id(parent);
    }
    size_anchor(host, parent, {Anchor{0, 0, 0, point::BottomLeft, point::BottomLeft}});
    // Insets of 10 on each side of the 300 by 200 parent put the child at 10 to 290 across and 10
    // to 190 up, so it reads 280 by 180 despite its set width of 7.
    size_anchor(host, child, {Anchor{parent_id, 10, -10, point::TopLeft, point::TopLeft},
                              Anchor{parent_id, -10, 10, point::BottomRight, point::BottomRight}});
    EXPECT_EQ(host.all("return C:GetWidth(), C:GetHeight(), C:GetLeft(), C:GetTop()"), "280,180,10,190");
    // Without anchors the frame has no rectangle after the next settle, so the position is nil and
    // the width falls back to the authored 7.
    EXPECT_EQ(host.all("C:ClearAllPoints() return C:GetWidth(), C:GetLeft()"), "7,nil");
}

TEST(SizeRects, RegionReadsTakeTheLastPassAsItStands) {
    ObjectHost host;
    ASSERT_EQ(host.first("F = CreateFrame('Frame', 'RegF') F:SetWidth(64) F:SetHeight(32) "
                         "T = F:CreateTexture() return 1"),
              "1");
    const FrameHandle frame = size_frame_named(host, "RegF");
    {
        // The texture covers its frame.
        auto model = host.model();
        const uint32_t owner = model->frame_id(frame);
        // The texture has no name to look up, so the loop goes over all regions; this texture is
        // the one region the snippet created.
        for (const auto& [handle, record] : model->arena.regions.iter()) {
            model->region_data[handle].anchors = {Anchor{owner, 0, 0, point::TopLeft, point::TopLeft},
                                                  Anchor{owner, 0, 0, point::BottomRight, point::BottomRight}};
        }
    }
    // Also notes the layout change on behalf of the region anchors, which were written above
    // without any note of their own.
    size_anchor(host, frame, {Anchor{0, 10, 20, point::BottomLeft, point::BottomLeft}});
    EXPECT_EQ(host.all("return T:GetLeft(), T:GetCenter()"), "nil,nil,nil");  // no pass ran yet
    // The frame read runs the pass, and the texture reads then find its result: 10 + 64 = 74 on
    // the right and 20 + 32 = 52 on top.
    EXPECT_EQ(host.all("F:GetLeft() return T:GetLeft(), T:GetRight(), T:GetBottom(), T:GetTop()"), "10,74,20,52");
    EXPECT_EQ(host.all("return T:GetCenter()"), "42,36");

    // Moves the frame 100 units to the right. The texture's rectangle is not recomputed until a
    // frame read settles the layout.
    size_anchor(host, frame, {Anchor{0, 110, 20, point::BottomLeft, point::BottomLeft}});
    EXPECT_EQ(host.first("return T:GetLeft()"), "10");  // the region keeps its old place
    EXPECT_EQ(host.first("F:GetCenter() return T:GetLeft()"), "110");

    // The region's own size is its measured span, not the span its anchors give it on screen.
    EXPECT_EQ(host.all("return T:GetWidth(), T:GetHeight()"), "0,0");
    EXPECT_EQ(host.all("T:SetWidth(5) return T:GetWidth(), T:GetHeight()"), "5,0");
}

TEST(SizeRects, ScriptedMovesReachTheNextFrameRead) {
    ObjectHost host;
    // Region reads do not settle, so T still reports 5 right after F moves to 50. In the next case
    // Lua evaluates F:GetLeft() first, which runs the pass, and T then gives 50. The last case
    // centres P on the screen, at 512,384, and C covers it exactly.
    shared_cases_in_order(host, {
        {"F = CreateFrame('Frame') F:SetWidth(20) F:SetHeight(10) T = F:CreateTexture() T:SetAllPoints(F) "
         "F:SetPoint('BOTTOMLEFT', nil, 'BOTTOMLEFT', 5, 6) return F:GetLeft(), F:GetBottom(), F:GetWidth()",
         "5,6,20"},
        {"return T:GetLeft(), T:GetRight()", "5,25"},
        {"F:SetPoint('BOTTOMLEFT', nil, 'BOTTOMLEFT', 50, 6) return T:GetLeft()", "5"},
        {"return F:GetLeft(), T:GetLeft()", "50,50"},
        {"P = CreateFrame('Frame') P:SetWidth(300) P:SetHeight(200) P:SetPoint('CENTER', nil, 'CENTER', 0, 0) "
         "C = CreateFrame('Frame', nil, P) C:SetAllPoints() return C:GetWidth(), C:GetHeight(), C:GetCenter()",
         "300,200,512,384"},
    });
}

TEST(SizeRects, RegionSizeSetterNotesLayoutAndMeasure) {
    ObjectHost host;
    ASSERT_EQ(host.first("F = CreateFrame('Frame') S = F:CreateFontString() return 1"), "1");
    RegionHandle region{};
    {
        auto model = host.model();
        // Both are optional sets. Filling them with empty ones first means that whatever they hold
        // afterwards was put there by the setter.
        model->touched_ids.emplace();
        model->stale_measures.emplace();
        // Keeps the last handle seen, which is the font string because the snippet creates no
        // other region.
        for (const auto& [handle, record] : model->arena.regions.iter()) region = handle;
    }
    const auto epoch = host.model()->layout_epoch;
    ASSERT_EQ(host.first("S:SetHeight(20) return 1"), "1");
    {
        auto model = host.model();
        const auto& size = model->region_data.at(region).size;
        ASSERT_TRUE(size.has_value());
        // A region stores both axes together, so setting the height alone records a width of 0.
        EXPECT_EQ((*size)[0], 0.0f);
        EXPECT_EQ((*size)[1], 20.0f);
        EXPECT_GT(model->layout_epoch, epoch);
        ASSERT_TRUE(model->stale_measures.has_value());
        // A changed size also marks the font string for a new measurement, not just for layout.
        EXPECT_EQ(model->stale_measures->size(), 1u);
    }
    const auto after = host.model()->layout_epoch;
    ASSERT_EQ(host.first("S:SetHeight(20) return 1"), "1");
    EXPECT_EQ(host.model()->layout_epoch, after);  // the same value again notes nothing
    EXPECT_EQ(host.model()->stale_measures->size(), 1u);
}

TEST(SizeRects, RegionParentIsTheOwnersWrapperEvenWhenDetached) {
    ObjectHost host;
    // rawequal skips metamethods, so it proves that GetParent returns the very same wrapper table
    // and not a second one for the same frame.
    EXPECT_EQ(host.first("F = CreateFrame('Frame') T = F:CreateTexture() return rawequal(T:GetParent(), F)"), "true");
    EXPECT_EQ(host.first("T:SetParent(nil) return rawequal(T:GetParent(), F)"), "true");
}

TEST(SizeSettle, SizeChangesOfWatchedFramesAreQueued) {
    ObjectHost host;
    ASSERT_EQ(host.first("F = CreateFrame('Frame', 'WatchF') F:SetWidth(10) F:SetHeight(10) return 1"), "1");
    const FrameHandle frame = size_frame_named(host, "WatchF");
    size_anchor(host, frame, {Anchor{0, 0, 0, point::Center, point::Center}});
    {
        auto model = host.model();
        // Puts the frame on the watch list. The pass queues size changes for frames on it.
        model->size_changed_frames.push_back(frame);
        layout_methods::resolve_layout(*model);
        ASSERT_EQ(model->pending_size_changes.size(), 1u);
        // Each entry holds the frame id, width and height. Getting a first rectangle already
        // counts as a change, since there was no earlier size to compare with.
        EXPECT_EQ(model->pending_size_changes[0], std::make_tuple(*model->frame_id_of(frame), 10.0f, 10.0f));
        // Emptied so that the check after the next pass sees just what that pass adds.
        model->pending_size_changes.clear();
        model->layout_inputs[frame].anchors.push_back(Anchor{0, 0, 0, point::Center, point::Center});
        // Forces another pass. The frame still measures 10 by 10 afterwards, and an unchanged size
        // must not be queued.
        model->touch_layout_frame(frame);
        layout_methods::resolve_layout(*model);  // moved but not resized
        EXPECT_TRUE(model->pending_size_changes.empty());
    }
    // SetWidth by itself only notes the change. GetWidth settles the layout, and that pass adds
    // the queue entry.
    ASSERT_EQ(host.first("F:SetWidth(30) return F:GetWidth()"), "30");
    auto model = host.model();
    ASSERT_EQ(model->pending_size_changes.size(), 1u);
    // Element 1 of the tuple is the width.
    EXPECT_EQ(std::get<1>(model->pending_size_changes[0]), 30.0f);
}

}  // namespace

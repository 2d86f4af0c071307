// The layout pass: its gates, the scope it resolves, rounds, region sizes, size changes, and the
// incremental result against a full derivation over seeded edit scripts.
#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <random>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/core/env.hpp"
#include "quarnel_ui/layout.hpp"
#include "quarnel_ui/script.hpp"
#include "quarnel_ui/script/layout/pass.hpp"
#include "quarnel_ui/script/model.hpp"
#include "quarnel_ui/widget.hpp"
#include "quarnel_ui/widget/kinds.hpp"

namespace {

using quarnel_ui::layout::Anchor;
using quarnel_ui::layout::LayoutInput;
using quarnel_ui::layout::Rect;
using quarnel_ui::script::ids::ScriptId;
using quarnel_ui::script::model::Model;
using quarnel_ui::widget::FrameHandle;
using quarnel_ui::widget::FrameKind;
using quarnel_ui::widget::RegionHandle;
namespace layout_pass = quarnel_ui::script::layout_pass;
namespace point = quarnel_ui::layout::point;
namespace region_kind = quarnel_ui::widget::region_kind;
namespace draw_layer = quarnel_ui::widget::draw_layer;

// A model with a few helpers to build trees the way the frame methods do.
struct PassModel {
    // Public, because the tests also write to it directly, past the helpers, to reach states the
    // helpers do not make.
    Model model;

    // Asking for the id here is what assigns it. Anchors name their targets by script id, and id()
    // below dereferences the lookup without a check.
    FrameHandle frame(std::optional<FrameHandle> parent = std::nullopt, FrameKind kind = FrameKind::Frame) {
        const FrameHandle handle = model.arena.create(kind, std::nullopt, parent);
        model.frame_id(handle);
        return handle;
    }
    ScriptId id(FrameHandle frame) { return *model.frame_id_of(frame); }
    ScriptId id(RegionHandle region) { return *model.region_id_of(region); }
    // Takes the anchors by value, so a caller may pass the frame's own stored list, as the size
    // edit of the random test does.
    void place(FrameHandle frame, std::vector<Anchor> anchors, float width, float height) {
        auto& input = model.layout_inputs[frame];
        // The old targets have to be read before the anchors are overwritten: the ledger is told
        // both what the frame stops following and what it follows from now on.
        const auto old = targets(input.anchors);
        input.anchors = std::move(anchors);
        input.width = width;
        input.height = height;
        model.touch_layout_retarget_frame(frame, old, targets(input.anchors));
    }
    // The anchors are stored before the id is made and the region is named as touched. Callers
    // that then set a size, a colour or a text change the input again and have to get it in before
    // the next resolve, or touch once more.
    RegionHandle region(FrameHandle owner, uint8_t kind, std::vector<Anchor> anchors) {
        const RegionHandle handle = *model.arena.create_region(owner, kind, draw_layer::artwork, 0);
        model.region_data[handle].anchors = std::move(anchors);
        model.region_id(handle);
        model.touch_layout_region(handle);
        return handle;
    }
    // Keeps order and duplicates, and includes the 0 that stands for the screen.
    static std::vector<ScriptId> targets(const std::vector<Anchor>& anchors) {
        std::vector<ScriptId> out;
        for (const Anchor& anchor : anchors) out.push_back(anchor.target);
        return out;
    }
    void resolve() { layout_pass::resolve_layout(model); }
    // An empty result means that the pass gave the frame no rectangle, which is different from a
    // rectangle of zero size.
    std::optional<Rect> rect(FrameHandle frame) const {
        const auto it = model.frame_rects.find(frame);
        return it == model.frame_rects.end() ? std::nullopt : std::optional(it->second);
    }
    std::optional<Rect> rect(RegionHandle region) const {
        const auto it = model.region_rects.find(region);
        return it == model.region_rects.end() ? std::nullopt : std::optional(it->second);
    }
};

// Uses the same point on both sides, so TopLeft is pinned to the target's TopLeft. With target 0
// that is the screen, 1024 x 768 unless a test changes it.
Anchor at(ScriptId target, uint8_t point_, float x = 0, float y = 0) { return Anchor{target, x, y, point_, point_}; }

// The switch holds only as long as the returned object lives, so the caller has to keep it in a
// named variable.
engine::env::ScopedEnv verify_env(bool on) {
    if (on) return engine::env::ScopedEnv{{"QUARNEL_LAYOUT_VERIFY", "1"}};
    return engine::env::ScopedEnv{{"QUARNEL_LAYOUT_VERIFY", "0"}};
}

// Goes through the ways a pass can stop early, cheapest first, and tells them apart by the
// counters. It runs with the check off and on, since the check must not change what is counted.
TEST(LayoutPassGates, QuietFramesAndUnchangedInputsResolveNothing) {
    for (const bool verify : {false, true}) {
        SCOPED_TRACE(verify);
        const auto env = verify_env(verify);
        ASSERT_EQ(layout_pass::layout_verify_enabled(), verify);
        PassModel m;
        const FrameHandle f = m.frame();
        m.place(f, {at(0, point::TopLeft, 10, -10)}, 100, 50);
        m.resolve();
        // The y axis points up: the top is 768 - 10 = 758, the bottom 758 - 50 = 708, and x runs
        // from 10 to 110.
        EXPECT_EQ(m.rect(f), (Rect{708, 10, 758, 110}));
        const auto counters = m.model.layout_counters;
        EXPECT_EQ(counters.resolves, 1u);
        EXPECT_EQ(counters.derivations, 1u);

        // Right after: nothing (with the check on the pass runs, but resolves nothing new).
        m.resolve();
        EXPECT_EQ(m.model.layout_counters.resolves, 1u);
        // The count stays at 1 because a quiet frame returns before the gate walk.
        EXPECT_EQ(m.model.layout_counters.gate_walks, 1u);

        // A named write that changes no hashed input stops at the change gate.
        m.model.touch_layout_frame(f);
        m.resolve();
        EXPECT_EQ(m.model.layout_counters.resolves, 1u);
        // Nothing was resolved, but the epoch still has to catch up, or each later frame would
        // walk the gate again for the same touch.
        EXPECT_EQ(m.model.resolved_epoch, m.model.layout_epoch);
        // Present and empty means that naming works and nothing is named; an absent set means that
        // naming was given up and the next pass has to be full.
        EXPECT_TRUE(m.model.touched_ids && m.model.touched_ids->empty());
        EXPECT_TRUE(m.model.pending_size_changes.empty());

        // Given-up naming with the same inputs: a full derivation finds the same fingerprint.
        m.model.touch_layout();
        m.resolve();
        EXPECT_EQ(m.model.layout_counters.resolves, 1u);
        // Without names the pass has to derive the whole input to find out that nothing changed,
        // so derivations go up while resolves stay.
        EXPECT_EQ(m.model.layout_counters.derivations, 2u);  // the checking re-derivations are not counted

        // A real change resolves incrementally: only the named frame is in scope.
        const FrameHandle g = m.frame();
        // Adds a second frame that does not depend on f, so that the scope below can show it was
        // left out.
        m.place(g, {at(0, point::BottomLeft)}, 5, 5);
        m.resolve();  // a new id: full
        m.place(f, {at(0, point::TopLeft, 20, -10)}, 100, 50);
        m.resolve();
        EXPECT_EQ(m.rect(f), (Rect{708, 20, 758, 120}));
        // One frame and no region: g was not solved again.
        EXPECT_EQ(m.model.layout_counters.last_scope, (std::array<uint64_t, 2>{1, 0}));
        // An incremental pass leaves it empty; the check's full re-derivation sets it.
        EXPECT_EQ(m.model.layout_fingerprint.has_value(), verify);
    }
}

// Goes through the host instead of the bare model, to show that both reach the same pass.
TEST(LayoutPassHost, ResolveRunsThePassOnTheHostsModel) {
    const auto env = verify_env(true);
    auto host = quarnel_ui::script::UiScript::create();
    ASSERT_TRUE(host) << host.error().message;
    FrameHandle f{};
    {
        // The block ends the model handle's life before host->resolve() works on the same model.
        auto model = host->model_mut();
        f = model->arena.create(FrameKind::Frame, std::nullopt, std::nullopt);
        // Written straight into the model with no touch call; the first resolve still picks it up.
        model->layout_inputs[f] = LayoutInput::sized({at(0, point::Center)}, 24, 10);
        model->frame_id(f);
    }
    host->resolve();
    // The centre is 512, 384, so a 24 x 10 frame spans 500 to 524 across and 379 to 389 up.
    EXPECT_EQ(host->model_mut()->frame_rects.at(f), (Rect{379, 500, 389, 524}));
    EXPECT_EQ(host->layout_solves(), 1u);
}

// Pins the text of the profile lines up to the first timing, as the timings differ from run to
// run.
TEST(LayoutPassSwitches, ProfilingPrintsOnlyForPassesThatWork) {
    const engine::env::ScopedEnv env{{"QUARNEL_LAYOUT_PROF", "1"}};
    PassModel m;
    const FrameHandle f = m.frame();
    m.place(f, {at(0, point::Center)}, 10, 10);
    testing::internal::CaptureStderr();
    m.resolve();
    const std::string full = testing::internal::GetCapturedStderr();
    // rfind with position 0 is a test for the start of the string: the line has to come first in
    // the output.
    EXPECT_EQ(full.rfind("[layout-pre] skips=0 incr=0 frames=1 anchored=0 total_us=", 0), 0u) << full;
    EXPECT_NE(full.find("\n[layout-prof] rounds=2 frames=1 regions_total=0 anchored=0 solved=1 swept=0 scope=full "
                        "regions_swept=0 frame_us="),
              std::string::npos)
        << full;
    // A fresh capture for each pass, so that output of the full pass cannot be taken for output of
    // the quiet one.
    testing::internal::CaptureStderr();
    m.resolve();  // quiet
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    m.place(f, {at(0, point::Center, 1)}, 10, 10);
    testing::internal::CaptureStderr();
    m.resolve();
    const std::string incremental = testing::internal::GetCapturedStderr();
    EXPECT_EQ(incremental.rfind("[layout-pre] skips=0 incr=1 frames=1 anchored=0 ", 0), 0u) << incremental;
    // An incremental pass reports 0 for the steps that only a full derivation runs.
    EXPECT_NE(incremental.find("ids=0 scroll=0 retain=0 begin=0 fp_frames=0 fp_regions=0 seed="), std::string::npos);
}

// The comparison is with the whole string: a trailing space, a word or a byte that is not valid
// UTF-8 leaves both switches off.
TEST(LayoutPassSwitches, OnlyExactlyOneTurnsThemOn) {
    const std::pair<const char*, bool> cases[] = {{"1", true}, {"0", false}, {"", false}, {"1 ", false}, {"yes", false},
                                                  {"\xff", false}};
    for (const auto& [value, on] : cases) {
        const engine::env::ScopedEnv env{{"QUARNEL_LAYOUT_VERIFY", value}, {"QUARNEL_LAYOUT_PROF", value}};
        EXPECT_EQ(layout_pass::layout_verify_enabled(), on) << value;
        EXPECT_EQ(layout_pass::layout_prof_enabled(), on) << value;
    }
    // Neither variable is given here, which has to read as off.
    const engine::env::ScopedEnv none{};
    EXPECT_FALSE(layout_pass::layout_verify_enabled());
}

// The edge list of the pass.
TEST(LayoutPassEdges, AnOscillatingCycleWarnsWithItsRoundCount) {
    const auto env = verify_env(true);
    PassModel m;
    const FrameHandle a = m.frame();
    m.place(a, {at(0, point::TopLeft)}, 10, 10);
    // The region sits 1 to the right of the frame. That is harmless while the frame follows the
    // screen, and it becomes half of the cycle below.
    const RegionHandle r = m.region(a, region_kind::texture, {at(m.id(a), point::TopLeft, 1, 0)});
    m.model.region_data[r].size = std::array<float, 2>{4, 4};
    m.resolve();
    ASSERT_TRUE(m.rect(r));
    EXPECT_TRUE(m.model.warnings.empty());

    // The frame now follows its own region, which follows the frame: every round moves both.
    m.place(a, {at(m.id(r), point::TopLeft, 1, 0)}, 10, 10);
    // The counter runs over the model's whole life, so the rounds of this pass are taken as a
    // difference.
    const uint64_t rounds = m.model.layout_counters.rounds;
    m.resolve();
    const std::string warning =
        "layout: anchor graph did not converge in 4 rounds \u2014 an anchor cycle? (rects left at their last pass)";
    // Each round moves the frame 1 past the region and the region 1 past the frame, so no round
    // leaves both in place and the pass gives up at its limit.
    ASSERT_EQ(m.model.warnings, std::vector<std::string>{warning});
    EXPECT_EQ(m.model.layout_counters.rounds - rounds, 4u);
    // A pass that did not converge must leave nothing a later pass could build on. With no names,
    // no resolved epoch, no fingerprint and no scope, the next resolve can neither be judged quiet
    // nor run incrementally.
    EXPECT_FALSE(m.model.touched_ids.has_value());
    EXPECT_FALSE(m.model.resolved_epoch.has_value());
    EXPECT_FALSE(m.model.layout_fingerprint.has_value());
    EXPECT_TRUE(m.model.layout_scope.frame_rows.empty());
    EXPECT_TRUE(m.rect(a));  // left where the last round put it

    // The next frame runs a full pass again, with the same outcome; breaking the cycle settles it.
    const uint64_t derivations = m.model.layout_counters.derivations;
    m.resolve();
    // No input was touched in between, yet a full derivation runs, and the warning comes once more
    // for that pass.
    EXPECT_EQ(m.model.layout_counters.derivations, derivations + 1);
    EXPECT_EQ(m.model.warnings.size(), 2u);
    m.place(a, {at(0, point::TopLeft)}, 10, 10);
    m.resolve();
    EXPECT_EQ(m.model.warnings.size(), 2u);
    // Back on the screen the frame has its top at 768; the region starts 1 to the right of it and
    // is 4 x 4.
    EXPECT_EQ(m.rect(a), (Rect{758, 0, 768, 10}));
    EXPECT_EQ(m.rect(r), (Rect{764, 1, 768, 5}));
    EXPECT_EQ(m.model.resolved_epoch, m.model.layout_epoch);
}

// The scroll frame's rectangle and offsets place the child, while its own width and height still
// give the size.
TEST(LayoutPassEdges, ScrollChildSitsAtTheScrollOffsets) {
    const auto env = verify_env(true);
    PassModel m;
    const FrameHandle scroll = m.frame(std::nullopt, FrameKind::ScrollFrame);
    const FrameHandle child = m.frame(scroll);
    m.place(scroll, {at(0, point::TopLeft, 100, -100)}, 200, 200);
    m.place(child, {at(0, point::BottomRight)}, 50, 400);
    // std::get throws unless the frame was created as a ScrollFrame, so the kind passed above
    // matters.
    auto& state = std::get<quarnel_ui::widget::kinds::ScrollFrameState>(m.model.arena.frame_mut(scroll)->state);
    state.scroll_child = child;
    state.horizontal_offset = 5;
    state.vertical_offset = 30;
    // The scroll state was written directly, with no call that names a frame, so naming is given
    // up to make the pass read it.
    m.model.touch_layout();
    m.resolve();
    // The scroll frame has its left at 100 and its top at 668. The child's left is 100 + 5 and its
    // top 668 + 30 = 698; the size of 50 x 400 gives right 155 and bottom 298.
    EXPECT_EQ(m.rect(child), (Rect{298, 105, 698, 155}));
    // Its own anchors play no part, and it cannot be rewired in place.
    m.place(child, {at(0, point::Center)}, 50, 400);
    // New anchors on a scroll child give up naming at once, so the pass that follows is a full
    // one.
    EXPECT_FALSE(m.model.touched_ids.has_value());
    m.resolve();
    EXPECT_EQ(m.rect(child), (Rect{298, 105, 698, 155}));
}

// A size is chosen per dimension, and a set size of 0 counts as not set: with {3, 0} a solid
// colour is 3 wide and keeps its default height of 8.
TEST(LayoutPassEdges, RegionSizesAndPlacement) {
    const auto env = verify_env(true);
    struct Case {
        const char* what;
        uint8_t kind;
        bool solid, textured, anchored, unknown_target;
        std::optional<std::array<float, 2>> size;
        std::optional<Rect> expected;  // anchored BOTTOMLEFT at the frame's, which is at 0, 0
    };
    // Rect lists bottom, left, top, right, so the probed 32 wide and 16 high texture shows up as
    // 16, 32.
    const Case cases[] = {
        {"empty font string", region_kind::font_string, false, false, true, false, std::nullopt, Rect{0, 0, 1, 1}},
        {"solid colour", region_kind::texture, true, false, true, false, std::nullopt, Rect{0, 0, 8, 8}},
        {"solid colour, width set", region_kind::texture, true, false, true, false, std::array<float, 2>{3, 0},
         Rect{0, 0, 8, 3}},
        {"probed texture", region_kind::texture, false, true, true, false, std::nullopt, Rect{0, 0, 16, 32}},
        // Its size stays 0 x 0, which one anchor cannot place.
        {"texture the probe does not know", region_kind::texture, false, false, true, false, std::nullopt,
         std::nullopt},
        {"no anchors", region_kind::texture, true, false, false, false, std::nullopt, std::nullopt},
        {"unknown target", region_kind::texture, true, false, true, true, std::nullopt, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        PassModel m;
        // Answers with width first, and with nothing for a path it does not know; the pass has to
        // cope with that answer.
        m.model.texture_size_probe = [](std::string_view path) -> std::optional<std::pair<uint32_t, uint32_t>> {
            if (path == "known") return std::pair<uint32_t, uint32_t>{32, 16};
            return std::nullopt;
        };
        const FrameHandle f = m.frame();
        m.place(f, {at(0, point::BottomLeft)}, 100, 100);
        // No frame or region of this small model has the id 999, so the anchor points at nothing.
        const ScriptId target = c.unknown_target ? 999 : m.id(f);
        std::vector<Anchor> anchors;
        if (c.anchored) anchors.push_back(at(target, point::BottomLeft));
        const RegionHandle r = m.region(f, c.kind, anchors);
        // The reference is used up to the touch below, and no entry is added to the map in
        // between.
        auto& data = m.model.region_data[r];
        if (c.solid) data.solid_color = quarnel_ui::script::types::Color{};
        if (c.kind == region_kind::texture && !c.solid) data.texture = c.textured ? "known" : "unknown";
        data.size = c.size;
        // region() named the region before these fields were written, so it is named again after
        // the last write.
        m.model.touch_layout_region(r);
        m.resolve();
        // An empty optional compares as "no rectangle", so the last cases check that no entry was
        // stored at all.
        EXPECT_EQ(m.rect(r), c.expected);
    }
}

// Width and height are chosen separately: the set width of 50 beats the measured 30, while the
// unset height takes the measured 12.
TEST(LayoutPassEdges, MeasuredTextGivesTheSizeUnlessSet) {
    const auto env = verify_env(true);
    PassModel m;
    const FrameHandle f = m.frame();
    m.place(f, {at(0, point::BottomLeft)}, 100, 100);
    const RegionHandle r = m.region(f, region_kind::font_string, {at(m.id(f), point::BottomLeft)});
    auto& data = m.model.region_data[r];
    data.text = "hello";
    data.measured = quarnel_ui::script::types::TextMeasurement{7, 30, 12, 30};
    data.size = std::array<float, 2>{50, 0};
    m.model.touch_layout_region(r);
    m.resolve();
    EXPECT_EQ(m.rect(r), (Rect{0, 0, 12, 50}));
    m.model.region_data[r].text = "";  // an empty text does not count its measurement
    m.model.touch_layout();
    m.resolve();
    // Without a counted measurement the height falls to the 1 of an empty font string; the set
    // width stays.
    EXPECT_EQ(m.rect(r), (Rect{0, 0, 1, 50}));
}

// The pass itself writes the screen's size into the input of a clamped frame. The loose frame next
// to it shows that other inputs keep the values they had.
TEST(LayoutPassEdges, ClampBoundsFollowTheScreenAtTheNextFullPass) {
    const auto env = verify_env(true);
    PassModel m;
    const FrameHandle clamped = m.frame();
    const FrameHandle loose = m.frame();
    m.place(clamped, {at(0, point::TopLeft)}, 10, 10);
    m.place(loose, {at(0, point::TopLeft)}, 10, 10);
    // The flag is set on the arena and not on the layout input, which learns of it from the full
    // pass that touch_layout() brings.
    m.model.arena.set_clamped_to_screen(clamped, true);
    m.model.touch_layout();
    m.resolve();
    EXPECT_EQ(m.model.layout_inputs[clamped].clamp_width, 1024.0f);
    EXPECT_EQ(m.model.layout_inputs[clamped].clamp_height, 768.0f);
    EXPECT_TRUE(m.model.layout_inputs[clamped].clamped);
    EXPECT_EQ(m.model.layout_inputs[loose].clamp_width, 0.8f);
    EXPECT_EQ(m.model.layout_inputs[loose].clamp_height, 0.6f);

    // A screen change gives up naming: a full pass with every node in scope.
    ASSERT_TRUE(m.model.set_screen_size(800, 600));
    // The clamped frame's bounds are part of its input, so they have to be refreshed before it is
    // solved.
    m.resolve();
    EXPECT_EQ(m.model.layout_inputs[clamped].clamp_width, 800.0f);
    // Both frames are in scope, though neither was named: what is placed against the screen moves
    // with it.
    EXPECT_EQ(m.model.layout_counters.last_scope, (std::array<uint64_t, 2>{2, 0}));
    // The top edge followed the screen from 768 down to 600.
    EXPECT_EQ(m.rect(loose), (Rect{590, 0, 600, 10}));
}

// Sizes are compared between the rectangles before and after a pass, and only for the frames
// listed in size_changed_frames.
TEST(LayoutPassEdges, SizeChangesOfWatchedFrames) {
    const auto env = verify_env(true);
    PassModel m;
    const FrameHandle f = m.frame();
    m.model.size_changed_frames.push_back(f);
    m.place(f, {at(0, point::BottomLeft)}, 100, 50);
    m.resolve();
    using Change = std::tuple<ScriptId, float, float>;
    // A frame with no earlier rectangle counts as changed, so its first size is reported too.
    EXPECT_EQ(m.model.pending_size_changes, (std::vector<Change>{{m.id(f), 100, 50}}));  // first sight
    m.model.pending_size_changes.clear();

    struct Step {
        float width, height;
        bool queued;
    };
    // Near 100 a float has steps of 2^-17, so 100 + 2^-16 is stored exactly. With the left edge at
    // 0 the width also comes back from the rectangle without rounding.
    const Step steps[] = {
        {100 + 1.0f / 65536, 50, true},   // 2^-16: seen
        {100 + 1.0f / 65536, 50, false},  // unchanged
        {101, 51, true},
    };
    for (const Step& step : steps) {
        m.place(f, {at(0, point::BottomLeft)}, step.width, step.height);
        m.resolve();
        EXPECT_EQ(m.model.pending_size_changes.size(), step.queued ? 1u : 0u) << step.width;
        // Emptied after each step, so the count shows what that step queued and nothing older.
        m.model.pending_size_changes.clear();
    }
    // Below 2^-22 in both: nothing. (At 1024 one ulp is 2^-13, so check the rule directly.)
    const layout_pass::SizeWatchSnapshot snapshot{{f, Rect{0, 0, 1, 1}}};
    std::vector<Change> queued;
    // 1 + 2^-23 is the next float above 1, the smallest change there can be here, and it is
    // ignored.
    layout_pass::queue_size_changes(snapshot, {{f, Rect{0, 0, 1, 1 + 1.0f / (1 << 23)}}}, m.model.frame_ids, queued);
    EXPECT_TRUE(queued.empty());
    // A difference of exactly 2^-22 already counts, so the limit itself belongs to the changes.
    layout_pass::queue_size_changes(snapshot, {{f, Rect{0, 0, 1, 1 + 1.0f / (1 << 22)}}}, m.model.frame_ids, queued);
    EXPECT_EQ(queued.size(), 1u);
    // A frame that loses its rectangle queues nothing.
    m.place(f, {at(999, point::BottomLeft)}, 10, 10);
    // The unknown target leaves the frame without a rectangle, so there is no new size to report.
    m.resolve();
    EXPECT_FALSE(m.rect(f));
    EXPECT_TRUE(m.model.pending_size_changes.empty());
}

// Random edits over a random acyclic tree: every incremental pass is checked against a full
// derivation by the checking switch, and the end result against a fresh model-wide resolve.
TEST(LayoutPassScripts, IncrementalEqualsFull) {
    // The check stays on for the whole run, so a wrong incremental pass stops the program at the
    // step that caused it and not only at the final comparison.
    const auto env = verify_env(true);
    for (const uint32_t seed : {1u, 2u, 3u, 4u, 5u, 6u}) {
        // Puts the seed into a failure message. The same seed repeats the script with the same
        // standard library; the distributions may give other numbers with another one.
        SCOPED_TRACE(seed);
        std::mt19937 rng(seed);
        // Gives 0 to n - 1. n must not be 0, as n - 1 would wrap, which is why the edits below
        // leave early when there are no regions.
        auto pick = [&rng](size_t n) { return size_t(std::uniform_int_distribution<size_t>(0, n - 1)(rng)); };
        // Quarters from -10 to 10 are exact in binary, so the offsets themselves bring in no
        // rounding.
        auto coord = [&rng] { return float(std::uniform_int_distribution<int>(-40, 40)(rng)) / 4; };
        PassModel m;
        std::vector<FrameHandle> frames;
        std::vector<RegionHandle> regions;
        // A target older than the frame, so the anchor graph stays acyclic.
        auto older_target = [&](size_t index) -> ScriptId {
            // The first frame has no older one and has to use the screen; a later one does so one
            // time in four.
            if (index == 0 || pick(4) == 0) return 0;
            const size_t other = pick(index);
            // One time in three the target is a region of the older frame, if it has one. That
            // keeps the graph acyclic, because a region here follows only its owner or the screen.
            if (pick(3) == 0) {
                for (const RegionHandle r : regions)
                    if (m.model.arena.region(r)->owner == frames[other]) return m.id(r);
            }
            return m.id(frames[other]);
        };
        for (size_t i = 0; i < 24; ++i) {
            // Parents are also older frames, so the tree has frame 0 as its single root.
            const std::optional<FrameHandle> parent = i == 0 ? std::nullopt : std::optional(frames[pick(i)]);
            const FrameHandle f = m.frame(parent);
            frames.push_back(f);
            std::vector<Anchor> anchors{Anchor{older_target(i), coord(), coord(), uint8_t(pick(9)), uint8_t(pick(9))}};
            // A second anchor may fight the first or fix the size together with it; both are
            // wanted cases.
            if (pick(2)) anchors.push_back(Anchor{older_target(i), coord(), coord(), uint8_t(pick(9)), uint8_t(pick(9))});
            m.place(f, anchors, float(pick(200)), float(pick(200)));
            if (pick(2)) {
                const uint8_t kind = pick(2) ? region_kind::font_string : region_kind::texture;
                const RegionHandle r = m.region(f, kind, {Anchor{m.id(f), coord(), coord(), uint8_t(pick(9)), uint8_t(pick(9))}});
                // A texture without a colour or a path would have no size, and a single anchor
                // could not place it.
                if (kind == region_kind::texture) m.model.region_data[r].solid_color = quarnel_ui::script::types::Color{};
                regions.push_back(r);
            }
        }
        m.resolve();
        for (int step = 0; step < 300; ++step) {
            const size_t i = pick(frames.size());
            const FrameHandle f = frames[i];
            switch (pick(8)) {
                case 0: {  // anchors
                    std::vector<Anchor> anchors{Anchor{older_target(i), coord(), coord(), uint8_t(pick(9)), uint8_t(pick(9))}};
                    // The size is read back from the stored input, so this edit changes the
                    // anchors alone.
                    m.place(f, anchors, m.model.layout_inputs[f].width, m.model.layout_inputs[f].height);
                    break;
                }
                case 1:  // size
                    // Hands the frame its own anchors again, so old and new targets are the same
                    // and only the size moves.
                    m.place(f, m.model.layout_inputs[f].anchors, float(pick(300)), float(pick(300)));
                    break;
                case 2:  // scale
                    m.model.arena.set_scale(f, 0.5f + float(pick(4)) / 4);
                    // A new scale is reported through the same call as a new parent.
                    m.model.touch_layout_reparent(f);
                    break;
                case 3:  // show or hide: no layout input moves
                    // There is no touch call on purpose: if being shown were a layout input, the
                    // check would stop the run here.
                    m.model.arena.set_shown(f, !m.model.arena.frame(f)->shown);
                    break;
                case 4: {  // reparent under an older frame that is not below it
                    // Frame 0 stays the root; pick(0) would also have no valid result.
                    if (i == 0) break;
                    const FrameHandle parent = frames[pick(i)];
                    if (m.model.arena.is_ancestor(f, parent)) break;
                    m.model.arena.set_parent(f, parent);
                    m.model.touch_layout_reparent(f);
                    break;
                }
                case 5: {  // text and its measurement
                    if (regions.empty()) break;
                    const RegionHandle r = regions[pick(regions.size())];
                    auto& data = m.model.region_data[r];
                    // Lengths from 0 to 4, so one text in five is empty and its measurement must
                    // not count.
                    data.text = std::string(pick(5), 'x');
                    data.measured = quarnel_ui::script::types::TextMeasurement{uint64_t(step), float(pick(80)), 12, 0};
                    m.model.touch_layout_region(r);
                    break;
                }
                case 6:  // the screen
                    // Kept rare, since a screen change forces a full pass and would crowd out the
                    // incremental ones. It needs no touch call of its own.
                    if (pick(4) == 0) m.model.set_screen_size(float(600 + pick(600)), float(400 + pick(400)));
                    break;
                default: {  // a region's anchor
                    if (regions.empty()) break;
                    const RegionHandle r = regions[pick(regions.size())];
                    auto& data = m.model.region_data[r];
                    // Read before the assignment below replaces the anchors, as in
                    // PassModel::place.
                    const auto old = PassModel::targets(data.anchors);
                    const ScriptId owner = m.id(m.model.arena.region(r)->owner);
                    // Only the owner or the screen, which older_target() relies on to keep the
                    // graph free of cycles.
                    data.anchors = {Anchor{pick(2) ? owner : 0, coord(), coord(), uint8_t(pick(9)), uint8_t(pick(9))}};
                    m.model.touch_layout_retarget_region(r, old, PassModel::targets(data.anchors));
                    break;
                }
            }
            // Resolving after about one edit in three lets several edits pile up, so one pass has
            // to handle mixed touches.
            if (pick(3) == 0) m.resolve();
        }
        m.resolve();
        // Most passes were incremental (screen changes, reparenting and new ids force full ones).
        EXPECT_LT(2 * m.model.layout_counters.derivations, m.model.layout_counters.gate_walks);
        // Copies, because the resolve below writes to the same maps.
        const auto frame_rects = m.model.frame_rects;
        const auto region_rects = m.model.region_rects;
        // Drops the kept scope, the fingerprint and the names, so the last resolve has to derive
        // everything anew and cannot stop at a gate.
        m.model.layout_scope.reset();
        m.model.layout_fingerprint.reset();
        m.model.touch_layout();
        m.resolve();
        EXPECT_EQ(m.model.frame_rects, frame_rects);
        EXPECT_EQ(m.model.region_rects, region_rects);
        // A warning would mean that an edit had closed a cycle, and then the compared rectangles
        // would not be settled ones.
        EXPECT_TRUE(m.model.warnings.empty());
    }
}

// The texture path is part of the input that the fingerprint covers. Without it a full pass would
// find nothing changed and keep the old size.
TEST(LayoutPassEdges, AFullPassSeesATextureChange) {
    const auto env = verify_env(true);
    PassModel m;
    m.model.texture_size_probe = [](std::string_view path) -> std::optional<std::pair<uint32_t, uint32_t>> {
        // The width is the length of the path, so "abc" gives 3 x 2 and "abcde" 5 x 2.
        return std::pair<uint32_t, uint32_t>{uint32_t(path.size()), 2};
    };
    const FrameHandle f = m.frame();
    m.place(f, {at(0, point::BottomLeft)}, 100, 100);
    const RegionHandle r = m.region(f, region_kind::texture, {at(m.id(f), point::BottomLeft)});
    m.model.region_data[r].texture = "abc";
    m.model.touch_layout();
    m.resolve();
    EXPECT_EQ(m.rect(r), (Rect{0, 0, 2, 3}));
    m.model.region_data[r].texture = "abcde";
    m.model.touch_layout();  // given up rather than named: the whole input must show it
    m.resolve();
    EXPECT_EQ(m.rect(r), (Rect{0, 0, 2, 5}));
}

TEST(LayoutPassVerify, AnUnnamedWriteStopsTheProgram) {
    // In this style the child process starts the test program afresh and runs only this test,
    // instead of going on from a fork of the running one.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The block runs in a child process, so neither its environment switch nor its model reaches
    // the parent. The second resolve would see nothing to do; only the check's full derivation
    // notices the width of 20.
    EXPECT_DEATH(
        {
            const auto env = verify_env(true);
            PassModel m;
            const FrameHandle f = m.frame();
            m.place(f, {at(0, point::BottomLeft)}, 10, 10);
            m.resolve();
            m.model.layout_inputs[f].width = 20;  // written without telling the ledger
            m.resolve();
        },
        "QUARNEL_LAYOUT_VERIFY: an INCREMENTAL layout pass disagreed");
    // Naming given up without moving the epoch, and an input changed: the frame was judged quiet.
    EXPECT_DEATH(
        {
            const auto env = verify_env(true);
            PassModel m;
            const FrameHandle f = m.frame();
            m.place(f, {at(0, point::BottomLeft)}, 10, 10);
            m.resolve();
            m.model.layout_inputs[f].width = 20;
            m.model.give_up_naming();
            m.resolve();
        },
        "QUARNEL_LAYOUT_VERIFY: the layout epoch judged this frame quiet but the input fingerprint moved");
}

}  // namespace

// The host's feeds and name queries (screen size, minimap state, link spans, chat lines, kinds,
// visibility and alpha by name, draw-target owners) and the collectors' own orders (update
// entries merged by id, list positions with a hint, profile rows).
#include "quarnel_ui/script/feeds.hpp"

#include <gtest/gtest.h>
#include <lua.hpp>

#include <cmath>
#include <limits>
#include <string>
#include <variant>
#include <vector>

#include "quarnel_ui/script/collect.hpp"
#include "quarnel_ui/script/model.hpp"
#include "quarnel_ui/script/object.hpp"
#include "quarnel_ui/widget.hpp"
#include "quarnel_ui/widget/kinds.hpp"

#include "object_fixture.hpp"

namespace {

using quarnel_ui::script::testing::ObjectHost;
using quarnel_ui::widget::FrameHandle;
using quarnel_ui::widget::FrameKind;
namespace collect = quarnel_ui::script::collect;
namespace feeds = quarnel_ui::script::feeds;
namespace kinds = quarnel_ui::widget::kinds;

TEST(TickFeeds, ScreenSizeAnswersWhetherItChanged) {
    ObjectHost h;
    // A new model already has this size, so setting it again counts as no change.
    EXPECT_FALSE(h.host.set_screen_size(1024, 768));  // the initial screen
    const uint64_t epoch = h.model()->layout_epoch;
    EXPECT_TRUE(h.host.set_screen_size(1280, 720));
    const uint64_t moved = h.model()->layout_epoch;
    // The epoch moves with a real change of size and, as checked below, stays put when the same
    // size is set again.
    EXPECT_NE(moved, epoch);
    EXPECT_FALSE(h.host.set_screen_size(1280, 720));
    EXPECT_EQ(h.model()->layout_epoch, moved);
    EXPECT_EQ(h.model()->screen.right, 1280);
    EXPECT_EQ(h.model()->screen.top, 720);
}

TEST(TickFeeds, MinimapFeedsReachEveryLiveMinimap) {
    ObjectHost h;
    auto model = h.model();
    const FrameHandle first = model->arena.create(FrameKind::Minimap, "MapA", std::nullopt);
    const FrameHandle second = model->arena.create(FrameKind::Minimap, "MapB", std::nullopt);
    // The arrow is linked to the second map only. The first has no model child, so the facing feed
    // also has to cope with a map that lacks one.
    const FrameHandle arrow = model->arena.create(FrameKind::Model, std::nullopt, second);
    const FrameHandle gone = model->arena.create(FrameKind::Minimap, std::nullopt, std::nullopt);
    // A destroyed minimap is left behind so that the feeds have to pass over it.
    model->arena.destroy(gone);
    std::get<kinds::MinimapState>(model->arena.frame_mut(second)->state).model_child = arrow;
    std::get<kinds::MinimapState>(model->arena.frame_mut(second)->state).mask_texture = "Textures\\Mask";

    feeds::set_minimap_zoom(*model, 9, 3);
    feeds::set_minimap_inside(*model, true);
    feeds::set_minimap_player_facing(*model, 1.5f);
    for (const FrameHandle map : {first, second}) {
        const auto& state = std::get<kinds::MinimapState>(model->arena.frame(map)->state);
        // The two zoom values are kept side by side. The 9 is cut down to 5, while the 3 is in
        // range and passes unchanged.
        EXPECT_EQ(state.zoom, (std::array<uint8_t, 2>{5, 3}));
        EXPECT_TRUE(state.inside);
    }
    EXPECT_EQ(std::get<kinds::ModelState>(model->arena.frame(arrow)->state).facing, 1.5f);
    // Only the second map was given a mask, so the query has to look beyond the first one.
    EXPECT_EQ(feeds::minimap_mask_texture(*model), "Textures\\Mask");
    EXPECT_EQ(feeds::minimap_widgets_created(*model), model->arena.minimaps_created);
}

TEST(TickFeeds, LinkSpansAreGroupedByFrameAndReplacedWhole) {
    ObjectHost h;
    auto model = h.model();
    const FrameHandle a = model->arena.create(FrameKind::Frame, std::nullopt, std::nullopt);
    const FrameHandle b = model->arena.create(FrameKind::Frame, std::nullopt, std::nullopt);
    // The spans of a are split by one of b, which makes the feed group them instead of relying on
    // neighbours sharing a frame.
    const std::vector<feeds::LinkSpan> spans{
        {a, {0, 0, 10, 10}, "item:1", "one"}, {b, {0, 0, 5, 5}, "item:2", "two"}, {a, {0, 10, 10, 20}, "item:3", "three"}};
    feeds::set_link_spans(*model, spans);
    ASSERT_EQ(model->link_spans.size(), 2u);
    ASSERT_EQ(model->link_spans[a].size(), 2u);
    // Within one frame the spans keep the order they were given in: item:1, then item:3.
    EXPECT_EQ(std::get<1>(model->link_spans[a][0]), "item:1");
    EXPECT_EQ(std::get<1>(model->link_spans[a][1]), "item:3");
    // Each call replaces the whole set, so an empty list removes the spans of every frame.
    feeds::set_link_spans(*model, {});
    EXPECT_TRUE(model->link_spans.empty());
}

TEST(TickFeeds, ChatMessagesGoOnlyToLiveScrollingFrames) {
    ObjectHost h;
    // Notice exists but is of the plain message kind, so its refusal below is about the kind and
    // not about a missing name.
    ASSERT_EQ(h.first("CreateFrame('ScrollingMessageFrame', 'Chat'); CreateFrame('MessageFrame', 'Notice')"), "");
    EXPECT_TRUE(h.host.add_chat_message("Chat", "hello", 1.0f, 0.5f, 0.0f));
    EXPECT_FALSE(h.host.add_chat_message("Notice", "hello", 1, 1, 1));
    EXPECT_FALSE(h.host.add_chat_message("Missing", "hello", 1, 1, 1));
    auto model = h.model();
    const auto* chat = model->arena.frame(*model->arena.lookup("Chat"));
    const auto& lines = std::get<kinds::ScrollingMessageState>(chat->state).lines;
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].text, "hello");
    EXPECT_EQ(lines[0].id, 0u);
    EXPECT_EQ(lines[0].r, 255);
    // Colours are stored as bytes and rounded: 0.5 * 255 is 127.5, which becomes 128, where
    // cutting would give 127.
    EXPECT_EQ(lines[0].g, 128);
    EXPECT_EQ(lines[0].b, 0);
    const auto* notice = model->arena.frame(*model->arena.lookup("Notice"));
    // A refused message must not leave a line behind either.
    EXPECT_TRUE(std::get<kinds::MessageFrameState>(notice->state).lines.empty());
}

TEST(TickFeeds, QueriesByGlobalName) {
    ObjectHost h;
    // Two frames share the name Twin. The first is hidden and the second has alpha 0.5, so the
    // answers below, visible and 0.5, can only come from the second.
    ASSERT_EQ(h.first(R"(
        W = CreateFrame('Frame', 'TheWorld')
        local f = CreateFrame('Frame', 'Holder'); f:CreateTexture('NamedTex')
        Twin1 = CreateFrame('Frame', 'Twin'); Twin2 = CreateFrame('Frame', 'Twin')
        Twin1:Hide(); Twin2:SetAlpha(0.5)
        Hidden = CreateFrame('Frame', 'Hidden'); Hidden:Hide()
    )"),
              "");
    {
        // The block confines the model pointer, so nothing here still holds it when the host's own
        // queries run.
        auto model = h.model();
        const FrameHandle world = model->arena.create(FrameKind::WorldFrame, "RealWorld", std::nullopt);
        (void)world;
    }
    // A world frame reports the general kind "Frame", not a kind of its own.
    EXPECT_EQ(h.host.widget_kind("RealWorld"), "Frame");
    EXPECT_EQ(h.host.widget_kind("Holder"), "Frame");
    EXPECT_EQ(h.host.widget_kind("NamedTex"), "Texture");
    EXPECT_EQ(h.host.widget_kind("Nobody"), std::nullopt);
    EXPECT_TRUE(h.host.frame_visible("Twin"));
    EXPECT_FALSE(h.host.frame_visible("Hidden"));
    EXPECT_EQ(h.host.frame_effective_alpha("Twin"), 0.5f);
    // A hidden frame has no effective alpha at all, which differs from an alpha of 0.
    EXPECT_EQ(h.host.frame_effective_alpha("Hidden"), std::nullopt);

    FrameHandle holder;
    quarnel_ui::widget::RegionHandle region;
    {
        auto model = h.model();
        holder = *model->arena.lookup("Holder");
        region = model->arena.frame(holder)->regions.at(0);
    }
    EXPECT_EQ(h.host.quad_owner_name(region), "Holder");
    // From here the model stays held, so the queries go through the feeds functions that take it
    // as an argument.
    auto model = h.model();
    // The owner query accepts a frame as well as a region; a frame without a name gives no answer.
    EXPECT_EQ(feeds::quad_owner_name(*model, holder), "Holder");
    const FrameHandle anonymous = model->arena.create(FrameKind::Frame, std::nullopt, std::nullopt);
    EXPECT_EQ(feeds::quad_owner_name(*model, anonymous), std::nullopt);
    model->arena.destroy(holder);
    // The region handle was taken while Holder was alive; once its frame is destroyed it must not
    // yield the old name.
    EXPECT_EQ(feeds::quad_owner_name(*model, region), std::nullopt);
    EXPECT_EQ(feeds::widget_kind(*model, "Holder"), std::nullopt);  // named, no longer live
}

TEST(TickCollect, AnEditBoxWithAnUpdateHandlerGetsOneMergedEntry) {
    ObjectHost h;
    auto model = h.model();
    const FrameHandle box = model->arena.create(FrameKind::EditBox, std::nullopt, std::nullopt);
    const FrameHandle plain = model->arena.create(FrameKind::Frame, std::nullopt, std::nullopt);
    const FrameHandle hidden = model->arena.create(FrameKind::Frame, std::nullopt, std::nullopt);
    const FrameHandle dead = model->arena.create(FrameKind::Frame, std::nullopt, std::nullopt);
    // An id is handed out when it is first asked for. Asking for plain before box gives plain the
    // lower one, so its entry comes first although box was created earlier.
    const auto plain_id = model->frame_id(plain);  // ids out of creation order
    const auto box_id = model->frame_id(box);
    model->arena.set_shown(hidden, false);
    // The list mixes a live edit box, a dead frame, a hidden one and a frame listed twice.
    model->update_frames = {box, dead, hidden, plain, plain};
    model->arena.destroy(dead);
    const auto entries = collect::update_entries(*model);
    // An entry holds the script id, whether an update handler is to run, and the edit box if there
    // is one. The box is found both in the update list and as an edit box, yet gets a single
    // entry; plain is listed twice and also gets one.
    EXPECT_EQ(entries, (std::vector<collect::UpdateEntry>{{plain_id, true, std::nullopt}, {box_id, true, box}}));
    // Collecting prunes only the dead handle. The hidden frame stays listed so that it can update
    // again once shown, and the repeated handle is left alone.
    EXPECT_EQ(model->update_frames, (std::vector<FrameHandle>{box, hidden, plain, plain}));
}

// An edit box without a handler takes its place by script id among the update frames, however
// the update list is ordered.
TEST(TickCollect, EditBoxesInterleaveWithTheUpdateFramesByScriptId) {
    ObjectHost h;
    auto model = h.model();
    const FrameHandle first = model->arena.create(FrameKind::Frame, std::nullopt, std::nullopt);
    const FrameHandle box = model->arena.create(FrameKind::EditBox, std::nullopt, std::nullopt);
    const FrameHandle last = model->arena.create(FrameKind::Frame, std::nullopt, std::nullopt);
    // Declarators are evaluated from left to right, so the ids rise in the order first, box, last.
    const auto first_id = model->frame_id(first), box_id = model->frame_id(box), last_id = model->frame_id(last);
    // The list is in reverse id order and leaves the box out. The box must still get an entry
    // between the two, with false because it has no update handler.
    model->update_frames = {last, first};
    EXPECT_EQ(collect::update_entries(*model),
              (std::vector<collect::UpdateEntry>{
                  {first_id, true, std::nullopt}, {box_id, false, box}, {last_id, true, std::nullopt}}));
}

TEST(TickCollect, ListPositionPrefersTheHint) {
    const FrameHandle a{1, 0}, b{2, 0}, c{3, 0};
    // Frame b stands at both 1 and 3, so the result shows whether the hint was used.
    const std::vector<FrameHandle> frames{a, b, c, b};
    namespace listener = quarnel_ui::script::tick::vossel_listener;
    // Hint 3 points at b and is returned as it is. Hint 0 points at a, so a search from the front
    // finds 1. Hint 99 lies past the end and must fall back to the search without being read.
    EXPECT_EQ(listener::position(frames, b, 3), 3u);
    EXPECT_EQ(listener::position(frames, b, 0), 1u);
    EXPECT_EQ(listener::position(frames, b, 99), 1u);
    EXPECT_EQ(listener::position(frames, FrameHandle{4, 0}, 0), std::nullopt);
}

TEST(TickCollect, ProfileRowsBySelfTimeThenLabelThenHandler) {
    // Zed leads with 7.5 in the third field even though Bar has the larger fourth one. The three
    // rows with 5 are ordered by label, and the two Alpha rows then by handler, OnEvent before
    // OnUpdate. 0.0 must come before -0.0: an ordinary comparison calls them equal, and the label
    // would then put Neg ahead of Pos.
    std::vector<collect::HandlerRow> rows{
        {"Bar", "OnUpdate", 5, 9, 1},  {"Alpha", "OnUpdate", 5, 5, 1}, {"Alpha", "OnEvent", 5, 5, 1},
        {"Zed", "OnUpdate", 7.5, 8, 2}, {"Neg", "OnUpdate", -0.0, 0, 1}, {"Pos", "OnUpdate", 0.0, 0, 1},
    };
    collect::sort_handler_rows(rows);
    std::vector<std::string> order;
    for (const auto& row : rows) order.push_back(row.label + "." + row.handler);
    EXPECT_EQ(order, (std::vector<std::string>{"Zed.OnUpdate", "Alpha.OnEvent", "Alpha.OnUpdate", "Bar.OnUpdate",
                                               "Pos.OnUpdate", "Neg.OnUpdate"}));
}

}  // namespace

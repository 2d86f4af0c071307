// The tooltip of the minimap blip under the cursor: built once per blip, moved with the cursor,
// faded once when the cursor leaves; a unit waits for its name.
#include <gtest/gtest.h>

#include "quarnel_app/interface/minimap/blip_tooltip.hpp"
#include "quarnel_app/session/names/names.hpp"
#include "quarnel_app/tests/interface/minimap/feed_app.hpp"

namespace interface_minimap_blip_tooltip_test_file {

namespace {

using namespace quarnel_app::minimap;
using namespace quarnel_app::minimap::blips;
using quarnel_app_test::Calls;
using quarnel_app_test::FeedApp;
using quarnel_app_test::MinimapRecordingHost;
using CK = quarnel_app::net::ClientCommandKind;

TEST(MinimapBlipTooltip, FollowsTheCursorWithinABlipAndFadesOnceWhenItLeaves) {
    // Stands in for the name lookup: GUID 5 resolves to a name and 6 does not, so a unit hover can
    // be tested both with and without a line to show.
    const auto unit_name = [](uint64_t guid) -> std::optional<std::string> {
        if (guid == 5) return "Bob";
        return std::nullopt;
    };
    struct Frame {
        MinimapBlipHover hover;
        Calls calls;
    } frames[] = {
        {{HoverLandmark{"Inn", {1, 2}}}, {"tooltip Inn 1 2 false"}},
        {{HoverLandmark{"Inn", {3, 4}}}, {"move 3 4"}},
        {{HoverLandmark{"Inn", {3, 4}}}, {}},
        {{HoverLabel{"Peacebloom", {3, 4}, true}}, {"tooltip Peacebloom 3 4 true"}},
        {{HoverUnit{5, {3, 5}, false}}, {"tooltip Bob 3 5 false"}},
        {{HoverUnit{6, {3, 5}, false}}, {"fade"}},  // a name not known yet
        {{}, {}},
        {{HoverLandmark{"Inn", {1, 2}}}, {"tooltip Inn 1 2 false"}},
        {{}, {"fade"}},
        {{}, {}},
    };
    MinimapRecordingHost host;
    // The memo lives outside the loop because the frames form one sequence. Frame 0 builds the
    // tooltip, frame 1 finds the same blip at (3, 4) and only moves it, and frame 2 changes
    // nothing and makes no call. Frame 5 has already faded Bob, so the empty frame 6 has nothing
    // left to fade.
    TooltipMemo shown;
    for (size_t i = 0; i < std::size(frames); ++i) {
        show_tooltip(host, hover_line(frames[i].hover, unit_name), shown);
        EXPECT_EQ(host.take(), frames[i].calls) << "frame " << i;
    }
}

TEST(MinimapBlipTooltip, AUnitsNameIsAskedForOnceAndAReloadShowsTheTooltipAgain) {
    FeedApp a;
    a.w.remove_resource<quarnel_app::player::Player>();  // no facing to feed
    a.w.insert_resource(quarnel_app::names::NameCache{});
    constexpr uint64_t kPlayer = 0x42;
    a.w.res_mut<MinimapBlipHover>()->blip = HoverUnit{kPlayer, {7, 8}, true};
    const Calls indoor_flag{"event MINIMAP_UPDATE_ZOOM", "inside false"};
    EXPECT_EQ(a.frame(), indoor_flag);
    // The unit is still unnamed in this second frame, so the single packet counted below shows
    // that the query is not repeated while its answer is pending.
    a.frame();
    const auto sent = a.sent();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].kind(), CK::NameQuery);

    a.w.res_mut<quarnel_app::names::NameCache>()->insert_player(kPlayer, "Bob", std::nullopt);
    EXPECT_EQ(a.frame(), Calls{"tooltip Bob 7 8 true"});
    EXPECT_EQ(a.frame(), Calls{});
    // The hover and the name are the same as before the reload, so a memo that survived it would
    // leave the next frame without a tooltip call.
    a.reload(2);
    EXPECT_EQ(a.frame(), (Calls{"event MINIMAP_UPDATE_ZOOM", "inside false", "tooltip Bob 7 8 true"}));
}

}  // namespace
}  // namespace interface_minimap_blip_tooltip_test_file

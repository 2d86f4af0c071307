// The minimap drawing's frame shell on a bare world: the interface's click is taken every frame,
// also when nothing is drawn, and is dropped then; the tracking words come from the player's own
// object; a widget over no map draws nothing but keeps the hover empty.
#include <gtest/gtest.h>

#include <memory>

#include "engine/ecs/world.hpp"
#include "quarnel_app/interface/minimap/composite.hpp"
#include "quarnel_app/interface/minimap/ping.hpp"
#include "quarnel_app/interface/minimap/types.hpp"
#include "quarnel_app/interface/minimap/view.hpp"
#include "quarnel_app/game/player/player.hpp"
#include "quarnel_app/tests/game/quiet_script_host.hpp"
#include "quarnel_app/render2d/ui_pass/quad.hpp"
#include "quarnel_app/session/ui_script/installed_host.hpp"
#include "quarnel_world/terrain/state.hpp"

namespace quarnel_app::minimap::view {
namespace {

// Hands a click out once: the exchange leaves `pending` empty, so a later take gets nothing.
// `takes` also counts the calls that find no click, which shows that the host was asked at all.
struct ClickingHost : quarnel_app_test::QuietScriptHost {
    int takes = 0;
    std::optional<std::pair<float, float>> pending;
    std::optional<std::pair<float, float>> take_minimap_ping_request() override {
        ++takes;
        return std::exchange(pending, std::nullopt);
    }
};

struct Bare {
    engine::World w;
    std::shared_ptr<ClickingHost> host = std::make_shared<ClickingHost>();
    Bare() {
        w.insert_non_send_resource(quarnel_app::ui_script::InstalledHost(host, 1));
        w.insert_resource(MinimapWidget{});
        // The hover starts out filled and the composite below starts active, so a test can tell a
        // value the frame has cleared from one that was never set.
        w.insert_resource(MinimapBlipHover{HoverLabel{"stale", {1, 2}, false}});
        w.insert_resource(MinimapTileCache{});
        w.insert_resource(composite::MinimapComposite{{}, true});
        w.insert_resource(ping::MinimapPing{});
        w.insert_resource(ui_pass::UiQuads{});
        w.insert_resource(player::Player{});
    }
};

TEST(MinimapFrame, TheClickIsTakenAndDroppedWhileNothingIsDrawn) {
    struct Case {
        const char* what;
        bool placed;
        float max_x;
        bool assets;
    };
    // The cases fail on different preconditions: the placed flag, a finite rectangle, the
    // MinimapAssets resource and, with all of these met, the current map that Bare does not
    // insert.
    for (const Case& c : {Case{"unplaced", false, 100, true}, Case{"non-finite", true, NAN, true},
                          Case{"no index", true, 100, false}, Case{"no map", true, 100, true}}) {
        // A fresh world for each case resets the take count and the stale hover, so no case can
        // pass on what an earlier one left behind.
        Bare b;
        b.w.res_mut<MinimapWidget>()->placed = c.placed;
        b.w.res_mut<MinimapWidget>()->rect = {0, 0, c.max_x, 100};
        if (c.assets) b.w.insert_resource(MinimapAssets{});
        b.host->pending = std::pair{3.0f, 4.0f};
        emit_minimap(b.w);
        EXPECT_EQ(b.host->takes, 1) << c.what;
        EXPECT_FALSE(b.host->pending) << c.what << ": consumed";
        EXPECT_TRUE(b.w.res<MinimapBlipHover>()->empty()) << c.what;
        EXPECT_TRUE(b.w.res<ui_pass::UiQuads>()->overlay.empty()) << c.what;
        EXPECT_TRUE(b.w.res<composite::MinimapComposite>()->active) << c.what << ": the flag is left before the checks";
    }
}

TEST(MinimapFrame, WithoutTheCompositeRigNothingIsDrawnButTheFlagIsCleared) {
    Bare b;
    b.w.res_mut<MinimapWidget>()->placed = true;
    b.w.res_mut<MinimapWidget>()->rect = {0, 0, 100, 100};
    b.w.insert_resource(MinimapAssets{});
    b.w.insert_resource(quarnel_world::terrain::CurrentMap{1});
    auto catalog = std::make_shared<quarnel_formats::maps::MapCatalog>();
    // The directory's id matches CurrentMap above, so the frame gets past the map check that
    // stopped the last case of the previous test. What is left missing is the CompositeRig.
    catalog->directories = {{1, "Kalimdor"}};
    b.w.insert_resource(quarnel_world::terrain::MapCatalogRes{catalog});
    emit_minimap(b.w);
    // Bare sets the flag to true, so false here shows that this frame got far enough to clear it,
    // unlike the cases above.
    EXPECT_FALSE(b.w.res<composite::MinimapComposite>()->active);
    EXPECT_TRUE(b.w.res<ui_pass::UiQuads>()->overlay.empty());
    // No click is pending in this test, yet the host must still be asked exactly once.
    EXPECT_EQ(b.host->takes, 1);
}

}  // namespace
}  // namespace quarnel_app::minimap::view

// The plates' input side: the display-switch verbs and their masks, clicks on live plates by the
// pointer and by scripts, hovering, the hit-test veto and the mouse flag of the whole pool.
#include <gtest/gtest.h>
#include <lua.hpp>

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "quarnel_ui/script/model.hpp"
#include "quarnel_ui/script/nameplate/nameplate.hpp"
#include "quarnel_ui/script/nameplate/state.hpp"
#include "quarnel_ui/widget.hpp"
#include "plate_fixture.hpp"

namespace quarnel_ui::script {
namespace {

using nameplate::NamePlateClick;
using testing::plate_unit;
using testing::PlateHost;

using Masks = std::pair<uint8_t, uint8_t>;

// The first mask holds the bits switched on since the last take, the second those switched off. A
// later verb moves its bit from one mask to the other, so no bit is in both: hiding both kinds and
// then showing friends leaves 0x08 on and 0x01 off.
TEST(NamePlateVerbs, OnlyTheLastSwitchOfEachBitSinceTheLastTakeCounts) {
    struct Case {
        const char* code;
        Masks masks;
    };
    const Case cases[] = {
        {"", {0x00, 0x00}},
        {"ShowNameplates()", {0x01, 0x00}},
        {"ShowNameplates() HideNameplates()", {0x00, 0x01}},
        {"ShowNameplates() ShowFriendNameplates()", {0x09, 0x00}},
        {"HideFriendNameplates(1, 'x') ShowNameplates()", {0x01, 0x08}},
        {"HideNameplates() HideFriendNameplates() ShowFriendNameplates()", {0x08, 0x01}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        PlateHost h;
        EXPECT_EQ(h.all(c.code), "");
        EXPECT_EQ(h.host.take_nameplate_bit_writes(), c.masks);
        EXPECT_EQ(h.host.take_nameplate_bit_writes(), (Masks{0x00, 0x00})) << "taking clears both";
    }
    // The call is wrapped in a table because getn then counts its results; 0 means that not even a
    // nil came back.
    PlateHost h;
    EXPECT_EQ(h.all("return table.getn({HideNameplates({})})"), "0") << "no results, whatever the arguments";
}

// One unit's plate laid out at (200, 300): its frame spans 150..250 by 280..300.
struct ClickHost : PlateHost {
    // The order matters: the sync makes plate 0, resolve gives it the rectangle that clicks are
    // tested against, and only then can it be exposed to scripts as Plate. WorldFrame logs its
    // releases so that a click passing through a plate leaves a trace. The checks are EXPECT
    // because the fatal ASSERT macros cannot be used in a constructor.
    ClickHost() {
        EXPECT_EQ(all(R"(logs(WorldFrame, "OnMouseUp"))"), "");
        sync({plate_unit(42)});
        host.resolve();
        expose(0, "Plate");
        EXPECT_EQ(all(R"(Plate:SetScript("OnClick", function() LOG = LOG .. "plate " .. arg1 .. ";" end))"), "");
    }
};

// The record is made on the release, in click order, with the button and the unit. The plate's own
// OnClick runs as well, and taking the clicks empties the list.
TEST(NamePlateClicks, PointerClicksOnALivePlateAreRecordedOnceOnTheRelease) {
    ClickHost h;
    h.host.mouse_button(200, 290, "LeftButton", true);
    EXPECT_TRUE(h.host.take_nameplate_clicks().empty()) << "a press records nothing";
    h.host.mouse_button(200, 290, "LeftButton", false);
    h.click(200, 290, "RightButton");
    EXPECT_EQ(h.take_log(), "plate LeftButton;plate RightButton;");
    EXPECT_EQ(h.host.take_nameplate_clicks(),
              (std::vector<NamePlateClick>{{"LeftButton", 42}, {"RightButton", 42}}));
    EXPECT_TRUE(h.host.take_nameplate_clicks().empty());
}

// Click() without an argument counts as LeftButton.
TEST(NamePlateClicks, AScriptedClickIsRecordedLikeAPointerClick) {
    ClickHost h;
    ASSERT_EQ(h.all(R"(Plate:Click("RightButton") Plate:Click())"), "");
    EXPECT_EQ(h.host.take_nameplate_clicks(),
              (std::vector<NamePlateClick>{{"RightButton", 42}, {"LeftButton", 42}}));
}

// Three ways to record nothing: a plate whose unit has gone, a button that is no plate, and a
// frame that note_click is handed directly and that is not in the pool.
TEST(NamePlateClicks, AVacantPlateAndOtherButtonsRecordNothing) {
    ClickHost h;
    h.sync({});  // the unit is retired in the same frame, before the click
    h.click(200, 290);
    ASSERT_EQ(h.all(R"(
        Plate:Click()
        local other = box("Other", "Button", 600, 600, 10, 10)
        other:Click()
    )"),
              "");
    nameplate::note_click(h.L(), 99999, "LeftButton");
    EXPECT_TRUE(h.host.take_nameplate_clicks().empty());
}

// The veto takes the plates out of hit testing, so WorldFrame beneath gets the release.
TEST(NamePlateClicks, WithTheVetoAClickGoesToTheFrameBelowAndHoverFindsNoPlate) {
    ClickHost h;
    h.host.mouse_move(200, 290);
    EXPECT_EQ(h.host.hovered_nameplate(), 42u);
    h.host.set_nameplate_hit_test_veto(true);
    {
        auto m = h.model();
        const widget::FrameHandle plate = m->nameplates->plates.at(0).frame;
        EXPECT_TRUE(nameplate::vetoes(*m, plate));
        EXPECT_FALSE(nameplate::vetoes(*m, *m->arena.lookup("WorldFrame")));
    }
    // The pointer moves again so that the hover is worked out with the veto on.
    h.host.mouse_move(201, 290);
    EXPECT_EQ(h.host.hovered_nameplate(), std::nullopt);
    h.click(200, 290);
    EXPECT_EQ(h.take_log(), "WorldFrame OnMouseUp LeftButton;");
    EXPECT_TRUE(h.host.take_nameplate_clicks().empty());
}

// The point (160, 285) lies inside the plate's 150..250 by 280..300. After the empty sync the
// pointer has not moved, yet the answer is gone: the unit is read from the plate's present state,
// not remembered from the time of the move.
TEST(NamePlateHover, TheHoveredPlateIsTheMouseFocusWhileItsUnitIsListed) {
    ClickHost h;
    EXPECT_EQ(h.host.hovered_nameplate(), std::nullopt) << "no focus yet";
    h.host.mouse_move(600, 600);
    EXPECT_EQ(h.host.hovered_nameplate(), std::nullopt) << "the focus is no plate";
    h.host.mouse_move(160, 285);
    EXPECT_EQ(h.host.hovered_nameplate(), 42u);
    h.sync({});
    EXPECT_EQ(h.host.hovered_nameplate(), std::nullopt) << "a vacant plate has no unit";
}

// The setting is kept and given to plates made later, here the one for unit 43, and not only to
// those in the pool when it is set.
TEST(NamePlateMouse, TheSettingReachesEveryPlateAndThePlatesMadeAfterIt) {
    ClickHost h;
    h.host.set_nameplate_mouse(false);
    h.sync({plate_unit(42), plate_unit(43, 600, 300)});  // the second plate is new
    h.host.resolve();
    ASSERT_EQ(h.host.nameplate_pool_len(), 2u);
    for (size_t i = 0; i < 2; ++i) {
        const widget::FrameHandle frame = h.plate(i).frame;
        EXPECT_FALSE(h.model()->arena.is_mouse_enabled(frame)) << i;
    }
    h.click(200, 290);
    h.click(600, 290);
    EXPECT_EQ(h.take_log(), "WorldFrame OnMouseUp LeftButton;WorldFrame OnMouseUp LeftButton;");
    EXPECT_TRUE(h.host.take_nameplate_clicks().empty());

    // Switching the mouse back on reaches the existing plates at once, without another sync.
    h.host.set_nameplate_mouse(true);
    h.click(600, 290);
    EXPECT_EQ(h.host.take_nameplate_clicks(), (std::vector<NamePlateClick>{{"LeftButton", 43}}));
}

}  // namespace
}  // namespace quarnel_ui::script

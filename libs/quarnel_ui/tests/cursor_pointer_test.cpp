// A left click on the world frame reaches what the cursor carries.
#include <gtest/gtest.h>

#include <string>

#include "pointer_fixture.hpp"
#include "quarnel_ui/script/cursor/payload.hpp"
#include "quarnel_ui/script/model.hpp"

namespace quarnel_ui::script::testing {
namespace {

// The frame covers 1024 by 768, so the click at 500, 500 lands on it.
TEST(CursorPointer, WorldClickWithAnItemAsksToDestroyItAndIsTaken) {
    PointerHost h;
    h.setup(R"(box("W", "WorldFrame", 0, 0, 1024, 768):SetFrameStrata("BACKGROUND"))");
    {
        // The block ends the model handle before the mouse calls run.
        auto m = h.model();
        cursor::CursorItem item;
        item.link = "[Rough Arrow]";
        m->cursor->payload = cursor::payload::Item{item};
    }
    h.host.mouse_button(500, 500, "LeftButton", true);
    // The release is the half whose result tells whether the click was taken.
    EXPECT_TRUE(h.host.mouse_button(500, 500, "LeftButton", false));
    auto m = h.model();
    ASSERT_EQ(m->queued_events.size(), 1u);
    EXPECT_EQ(m->queued_events[0].first, "DELETE_ITEM_CONFIRM");
    // The link text "[Rough Arrow]" arrives without its brackets.
    EXPECT_EQ(m->queued_events[0].second[0], types::ScriptValue("Rough Arrow"));
    EXPECT_EQ(m->queued_events[0].second[1], types::ScriptValue(0));
    // The click only asks: the item stays on the cursor after the event is queued.
    EXPECT_TRUE(m->cursor->payload.has_value());
}

// The same click with nothing carried returns false, so the carried item is what makes the release
// count as taken.
TEST(CursorPointer, WorldClickWithAnEmptyCursorStaysTheWorlds) {
    PointerHost h;
    h.setup(R"(box("W", "WorldFrame", 0, 0, 1024, 768):SetFrameStrata("BACKGROUND"))");
    h.host.mouse_button(500, 500, "LeftButton", true);
    EXPECT_FALSE(h.host.mouse_button(500, 500, "LeftButton", false));
}

}  // namespace
}  // namespace quarnel_ui::script::testing

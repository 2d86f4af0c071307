// The installed seam forwards the bag cursor: the gift wrap, the cursor shape writes (as the
// display's bytes) and the bind-on-use confirmations.
#include "quarnel_app/session/ui_script/installed_host.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <utility>

#include "quarnel_app/session/ui_script_host.hpp"
#include "quarnel_ui/script.hpp"

namespace session_ui_script_bag_cursor_seam_test_file {

namespace {

TEST(BagCursorSeam, GiftWrapShapesAndConfirmationsCross) {
    auto vm = quarnel_ui::script::UiScript::create();
    ASSERT_TRUE(vm);
    quarnel_app::ui_script::InstalledHost seam(std::move(*vm));
    quarnel_app::UiScript& ui = seam.seam();

    EXPECT_FALSE(ui.gift_wrap_armed());
    EXPECT_EQ(ui.take_cursor_write(), 254);  // nothing written
    ui.arm_gift_wrap(0, 3);
    EXPECT_TRUE(ui.gift_wrap_armed());
    EXPECT_EQ(ui.take_cursor_write(), 4);  // the cast shape
    EXPECT_EQ(ui.take_cursor_write(), 254);

    ASSERT_TRUE(seam.vm().run("ClearCursor()"));
    EXPECT_FALSE(ui.gift_wrap_armed());
    EXPECT_EQ(ui.take_cursor_write(), 255);  // the default shape
    ASSERT_TRUE(seam.vm().run("ShowInspectCursor()"));
    EXPECT_EQ(ui.take_cursor_write(), 2);

    ASSERT_TRUE(seam.vm().run("ConfirmBindOnUse() ConfirmBindOnUse()"));
    EXPECT_EQ(ui.take_use_bind_confirms(), 2u);
    EXPECT_EQ(ui.take_use_bind_confirms(), 0u);
}

}  // namespace
}  // namespace session_ui_script_bag_cursor_seam_test_file

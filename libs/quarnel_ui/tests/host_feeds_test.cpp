// The host's thin feeds and drains over the model: each borrows the model for its step and leaves
// the list, flag or queue as the game side expects it.
#include "quarnel_ui/script.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "quarnel_ui/script/diagnostics.hpp"
#include "quarnel_ui/script/model.hpp"
#include "quarnel_ui/script/types.hpp"
#include "quarnel_ui/status.hpp"

#include "host_fixture.hpp"

namespace {

using quarnel_ui::script::UiScript;

using quarnel_ui::script::testing::bare_host;

TEST(HostFeeds, LoadLogClosesIntoOneReplaceWrite) {
    namespace diag = quarnel_ui::script::diagnostics;
    UiScript host = bare_host();
    quarnel_ui::status::Status status;
    status.report(2, "Couldn't open Interface\\FrameXML\\Missing.xml");
    host.report_load_status(status);
    host.finish_ui_load_log();
    host.finish_ui_load_log();  // an empty log still makes a write
    const std::vector<diag::LogWrite> want = {
        {diag::LogWriteKind::Replace, {"Couldn't open Interface\\FrameXML\\Missing.xml"}},
        {diag::LogWriteKind::Replace, {}},
    };
    EXPECT_EQ(host.take_load_log_writes(), want);
    EXPECT_TRUE(host.take_load_log_writes().empty());
    EXPECT_EQ(host.model_mut()->load_log.level, 0);
    EXPECT_FALSE(host.framexml_debug());
    host.model_mut()->framexml_debug = 1;
    EXPECT_TRUE(host.framexml_debug());
}

TEST(HostFeeds, ClockModifiersFlagAndEventTap) {
    UiScript host = bare_host();
    host.set_now(12.5);
    host.set_modifiers(true, false, true);
    {
        auto model = host.model_mut();
        EXPECT_EQ(model->now, 12.5);
        EXPECT_EQ(model->modifiers, (quarnel_ui::script::model::Modifiers{true, false, true}));
        model->user_placed_changed = true;
    }
    EXPECT_TRUE(host.take_user_placed_change());
    EXPECT_FALSE(host.take_user_placed_change());

    EXPECT_TRUE(host.take_tapped_events().empty());  // off
    host.set_event_tap(true);
    host.model_mut()->event_tap->emplace_back("PLAYER_LOGIN", std::vector<quarnel_ui::script::types::ScriptValue>{});
    host.set_event_tap(true);  // already on: kept
    auto tapped = host.take_tapped_events();
    ASSERT_EQ(tapped.size(), 1u);
    EXPECT_EQ(tapped[0].first, "PLAYER_LOGIN");
    EXPECT_TRUE(host.model_mut()->event_tap.has_value());  // taking leaves it on
    host.set_event_tap(false);
    EXPECT_FALSE(host.model_mut()->event_tap.has_value());
}

}  // namespace

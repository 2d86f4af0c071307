// The script model's initial values and its error and warning records.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "quarnel_ui/script/chat_types/chat_types.hpp"
#include "quarnel_ui/script/chat_window/state.hpp"
#include "quarnel_ui/script/loot/state.hpp"
#include "quarnel_ui/script/model.hpp"
#include "quarnel_ui/script/party/state.hpp"
#include "quarnel_ui/script/trade/state.hpp"
#include "quarnel_ui/script/unit/state.hpp"

namespace {

using quarnel_ui::script::diagnostics::DiagnosticKind;
using quarnel_ui::script::model::Model;
using quarnel_ui::script::model::RestStateRow;

TEST(ModelRecords, FreshModelHoldsTheFixedDefaults) {
    const Model model;
    // The rectangle has its origin at the bottom left, with top above bottom, so the height is top
    // minus bottom.
    EXPECT_EQ(model.screen.right - model.screen.left, 1024.0f);
    EXPECT_EQ(model.screen.top - model.screen.bottom, 768.0f);
    EXPECT_EQ(model.screen.left, 0.0f);
    EXPECT_EQ(model.screen.bottom, 0.0f);

    EXPECT_EQ(model.rest_state, 2u);
    // Rows 3 and 4 share a name and differ only in their factor, 1.0 against 0.5, so the key is
    // what tells them apart, not the text.
    const std::map<uint8_t, RestStateRow> rest_rows{{1, {"Rested", 2.0}},       {2, {"Normal", 1.0}},
                                                    {3, {"XXXTired", 1.0}},     {4, {"XXXTired", 0.5}},
                                                    {5, {"XXXExhausted", 0.25}}};
    // The rows sit behind a handle; the dereference compares their contents, not which object is
    // held.
    EXPECT_EQ(*model.exhaustion_rows, rest_rows);
    EXPECT_EQ(model.chat_colors, quarnel_ui::script::chat_types::seed());
    for (size_t i = 0; i < model.chat_windows->size(); ++i)
        EXPECT_EQ((*model.chat_windows)[i], quarnel_ui::script::chat_window::ChatWindowLook::stock(i)) << i;
    // The records behind handles start as the plain records did: present ones value-initialised,
    // optional ones absent.
    EXPECT_EQ(*model.party, quarnel_ui::script::party::PartyState{});
    EXPECT_FALSE(model.trade.has_value() || model.loot.has_value() || model.bank.has_value());
    EXPECT_FALSE(model.auction_can_query);
    EXPECT_EQ(model.guild_recruitment_mode, 1u);
    EXPECT_FALSE(model.cursor_shape.has_value() || model.cursor_written || model.gift_wrap.has_value());
    EXPECT_EQ(model.battlefield_map_icon_scale, 1.0f);
    EXPECT_TRUE(model.trainer_filters.available && model.trainer_filters.unavailable && model.trainer_filters.used);

    EXPECT_TRUE(model.errors.empty() && model.handler_errors.empty() && model.warnings.empty());
    EXPECT_TRUE(model.diagnostics.rows().empty());
    EXPECT_EQ(model.framexml_debug, 0);
    EXPECT_FALSE(model.event_tap.has_value());
}

// One call feeds the error list, the handler error list and the diagnostics log. Two equal errors
// leave two entries in both lists but a single log row with a repeat count of 2, so the count
// includes the first occurrence.
TEST(ModelRecords, ScriptErrorsReachAllThreeRecords) {
    Model model;
    model.record_script_error("boom");
    EXPECT_EQ(model.errors, std::vector<std::string>{"boom"});
    EXPECT_EQ(model.handler_errors, std::vector<std::string>{"boom"});
    ASSERT_EQ(model.diagnostics.rows().size(), 1u);
    EXPECT_EQ(model.diagnostics.rows()[0].kind, DiagnosticKind::ScriptError);
    EXPECT_EQ(model.diagnostics.rows()[0].text, "boom");

    // The lists keep every repeat; the diagnostics log folds them.
    model.record_script_error("boom");
    EXPECT_EQ(model.errors.size(), 2u);
    EXPECT_EQ(model.handler_errors.size(), 2u);
    ASSERT_EQ(model.diagnostics.rows().size(), 1u);
    EXPECT_EQ(model.diagnostics.rows()[0].repeats, 2u);
    EXPECT_TRUE(model.warnings.empty());
}

// Warnings reach the warning list and the log but neither error list. The log folds by kind as
// well as text: "owned" as a warning and "owned" as an error stay separate, which gives three rows
// with "borrowed".
TEST(ModelRecords, WarningsGoToTheLogAndTheGameSideOnly) {
    Model model;
    const std::string owned = "owned";
    // The view is passed while its string is still alive; the later check compares the stored
    // text.
    model.record_warning(std::string_view(owned));
    model.record_warning("borrowed");
    model.record_script_error("owned");  // same text, other kind: its own entry
    EXPECT_EQ(model.warnings, (std::vector<std::string>{"owned", "borrowed"}));
    EXPECT_EQ(model.handler_errors, std::vector<std::string>{"owned"});
    ASSERT_EQ(model.diagnostics.rows().size(), 3u);
    EXPECT_EQ(model.diagnostics.rows()[0].kind, DiagnosticKind::Warning);
    EXPECT_EQ(model.diagnostics.rows()[2].kind, DiagnosticKind::ScriptError);
}

}  // namespace

namespace {

using quarnel_ui::widget::FrameHandle;
using quarnel_ui::widget::FrameKind;

TEST(ModelScreen, OnlyANewSizeMovesTheEpoch) {
    Model model;
    // A fresh model has no ledger, so one is made present first. Without it, the check that an
    // unchanged size keeps the list would fail, and the later check that a new size drops it would
    // prove nothing.
    model.touched_ids.emplace();
    // The return value tells whether the size changed. An equal size must leave both epoch and
    // ledger alone, or setting it repeatedly would force a full resolve each time.
    EXPECT_FALSE(model.set_screen_size(1024, 768));  // the initial screen
    EXPECT_EQ(model.layout_epoch, 0u);
    EXPECT_TRUE(model.touched_ids.has_value());

    EXPECT_TRUE(model.set_screen_size(1280, 960));
    EXPECT_EQ(model.layout_epoch, 1u);
    EXPECT_FALSE(model.touched_ids.has_value());
    // The rectangle lists its top before its right edge, so the height 960 comes ahead of the
    // width 1280, the reverse of the call's argument order.
    EXPECT_EQ(model.screen, (quarnel_ui::layout::Rect{0, 0, 960, 1280}));
    // The comparison is with the current size, not the initial one: the same 1280 by 960 again
    // changes nothing.
    EXPECT_FALSE(model.set_screen_size(1280, 960));
    EXPECT_EQ(model.layout_epoch, 1u);
}

TEST(ModelScreen, ImplicitRectFramesAreLiveModelsWithoutAnAuthoredSize) {
    Model model;
    auto& arena = model.arena;
    const FrameHandle first = arena.create(FrameKind::DressUpModel, std::nullopt, std::nullopt);
    arena.create(FrameKind::MessageFrame, std::nullopt, std::nullopt);  // ticks, but holds no model
    const FrameHandle authored = arena.create(FrameKind::Model, std::nullopt, std::nullopt);
    const FrameHandle gone = arena.create(FrameKind::PlayerModel, std::nullopt, std::nullopt);
    const FrameHandle last = arena.create(FrameKind::Model, std::nullopt, std::nullopt);
    // The flag is cleared by hand here, while the two frames expected below keep it as created, so
    // a new model frame counts as having no authored size. The state must hold a ModelState, as
    // std::get throws for any other alternative.
    std::get<quarnel_ui::widget::kinds::ModelState>(arena.frame_mut(authored)->state).size_not_authored = false;
    // This frame's flag was left as created, so being destroyed is the only reason it drops out of
    // the result.
    arena.destroy(gone);

    // Of the five frames, the message frame holds no model, one has an authored size and one is
    // gone. The remaining two come back in creation order, and the dress-up frame shows that the
    // model kinds derived from the plain one count too.
    EXPECT_EQ(model.implicit_rect_frames(), (std::vector<FrameHandle>{first, last}));
}

}  // namespace

// The help request functions through a real Lua state: the categories as id and name pairs, the
// ticket verbs queued in call order with their text unchanged, the argument errors that queue
// nothing, and the stuck calls counted until taken.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "quarnel_ui/script.hpp"
#include "quarnel_ui/script/gm_ticket/state.hpp"
#include "quarnel_ui/script/model.hpp"
#include "quarnel_ui/tests/chat_send/chat_fixture.hpp"

namespace quarnel_ui::script::testing {
namespace {

using gm_ticket::GmTicketIntent;
using Intents = std::vector<GmTicketIntent>;

TEST(GmTicket, CategoriesComeBackAsIdAndNamePairs) {
    ChatVerbHost h;
    // The answer is the number of returned values, a colon and the values joined by commas, so
    // "0:" means that nothing was returned, not even nil.
    EXPECT_EQ(h.values("GetGMTicketCategories()"), "0:");
    h.host.set_gm_ticket_categories({{1, "Stuck"}, {2, "Harassment"}, {9, ""}});
    // Three categories give six values. The empty name of category 9 still takes its place, hence
    // the trailing comma.
    EXPECT_EQ(h.values("GetGMTicketCategories('ignored')"), "6:1,Stuck,2,Harassment,9,");
    // type() looks at its first argument only, which here is the first id.
    EXPECT_EQ(h.answer("type(GetGMTicketCategories())"), "number");
    h.host.set_gm_ticket_categories({});
    EXPECT_EQ(h.values("GetGMTicketCategories()"), "0:");
    EXPECT_TRUE(h.host.take_gm_ticket_intents().empty());
}

TEST(GmTicket, VerbsQueueTheirRequestsInCallOrder) {
    ChatVerbHost h;
    // Lua's usual conversions apply: '3' becomes the number 3 and 12 the text "12". Extra
    // arguments are ignored, and the spaces around "  my text  " are kept.
    h.run("GetGMTicket() GetGMTicket(1) GetGMStatus() NewGMTicket(2, '') UpdateGMTicket('3', '  my text  ') "
          "DeleteGMTicket('x') NewGMTicket(4294967295, 12)");
    // The record holds the text before the category, the reverse of the Lua call. The flag is true
    // for NewGMTicket and false for UpdateGMTicket.
    const Intents want{
        {GmTicketIntent::GetTicket{}},
        {GmTicketIntent::GetTicket{}},
        {GmTicketIntent::GetStatus{}},
        {GmTicketIntent::SubmitTicket{"", 2, true}},
        {GmTicketIntent::SubmitTicket{"  my text  ", 3, false}},
        {GmTicketIntent::DeleteTicket{}},
        {GmTicketIntent::SubmitTicket{"12", 4294967295, true}},
    };
    EXPECT_EQ(h.host.take_gm_ticket_intents(), want);
    // Taking the requests empties the queue, so each one is handed over once.
    EXPECT_TRUE(h.host.take_gm_ticket_intents().empty());
}

TEST(GmTicket, SubmitArgumentsThatDoNotConvertQueueNothing) {
    ChatVerbHost h;
    // The category must be a whole number from 0 to 4294967295, and -1 and 4294967296 fall just
    // outside. It is checked before the text: a call without arguments complains about #1.
    const std::pair<const char*, const char*> cases[] = {
        {"NewGMTicket('text', 2)", "bad argument #1 (number expected, got string)"},
        {"NewGMTicket()", "bad argument #1 (number expected, got nil)"},
        {"UpdateGMTicket(-1, 'text')", "bad argument #1 (number out of range)"},
        {"UpdateGMTicket(4294967296, 'text')", "bad argument #1 (number out of range)"},
        {"NewGMTicket(1.5, 'text')", "bad argument #1 (number has no integer representation)"},
        {"NewGMTicket(2)", "bad argument #2 (string expected, got no value)"},
        {"UpdateGMTicket(2, {})", "bad argument #2 (string expected, got table)"},
    };
    for (const auto& [call, message] : cases) EXPECT_EQ(h.error_of(call), "runtime error: " + std::string(message)) << call;
    // One look at the end covers all seven calls, since anything queued by them would still be
    // waiting.
    EXPECT_TRUE(h.host.take_gm_ticket_intents().empty());
}

TEST(GmTicket, StuckCallsAreCountedUntilTaken) {
    ChatVerbHost h;
    EXPECT_EQ(h.host.take_stuck_casts(), 0u);
    h.run("Stuck() Stuck('x') Stuck()");
    EXPECT_EQ(h.host.take_stuck_casts(), 3u);
    EXPECT_EQ(h.host.take_stuck_casts(), 0u);
    EXPECT_TRUE(h.host.take_gm_ticket_intents().empty());

    // The count stops at its largest value instead of wrapping to nothing.
    h.host.model_mut()->stuck_casts = 4294967294u;
    h.run("Stuck() Stuck() Stuck()");
    EXPECT_EQ(h.host.take_stuck_casts(), 4294967295u);
}

}  // namespace
}  // namespace quarnel_ui::script::testing

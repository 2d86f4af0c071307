// The confirmation dialogs' functions over a real host: the stored countdowns, queue states and
// offers, the counted answers, the spirit healer's cancel with its event for the next tick, and
// the battleground port answers with their index rule.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "quarnel_ui/script.hpp"
#include "quarnel_ui/script/model.hpp"

#include "../eval_host_fixture.hpp"

namespace {

using DialogHost = quarnel_ui::script::testing::EvalHost;
using Ports = std::vector<std::pair<uint8_t, bool>>;

TEST(DialogVerbsApi, ReadersAnswerWhatTheGameSideStored) {
    DialogHost h;
    const char* call =
        "return GetInstanceBootTimeRemaining(), GetAreaSpiritHealerTime(), IsInMeetingStoneQueue(), "
        "GetMeetingStoneStatusText(), CheckPetUntrainerDist()";
    // A fresh host reads 0 for the two times and nil for the rest. The yes or no readers answer 1
    // or nil, not true or false.
    EXPECT_EQ(h.shown(call), "0,0,nil,nil,nil");
    h.host.set_instance_boot_secs(45);
    // The healer is stored as out of range, yet its time is still readable: the range flag does
    // not hide the 21 seconds.
    h.host.set_area_spirit_healer(false, 21);
    h.host.set_meeting_stone(0, "Not queued");  // a text without a queue status
    h.host.set_pet_untrainer_pending(true);
    EXPECT_EQ(h.shown(call), "45,21,nil,Not queued,1");
    // Queue status and text are independent. Here status 2 reads as queued while the missing text
    // reads as nil, the reverse of the store above.
    h.host.set_meeting_stone(2, std::nullopt);
    h.host.set_pet_untrainer_pending(false);
    EXPECT_EQ(h.shown(call), "45,21,1,nil,nil");
}

TEST(DialogVerbsApi, CountedAnswersReachTheGameSideOncePerTake) {
    DialogHost h;
    // Out of the spirit healer's range an accept is dropped; the other answers always count.
    ASSERT_TRUE(h.host.run("AcceptAreaSpiritHeal() CancelMeetingStoneRequest() ConfirmPetUnlearn() ConfirmPetUnlearn()"));
    // The accept is dropped at the moment of the call. It is not kept for later, so the two
    // counted after the healer comes into range are both new.
    EXPECT_EQ(h.host.take_area_spirit_accepts(), 0u);
    EXPECT_EQ(h.host.take_meeting_stone_cancels(), 1u);
    EXPECT_EQ(h.host.take_pet_unlearn_confirms(), 2u);
    h.host.set_area_spirit_healer(true, 30);
    ASSERT_TRUE(h.host.run("AcceptAreaSpiritHeal() AcceptAreaSpiritHeal()"));
    // Each accept counts, even for the same healer, and the first take resets the number to 0.
    EXPECT_EQ(h.host.take_area_spirit_accepts(), 2u);
    EXPECT_EQ(h.host.take_area_spirit_accepts(), 0u);
    EXPECT_EQ(h.host.take_meeting_stone_cancels(), 0u);
    EXPECT_EQ(h.host.take_pet_unlearn_confirms(), 0u);
}

TEST(DialogVerbsApi, CancellingTheSpiritHealerQueuesItsEventAndTheAuraCancel) {
    DialogHost h;
    // The counter is a global because later chunks read it, and a local would end with this chunk.
    ASSERT_TRUE(h.host.run("seen = 0 local f = CreateFrame('Frame') f:RegisterEvent('AREA_SPIRIT_HEALER_OUT_OF_RANGE') "
                           "f:SetScript('OnEvent', function() seen = seen + 1 end)"));
    h.host.set_area_spirit_healer(true, 10);
    ASSERT_TRUE(h.host.run("CancelAreaSpiritHeal() CancelAreaSpiritHeal()"));
    // Queued for the next tick, not fired in the call.
    EXPECT_EQ(h.eval("return seen"), "0");
    {
        // The inner block ends the life of the model handle before the host is used again for the
        // take and the tick.
        auto model = h.host.model_mut();
        using Event = std::pair<std::string, std::vector<quarnel_ui::script::types::ScriptValue>>;
        // Two cancels leave two events, each without arguments, so repeats are not merged.
        EXPECT_EQ(model->queued_events, (std::vector<Event>{{"AREA_SPIRIT_HEALER_OUT_OF_RANGE", {}},
                                                            {"AREA_SPIRIT_HEALER_OUT_OF_RANGE", {}}}));
    }
    // The aura cancel can be taken before any tick has run, once for each call, while the event
    // waits for the tick.
    EXPECT_EQ(h.host.take_cancel_aura_requests(), (std::vector<uint32_t>{2584, 2584}));
    // A tick of zero seconds is enough to deliver both waiting events, which raises the counter
    // from 0 to 2.
    h.host.tick(0.0);
    EXPECT_EQ(h.eval("return seen"), "2");
}

TEST(DialogVerbsApi, BattlefieldPortTakesQueuesOneToThree) {
    DialogHost h;
    struct Case {
        const char* call;
        Ports queued;
    };
    // The index may be a number or a numeric string and is cut to a whole number before the range
    // check: 2.7 gives 2, while 0.9 gives 0 and falls outside 1 to 3. For the answer, 0, nil,
    // 'off' or nothing means false, and true, 1 or 'yes' means true.
    const Case cases[] = {
        {"AcceptBattlefieldPort(1, true)", {{1, true}}},
        {"AcceptBattlefieldPort('3', true)", {{3, true}}},
        {"AcceptBattlefieldPort(' 1 ')", {{1, false}}},
        {"AcceptBattlefieldPort('\\194\\160 2\\t')", {{2, false}}},  // Unicode white space trimmed
        {"AcceptBattlefieldPort(2.7, 1)", {{2, true}}},
        {"AcceptBattlefieldPort(3, 0)", {{3, false}}},
        {"AcceptBattlefieldPort(2, 'yes')", {{2, true}}},
        {"AcceptBattlefieldPort(2, 'off')", {{2, false}}},
        {"AcceptBattlefieldPort(2, nil)", {{2, false}}},
        {"AcceptBattlefieldPort(4, 1)", {}},
        {"AcceptBattlefieldPort(0.9, true)", {}},
        {"AcceptBattlefieldPort(-1)", {}},
        {"AcceptBattlefieldPort(0/0, true)", {}},
        {"AcceptBattlefieldPort(1/0, true)", {}},
    };
    for (const Case& c : cases) {
        // An index out of range is ignored without an error or a result, NaN and infinity
        // included.
        EXPECT_EQ(h.eval(c.call), "") << c.call;
        EXPECT_EQ(h.host.take_battlefield_port_requests(), c.queued) << c.call;
    }
    // These first arguments cannot be read as a number, so they raise the usage text instead of
    // being ignored. true is not taken as 1, and in '1\0' the trailing zero byte spoils the
    // number, unlike the white space accepted above.
    for (const char* call : {"AcceptBattlefieldPort()", "AcceptBattlefieldPort(nil, true)",
                             "AcceptBattlefieldPort('x', true)", "AcceptBattlefieldPort(true)",
                             "AcceptBattlefieldPort({})", "AcceptBattlefieldPort('')",
                             "AcceptBattlefieldPort('1\\0', true)"}) {
        EXPECT_EQ(h.eval(call), "error: runtime error: Usage: AcceptBattlefieldPort(index, accept)") << call;
        // The raise comes before anything is queued, even where the second argument is a valid
        // answer.
        EXPECT_TRUE(h.host.take_battlefield_port_requests().empty()) << call;
    }
    // Requests of one frame wait together, in call order.
    ASSERT_TRUE(h.host.run("AcceptBattlefieldPort(1, true) AcceptBattlefieldPort(2)"));
    // Answers for different queues are kept side by side, and the missing second argument in the
    // last call counts as a refusal.
    EXPECT_EQ(h.host.take_battlefield_port_requests(), (Ports{{1, true}, {2, false}}));
}

}  // namespace

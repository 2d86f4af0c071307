// The guild charter functions through a full host: the charter snapshot the readers answer from, the
// guild-name check of buying and renaming, the signature value, and the request queue the game side
// takes and prunes.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "quarnel_ui/script/model.hpp"
#include "quarnel_ui/script/petition/petition.hpp"
#include "quarnel_ui/script/petition/state.hpp"
#include "quarnel_ui/tests/char_stats/sheet_fixture.hpp"

namespace quarnel_ui::script::testing {
namespace {

using petition::PetitionRecordView;
using petition::PetitionRequest;
using petition::PetitionState;

// A charter of three signers whose second name is not known yet, owned by someone else.
PetitionState three_signers() {
    PetitionState state;
    // The unknown name keeps its place in the list, so the count stays 3 and "Brisa" is still
    // signer 3.
    state.signers = {"Aldren", std::nullopt, "Brisa"};
    state.record = PetitionRecordView{.kind = "charter", .title = "Iron Wake", .body = "We sail at dawn.",
                                      .owner = "Corvin", .max_signatures = 9, .is_owner = false};
    // The cost and the right to sign sit beside the record, not inside it, as do the signers.
    state.charter_cost = 1000;
    state.can_sign = true;
    return state;
}

TEST(PetitionApi, ReadersAnswerFromTheSnapshot) {
    SheetHost t;
    // Without a snapshot the info call still returns six values, with 0 and not nil for the
    // signature limit, so scripts can do arithmetic on it.
    const AnswerCase empty[] = {
        {"GetPetitionInfo()", "nil,nil,nil,0,nil,nil"},
        {"GetNumPetitionNames()", "0"},
        {"GetPetitionNameInfo(1)", "nil"},
        {"CanSignPetition()", "nil"},
        {"GetGuildCharterCost()", "0"},
    };
    for (const AnswerCase& c : empty) EXPECT_EQ(t.answer(c.call), c.want) << c.call;

    t.host.set_petition(three_signers());
    // An unknown signer and an index outside the list both answer nil, so a script must take the
    // number of signers from GetNumPetitionNames. The index may be a numeric string, as '3' shows.
    const AnswerCase shown[] = {
        {"GetPetitionInfo()", "charter,Iron Wake,We sail at dawn.,9,Corvin,nil"},
        {"GetNumPetitionNames()", "3"},
        {"GetPetitionNameInfo(1)", "Aldren"},
        {"GetPetitionNameInfo(2)", "nil"},  // not known yet
        {"GetPetitionNameInfo('3')", "Brisa"},
        {"GetPetitionNameInfo(4)", "nil"},
        {"GetPetitionNameInfo(0)", "nil"},
        {"GetPetitionNameInfo(-1)", "nil"},
        {"CanSignPetition()", "1"},
        {"GetGuildCharterCost()", "1000"},
    };
    for (const AnswerCase& c : shown) EXPECT_EQ(t.answer(c.call), c.want) << c.call;
    // A string that is no number raises, unlike an index out of range, which answers nil.
    EXPECT_EQ(t.answer("GetPetitionNameInfo('first')"),
              "error: runtime error: bad argument #1 (number expected, got string)");

    // The player's own charter whose owner name has not arrived: owner nil, is_owner 1.
    PetitionState own = three_signers();
    // Owner name and ownership are separate fields: the missing name must not turn the last answer
    // to nil. The changed kind shows that the first answer is taken from the record.
    own.record->owner.reset();
    own.record->is_owner = true;
    own.record->kind = "petition";
    t.host.set_petition(own);
    EXPECT_EQ(t.answer("GetPetitionInfo()"), "petition,Iron Wake,We sail at dawn.,9,nil,1");
    // A snapshot without a record answers the fixed defaults again.
    t.host.set_petition(PetitionState{.signers = {"Aldren"}});
    EXPECT_EQ(t.answer("GetPetitionInfo()"), "nil,nil,nil,0,nil,nil");
    // The signers do not depend on the record: the info call is back at its defaults while one
    // signer is still counted.
    EXPECT_EQ(t.answer("GetNumPetitionNames()"), "1");
}

TEST(PetitionApi, GuildNamesAreCheckedBeforeBuyingOrRenaming) {
    struct NameCase {
        const char* lua_name;  // as a Lua literal
        // An empty optional means the name is accepted; queued_name is compared in that case
        // alone.
        std::optional<const char*> error;
        const char* queued_name;
    };
    // The empty name has its own error. Next come spaces at either end, so a lone space counts as
    // an edge space, and then two spaces in a row. Single spaces inside a name are fine.
    const NameCase cases[] = {
        {"''", "ERR_GUILD_ENTER_NAME", ""},
        {"' Wake'", "ERR_GUILD_NAME_INVALID_SPACE", ""},
        {"'Wake '", "ERR_GUILD_NAME_INVALID_SPACE", ""},
        {"' '", "ERR_GUILD_NAME_INVALID_SPACE", ""},
        {"'Iron  Wake'", "ERR_GUILD_NAME_NAME_CONSECUTIVE_SPACES", ""},
        {"'The Iron Wake'", std::nullopt, "The Iron Wake"},
        // Only the space counts: other white space is queued unchanged, untrimmed.
        {"'\\tWake'", std::nullopt, "\tWake"},
        {"'Wake\\n'", std::nullopt, "Wake\n"},
        {"42", std::nullopt, "42"},  // a number as its text
    };
    for (const NameCase& c : cases) {
        // A new host for each name starts with an empty queue, so exactly the two requests made
        // below are expected.
        SheetHost t;
        const std::string bought = t.answer(std::string("BuyGuildCharter(") + c.lua_name + ")");
        // RenamePetition returns nothing whether or not the name is accepted; BuyGuildCharter
        // answers 1 or nil. A refused rename shows up just as the queued error.
        EXPECT_EQ(t.answer(std::string("RenamePetition(") + c.lua_name + ")"), "") << c.lua_name;
        const std::vector<PetitionRequest> got = t.host.take_petition_requests();
        if (c.error) {
            EXPECT_EQ(bought, "nil") << c.lua_name;
            const PetitionRequest shown{PetitionRequest::ShowError{*c.error}};
            // Both functions use the same check, so a refused name leaves the same error twice and
            // no Buy or Rename.
            EXPECT_EQ(got, (std::vector<PetitionRequest>{shown, shown})) << c.lua_name;
        } else {
            EXPECT_EQ(bought, "1") << c.lua_name;
            EXPECT_EQ(got, (std::vector<PetitionRequest>{{PetitionRequest::Buy{c.queued_name}},
                                                         {PetitionRequest::Rename{c.queued_name}}}))
                << c.lua_name;
        }
    }
}

TEST(PetitionApi, ArgumentsThatDoNotConvertRaiseAndQueueNothing) {
    SheetHost t;
    // SignPetition without an argument is missing here because it is valid and signs with 1. The
    // two name functions do require their argument.
    const AnswerCase cases[] = {
        {"BuyGuildCharter()", "error: runtime error: bad argument #1 (string expected, got no value)"},
        {"BuyGuildCharter({})", "error: runtime error: bad argument #1 (string expected, got table)"},
        {"RenamePetition(true)", "error: runtime error: bad argument #1 (string expected, got boolean)"},
        {"SignPetition({})", "error: runtime error: bad argument #1 (number expected, got table)"},
        {"SignPetition('two')", "error: runtime error: bad argument #1 (number expected, got string)"},
    };
    for (const AnswerCase& c : cases) EXPECT_EQ(t.answer(c.call), c.want) << c.call;
    // The arguments are converted before anything is queued, so a raised error leaves no half-made
    // request behind.
    EXPECT_TRUE(t.host.take_petition_requests().empty());
}

TEST(PetitionApi, SignatureValueIsTheLowByteOfTheTruncatedNumber) {
    // The fraction is cut off toward zero before the low byte is taken: -2.9 becomes -2, and 256 -
    // 2 = 254. The huge values agree with a clamp to the largest and smallest signed integer,
    // whose low bytes are 255 and 0. Not-a-number gives 0, and a missing or nil argument gives 1.
    const AnswerCase cases[] = {
        {"SignPetition()", "1"},     {"SignPetition(nil)", "1"}, {"SignPetition(0)", "0"},
        {"SignPetition(2.9)", "2"},  {"SignPetition(-2.9)", "254"}, {"SignPetition(256)", "0"},
        {"SignPetition(-1)", "255"}, {"SignPetition('3')", "3"},  {"SignPetition(1e300)", "255"},
        {"SignPetition(-1e300)", "0"}, {"SignPetition(0/0)", "0"},
    };
    for (const AnswerCase& c : cases) {
        SheetHost t;
        ASSERT_EQ(t.answer(c.call), "") << c.call;
        const std::vector<PetitionRequest> got = t.host.take_petition_requests();
        // This must stop the case on failure, since got[0] is read next. The null check on sign
        // below guards its use in the same way.
        ASSERT_EQ(got.size(), 1u) << c.call;
        const auto* sign = std::get_if<PetitionRequest::Sign>(&got[0].kind);
        ASSERT_NE(sign, nullptr) << c.call;
        EXPECT_EQ(std::to_string(sign->value), c.want) << c.call;
    }
}

TEST(PetitionApi, VerbsQueueInCallOrderAndIgnoreTheirArguments) {
    SheetHost t;
    t.host.set_petition(three_signers());
    // All the verbs share one queue, and so does the error of the refused purchase at the end. The
    // extra arguments, even of odd types, must neither raise nor change a request.
    ASSERT_EQ(t.eval("TurnInGuildCharter(1) CloseGuildRegistrar('x', {}) GetTabardInfo() OfferPetition(nil, 2) "
                       "ClosePetition(true) SignPetition(7) BuyGuildCharter('')"),
              "");
    // The 7 for SignPetition is the one verb argument that reaches the queue.
    const std::vector<PetitionRequest> want{
        {PetitionRequest::TurnIn{}},     {PetitionRequest::CloseRegistrar{}},
        {PetitionRequest::TabardInfo{}}, {PetitionRequest::Offer{}},
        {PetitionRequest::Close{}},      {PetitionRequest::Sign{7}},
        {PetitionRequest::ShowError{"ERR_GUILD_ENTER_NAME"}},
    };
    EXPECT_EQ(t.host.take_petition_requests(), want);
    EXPECT_TRUE(t.host.take_petition_requests().empty());
    // The verbs leave the snapshot as it was, and a new snapshot leaves the queue alone.
    EXPECT_EQ(t.host.model_mut()->petition, three_signers());
    // OfferPetition is queued before the snapshot is replaced, so the request has to survive
    // set_petition.
    ASSERT_EQ(t.eval("OfferPetition()"), "");
    t.host.set_petition(PetitionState{});
    EXPECT_EQ(t.host.take_petition_requests(), (std::vector<PetitionRequest>{{PetitionRequest::Offer{}}}));
}

TEST(PetitionApi, DroppingCloseIntentsKeepsTheOtherRequestsInOrder) {
    SheetHost t;
    ASSERT_EQ(t.eval("ClosePetition() SignPetition() CloseGuildRegistrar() OfferPetition() ClosePetition()"), "");
    // The drop removes both kinds of close, the petition's and the registrar's, wherever they
    // stand: of five requests, the sign and the offer stay in their order.
    t.host.drop_petition_close_intents();
    EXPECT_EQ(t.host.take_petition_requests(),
              (std::vector<PetitionRequest>{{PetitionRequest::Sign{1}}, {PetitionRequest::Offer{}}}));
    // Closes asked for after the drop reach the game side.
    ASSERT_EQ(t.answer("CloseGuildRegistrar()"), "");
    // The drop works once on what is queued at that moment; it does not block later closes.
    EXPECT_EQ(t.host.take_petition_requests(), (std::vector<PetitionRequest>{{PetitionRequest::CloseRegistrar{}}}));
}

}  // namespace
}  // namespace quarnel_ui::script::testing

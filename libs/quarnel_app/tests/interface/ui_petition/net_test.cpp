// The charter's server events: which registrar lists open the window, a charter from an ignored
// owner, the record asked once, the sign, turn-in, decline and rename results with their lines, and
// what the session's end keeps. Beside them the charter tooltip of a bag item.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "quarnel_app/tests/interface/ui_petition/petition_app.hpp"

namespace interface_ui_petition_net_test_file {

namespace {

using namespace quarnel_app::ui_petition;
using namespace quarnel_app::ui_petition::petition_app;
using quarnel_app::ui_action::UiError;
using Lines = std::vector<UiError>;

// Both bits of 0x600 must be set on the NPC. 0x603 passes, so other bits beside them do no harm,
// while 0x200 or 0x400 alone is refused. The first entry must also carry offered = 1: the value 2
// and an empty list end in the same log line.
TEST(PetitionNet, ARegistrarListOpensOnlyFromANpcWithBothFlagsAndAnOfferedFirstEntry) {
    struct Case {
        const char* what;
        bool spawned;
        uint32_t flags;
        msg::guild::PetitionShowList list;
        std::string_view logged;  // empty: the window opens
    };
    const std::string flags_line = "ui_petition: showlist from 0xf130000001010001 without both registrar npc flags";
    // The GUID is kRegistrar printed in hex. An NPC that was never spawned gets this same line,
    // since flags that can't be read count as flags not set.
    const std::string entry_line = "ui_petition: showlist entry[0] not flagged visible — dropped";
    const std::vector<Case> cases = {
        {"both flags", true, 0x603, show_list(kRegistrar, 1000), ""},
        {"petitioner only", true, 0x200, show_list(kRegistrar), flags_line},
        {"tabard designer only", true, 0x400, show_list(kRegistrar), flags_line},
        {"not in view", false, kBothFlags, show_list(kRegistrar), flags_line},
        {"no entries", true, kBothFlags, {kRegistrar, {}}, entry_line},
        {"first entry not offered", true, kBothFlags, show_list(kRegistrar, 1000, 2), entry_line},
    };
    for (const Case& c : cases) {
        PetitionApp t;
        if (c.spawned) t.spawn_registrar(kRegistrar, c.flags);
        // The filter text is the prefix shared by both refusal lines, so the accepted case also
        // proves that neither of them was written.
        const auto logged = debug_lines("ui_petition: showlist", [&] { t.deliver(K::PetitionShowList, c.list); });
        if (c.logged.empty()) {
            EXPECT_EQ(t.registrar().window, (RegistrarWindow{kRegistrar, 1000})) << c.what;
            EXPECT_TRUE(logged.empty()) << c.what;
        } else {
            EXPECT_EQ(t.registrar().window, std::nullopt) << c.what;
            ASSERT_EQ(logged.size(), 1u) << c.what;
            // The log line is searched, not compared whole, because the logger may put its own
            // text around the message.
            EXPECT_NE(logged[0].find(c.logged), std::string::npos) << c.what << ": " << logged[0];
        }
    }

    // A later list re-aims the open window; a refused one leaves it as it was.
    PetitionApp t;
    // This leaves the window at kRegistrar with the default cost of 1000, so the two lists that
    // follow have an open window to act on.
    t.open_registrar(kRegistrar);
    t.spawn_registrar(kOtherRegistrar);
    t.deliver(K::PetitionShowList, show_list(kOtherRegistrar, 2500));
    EXPECT_EQ(t.registrar().window, (RegistrarWindow{kOtherRegistrar, 2500}));
    // Offered is 0 here, so the list fails on its entry although kRegistrar stands in view with
    // both flags. The window must keep NPC and cost together: neither kRegistrar nor 99 may show
    // up in it.
    t.deliver(K::PetitionShowList, show_list(kRegistrar, 99, 0));
    EXPECT_EQ(t.registrar().window, (RegistrarWindow{kOtherRegistrar, 2500}));
}

// The record is asked by petition id and cached under it, while the shown charter is known by its
// item GUID. The test walks one id through its three stages: not asked, asked and waiting, and
// answered.
TEST(PetitionNet, ACharterIsShownWithItsSignersAndItsRecordIsAskedOnce) {
    PetitionApp t;
    t.show(kCharter, kOwner, kId, {kAnn, kBob});
    EXPECT_EQ(t.charter().signers, (std::vector<uint64_t>{kAnn, kBob}));
    EXPECT_EQ(t.charter().petition, kCharter);
    EXPECT_EQ(t.charter().owner, kOwner);
    // The item is kCharter in decimal: 2^62 + 0x51 = 4611686018427387985. Reading the sent
    // commands also empties the channel, so the next check sees just what came after this point.
    EXPECT_EQ(t.sent(), Sent{"PetitionQuery { petition_id: 17, item: 4611686018427387985 }"});

    // No answer has come yet, so the id is still pending. The second message must update the
    // signers without putting another query on the channel.
    t.show(kCharter, kOwner, kId, {kAnn});
    EXPECT_TRUE(t.sent().empty()) << "an asked record is not asked again";
    EXPECT_EQ(t.charter().signers, (std::vector<uint64_t>{kAnn})) << "the new message replaces the signers";

    t.answer(record(kId, kOwner, "Ironforge Bankers"));
    EXPECT_EQ(t.charter().records_revision, 1u);
    // Closing drops the shown charter but not the cached record. That is what lets the reopened
    // charter show its guild name at once, with no new query.
    t.charter().close();
    t.show(kCharter, kOwner, kId, {});
    EXPECT_TRUE(t.sent().empty()) << "a cached record is not asked again";
    ASSERT_TRUE(t.charter().shown_record());
    EXPECT_EQ(t.charter().shown_record()->guild_name, "Ironforge Bankers");
}

TEST(PetitionNet, ACharterFromAnIgnoredOwnerIsDroppedWhole) {
    PetitionApp t;
    t.show(kCharter, kOwner, kId, {kAnn});
    (void)t.sent();
    // The ignore list is written straight into the social state. The first charter's query has
    // been drained just before, so an empty channel at the end speaks for the second charter
    // alone.
    t.w.res_mut<quarnel_app::social::SocialState>()->ignores = {kBob};
    const auto logged = debug_lines("ignored owner", [&] { t.show(kOtherCharter, kBob, kOtherId, {}); });
    ASSERT_EQ(logged.size(), 1u);
    EXPECT_NE(logged[0].find("ui_petition: charter from ignored owner 0x44 — whole update dropped"), std::string::npos);
    // The check on the owner has to come before any state is touched. If the item or signers were
    // stored first, the dropped update would leave a mix of two charters.
    EXPECT_EQ(t.charter().petition, kCharter) << "the charter shown stays";
    EXPECT_EQ(t.charter().signers, (std::vector<uint64_t>{kAnn}));
    EXPECT_TRUE(t.sent().empty()) << "no record is asked";
}

// The signer in the result equals SelfGuid, which selects the path for the player's own signature.
// Result 0 alone closes the view among the codes tried; 4 and 9 add no line and leave it open.
TEST(PetitionNet, ThePlayersOwnSignResultShowsItsKeyAndASuccessClosesTheCharter) {
    struct Case {
        uint32_t result;
        Lines lines;
        bool closes;
    };
    const std::vector<Case> cases = {
        {0, {{{}, "ERR_PETITION_SIGNED"}}, true},
        {1, {{{}, "ERR_PETITION_ALREADY_SIGNED"}}, false},
        {2, {{{}, "ERR_PETITION_IN_GUILD"}}, false},
        {3, {{{}, "ERR_PETITION_CREATOR"}}, false},
        {4, {}, false},
        {5, {{{}, "ERR_PETITION_NOT_SAME_SERVER"}}, false},
        {9, {}, false},
    };
    for (const Case& c : cases) {
        PetitionApp t;
        t.show(kCharter, kOwner, kId, {kAnn});
        // No sign request runs in this test, so the pending mark is set by hand. It must be
        // cleared for refusals and silent codes too, or the charter would go on waiting for a
        // result that has already come.
        t.charter().sign_sent = true;
        t.deliver(K::PetitionSignResults, msg::guild::PetitionSignResults{kCharter, kMe, c.result});
        // The whole list is compared, so a second or stray line fails as well. This relies on a
        // new PetitionApp for each case, because lines pile up in the state.
        EXPECT_EQ(t.charter().messages, c.lines) << "result " << c.result;
        EXPECT_FALSE(t.charter().sign_sent) << "result " << c.result;
        EXPECT_EQ(t.charter().shown(), !c.closes) << "result " << c.result;
    }

    // Before the player's GUID is known only a result without a signer is his own.
    PetitionApp t;
    // The constructor stored kMe here. With the GUID gone there is nothing to compare a signer
    // with, and the signer value 0 in the next result is what marks it as the player's.
    t.w.res_mut<qnet::SelfGuid>()->guid.reset();
    t.show(kCharter, kOwner, kId, {});
    t.deliver(K::PetitionSignResults, msg::guild::PetitionSignResults{kCharter, 0, 0});
    EXPECT_EQ(t.charter().messages, (Lines{{{}, "ERR_PETITION_SIGNED"}}));
}

TEST(PetitionNet, AnotherPlayersSignatureJoinsTheShownCharterOnceAndIsLinedOnceNamed) {
    PetitionApp t;
    t.show(kCharter, kOwner, kId, {kAnn});
    // Showing the charter queued a PetitionQuery. It is drained here so that the later check finds
    // the name query by itself.
    t.sent();
    t.deliver(K::PetitionSignResults, msg::guild::PetitionSignResults{kOtherCharter, kBob, 0});
    EXPECT_EQ(t.charter().signers, (std::vector<uint64_t>{kAnn})) << "another charter's signature adds nobody";
    EXPECT_TRUE(t.charter().messages.empty());

    t.deliver(K::PetitionSignResults, msg::guild::PetitionSignResults{kCharter, kBob, 0});
    EXPECT_EQ(t.charter().signers, (std::vector<uint64_t>{kAnn, kBob}));
    EXPECT_TRUE(t.charter().messages.empty()) << "the signer's name is not known yet";
    // 68 is kBob, 0x44. The signature is added to the list at once; the missing name holds back
    // just the chat line and causes this query.
    EXPECT_EQ(t.sent(), Sent{"NameQuery { guid: 68 }"});
    EXPECT_TRUE(t.charter().shown()) << "another player's result never closes the view";

    t.name(kAnn, "Ann");
    // Ann is already among the signers, so the list must not grow, yet her line is still shown
    // because her name is known. Bob's line is absent from the list compared below, as his name
    // never came.
    t.deliver(K::PetitionSignResults, msg::guild::PetitionSignResults{kCharter, kAnn, 0});
    EXPECT_EQ(t.charter().signers, (std::vector<uint64_t>{kAnn, kBob})) << "a signer already listed stays once";
    EXPECT_EQ(t.charter().messages, (Lines{UiError::s("ERR_PETITION_SIGNED_S", "Ann")}));
}

TEST(PetitionNet, TurnInResultsCloseOrExplain) {
    struct Case {
        uint32_t result;
        Lines lines;
        bool closes;
    };
    // These codes have their own table, apart from the sign results: 4 is silent for a signature
    // but means too few signatures here. Codes 1 and 7 give no line and close nothing.
    const std::vector<Case> cases = {
        {0, {}, true},
        {1, {}, false},
        {2, {{{}, "ERR_PETITION_IN_GUILD"}}, false},
        {4, {{{}, "ERR_PETITION_NOT_ENOUGH_SIGNATURES"}}, false},
        {7, {}, false},
    };
    for (const Case& c : cases) {
        PetitionApp t;
        t.open_registrar(kRegistrar);
        t.show(kCharter, kOwner, kId, {});
        t.deliver(K::TurnInPetitionResults, msg::TurnInPetitionResults{c.result});
        EXPECT_EQ(t.charter().messages, c.lines) << "result " << c.result;
        EXPECT_EQ(t.charter().shown(), !c.closes) << "result " << c.result;
        // The charter and the registrar window share one fate: result 0 closes both, and any other
        // code in the table leaves both open so the player can try again.
        EXPECT_EQ(t.registrar().window.has_value(), !c.closes) << "result " << c.result;
    }
}

TEST(PetitionNet, ADeclineIsLinedOnlyWithANameAlreadyKnown) {
    PetitionApp t;
    t.deliver(K::PetitionDeclined, msg::guild::PetitionDecline{kBob});
    EXPECT_TRUE(t.charter().messages.empty());
    // This differs from a signature, where an unknown signer leads to a NameQuery. The decline is
    // simply lost, and the single line expected at the end shows that learning the name later does
    // not bring it back.
    EXPECT_TRUE(t.sent().empty()) << "the decline does not ask for the name";
    t.name(kBob, "Bob");
    t.deliver(K::PetitionDeclined, msg::guild::PetitionDecline{kBob});
    EXPECT_EQ(t.charter().messages, (Lines{UiError::s("ERR_PETITION_DECLINED_S", "Bob")}));
}

TEST(PetitionNet, ARenameRetitlesTheShownCharterAndMakesARecordWhenNoneCame) {
    PetitionApp t;
    // The rename names an item, but records are kept by petition id. The shown charter is what
    // links the two, so without one there is no id to file the name under.
    t.deliver(K::PetitionRenamed, msg::guild::PetitionRename{kCharter, "Nobody Shown"});
    EXPECT_TRUE(t.charter().records.cache.answers().empty()) << "no charter shown: the name is discarded";

    t.show(kCharter, kOwner, kId, {});
    t.deliver(K::PetitionRenamed, msg::guild::PetitionRename{kOtherCharter, "Other Item"});
    EXPECT_EQ(t.charter().records_revision, 0u) << "another charter's rename changes nothing";

    t.deliver(K::PetitionRenamed, msg::guild::PetitionRename{kCharter, "Stormwind Bankers"});
    // The lookup uses kId, not the item GUID from the message: the id was taken from the charter
    // on view. Owner, body and charter mark stay at their empty values until the real answer
    // comes.
    const Record* blank = t.charter().records.cache.get(kId);
    ASSERT_TRUE(blank) << "the record never arrived: a blank one carries the name";
    EXPECT_EQ(blank->guild_name, "Stormwind Bankers");
    EXPECT_EQ(blank->owner, 0u);
    EXPECT_EQ(blank->body, "");
    EXPECT_FALSE(is_charter(*blank));
    EXPECT_EQ(t.charter().records_revision, 1u);

    // The server's answer replaces the blank record as a whole, including the name from the
    // earlier rename. The rename after it then changes the title and must keep the body that
    // record() filled in.
    t.answer(record(kId, kOwner, "Ironforge Bankers"));
    t.deliver(K::PetitionRenamed, msg::guild::PetitionRename{kCharter, "Gnomeregan Bankers"});
    EXPECT_EQ(t.charter().shown_record()->guild_name, "Gnomeregan Bankers");
    EXPECT_EQ(t.charter().shown_record()->body, "We shall bank.") << "only the title changes";
    // The count so far: 1 for the blank record, 2 for the answer, 3 for this rename. The rename
    // for kOtherCharter added nothing.
    EXPECT_EQ(t.charter().records_revision, 3u);

    // The server's unknown-id answer keeps its place; the revision still moves.
    t.charter().records.cache.insert(kId, std::nullopt);
    t.deliver(K::PetitionRenamed, msg::guild::PetitionRename{kCharter, "Lost Bankers"});
    EXPECT_TRUE(t.charter().records.cache.answered_negative(kId));
    // Putting the negative answer straight into the cache does not move the count, so the step
    // from 3 to 4 comes from the rename alone.
    EXPECT_EQ(t.charter().records_revision, 4u);
}

TEST(PetitionNet, TheSessionsEndClosesEverythingButTheRecords) {
    PetitionApp t;
    t.open_registrar(kRegistrar);
    t.show(kCharter, kOwner, kId, {kAnn});
    t.answer(record(kId, kOwner, "Ironforge Bankers"));
    // The mark and the line are put in by hand so that the session's end has something to clear;
    // otherwise the checks below would pass on a state that was empty all along.
    t.charter().sign_sent = true;
    t.charter().messages.push_back({{}, "ERR_PETITION_SIGNED"});
    t.end_session();
    EXPECT_FALSE(t.charter().shown());
    EXPECT_FALSE(t.charter().sign_sent);
    EXPECT_TRUE(t.charter().messages.empty());
    EXPECT_EQ(t.registrar().window, std::nullopt);
    EXPECT_TRUE(t.charter().records.cache.get(kId)) << "records live on";
    // The answer raised this to 1. The disconnect leaves the records alone and therefore must not
    // announce a change to them.
    EXPECT_EQ(t.charter().records_revision, 1u);
}

// An id that was asked and not answered is normally not asked again. If that mark outlived a world
// login, the lost answer would leave the charter without its record for good.
TEST(PetitionNet, AWorldLoginReleasesTheRecordsAskedAndNeverAnswered) {
    PetitionApp t;
    t.show(kCharter, kOwner, kId, {});
    t.frame();
    // Reading the count drains the first query, so the one found at the end can only be the
    // repeat.
    EXPECT_EQ(t.sent().size(), 1u);
    t.w.write(qnet::EnteredWorldMessage{});
    t.frame();
    // The charter is still shown, so the request is made for its id by a direct call. It sends the
    // same query a second time because the login released the pending mark.
    t.charter().request_record(&*t.w.res_mut<qnet::NetCommands>());
    EXPECT_EQ(t.sent(), Sent{"PetitionQuery { petition_id: 17, item: 4611686018427387985 }"});
}

// PetitionState is used here by itself, with no app or handler registry. Each call to tooltip_view
// both returns what can be shown now and sends the queries for what is still unknown.
TEST(PetitionTooltip, ACharterItemShowsItsRecordAndOwnerOnceKnown) {
    PetitionState state;
    quarnel_app::names::NameCache names;
    auto [tx, rx] = engine::unbounded<qnet::ClientCommand>();
    qnet::NetCommands commands{tx};
    // This empties the channel as it reads, so each check covers the commands since the one
    // before.
    auto sent = [&] {
        Sent out;
        while (auto c = rx.try_recv()) out.push_back(c->debug());
        return out;
    };
    EXPECT_EQ(state.tooltip_view(0, kCharter, &names, &commands), std::nullopt);
    EXPECT_TRUE(sent().empty()) << "petition id 0 asks nothing";

    EXPECT_EQ(state.tooltip_view(kId, kCharter, &names, &commands), std::nullopt);
    EXPECT_EQ(sent(), Sent{"PetitionQuery { petition_id: 17, item: 4611686018427387985 }"});
    EXPECT_EQ(state.tooltip_view(kId, kCharter, &names, &commands), std::nullopt) << "pending";
    EXPECT_TRUE(sent().empty());

    // The last argument false leaves the record's flags at 0, and the views below carry false as
    // their first value.
    state.apply_record(record(kId, kOwner, "Ironforge Bankers", false));
    using View = quarnel_ui::script::container::PetitionSlotView;
    EXPECT_EQ(state.tooltip_view(kId, kCharter, &names, &commands), (View{false, "Ironforge Bankers", std::nullopt}));
    // 34 is kOwner, 0x22. The title is shown without waiting for the owner: the first view has an
    // empty owner name, and the query is sent by that same call.
    EXPECT_EQ(sent(), Sent{"NameQuery { guid: 34 }"});
    names.insert_player(kOwner, "Thalgrim", std::nullopt);
    EXPECT_EQ(state.tooltip_view(kId, kCharter, &names, &commands), (View{false, "Ironforge Bankers", "Thalgrim"}));

    // An id the server doesn't know gives no view, just as an id still waiting for its answer
    // does.
    state.records.cache.insert(kOtherId, std::nullopt);
    EXPECT_EQ(state.tooltip_view(kOtherId, kCharter, &names, &commands), std::nullopt) << "answered unknown";
}

}  // namespace
}  // namespace interface_ui_petition_net_test_file

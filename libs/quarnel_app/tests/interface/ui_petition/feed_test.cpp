// The charter as the interface sees it, over a real interpreter: a charter announced once its record
// and names are known and again when they change, a switch to another charter with and without its
// record, the registrar's window on one NPC and another, who may sign, the queued lines, and a
// reloaded interface that hears of what is open again.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "quarnel_app/tests/interface/ui_petition/petition_app.hpp"
#include "quarnel_app/interface/ui_petition/feed.hpp"
#include "tests/fixtures/log_lines.hpp"

namespace interface_ui_petition_feed_test_file {

namespace {

using namespace quarnel_app::ui_petition;
using namespace quarnel_app::ui_petition::petition_app;
using quarnel_ui::script::petition::PetitionRequest;
using Names = std::vector<std::optional<std::string>>;
using quarnel_app::ui_unit::unit_app::only;

TEST(PetitionFeed, ACharterIsAnnouncedOnceItsRecordAndEverySignerAreKnown) {
    PetitionApp t;
    t.name(kOwner, "Thalgrim");
    // The charter is opened before its record and Ann's name are known, so the steps below can
    // supply them one at a time.
    t.show(kCharter, kOwner, kId, {kAnn});
    EXPECT_TRUE(t.charter_events().empty()) << "no record yet";
    // A signer without a name keeps a place in the list as an empty entry, so the number of
    // signers is right before the names arrive.
    EXPECT_EQ(t.shown().signers, (Names{std::nullopt}));
    EXPECT_EQ(t.shown().record, std::nullopt);

    t.answer(record(kId, kOwner, "Ironforge Bankers"));
    EXPECT_TRUE(t.charter_events().empty()) << "a signer is not named yet";
    // Pushing and announcing are separate: the interface can already read the record while Ann's
    // missing name holds back the event.
    ASSERT_TRUE(t.shown().record) << "the record is pushed before the announcement";

    t.name(kAnn, "Ann");
    EXPECT_EQ(t.charter_events(), Events{"PETITION_SHOW"});
    EXPECT_EQ(t.shown().signers, (Names{"Ann"}));
    EXPECT_EQ(t.shown().record, (feed::PetitionRecordView{"charter", "Ironforge Bankers", "We shall bank.", "Thalgrim",
                                                          9, false}));
    EXPECT_TRUE(t.charter_events().empty()) << "nothing changed";

    // A new signer whose name arrives later announces the charter again.
    t.deliver(K::PetitionSignResults, msg::guild::PetitionSignResults{kCharter, kBob, 0});
    EXPECT_EQ(t.charter_events(), Events{"PETITION_CLOSED"}) << "an unnamed signer makes it not ready";
    t.name(kBob, "Bob");
    EXPECT_EQ(t.charter_events(), Events{"PETITION_SHOW"});
    // The charter stays ready through the rename, so it is shown again without a PETITION_CLOSED
    // first, unlike the unnamed signer above.
    t.deliver(K::PetitionRenamed, msg::guild::PetitionRename{kCharter, "Stormwind Bankers"});
    EXPECT_EQ(t.charter_events(), Events{"PETITION_SHOW"}) << "a renamed record";

    t.charter().close();
    EXPECT_EQ(t.charter_events(), Events{"PETITION_CLOSED"});
    EXPECT_EQ(t.shown().signers, Names{});
    EXPECT_EQ(t.shown().record, std::nullopt);
    EXPECT_TRUE(t.charter_events().empty());
}

TEST(PetitionFeed, AnotherCharterReplacesTheAnnouncedOneAndItsQueuedClosesGo) {
    // The two runs differ only in whether the second charter's record is known at the moment of
    // the switch.
    for (const bool ready : {true, false}) {
        PetitionApp t;
        t.name(kOwner, "Thalgrim");
        t.answer(record(kId, kOwner, "Ironforge Bankers"));
        if (ready) t.answer(record(kOtherId, kOwner, "Darnassus Bankers"));
        t.show(kCharter, kOwner, kId, {});
        EXPECT_EQ(t.charter_events(), Events{"PETITION_SHOW"});

        // These closes are queued while the interface still knows only the first charter; the
        // second arrives before the queue is drained.
        t.run("CloseGuildRegistrar() ClosePetition()");
        t.show(kOtherCharter, kOwner, kOtherId, {});
        // Opened after the setup, the capture covers the log lines of the switching frame alone.
        const quarnel_fixtures::DebugLines debug;
        t.app.update();
        const Events events = only(t.events(), kCharterEvents);
        if (ready) {
            // The close and the show go out in the same frame, and it is this replacement that
            // discards the queued closes.
            EXPECT_EQ(events, (Events{"PETITION_CLOSED", "PETITION_SHOW"}));
            EXPECT_TRUE(t.charter().shown()) << "the closes the interface queued for the old charter were dropped";
            EXPECT_EQ(quarnel_fixtures::log_lines_with("ui_petition:"), 0u) << "dropped without a word";
            EXPECT_EQ(t.shown().record->title, "Darnassus Bankers");
        } else {
            // With no record there is no show to follow, so the queue is left alone and its close
            // acts on whatever charter is open.
            EXPECT_EQ(events, Events{"PETITION_CLOSED"});
            EXPECT_FALSE(t.charter().shown()) << "nothing was dropped: the queued close closed the new charter";
        }
    }

    // Not ready on the switch, ready later: the SHOW follows alone and nothing is dropped.
    PetitionApp t;
    t.name(kOwner, "Thalgrim");
    t.answer(record(kId, kOwner, "Ironforge Bankers"));
    t.show(kCharter, kOwner, kId, {});
    t.frame();
    t.show(kOtherCharter, kOwner, kOtherId, {});
    EXPECT_EQ(t.charter_events(), Events{"PETITION_CLOSED"});
    // The request is put in the queue directly, after the frame that already announced the first
    // charter as closed.
    t.queued().push_back(PetitionRequest{PetitionRequest::Close{}});
    t.answer(record(kOtherId, kOwner, "Darnassus Bankers"));
    // No announced charter is being replaced in this frame, so this show does not clear the queue
    // as the one in the loop did.
    EXPECT_EQ(t.charter_events(), Events{"PETITION_SHOW"});
    EXPECT_FALSE(t.charter().shown()) << "the queued close was not dropped: the drain carried it out";
}

TEST(PetitionFeed, TheRegistrarWindowIsAnnouncedPerNpcAndCarriesItsPrice) {
    PetitionApp t;
    t.frame();
    EXPECT_EQ(t.shown().charter_cost, 0u);
    t.open_registrar(kRegistrar);
    EXPECT_EQ(t.charter_events(), Events{"GUILD_REGISTRAR_SHOW"});
    EXPECT_EQ(t.shown().charter_cost, 1000u);
    // The window is told apart by its NPC, so a repeated list from the same one does not count as
    // opening it again.
    t.deliver(K::PetitionShowList, show_list(kRegistrar, 1000));
    EXPECT_TRUE(t.charter_events().empty()) << "the same NPC again";

    t.spawn_registrar(kOtherRegistrar);
    t.deliver(K::PetitionShowList, show_list(kOtherRegistrar, 2500));
    // The close is queued after the new list has arrived, but the interface has so far been told
    // of the old NPC only, so it still counts as meant for that one.
    t.queued().push_back(PetitionRequest{PetitionRequest::CloseRegistrar{}});
    {
        const quarnel_fixtures::DebugLines debug;
        EXPECT_EQ(t.charter_events(), (Events{"GUILD_REGISTRAR_CLOSED", "GUILD_REGISTRAR_SHOW"}));
        EXPECT_EQ(quarnel_fixtures::log_lines_with("ui_petition:"), 0u) << "the dropped close goes without a word";
    }
    EXPECT_EQ(t.shown().charter_cost, 2500u);
    // The window must hold both the new NPC and its price; had the queued close been carried out,
    // it would be empty.
    EXPECT_EQ(t.registrar().window, (RegistrarWindow{kOtherRegistrar, 2500}))
        << "the close queued for the old NPC was dropped";

    t.registrar().close();
    EXPECT_EQ(t.charter_events(), Events{"GUILD_REGISTRAR_CLOSED"});
    EXPECT_EQ(t.shown().charter_cost, 0u);
}

TEST(PetitionFeed, CanSignFollowsTheKindTheSignersTheGuildAndTheOriginator) {
    struct Case {
        const char* what;
        bool charter;
        uint32_t needed;
        std::vector<uint64_t> signers;
        uint64_t record_owner;
        bool in_guild;
        bool can;
    };
    // Each refusal is set up to have one cause. Nine signers with 9 needed leave no place, and
    // 0xFFFFFFFF read as signed is -1, which zero signers already reach. The originator cases have
    // no signers, so only the owner can be the reason.
    const std::vector<Case> cases = {
        {"charter, free to sign", true, 9, {kAnn}, kOwner, false, true},
        {"charter, in a guild", true, 9, {kAnn}, kOwner, true, false},
        {"petition, in a guild", false, 9, {kAnn}, kOwner, true, true},
        {"charter, nine of nine", true, 9, {1, 2, 3, 4, 5, 6, 7, 8, 9}, kOwner, false, false},
        {"charter, needed reads signed", true, 0xFFFFFFFFu, {}, kOwner, false, false},
        {"charter, originator", true, 9, {}, kMe, false, false},
        {"petition, originator", false, 9, {}, kMe, false, false},
        {"petition, signed already", false, 9, {kMe}, kOwner, false, false},
    };
    for (const Case& c : cases) {
        // The state and the snapshot are used directly, without an app, so no name cache or guild
        // lookup takes part.
        PetitionState state;
        state.show(signatures(kCharter, kOwner, kId, c.signers), nullptr);
        state.apply_record(record(kId, c.record_owner, "Bankers", c.charter, c.needed));
        const feed::SnapshotSources from{nullptr, nullptr, kMe, c.in_guild};
        EXPECT_EQ(feed::build_snapshot(state, {}, from).can_sign, c.can) << c.what;
    }

    PetitionState state;
    // The player is in a guild in these checks, yet may sign while the record is unknown: the
    // guild rule needs the kind, and that comes with the record.
    const feed::SnapshotSources me{nullptr, nullptr, kMe, true};
    EXPECT_TRUE(feed::build_snapshot(state, {}, me).can_sign) << "no charter shown";
    state.show(signatures(kCharter, kOwner, kId, {kMe}), nullptr);
    EXPECT_FALSE(feed::build_snapshot(state, {}, me).can_sign) << "record not known, signed already";
    state.show(signatures(kCharter, kOwner, kId, {kAnn}), nullptr);
    EXPECT_TRUE(feed::build_snapshot(state, {}, me).can_sign) << "record not known, not signed";
    // The record is a petition with an owner of 0, and the player's GUID is 0 as well in the next
    // check. Compared without a guard, the two would match and the player would be taken for the
    // originator.
    state.apply_record(record(kId, 0, "Renamed", false));
    EXPECT_TRUE(feed::build_snapshot(state, {}, {nullptr, nullptr, 0, false}).can_sign)
        << "an owner of 0 is nobody while the player's GUID is unknown";
}

TEST(PetitionFeed, TheGuildMembersChecksReadThePlayersGuild) {
    PetitionApp t;
    // Field 191 carries the player's guild, and a value other than 0 makes the player a member.
    t.spawn_me({{191, 7}});
    t.name(kOwner, "Thalgrim");
    t.answer(record(kId, kOwner, "Ironforge Bankers"));
    t.show(kCharter, kOwner, kId, {});
    t.frame();
    EXPECT_FALSE(t.shown().can_sign) << "a guild member cannot sign a guild charter";
    // The second answer has the same id and replaces the record; only its kind differs, so the
    // changed result comes from that.
    t.answer(record(kId, kOwner, "Ironforge Bankers", false));
    t.frame();
    EXPECT_TRUE(t.shown().can_sign) << "but may sign a petition";
}

TEST(PetitionFeed, QueuedLinesAreShownOnceAndAKeyWithoutAStringIsDropped) {
    PetitionApp t;
    // The middle key has no text in the interface, so three queued messages give two lines.
    t.charter().messages = {{{}, "ERR_PETITION_SIGNED"},
                            {{}, "ERR_PETITION_NO_SUCH_STRING"},
                            quarnel_app::ui_action::UiError::s("ERR_PETITION_SIGNED_S", "Ann")};
    const Events shown = t.lines();
    const std::vector<std::string> chat = t.chat_lines();
    // A line may appear as an interface message or in the chat, and the test accepts either, so
    // both lists are joined before counting.
    Events all = shown;
    all.insert(all.end(), chat.begin(), chat.end());
    EXPECT_EQ(all.size(), 2u);
    // Only the end of each line is compared, which leaves room for anything put in front of the
    // text.
    EXPECT_NE(std::ranges::find_if(all, [](const std::string& l) { return l.ends_with("Charter signed."); }), all.end());
    EXPECT_NE(std::ranges::find_if(all, [](const std::string& l) { return l.ends_with("Charter signed by Ann."); }),
              all.end());
    // The queue is emptied completely, so the key without a string is not tried again in later
    // frames.
    EXPECT_TRUE(t.charter().messages.empty());
    EXPECT_TRUE(t.lines().empty());
    EXPECT_TRUE(t.chat_lines().empty());
}

TEST(PetitionFeed, AReloadedInterfaceHearsOfTheOpenRegistrarAndCharterAgain) {
    PetitionApp t;
    t.name(kOwner, "Thalgrim");
    t.open_registrar(kRegistrar);
    t.answer(record(kId, kOwner, "Ironforge Bankers"));
    t.show(kCharter, kOwner, kId, {});
    EXPECT_EQ(t.charter_events(), (Events{"GUILD_REGISTRAR_SHOW", "PETITION_SHOW"}));
    // Only the interpreter is replaced; the open window and charter remain in the world, so
    // nothing has to arrive from the server again.
    t.install();
    t.globals();
    // The order is the same as on the first announcement, the registrar before the charter.
    EXPECT_EQ(t.charter_events(), (Events{"GUILD_REGISTRAR_SHOW", "PETITION_SHOW"}));
    EXPECT_EQ(t.shown().charter_cost, 1000u);
    EXPECT_TRUE(t.charter_events().empty());
}

}  // namespace
}  // namespace interface_ui_petition_feed_test_file

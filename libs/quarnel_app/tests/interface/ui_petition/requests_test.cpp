// The charter requests as the interface's Lua calls queue them, over a real interpreter: buying at the
// registrar (also after walking away), turning in with and without the charter item, the signature's
// byte, offers, closing with and without a decline, the tabard designer from the registrar, and the
// guild-name refusals.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "engine/scene/transform.hpp"
#include "quarnel_app/tests/interface/ui_petition/petition_app.hpp"
#include "quarnel_app/interface/ui_action/errors.hpp"
#include "quarnel_app/interface/ui_petition/requests.hpp"
#include "quarnel_app/interface/ui_tabard/state.hpp"

namespace interface_ui_petition_requests_test_file {

namespace {

using namespace quarnel_app::ui_petition;
using namespace quarnel_app::ui_petition::petition_app;
using quarnel_app::ui_action::UiError;
using quarnel_app::ui_unit::unit_app::Pairs;
using Lines = std::vector<UiError>;

// It ends in 0x99, and the expected command prints it in decimal: 2^62 + 153 =
// 4611686018427388057.
constexpr uint64_t kCharterItem = 0x4000'0000'0000'0099;

// The player's request, carried out by the next frame's drain.
Sent requested(PetitionApp& t, std::string_view lua) {
    // Commands left by the setup, such as the query sent when a charter is shown, are dropped
    // first. What is returned then belongs to this one request.
    t.sent();
    t.run(lua);
    // The Lua call has just queued the request. Without this frame nothing would reach the channel
    // and the result would be empty.
    t.frame();
    return t.sent_but_names();
}

// The same Lua call is made twice with the same name. What differs is the registrar window, which
// supplies the NPC that the purchase is addressed to.
TEST(PetitionRequests, BuyingNeedsTheRegistrarWindowWhichWalkingAwayCloses) {
    PetitionApp t;
    t.open_registrar(kRegistrar);
    EXPECT_EQ(requested(t, "BuyGuildCharter('Ironforge Bankers')"),
              Sent{"PetitionBuy { npc: 17379390962039586817, name: \"Ironforge Bankers\" }"});

    // The player stands 10 yards from the registrar: the window closes silently.
    t.spawn_me();
    // A default Transform puts the player at the origin, and the registrar is then moved to x =
    // 10, so the distance is exactly 10. Both entities are found through their GUIDs, which is why
    // they must be spawned before this.
    t.w.insert(*t.w.res<qnet::GuidIndex>()->find(kMe), engine::Transform{});
    engine::Transform far;
    far.translation = {10.0f, 0.0f, 0.0f};
    t.w.insert(*t.w.res<qnet::GuidIndex>()->find(kRegistrar), far);
    // Reading the events runs the frame in which the distance is checked and the window closed.
    EXPECT_EQ(t.charter_events(), Events{"GUILD_REGISTRAR_CLOSED"});
    EXPECT_TRUE(t.sent().empty()) << "walking away tells the server nothing";
    // The request is made inside the captured body, so one run proves both that nothing is sent
    // and that the drop is logged.
    const auto logged = debug_lines("BuyGuildCharter", [&] {
        EXPECT_TRUE(requested(t, "BuyGuildCharter('Ironforge Bankers')").empty());
    });
    ASSERT_EQ(logged.size(), 1u);
    EXPECT_NE(logged[0].find("ui_petition: BuyGuildCharter with no registrar open — dropped"), std::string::npos);
}

TEST(PetitionRequests, TurningInSendsTheCarriedCharterOrSaysThereIsNone) {
    PetitionApp t;
    // With no player object there is no backpack to search. The player gets the same line as one
    // who carries no charter.
    EXPECT_TRUE(requested(t, "TurnInGuildCharter()").empty()) << "no player object";
    EXPECT_EQ(t.charter().messages, (Lines{{{}, "ERR_NO_GUILD_CHARTER"}}));
    // The checks compare the whole list, so the line must go before the next attempt or it would
    // be counted twice.
    t.charter().messages.clear();

    // Fields 0 and 1 are the low and high halves of the item's GUID: 0x98 and 0x4000'0000 make
    // 0x4000'0000'0000'0098. Field 3 is the item's entry, which is what tells linen from a
    // charter.
    const Pairs linen = {{0, 0x98}, {1, 0x4000'0000}, {2, 0x3}, {3, 2589}};
    t.spawn(0x4000'0000'0000'0098, linen);
    // Fields 532 and 533 hold the two halves of the GUID of the item in a backpack slot. They have
    // to match the item spawned above for the search to find it.
    t.spawn_me({{532, 0x98}, {533, 0x4000'0000}});
    EXPECT_TRUE(requested(t, "TurnInGuildCharter()").empty()) << "only linen in the backpack";
    EXPECT_EQ(t.charter().messages, (Lines{{{}, "ERR_NO_GUILD_CHARTER"}}));
    t.charter().messages.clear();

    const Pairs charter = {{0, 0x99}, {1, 0x4000'0000}, {2, 0x3}, {3, feed::kGuildCharterEntry}};
    t.spawn(kCharterItem, charter);
    // The next pair, 534 and 535, points at kCharterItem in the same way, low half first. The item
    // is spawned before the player refers to it.
    t.set(kMe, quarnel_app::ui_unit::unit_app::with(
                   quarnel_app::ui_unit::unit_app::with(quarnel_app::ui_unit::unit_app::unit_pairs(kMe, true, 100, 10),
                                                        534, 0x99),
                   535, 0x4000'0000));
    EXPECT_EQ(requested(t, "TurnInGuildCharter()"), Sent{"TurnInPetition { item: 4611686018427388057 }"});
    EXPECT_TRUE(t.charter().messages.empty());
}

// The argument is cut to a whole number and its low byte is kept: 2.9 gives 2, 300 gives 300 - 256
// = 44, and -1 gives 255. With no argument the byte is 1.
TEST(PetitionRequests, ASignatureCarriesTheLowByteOfItsArgument) {
    struct Case {
        const char* call;
        int byte;
    };
    const std::vector<Case> cases = {
        {"SignPetition()", 1}, {"SignPetition(2.9)", 2}, {"SignPetition(300)", 44}, {"SignPetition(-1)", 255}};
    for (const Case& c : cases) {
        PetitionApp t;
        EXPECT_TRUE(requested(t, c.call).empty()) << c.call << ": no charter shown";
        // A request that was dropped must not leave the pending mark, or a charter shown later
        // would look as if it were already signed.
        EXPECT_FALSE(t.charter().sign_sent);
        t.show(kCharter, kOwner, kId, {});
        EXPECT_EQ(requested(t, c.call),
                  Sent{fmt::format("PetitionSign {{ item: 4611686018427387985, byte: {} }}", c.byte)})
            << c.call;
        EXPECT_TRUE(t.charter().sign_sent) << c.call;
    }
}

// Closing always hides the charter; the decline to the server is a separate decision. It needs
// another player's charter, an answer for its record, and no signature of the player's under way.
TEST(PetitionRequests, ClosingDeclinesOnlyAnUnsignedAnsweredCharterOfAnother) {
    struct Case {
        const char* what;
        uint64_t owner;
        bool answered;
        bool signed_first;
        bool declines;
    };
    const std::vector<Case> cases = {
        {"another's charter", kOwner, true, false, true},
        {"signed, result pending", kOwner, true, true, false},
        {"the player's own", kMe, true, false, false},
        {"record not arrived", kOwner, false, false, false},
    };
    for (const Case& c : cases) {
        PetitionApp t;
        // The record goes in before the charter is shown, so it is there when the close request
        // runs. Where it is left out, the id stays asked and unanswered.
        if (c.answered) t.answer(record(kId, c.owner, "Bankers"));
        t.show(kCharter, c.owner, kId, {});
        // This sets the pending mark and no result is delivered, so the signature is still open
        // when the charter closes. Declining then would contradict the signature just sent.
        if (c.signed_first) (void)requested(t, "SignPetition()");
        EXPECT_EQ(requested(t, "ClosePetition()"),
                  c.declines ? Sent{"PetitionDecline { item: 4611686018427387985 }"} : Sent{})
            << c.what;
        EXPECT_FALSE(t.charter().shown()) << c.what;
    }
    PetitionApp t;
    // The cache holds an answer with no record in it. The charter still counts as another player's
    // because its message named kOwner.
    t.charter().records.cache.insert(kId, std::nullopt);
    t.show(kCharter, kOwner, kId, {});
    EXPECT_EQ(requested(t, "ClosePetition()"), Sent{"PetitionDecline { item: 4611686018427387985 }"})
        << "the server's unknown-id answer counts as arrived";
}

TEST(PetitionRequests, OffersGoToTheTargetButNeverToThePlayerHimself) {
    PetitionApp t;
    t.select(kBob);
    EXPECT_TRUE(requested(t, "OfferPetition()").empty()) << "no charter shown";
    EXPECT_TRUE(t.charter().messages.empty());

    t.show(kCharter, kMe, kId, {});
    // The target is now the player himself. The refusal is a line on screen with no command sent,
    // while the missing target further down is only logged.
    t.select(kMe);
    EXPECT_TRUE(requested(t, "OfferPetition()").empty());
    EXPECT_EQ(t.charter().messages, (Lines{{{}, "ERR_PETITION_CREATOR"}}));
    t.charter().messages.clear();

    t.select(std::nullopt);
    const auto logged = debug_lines("OfferPetition", [&] { EXPECT_TRUE(requested(t, "OfferPetition()").empty()); });
    ASSERT_EQ(logged.size(), 1u);
    EXPECT_NE(logged[0].find("ui_petition: OfferPetition with no target — dropped"), std::string::npos);

    t.select(kBob);
    // The requested() helper would throw the name query away, so its steps are written out here
    // and sent() is read in full.
    t.sent();
    t.run("OfferPetition()");
    t.frame();
    // The offer goes out first and the name query after it: the offer needs Bob's GUID, 68, and
    // does not wait for his name.
    EXPECT_EQ(t.sent(), (Sent{"OfferPetition { item: 4611686018427387985, player: 68 }", "NameQuery { guid: 68 }"}));
    // Unlike another player's signature, the offer is lined at once, with an empty name in place
    // of the missing one.
    EXPECT_EQ(t.charter().messages, (Lines{UiError::s("ERR_PETITION_OFFERED_S", "")})) << "the name is not known yet";
}

TEST(PetitionRequests, RenamingNeedsAShownCharter) {
    PetitionApp t;
    // No charter is on view, so there is no item to put in the command and the request is dropped.
    EXPECT_TRUE(requested(t, "RenamePetition('Stormwind Bankers')").empty());
    t.show(kCharter, kMe, kId, {});
    EXPECT_EQ(requested(t, "RenamePetition('Stormwind Bankers')"),
              Sent{"PetitionRename { item: 4611686018427387985, name: \"Stormwind Bankers\" }"});
}

TEST(PetitionRequests, TheTabardDesignerOpensFromTheRegistrarForAPlayerInHisOwnShape) {
    struct Case {
        const char* what;
        bool player;
        Pairs display;
        Sent sent;
        bool refused;
    };
    // The player counts as in his own shape when fields 131 and 132 agree: 49 and 49 pass, 892 and
    // 49 do not. With both absent there is no difference, so the designer opens as well.
    const std::vector<Case> cases = {
        {"own shape", true, {{131, 49}, {132, 49}}, {"TabardVendorActivate { npc: 17379390962039586817 }"}, false},
        {"no display ids at all", true, {}, {"TabardVendorActivate { npc: 17379390962039586817 }"}, false},
        {"shapeshifted", true, {{131, 892}, {132, 49}}, {}, true},
        {"no player object", false, {}, {}, false},
    };
    for (const Case& c : cases) {
        PetitionApp t;
        t.open_registrar(kRegistrar);
        if (c.player) t.spawn_me(c.display);
        EXPECT_EQ(requested(t, "GetTabardInfo()"), c.sent) << c.what;
        // The refusal goes to the general error list, not to the charter's messages, so both
        // places are checked.
        const auto& errors = t.w.res<quarnel_app::ui_action::UiErrorKeys>()->errors;
        const Lines expected = c.refused ? Lines{{{}, "ERR_EMBLEMERROR_NOTABARDGEOSET"}} : Lines{};
        EXPECT_EQ(errors, expected) << c.what;
        EXPECT_TRUE(t.charter().messages.empty()) << c.what << ": the refusal is no charter line";
        // The registrar closes whether or not the designer is asked for, so a refused player has
        // to talk to the NPC again.
        EXPECT_EQ(t.registrar().window, std::nullopt) << c.what << ": the registrar closes in every case";
    }

    // The designer already open at the registrar's NPC: the registrar window only closes.
    PetitionApp t;
    t.open_registrar(kRegistrar);
    t.spawn_me();
    // The designer's vendor equals the registrar's NPC, so asking the server for it again would be
    // pointless and no command is expected.
    t.w.init_resource<quarnel_app::ui_tabard::TabardOpen>().vendor = kRegistrar;
    EXPECT_TRUE(requested(t, "GetTabardInfo()").empty());
    EXPECT_EQ(t.registrar().window, std::nullopt);

    // With no registrar open there is no designer to ask for, whichever designer is open.
    for (const std::optional<uint64_t> designer : {std::optional<uint64_t>{}, std::optional<uint64_t>{kOtherRegistrar}}) {
        PetitionApp u;
        u.spawn_me();
        // The first pass has no designer open, the second has one at another NPC. Neither may send
        // a TabardVendorActivate, because the NPC for it comes from the registrar window.
        u.w.init_resource<quarnel_app::ui_tabard::TabardOpen>().vendor = designer;
        EXPECT_TRUE(requested(u, "GetTabardInfo()").empty()) << designer.has_value();
    }
}

TEST(PetitionRequests, GuildNameRefusalsShowTheirOwnKeyOrInvalid) {
    PetitionApp t;
    t.open_registrar(kRegistrar);
    // The registrar is open, so the leading space alone stops the purchase. The name is refused
    // before any command is made, and the reason becomes a charter line.
    EXPECT_TRUE(requested(t, "local _ = BuyGuildCharter(' Bankers')").empty());
    EXPECT_EQ(t.charter().messages, (Lines{{{}, "ERR_GUILD_NAME_INVALID_SPACE"}}));
    t.charter().messages.clear();

    using quarnel_ui::script::petition::PetitionRequest;
    // These refusals are queued directly, past the Lua call. The middle key is not one of the
    // guild-name keys and falls back to ERR_GUILD_NAME_INVALID; the other two are shown as they
    // are.
    for (const char* key : {"ERR_GUILD_NAME_TOO_SHORT", "ERR_SOMETHING_ELSE", "ERR_GUILD_ENTER_NAME"})
        t.queued().push_back(PetitionRequest{PetitionRequest::ShowError{key}});
    t.frame();
    // One frame drains all three requests, and the lines keep the order in which they were queued.
    EXPECT_EQ(t.charter().messages, (Lines{{{}, "ERR_GUILD_NAME_TOO_SHORT"},
                                           {{}, "ERR_GUILD_NAME_INVALID"},
                                           {{}, "ERR_GUILD_ENTER_NAME"}}));
    // The mapping is called directly here: a key it knows comes back unchanged, including this one
    // with NAME twice in it.
    EXPECT_EQ(feed::guild_name_refusal_key("ERR_GUILD_NAME_NAME_CONSECUTIVE_SPACES"),
              "ERR_GUILD_NAME_NAME_CONSECUTIVE_SPACES");
}

}  // namespace
}  // namespace interface_ui_petition_requests_test_file

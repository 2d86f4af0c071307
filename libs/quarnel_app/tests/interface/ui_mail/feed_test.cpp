// The mailbox as the interface sees it, over a real interpreter: the open and close events and the
// inbox pushed only when it changed, the answers to sent letters and inbox actions, the removed
// positions, the new-mail countdown, and the packages and stationeries offered.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/channel.hpp"
#include "engine/core/time.hpp"
#include "quarnel_app/game/entities/catalogs.hpp"
#include "quarnel_app/session/items/items.hpp"
#include "quarnel_app/session/net/io/command.hpp"
#include "quarnel_app/session/net/io/writer.hpp"
#include "quarnel_app/tests/interface/ui_unit/unit_app.hpp"
#include "quarnel_app/interface/ui_items/net.hpp"
#include "quarnel_app/interface/ui_mail/feed.hpp"
#include "quarnel_app/interface/ui_mail/plugin.hpp"
#include "quarnel_app/session/net/handlers/registry.hpp"
#include "quarnel_formats/stationery.hpp"
#include "quarnel_protocol/events/events.hpp"
#include "quarnel_ui/script/model.hpp"
#include "quarnel_ui/strings.hpp"
#include "tests/fixtures/dbc_writer.hpp"
#include "tests/fixtures/memory_chain.hpp"
#include "tests/fixtures/table_rows.hpp"

namespace quarnel_app::ui_mail {
namespace feed_test {
namespace {

namespace qnet = ::quarnel_app::net;
using quarnel_protocol::messages::mail::MailListEntry;
using ui_unit::unit_app::only;
using Events = std::vector<std::string>;
using Sent = std::vector<std::string>;

// The two mailboxes need only differ from each other. Ann is the sender of every plain test letter
// and has her name put in the name cache.
constexpr uint64_t kMailbox = 0xF110'0000'0100'0001, kOtherMailbox = 0xF110'0000'0200'0002, kAnn = 0x44;

// Each frame's events are filtered by this list, so an empty expectation means that none of these
// fired, not that the interface was silent.
const std::vector<std::string_view> kMailEvents = {
    "MAIL_SHOW",         "MAIL_CLOSED",          "MAIL_INBOX_UPDATE", "MAIL_FAILED",     "MAIL_SEND_SUCCESS",
    "CLOSE_INBOX_ITEM",  "UPDATE_PENDING_MAIL",  "UI_ERROR_MESSAGE",  "UI_INFO_MESSAGE",
};

MailListEntry letter(uint32_t id, std::string subject) {
    MailListEntry e;
    e.id = id;
    e.sender_guid = kAnn;
    e.subject = std::move(subject);
    e.expiry_days = 20.0f;
    return e;
}

struct MailApp : ui_unit::unit_app::UnitApp {
    // The receiver stays with the fixture while the world gets the sender, so commands meant for
    // the server pile up here and can be read back.
    std::pair<engine::Sender<qnet::ClientCommand>, engine::Receiver<qnet::ClientCommand>> channel =
        engine::unbounded<qnet::ClientCommand>();

    MailApp() {
        w.insert_resource(qnet::NetCommands{channel.first});
        w.init_resource<items::Items>();
        w.init_resource<ui_items::EquipErrors>();
        w.insert_resource(engine::FrameTime{});
        app.add_plugin(UiMailPlugin{});
        names();
        globals();
    }
    void names() { w.res_mut<names::NameCache>()->insert_player(kAnn, "Ann", std::nullopt); }
    // These texts are globals of the interpreter and are lost when a new one is installed, so a
    // test that needs them afterwards has to call this again.
    void globals() {
        run("ERR_MAIL_SENT = 'Mail sent.' ERR_MAIL_TO_SELF = 'You cannot send mail to yourself.' "
            "ERR_MAIL_DATABASE_ERROR = 'Internal mail database error.'");
    }
    // Sends a payload through the session event dispatch instead of writing the mailbox directly,
    // so the handlers that fill the mailbox are tested along with the feed.
    template <class T>
    void deliver(quarnel_protocol::events::SessionEventKind kind, T payload) {
        std::vector<quarnel_protocol::events::SessionEvent> events;
        events.emplace_back(kind, std::move(payload));
        qnet::handlers::dispatch(w, std::move(events));
    }
    MailOpen& mailbox() { return *w.res_mut<MailOpen>(); }
    pending::MailPending& pending() { return *w.res_mut<pending::MailPending>(); }
    // Holds no value while no mailbox is shown. It refers into the current interpreter's model, so
    // call it again after install() and do not keep the reference.
    const auto& shown() { return vm().model_mut()->mail; }
    // One frame of `secs` seconds; the mailbox events fired in it.
    Events mail_frame(float secs = 0.0f) {
        w.res_mut<engine::FrameTime>()->advance_by(engine::duration_from_secs(secs));
        return only(frame(), kMailEvents);
    }
    // Empties the queue as it reads. Tests also call it just to discard earlier commands, so that
    // the next call shows only those of the step under test.
    Sent sent() {
        Sent out;
        while (auto c = channel.second.try_recv()) out.push_back(c->debug());
        return out;
    }
};

TEST(MailFeed, OpeningAnnouncesOnceAndOnlyAChangedInboxIsAnnouncedAgain) {
    MailApp t;
    EXPECT_EQ(t.mail_frame(), Events{});
    EXPECT_EQ(t.shown(), std::nullopt);

    t.mailbox().click(kMailbox);
    // The success event comes first although no letter was sent. Later frames with the same
    // mailbox stay silent.
    EXPECT_EQ(t.mail_frame(), (Events{"MAIL_SEND_SUCCESS", "MAIL_SHOW"})) << "the compose panel is reset first";
    ASSERT_TRUE(t.shown());
    EXPECT_TRUE(t.shown()->inbox.empty());
    EXPECT_EQ(t.mail_frame(), Events{});

    t.mailbox().mails = {letter(1, "Hello"), letter(2, "Again")};
    EXPECT_EQ(t.mail_frame(), Events{"MAIL_INBOX_UPDATE"});
    ASSERT_EQ(t.shown()->inbox.size(), 2u);
    EXPECT_EQ(t.shown()->inbox[1].subject, "Again");
    EXPECT_EQ(t.shown()->inbox[0].sender, "Ann");
    // The list is written again with equal letters, so the feed has to compare contents: going by
    // the write alone would announce an unchanged inbox.
    t.mailbox().mails = {letter(1, "Hello"), letter(2, "Again")};
    EXPECT_EQ(t.mail_frame(), Events{}) << "the same inbox again";

    // Using the open mailbox again repeats the show event but not the reset, so a letter being
    // written is not wiped. The inbox is kept as well, as the two letters after the reload show.
    t.mailbox().click(kMailbox);
    EXPECT_EQ(t.mail_frame(), Events{"MAIL_SHOW"}) << "the same mailbox used again";

    // A reloaded interface hears of the open mailbox and its inbox again.
    t.install();
    t.globals();
    // The inbox travels with the opening, so no separate update event follows even though the new
    // interpreter had none of the letters.
    EXPECT_EQ(t.mail_frame(), (Events{"MAIL_SEND_SUCCESS", "MAIL_SHOW"}));
    ASSERT_TRUE(t.shown());
    EXPECT_EQ(t.shown()->inbox.size(), 2u);
}

TEST(MailFeed, AnAuctionLetterFillsInAsItsTextAndTheBuyerArrive) {
    namespace msg = quarnel_protocol::messages;
    using K = quarnel_protocol::events::SessionEventKind;
    // Written in hexadecimal in the letter's text as "1f2a" and shown in decimal in the name
    // query: 0x1F2A is 7978.
    constexpr uint64_t kBuyer = 0x1F2A;
    MailApp t;
    items::ItemInfo linen;
    linen.name = "Linen Cloth";
    // The template is known from the start, so the subject can be completed in the first frame and
    // only the text and the buyer are left to wait for.
    t.w.res_mut<items::Items>()->insert_template(2589, linen);
    t.run("AUCTION_SOLD_MAIL_SUBJECT = 'Auction successful: %s'");
    t.mailbox().click(kMailbox);
    MailListEntry sold;
    sold.id = 3;
    sold.mail_type = kAuctionMail;
    sold.sender_id = 2;
    // The first part is the item's entry, 2589, from which the shown subject gets "Linen Cloth"
    // through the format global set above.
    sold.subject = "2589:0:2";
    // The same 90 comes back in the text response below and ties that text to this letter.
    sold.item_text_id = 90;
    sold.money = 1425;
    sold.expiry_days = 30.0f;
    t.deliver(K::MailList, msg::mail::MailListResult{{sold}});
    t.mail_frame();
    ASSERT_TRUE(t.shown());
    ASSERT_EQ(t.shown()->inbox.size(), 1u);
    EXPECT_EQ(t.shown()->inbox[0].subject, "Auction successful: Linen Cloth");
    // The letter is already marked as an invoice while its details are missing. The two are
    // separate, and the details appear only once both the text and the buyer's name are known.
    EXPECT_TRUE(t.shown()->inbox[0].is_invoice);
    EXPECT_EQ(t.shown()->inbox[0].invoice, std::nullopt);
    t.sent();

    // The parts are the buyer in hexadecimal and then four decimal amounts, which reach the
    // invoice in the same order: 1500, 2000, 30 and 75.
    t.deliver(K::MailItemText, msg::mail::ItemTextQueryResponse{90, "1f2a:1500:2000:30:75"});
    EXPECT_EQ(t.mail_frame(), Events{"MAIL_INBOX_UPDATE"}) << "the text arrived";
    EXPECT_EQ(t.shown()->inbox[0].invoice, std::nullopt) << "the buyer's name is asked for";
    EXPECT_EQ(t.sent(), Sent{"NameQuery { guid: 7978 }"});
    // Waiting for the name changes nothing in the shown inbox, so no update is fired in the
    // meantime.
    EXPECT_EQ(t.mail_frame(), Events{});

    // Filling the cache stands in for the server's answer. Nothing touches the mailbox itself, so
    // the feed must notice that a name it needed has arrived.
    t.w.res_mut<names::NameCache>()->insert_player(kBuyer, "Bob", std::nullopt);
    EXPECT_EQ(t.mail_frame(), Events{"MAIL_INBOX_UPDATE"});
    EXPECT_EQ(t.shown()->inbox[0].invoice,
              (quarnel_ui::script::mail::MailInvoice{"Linen Cloth", "Bob", 1500, 2000, 30, 75, true}));
    // Reads the invoice through the script function as well, where letters count from 1, to check
    // that the pushed model is what scripts get.
    t.run("FEED_KIND, FEED_ITEM, FEED_BUYER, FEED_BID = GetInboxInvoiceInfo(1)");
    EXPECT_EQ(quarnel_ui::strings::global(t.vm().lua(), "FEED_KIND"), "seller");
    EXPECT_EQ(quarnel_ui::strings::global(t.vm().lua(), "FEED_BUYER"), "Bob");
}

TEST(MailFeed, ClosingAnnouncesOnceAndAsksTheNextMailTimeWhenMailCameMeanwhile) {
    for (const bool requery : {false, true}) {
        MailApp t;
        t.mailbox().click(kMailbox);
        t.mailbox().mails = {letter(1, "Hello")};
        t.mail_frame();
        t.pending().requery_on_close = requery;
        // The frames here last zero seconds, so the countdown cannot move the value: it is either
        // still exactly 3600 or was reset by the query.
        t.pending().next_mail_in = 3600.0f;
        t.sent();

        t.mailbox().clear_session();  // the player walked away
        EXPECT_EQ(t.mail_frame(), Events{"MAIL_CLOSED"}) << requery;
        EXPECT_EQ(t.shown(), std::nullopt);
        // The flag is down after closing in both rounds, so a later closing does not ask again
        // unless new mail raises it.
        EXPECT_FALSE(t.pending().requery_on_close);
        if (requery) {
            EXPECT_EQ(t.sent(), Sent{"QueryNextMailTime"});
            // The old time is dropped as soon as the question goes out, so the countdown cannot
            // run out on a stale value while the answer is pending.
            EXPECT_EQ(t.pending().next_mail_in, pending::kUnknown);
        } else {
            EXPECT_EQ(t.sent(), Sent{});
            EXPECT_EQ(t.pending().next_mail_in, 3600.0f);
        }
        EXPECT_EQ(t.mail_frame(), Events{});
    }
}

// The window stays up: the new mailbox is announced, the compose panel keeps the letter being
// written, and the next mail time is asked only when a mailbox really closes.
TEST(MailFeed, AnotherMailboxIsAnnouncedWithoutClosingTheWindow) {
    MailApp t;
    t.mailbox().click(kMailbox);
    t.mail_frame();
    t.pending().requery_on_close = true;
    t.sent();
    t.mailbox().click(kOtherMailbox);
    EXPECT_EQ(t.mail_frame(), (Events{"MAIL_SHOW"}));
    EXPECT_EQ(t.sent(), Sent{});
    // The flag has to outlive the change of mailbox. Were it cleared here, closing the second
    // mailbox would no longer ask for the next mail time.
    EXPECT_TRUE(t.pending().requery_on_close);
    EXPECT_EQ(t.mailbox().npc, kOtherMailbox);
    EXPECT_EQ(t.mail_frame(), Events{});
}

TEST(MailFeed, AnswersToSentLettersAndInboxActions) {
    struct Case {
        const char* what;
        SendOutcome outcome;
        Events events;
    };
    // An outcome holds the key of an error text, if there is one, and whether the letter went out.
    // The message line comes before the mail events, and a sent letter fires both the success and
    // the failure event. With neither a key nor success, only the failure event is fired.
    const std::vector<Case> cases = {
        {"refused: mail to self", {"ERR_MAIL_TO_SELF", false},
         {"UI_ERROR_MESSAGE You cannot send mail to yourself.", "MAIL_FAILED"}},
        {"sent", {std::nullopt, true}, {"UI_INFO_MESSAGE Mail sent.", "MAIL_SEND_SUCCESS", "MAIL_FAILED"}},
        {"an equip error shows its own line", {std::nullopt, false}, {"MAIL_FAILED"}},
    };
    for (const Case& c : cases) {
        // Each case gets its own app, so no event or queued answer of one case can leak into the
        // next.
        MailApp t;
        t.mailbox().click(kMailbox);
        t.mail_frame();
        t.mailbox().send_results.push_back(c.outcome);
        EXPECT_EQ(t.mail_frame(), c.events) << c.what;
        EXPECT_EQ(t.mail_frame(), Events{}) << c.what;
    }

    // Refusals of inbox actions and removed positions, in queue order; a key without a global
    // shows nothing. Removals are announced even once the mailbox is closed.
    MailApp t;
    t.mailbox().action_errors = {"ERR_MAIL_DATABASE_ERROR", "ERR_NOT_A_GLOBAL"};
    // The positions are announced as queued, 2 before 1, without sorting. This app never opened a
    // mailbox, so neither the errors nor the removals may depend on one being open.
    t.mailbox().removed = {2, 1};
    EXPECT_EQ(t.mail_frame(), (Events{"UI_ERROR_MESSAGE Internal mail database error.", "CLOSE_INBOX_ITEM 2",
                                      "CLOSE_INBOX_ITEM 1"}));
    // Both queues must be emptied in the frame that announces them, or the same lines would come
    // again in every later frame.
    EXPECT_TRUE(t.mailbox().removed.empty());
    EXPECT_TRUE(t.mailbox().action_errors.empty());
}

TEST(MailFeed, TheNewMailCountdownRunsOnTheFrameClock) {
    MailApp t;
    // Frames of one second take it to 1.5, then 0.5, then below zero, so the event belongs to the
    // third frame. It is fired once at the crossing, and the flag stays up afterwards.
    t.pending().next_mail_in = 2.5f;
    // Looks the interpreter up on every call, so it still reads the right model after a new one is
    // installed.
    const auto has_new_mail = [&] { return t.vm().model_mut()->has_new_mail; };
    EXPECT_EQ(t.mail_frame(1.0f), Events{});
    EXPECT_EQ(t.mail_frame(1.0f), Events{});
    EXPECT_FALSE(has_new_mail());
    EXPECT_EQ(t.mail_frame(1.0f), Events{"UPDATE_PENDING_MAIL"}) << "the third frame reaches zero";
    EXPECT_TRUE(has_new_mail());
    EXPECT_EQ(t.mail_frame(1.0f), Events{});
    EXPECT_TRUE(has_new_mail());

    // A reloaded interface is told again that mail waits.
    t.install();
    t.mail_frame();
    EXPECT_TRUE(has_new_mail());

    // The marker for an unknown time must be left out of the countdown. If it were counted down or
    // compared like a normal time, the five frames below could raise the flag without any mail.
    t.pending().next_mail_in = pending::kUnknown;
    t.pending().changed = true;  // as the next-mail-time answer leaves it
    EXPECT_EQ(t.mail_frame(1.0f), Events{"UPDATE_PENDING_MAIL"});
    EXPECT_FALSE(has_new_mail());
    for (int i = 0; i < 5; ++i) EXPECT_EQ(t.mail_frame(1.0f), Events{});
    EXPECT_FALSE(has_new_mail()) << "nothing known never counts as mail";
    EXPECT_EQ(t.pending().next_mail_in, pending::kUnknown);
}

TEST(MailFeed, PackagesArePushedOncePerInterpreter) {
    MailApp t;
    t.w.insert_resource(entities::Packages{{{"INV_Box_01", "Gift box", 3, 250}, {"INV_Box_02", "Crate", 1, 0}}});
    t.mail_frame();
    // Returns a copy of the list from whichever interpreter is installed at the time, so it stays
    // usable after the reload below.
    const auto pushed = [&] { return t.vm().model_mut()->mail_packages; };
    // The icon arrives as a bare name and is given its folder on the way, while the order and the
    // other values pass through as they are.
    EXPECT_EQ(pushed(), (std::vector<PackageView>{{"Gift box", "Interface\\Icons\\INV_Box_01", 3, 250},
                                                  {"Crate", "Interface\\Icons\\INV_Box_02", 1, 0}}));
    // Emptied by hand so that a second push would be visible. Otherwise the list would look the
    // same whether or not it had been pushed again.
    t.vm().model_mut()->mail_packages.clear();
    t.mail_frame();
    EXPECT_TRUE(pushed().empty()) << "not pushed again to the same interpreter";
    t.install();
    t.mail_frame();
    EXPECT_EQ(pushed().size(), 2u);
}

// ---- the stationeries ---------------------------------------------------------------------------

constexpr uint16_t kPackField = 532, kEntryField = 3;
// Both halves of this id are non-zero, so a lookup that lost its upper 32 bits would not find the
// paper.
constexpr uint64_t kCarriedPaper = 0x4000'0000'0000'0001;

// Writes the rows as a four-column table in memory and reads them back with the real loader, so
// the column order is tested too. A row is the stationery id, the item entry, the texture and the
// flags, where 1 marks a paper offered to all.
quarnel_formats::stationery::StationeryCatalog papers(std::vector<std::tuple<uint32_t, uint32_t, const char*, uint32_t>> rows) {
    quarnel_fixtures::DbcWriter w(4);
    for (const auto& [id, item, texture, flags] : rows) w.row({id, item, texture, flags});
    quarnel_fixtures::MemoryChain chain({{quarnel_fixtures::dbc_path("Stationery.dbc"), w.bytes()}});
    return *quarnel_formats::stationery::load_stationery_catalog(chain.chain());
}

items::ItemInfo paper(std::string name, uint32_t price) {
    items::ItemInfo i;
    i.name = std::move(name);
    i.buy_price = price;
    return i;
}

TEST(MailStationery, OfferedWhenCarriedOrOfferedToAllCheapestFirst) {
    // Item entries: 100 common paper (offered to all), 200 a carried paper, 300 a paper not carried,
    // 400 a paper whose template is not known, 500 another paper offered to all at the same price.
    const auto catalog = papers({{42, 100, "Stationery_Test", 1},
                                 {44, 200, "Stationery_Ill", 0},
                                 {45, 300, "Stationery_Val", 0},
                                 {46, 400, "Stationery_Chr", 1},
                                 {41, 500, "Stationery_OG", 1}});
    // Item 400 is left out here on purpose, because its absence is what has to trigger the query
    // checked below.
    items::Items templates;
    templates.insert_template(100, paper("Plain Paper", 100));
    templates.insert_template(200, paper("Festive Paper", 50));
    templates.insert_template(300, paper("Valentine Paper", 10));
    templates.insert_template(500, paper("Orcish Paper", 100));

    engine::World w;
    qnet::GuidIndex index;
    // The carried object is found by its id and then tells its item entry, 200, which is what
    // links it to stationery 44.
    index.map[kCarriedPaper] =
        w.spawn(qnet::ObjectStore{qnet::ObjectFields::from_pairs({{kEntryField, 200}})});
    // An object id fills two neighbouring 32-bit fields, the lower half first. Pack slot 3,
    // counted from 0, therefore lies at 532 + 2 * 3 = 538 and 539, and the slots before it are not
    // set, so the search must not stop at an empty one.
    const qnet::ObjectFields me = qnet::ObjectFields::from_pairs(
        {{uint16_t(kPackField + 2 * 3), uint32_t(kCarriedPaper)}, {uint16_t(kPackField + 2 * 3 + 1), uint32_t(kCarriedPaper >> 32)}});
    const qnet::Objects objects(index, w.query<const qnet::ObjectStore&>(),
                                w.query<engine::Entity, engine::With<qnet::SelfPlayer>>());

    auto channel = engine::unbounded<qnet::ClientCommand>();
    qnet::NetCommands commands{channel.first};
    StationerySources from{&templates, nullptr, &commands, &me, &objects};
    using View = StationeryView;
    // The Festive Paper has a price of 50 in its template but shows none, because the player
    // already carries it. The Valentine Paper would be the cheapest at 10, yet it is neither
    // carried nor offered to all. Stationeries 41 and 42 both cost 100 and come out by id,
    // although the table lists 42 first.
    EXPECT_EQ(stationery_views(catalog, from),
              (std::vector<View>{{"Festive Paper", "", "Stationery_Ill", std::nullopt, 44},
                                 {"Orcish Paper", "", "Stationery_OG", 100u, 41},
                                 {"Plain Paper", "", "Stationery_Test", 100u, 42}}))
        << "the carried paper costs nothing; equal prices by stationery id";
    // Only the kinds are collected, because the point is that exactly one command was queued and
    // that it is an item query.
    std::vector<qnet::ClientCommandKind> asked;
    while (auto c = channel.second.try_recv()) asked.push_back(c->kind());
    EXPECT_EQ(asked, std::vector<qnet::ClientCommandKind>{qnet::ClientCommandKind::ItemQuery})
        << "the unknown template is asked for, and only once in the frame";

    // Before the player exists only the papers offered to all, each to be bought.
    from.player = nullptr;
    // Without a player no pack can be searched, so the Festive Paper drops out, while papers
    // offered to all do not depend on the pack.
    EXPECT_EQ(stationery_views(catalog, from),
              (std::vector<View>{{"Orcish Paper", "", "Stationery_OG", 100u, 41},
                                 {"Plain Paper", "", "Stationery_Test", 100u, 42}}));
}

}  // namespace
}  // namespace feed_test
}  // namespace quarnel_app::ui_mail

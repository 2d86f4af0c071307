// Inbox letters as the interface reads them: what may be deleted or answered, the auction house's
// subjects and invoices as their texts and names arrive, the attached item, the stationery and the
// letter text with its tokens.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/channel.hpp"
#include "quarnel_app/session/items/items.hpp"
#include "quarnel_app/session/names/names.hpp"
#include "quarnel_app/session/net/io/command.hpp"
#include "quarnel_app/session/net/io/writer.hpp"
#include "quarnel_app/session/npc_text/npc_text.hpp"
#include "quarnel_app/interface/ui_mail/rows.hpp"
#include "quarnel_app/session/world_state/world_states.hpp"
#include "quarnel_formats/item_random_properties.hpp"
#include "quarnel_formats/items.hpp"
#include "quarnel_formats/stationery.hpp"
#include "tests/fixtures/dbc_writer.hpp"
#include "tests/fixtures/memory_chain.hpp"
#include "tests/fixtures/table_rows.hpp"

namespace quarnel_app::ui_mail {
namespace {

namespace qnet = ::quarnel_app::net;
using quarnel_protocol::messages::mail::MailItem;
using quarnel_ui::script::mail::MailInvoice;
using Sent = std::vector<std::string>;

constexpr uint32_t kLinen = 2589, kLinenDisplay = 7341, kAuctioneer = 2, kPaper = 41;
// Both GUIDs come back in decimal in the name queries: 0x44 as 68 and 0x1F2A as 7978. The invoice
// texts write the buyer in hexadecimal, as 1f2a.
constexpr uint64_t kAnn = 0x44, kBuyer = 0x1F2A;

// The table is built in memory and read by the real loader, so the row needs the full 23 columns
// even though only the id and the icon name are filled.
quarnel_formats::items::ItemDisplayCatalog displays() {
    quarnel_fixtures::DbcWriter t(23);
    t.row(quarnel_fixtures::sparse_row(23, {{0, kLinenDisplay}, {5, "INV_Fabric_Linen_01"}}));
    quarnel_fixtures::MemoryChain chain({{quarnel_fixtures::dbc_path("ItemDisplayInfo.dbc"), t.bytes()}});
    return *quarnel_formats::items::load_item_display_catalog(chain.chain());
}

// One suffix, id 5, with its text in column 7. The attachment test refers to it by that id.
quarnel_formats::item_random_properties::RandomPropertyCatalog suffixes() {
    quarnel_fixtures::DbcWriter w(16);
    w.row(quarnel_fixtures::sparse_row(16, {{0, 5u}, {7, "of the Bear"}}));
    quarnel_fixtures::MemoryChain chain({{quarnel_fixtures::dbc_path("ItemRandomProperties.dbc"), w.bytes()}});
    return *quarnel_formats::item_random_properties::load_random_property_catalog(chain.chain());
}

// Paper 41 is what the letter builders here use. Paper 61 is the one that makes a row count as a
// GM letter, with its own inbox icon.
quarnel_formats::stationery::StationeryCatalog papers() {
    quarnel_fixtures::DbcWriter w(4);
    w.row({kPaper, 8164u, "Stationery_Test", 0u}).row({61u, 0u, "Stationery_GM", 0u});
    quarnel_fixtures::MemoryChain chain({{quarnel_fixtures::dbc_path("Stationery.dbc"), w.bytes()}});
    return *quarnel_formats::stationery::load_stationery_catalog(chain.chain());
}

items::ItemInfo linen() {
    items::ItemInfo i;
    i.name = "Linen Cloth";
    i.quality = 1;
    // This id has to match the row in displays(), or the item would have a name but no icon.
    i.display_info_id = kLinenDisplay;
    return i;
}

// A player's letter: mail type 0 with the sender as a GUID. No text id is set, so the row is not
// takeable until a test adds one.
MailListEntry letter(uint64_t from, uint32_t money = 0, std::optional<MailItem> item = std::nullopt) {
    MailListEntry e;
    e.id = 7;
    e.mail_type = 0;
    e.sender_guid = from;
    e.subject = "Hello";
    e.stationery = kPaper;
    e.item = item;
    e.money = money;
    e.expiry_days = 29.5f;
    return e;
}

// The sender is an auctioneer id instead of a player GUID. The subject carries the data as
// item:suffix:action, so 2589:0:2 means item 2589, no suffix, action 2. The default text id 90 is
// the key under which the invoice text is looked up in the cache.
MailListEntry auction_mail(std::string subject, uint32_t text_id = 90) {
    MailListEntry e;
    e.id = 8;
    e.mail_type = kAuctionMail;
    e.sender_id = kAuctioneer;
    e.subject = std::move(subject);
    e.item_text_id = text_id;
    e.stationery = kPaper;
    e.expiry_days = 30.0f;
    return e;
}

// Owns everything a row is resolved from, with the real caches and catalogs and a command channel
// that is read back. A new one knows no names, templates or letter texts, so each test decides
// what has arrived.
struct Rows {
    std::pair<engine::Sender<qnet::ClientCommand>, engine::Receiver<qnet::ClientCommand>> channel =
        engine::unbounded<qnet::ClientCommand>();
    // Built from the channel's sender, so it has to stay declared after the channel: members are
    // initialized in declaration order.
    qnet::NetCommands commands{channel.first};
    items::Items items;
    names::NameCache names;
    MailTextCache texts;
    quarnel_formats::items::ItemDisplayCatalog icons = displays();
    quarnel_formats::stationery::StationeryCatalog stationery = papers();
    quarnel_formats::item_random_properties::RandomPropertyCatalog properties = suffixes();
    world_state::WorldStates states;
    // The letter text takes its $N and $C from here, giving Thalgrim and Paladin. It is optional
    // so that a row can also be resolved without a player.
    std::optional<npc_text::TextSubject> player = npc_text::TextSubject{"Thalgrim", 3, 2, 0};
    // The wordings of the interface by key. The cancelled one has two %s, which checks that each
    // of them is filled.
    std::vector<std::pair<std::string, std::string>> globals = {
        {"AUCTION_SOLD_MAIL_SUBJECT", "Auction successful: %s"},
        {"AUCTION_WON_MAIL_SUBJECT", "Auction won: %s"},
        {"AUCTION_OUTBID_MAIL_SUBJECT", "Outbid on %s"},
        {"AUCTION_EXPIRED_MAIL_SUBJECT", "Auction expired: %s"},
        {"AUCTION_REMOVED_MAIL_SUBJECT", "Auction cancelled: %s (%s)"},
    };

    // The result points into this object and its lookup captures this, so it must not outlive the
    // Rows it came from. Catalogs and caches are passed by address, so what a test inserts later
    // is seen through an older result too.
    RowSources sources() {
        RowSources from;
        from.texts = &texts;
        from.items = &items;
        from.displays = &icons;
        from.stationery = &stationery;
        from.names = &names;
        from.commands = &commands;
        from.rolls = items::RollCatalogs{&properties};
        from.player = player ? &*player : nullptr;
        from.world_states = &states;
        from.globals = [this](std::string_view key) -> std::optional<std::string> {
            for (const auto& [k, v] : globals)
                if (k == key) return v;
            // An unknown key gives no wording, and the row then keeps the raw subject; clearing
            // globals tests exactly that.
            return std::nullopt;
        };
        return from;
    }
    // Resolving can also send: a missing name or template puts a query on the channel, which
    // sent() then reads.
    MailInboxRow row(const MailListEntry& e) { return resolve_row(e, sources()); }
    // Empties the channel, so a call shows only what was sent since the previous one. The checks
    // that something is asked once rely on this.
    Sent sent() {
        Sent out;
        while (auto c = channel.second.try_recv()) out.push_back(c->debug());
        return out;
    }
};

// A letter can be answered when it comes from a player and was not returned. Such a letter cannot
// be deleted while it holds money or an item, but returned and creature letters can, even with
// 50000 copper inside.
TEST(MailRows, WhoMayDeleteOrAnswerALetter) {
    const MailItem cloth{kLinen, 0, 0, 0, 5, 0, 0, 0};
    struct Case {
        const char* what;
        MailListEntry entry;
        bool can_reply, can_delete;
    };
    MailListEntry returned = letter(kAnn, 50000);
    returned.flags = kMailReturned;
    MailListEntry from_npc = auction_mail("Your reward", 0);
    from_npc.mail_type = 3;
    from_npc.money = 50000;
    const std::vector<Case> cases = {
        {"a player's letter with 5 gold", letter(kAnn, 50000), true, false},
        {"the same once the money is taken", letter(kAnn, 0), true, true},
        {"a player's letter with an item", letter(kAnn, 0, cloth), true, false},
        {"a returned letter with money", returned, false, true},
        {"a creature's letter with money", from_npc, false, true},
    };
    for (const Case& c : cases) {
        // A new fixture per case, so that names or queries from one letter cannot affect the next.
        Rows t;
        const MailInboxRow row = t.row(c.entry);
        EXPECT_EQ(row.can_reply, c.can_reply) << c.what;
        EXPECT_EQ(row.can_delete, c.can_delete) << c.what;
        EXPECT_EQ(row.was_returned, c.entry.flags == kMailReturned) << c.what;
    }
}

// The last field chooses the wording: 0 outbid, 1 won, 2 sold, 3 expired, 4 and 5 cancelled. Only
// 1 and 2 are invoices. Anything that does not parse as exactly three numbers with a known action,
// or is not auction mail, keeps its subject unchanged.
TEST(MailRows, AuctionSubjectsReadAsTheInterfaceWordsThem) {
    struct Case {
        const char* what;
        std::string subject;
        uint8_t type;
        std::string shown;
        bool invoice;
    };
    const std::vector<Case> cases = {
        {"sold", "2589:0:2", kAuctionMail, "Auction successful: Linen Cloth", true},
        {"won, blanks and a negative suffix", " 2589 : -12 : 1 ", kAuctionMail, "Auction won: Linen Cloth", true},
        {"the plain name, whatever the suffix", "2589:5:2", kAuctionMail, "Auction successful: Linen Cloth", true},
        {"outbid", "2589:0:0", kAuctionMail, "Outbid on Linen Cloth", false},
        {"expired", "2589:0:3", kAuctionMail, "Auction expired: Linen Cloth", false},
        {"removed (4), every %s filled", "2589:0:4", kAuctionMail, "Auction cancelled: Linen Cloth (Linen Cloth)", false},
        {"removed (5)", "2589:0:5", kAuctionMail, "Auction cancelled: Linen Cloth (Linen Cloth)", false},
        {"an action past 5", "2589:0:9", kAuctionMail, "2589:0:9", false},
        {"a fourth field", "2589:0:2:1", kAuctionMail, "2589:0:2:1", false},
        {"not a number", "Linen:0:2", kAuctionMail, "Linen:0:2", false},
        {"a player's letter keeps its subject", "2589:0:2", 0, "2589:0:2", false},
    };
    for (const Case& c : cases) {
        Rows t;
        // The template has to be known first, since its name is what fills the %s. The suffix is
        // read but not shown, so 2589:5:2 still gives plain Linen Cloth.
        t.items.insert_template(kLinen, linen());
        MailListEntry e = auction_mail(c.subject);
        e.mail_type = c.type;
        const MailInboxRow row = t.row(e);
        EXPECT_EQ(row.subject, c.shown) << c.what;
        EXPECT_EQ(row.is_invoice, c.invoice) << c.what;
    }

    // The item's template not known yet, or the interface without the wording: the raw subject.
    Rows t;
    EXPECT_EQ(t.row(auction_mail("2589:0:2")).subject, "2589:0:2");
    EXPECT_EQ(t.sent(), Sent{"ItemQuery { entry: 2589, guid: 0 }"});
    EXPECT_EQ(t.row(auction_mail("2589:0:2")).subject, "2589:0:2");
    EXPECT_EQ(t.sent(), Sent{}) << "asked once";
    t.items.insert_template(kLinen, linen());
    // The template is known now, so the missing wording alone must bring back the raw subject.
    t.globals.clear();
    EXPECT_EQ(t.row(auction_mail("2589:0:2")).subject, "2589:0:2");
}

// An invoice needs three things that arrive separately: the letter text, the item's template and
// the other party's name. Each step adds one and checks that the row stays without an invoice
// until the last is there, while is_invoice is already true from the subject.
TEST(MailRows, TheInvoiceAppearsOnceTheTextAndTheOtherPartyAreKnown) {
    Rows t;
    t.items.insert_template(kLinen, linen());
    const MailListEntry sold = auction_mail("2589:0:2", 90);
    MailInboxRow row = t.row(sold);
    EXPECT_TRUE(row.is_invoice);
    EXPECT_EQ(row.invoice, std::nullopt) << "no text yet";
    EXPECT_EQ(row.body, std::nullopt);
    EXPECT_EQ(t.sent(), Sent{}) << "the row never asks for the text itself";

    t.texts.insert(90, std::string("1f2a:1500:2000:30:75"));
    row = t.row(sold);
    EXPECT_EQ(row.body, "1f2a:1500:2000:30:75");
    EXPECT_EQ(row.invoice, std::nullopt) << "the buyer's name is not known";
    EXPECT_EQ(t.sent(), Sent{"NameQuery { guid: 7978 }"});
    // The name is still missing here, so silence means that the open query is remembered, not that
    // it was answered.
    t.row(sold);
    EXPECT_EQ(t.sent(), Sent{}) << "asked once";

    t.names.insert_player(kBuyer, "Bob", std::nullopt);
    EXPECT_EQ(t.row(sold).invoice, (MailInvoice{"Linen Cloth", "Bob", 1500, 2000, 30, 75, true}));

    // A won auction's letter has no deposit fields; a sold one must have them.
    t.texts.insert(91, std::string("1F2A:1500:0"));
    // The subject decides how many fields the text must have: three for a won auction, five for a
    // sold one. Text 91 has three, so it gives 1500 and 0 with the rest zero here and is refused
    // for the sold subject below. Its upper-case 1F2A names the same buyer.
    EXPECT_EQ(t.row(auction_mail("2589:0:1", 91)).invoice, (MailInvoice{"Linen Cloth", "Bob", 1500, 0, 0, 0, false}));
    EXPECT_EQ(t.row(auction_mail("2589:0:2", 91)).invoice, std::nullopt);
    EXPECT_EQ(t.row(auction_mail("2589:0:1", 90)).invoice, std::nullopt) << "five fields for a won auction";

    // The invoice's item comes from the subject; an expired auction's letter has none.
    t.texts.insert(92, std::string("1f2a:1500:2000:30:75"));
    // The text is the five-field one that works for a sold auction, so the action 3 in the subject
    // is the only reason for there being no invoice.
    EXPECT_EQ(t.row(auction_mail("2589:0:3", 92)).invoice, std::nullopt);
    // The text and the buyer are known from the start, which leaves the template as the only
    // missing part.
    Rows fresh;
    fresh.texts.insert(90, std::string("1f2a:1500:2000:30:75"));
    fresh.names.insert_player(kBuyer, "Bob", std::nullopt);
    EXPECT_EQ(fresh.row(sold).invoice, std::nullopt) << "the item's template is not known";
}

TEST(MailRows, TheAttachedItemTheStationeryAndTheLetterText) {
    Rows t;
    const MailListEntry with_cloth = letter(kAnn, 0, MailItem{kLinen, 0, 0, 0, 5, 0, 0, 0});
    MailInboxRow row = t.row(with_cloth);
    EXPECT_EQ(row.item_id, kLinen);
    EXPECT_EQ(row.item_count, 5u);
    EXPECT_EQ(row.item_name, std::nullopt);
    EXPECT_EQ(row.item_quality, std::nullopt) << "not known yet";
    EXPECT_EQ(row.item_icon, std::nullopt);
    // The first look at the row asks for both unknowns, the sender before the item. The item's id
    // and count come from the letter itself and need no answer.
    EXPECT_EQ(t.sent(), (Sent{"NameQuery { guid: 68 }", "ItemQuery { entry: 2589, guid: 0 }"}));
    EXPECT_EQ(row.sender, std::nullopt);

    t.items.insert_template(kLinen, linen());
    t.names.insert_player(kAnn, "Ann", std::nullopt);
    row = t.row(with_cloth);
    EXPECT_EQ(row.sender, "Ann");
    EXPECT_EQ(row.item_name, "Linen Cloth");
    EXPECT_EQ(row.item_quality, 1u);
    EXPECT_EQ(row.item_icon, "Interface\\Icons\\INV_Fabric_Linen_01");
    EXPECT_EQ(row.package_icon, row.item_icon);
    EXPECT_EQ(row.stationery_texture, "Stationery_Test");
    EXPECT_EQ(row.inbox_icon, "Interface\\Icons\\INV_Misc_Note_01");
    EXPECT_FALSE(row.is_gm);
    EXPECT_FALSE(row.is_takeable) << "no letter text";

    MailListEntry gm = letter(kAnn);
    gm.stationery = 61;
    gm.item_text_id = 93;
    gm.flags = kMailRead | kMailTextCreated;
    // Only the B directly after the dollar sign belongs to the line break token: "$BBe well."
    // becomes a new line followed by "Be well."
    t.texts.insert(93, std::string("Greetings, $N the $C.$BBe well."));
    row = t.row(gm);
    EXPECT_TRUE(row.is_gm);
    EXPECT_EQ(row.inbox_icon, "Interface\\Icons\\Mail_GMIcon");
    EXPECT_EQ(row.stationery_texture, "Stationery_GM");
    EXPECT_EQ(row.body, "Greetings, Thalgrim the Paladin.\nBe well.");
    EXPECT_TRUE(row.is_takeable);
    EXPECT_TRUE(row.was_read);
    EXPECT_TRUE(row.text_created);
    EXPECT_FALSE(row.was_returned);

    // Without a stationery table, display table or player the row still resolves.
    RowSources bare = t.sources();
    // Items, names and texts stay connected, so the lost fields can be traced to the missing
    // tables. Without a player $N and $C remain as written, while $B, which needs no player, still
    // becomes a line break.
    bare.stationery = nullptr;
    bare.displays = nullptr;
    bare.player = nullptr;
    bare.world_states = nullptr;
    row = resolve_row(with_cloth, bare);
    EXPECT_EQ(row.stationery_texture, "STATIONERYTEST");
    EXPECT_EQ(row.item_icon, std::nullopt);
    EXPECT_EQ(row.package_icon, std::nullopt);
    EXPECT_EQ(row.item_name, "Linen Cloth");
    EXPECT_EQ(resolve_row(gm, bare).body, "Greetings, $N the $C.\nBe well.");

    // The attached item is named with its random-property suffix.
    const MailListEntry bear = letter(kAnn, 0, MailItem{kLinen, 0, 5, 0, 1, 0, 0, 0});
    // The third field of the item is 5, the id in suffixes(), so the name becomes Linen Cloth plus
    // "of the Bear". The suffix shows here, unlike in auction subjects.
    row = t.row(bear);
    EXPECT_EQ(row.item_name, "Linen Cloth of the Bear");
    EXPECT_EQ(row.item_random_property, 5u);
}

}  // namespace
}  // namespace quarnel_app::ui_mail

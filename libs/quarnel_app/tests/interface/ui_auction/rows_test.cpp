// Auction display rows: time-left bands at their edges, what an unknown template or name leaves
// empty (and asks for once), the link with the suffixed name, and who a row shows as the bidder in
// each list.
#include "quarnel_app/interface/ui_auction/rows.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "engine/core/channel.hpp"
#include "quarnel_app/game/entities/catalogs.hpp"
#include "quarnel_app/session/items/items.hpp"
#include "quarnel_app/session/names/names.hpp"
#include "quarnel_app/session/net/io/writer.hpp"
#include "quarnel_app/tests/game/sent_commands.hpp"
#include "quarnel_app/interface/ui_auction/sort.hpp"
#include "quarnel_formats/item_random_properties.hpp"
#include "tests/fixtures/dbc_writer.hpp"
#include "tests/fixtures/memory_chain.hpp"
#include "tests/fixtures/table_rows.hpp"

namespace interface_ui_auction_rows_test_file {

namespace {

namespace qnet = quarnel_app::net;
namespace bidder = quarnel_ui::script::auction::bidder;
using namespace quarnel_app::ui_auction;

// The names of kSeller and kRival are cached by Sources. kMe is left out, so a test with the
// player as owner must add it or expect a name query.
constexpr uint64_t kMe = 0x10, kSeller = 0x20, kRival = 0x30;
// kUnknown never gets a template in these tests.
constexpr uint32_t kBoots = 2400, kUnknown = 2499, kBootsDisplay = 880, kBearSuffix = 5;

// Every template shares kBootsDisplay, the one display the fixture's table holds.
quarnel_app::items::ItemInfo template_of(std::string name, uint32_t quality, uint32_t level) {
    quarnel_app::items::ItemInfo info;
    info.name = std::move(name);
    info.quality = quality;
    info.required_level = level;
    info.display_info_id = kBootsDisplay;
    return info;
}

// Owns everything a RowSources points to, so it must outlive the value sources() returns. The
// caches also remember what was already asked, which is why one Sources is kept for a whole test.
struct Sources {
    // Declared before commands, which is built from its sender; members are initialised in
    // declaration order.
    std::pair<engine::Sender<qnet::ClientCommand>, engine::Receiver<qnet::ClientCommand>> channel =
        engine::unbounded<qnet::ClientCommand>();
    qnet::NetCommands commands{channel.first};
    quarnel_app::items::Items items;
    quarnel_app::names::NameCache names;
    quarnel_app::entities::ItemDisplays displays;
    quarnel_formats::item_random_properties::RandomPropertyCatalog properties;

    Sources() {
        items.insert_template(kBoots, template_of("Leather Boots", 2, 14));
        names.insert_player(kSeller, "Brom", std::nullopt);
        names.insert_player(kRival, "Cale", std::nullopt);
        using quarnel_fixtures::sparse_row;
        quarnel_fixtures::DbcWriter shown(23);
        // Column 0 is the display id and column 5 the icon's bare name; the folder in front of it
        // is added when the row is resolved.
        shown.row(sparse_row(23, {{0, kBootsDisplay}, {5, "INV_Boots_01"}}));
        quarnel_fixtures::DbcWriter rolls(16);
        // Column 0 is the property id that an entry's random_property refers to, and column 7 the
        // suffix put after the item's name.
        rolls.row(sparse_row(16, {{0, kBearSuffix}, {2, 56u}, {7, "of the Bear"}}));
        quarnel_fixtures::MemoryChain chain({{"DBFilesClient\\ItemDisplayInfo.dbc", shown.bytes()},
                                             {"DBFilesClient\\ItemRandomProperties.dbc", rolls.bytes()}});
        auto display_catalog = quarnel_formats::items::load_item_display_catalog(chain.chain());
        auto property_catalog = quarnel_formats::item_random_properties::load_random_property_catalog(chain.chain());
        // A failed load is reported without stopping the constructor, so the moves below test each
        // result before dereferencing it.
        EXPECT_TRUE(display_catalog && property_catalog);
        if (display_catalog) displays.catalog = std::move(*display_catalog);
        if (property_catalog) properties = std::move(*property_catalog);
    }

    // Passing false gives a null display catalog, the case in which a row has to do without its
    // icon.
    [[nodiscard]] RowSources sources(bool with_displays = true) {
        return {&items, with_displays ? &displays : nullptr, &names, &commands, {&properties}};
    }
    // Takes the commands out of the channel, so a second call reports just what was sent after the
    // first.
    std::vector<qnet::ClientCommandKind> sent() { return app_test::take_sent_kinds(channel.second); }
};

// A high bidder of 0 means no bid, and current_bid follows it: 120 with a bidder, 0 without. The
// time left is one hour.
AuctionListEntry auction(uint32_t id, uint32_t item, uint64_t owner = kSeller, uint64_t high = 0) {
    AuctionListEntry e;
    e.id = id;
    e.entry = item;
    e.owner = owner;
    e.bidder = high;
    e.count = 3;
    e.start_bid = 100;
    e.min_outbid = 5;
    e.buyout = 900;
    e.current_bid = high ? 120 : 0;
    e.time_left_ms = 3'600'000;
    return e;
}

TEST(AuctionRows, TimeLeftBandsAtTheirEdges) {
    // Each limit belongs to the band above it. Band 2 starts at 30 minutes (1,800,000 ms), band 3
    // at 2 hours and band 4 at 8 hours. From 7 days (604,800,000 ms) on, the band falls back to 1.
    const std::pair<uint32_t, uint32_t> cases[] = {
        {0, 1},           {1'799'999, 1},   {1'800'000, 2},   {7'199'999, 2},       {7'200'000, 3},
        {28'799'999, 3},  {28'800'000, 4},  {604'799'999, 4}, {604'800'000, 1},     {4'294'967'295u, 1},
    };
    for (const auto& [ms, band] : cases) EXPECT_EQ(time_left_band(ms), band) << ms << " ms";
}

TEST(AuctionRows, AKnownTemplateGivesTheSuffixedNameIconAndLink) {
    Sources s;
    AuctionListEntry e = auction(7, kBoots);
    // Three different non-zero values, so that swapping any two of them in the link would show.
    e.enchantment = 15;
    e.random_property = kBearSuffix;
    e.suffix_factor = 22;
    const AuctionRow row = resolve_row(kBrowseList, e, kMe, s.sources());
    EXPECT_TRUE(row.known);
    EXPECT_EQ(row.name, "Leather Boots of the Bear");
    // After the item id come the enchantment, the random property and the suffix factor: 15, 5 and
    // 22. The colour follows quality 2, and the name in brackets already has its suffix.
    EXPECT_EQ(row.link, "|cff1eff00|Hitem:2400:15:5:22|h[Leather Boots of the Bear]|h|r");
    EXPECT_EQ(row.icon, "Interface\\Icons\\INV_Boots_01");
    EXPECT_EQ(row.seller, "Brom");
    EXPECT_EQ(row.quality, 2u);
    EXPECT_EQ(row.required_level, 14u);
    EXPECT_EQ(row.time_left, 2u) << "an hour left";
    // Resolving may send queries as a side effect, so an empty channel shows that the template and
    // the name came from the caches.
    EXPECT_EQ(s.sent(), std::vector<qnet::ClientCommandKind>{}) << "everything was known";

    // The script row renames some fields: the icon becomes texture, the seller owner, and
    // min_outbid arrives as min_increment.
    const auto script = to_script_row(row);
    EXPECT_EQ(script.texture, row.icon);
    EXPECT_EQ(script.owner, row.seller);
    EXPECT_EQ(script.quality, 2u);
    EXPECT_EQ(script.item_id, kBoots);
    EXPECT_EQ(script.random_property, kBearSuffix);
    EXPECT_EQ(std::tuple(script.count, script.min_bid, script.min_increment, script.buyout, script.bid, script.time_left),
              std::tuple(3u, 100u, 5u, 900u, 0u, 2u));

    // A missing catalog means no icon rather than a failure.
    EXPECT_EQ(resolve_row(kBrowseList, e, kMe, s.sources(false)).icon, std::nullopt) << "no display catalog";
}

TEST(AuctionRows, UnknownTemplatesAndNamesStayEmptyAndAreAskedOnce) {
    Sources s;
    // Owner 0x99 is in no cache, so this one entry lacks both its template and its seller's name.
    const AuctionListEntry e = auction(8, kUnknown, 0x99);
    const AuctionRow row = resolve_row(kBrowseList, e, kMe, s.sources());
    EXPECT_FALSE(row.known);
    EXPECT_EQ(row.name, std::nullopt);
    EXPECT_EQ(row.link, std::nullopt);
    EXPECT_EQ(row.icon, std::nullopt);
    EXPECT_EQ(row.seller, std::nullopt);
    EXPECT_EQ(std::pair(row.quality, row.required_level), std::pair(0u, 0u));
    // The row itself holds quality 0 for an unknown item, but 0 is also a real quality. The script
    // row therefore leaves it empty, so the interface can tell the two apart.
    EXPECT_EQ(to_script_row(row).quality, std::nullopt);
    std::vector<qnet::ClientCommandKind> asked = s.sent();
    // Both sides are sorted because the order of the two queries does not matter, just that there
    // is one of each.
    std::ranges::sort(asked);
    std::vector<qnet::ClientCommandKind> want{qnet::ClientCommandKind::NameQuery, qnet::ClientCommandKind::ItemQuery};
    std::ranges::sort(want);
    EXPECT_EQ(asked, want);
    (void)resolve_rows(kBrowseList, std::vector{e, e}, kMe, s.sources());
    // Two more entries with the same gaps send nothing. Each call gets a new RowSources, so the
    // record of what was asked must live in the item and name caches.
    EXPECT_EQ(s.sent(), std::vector<qnet::ClientCommandKind>{}) << "each is asked once";
}

TEST(AuctionRows, TheBidderShownDependsOnTheListAndWhoOwnsTheAuction) {
    Sources s;
    struct Case {
        const char* what;
        size_t list;
        uint64_t owner, high;
        // The player's own GUID; nullopt stands for the time before it is known.
        std::optional<uint64_t> own;
        AuctionHighBidder shown;
        bool high_bidder;
    };
    // The player's own bid shows as Player in each list. A rival is named just in the owner list
    // and for an auction the player owns; elsewhere the row says Nobody, even though Cale's name
    // is cached. While the player's GUID is unknown neither test can succeed, so those rows say
    // Nobody too.
    const Case cases[] = {
        {"browse, my bid", kBrowseList, kSeller, kMe, kMe, bidder::Player{}, true},
        {"browse, a rival's bid", kBrowseList, kSeller, kRival, kMe, bidder::Nobody{}, false},
        {"bids, my bid", kBidderList, kSeller, kMe, kMe, bidder::Player{}, true},
        {"bids, before I am known", kBidderList, kSeller, kMe, std::nullopt, bidder::Nobody{}, false},
        {"own, a rival's bid named", kOwnerList, kMe, kRival, kMe, bidder::Named{"Cale"}, false},
        {"own, no bid", kOwnerList, kMe, 0, kMe, bidder::Nobody{}, false},
        {"own, before I am known", kOwnerList, kMe, kRival, std::nullopt, bidder::Nobody{}, false},
        {"owner list, someone else's auction", kOwnerList, kSeller, kMe, kMe, bidder::Player{}, true},
        {"owner list, someone else's, rival bid", kOwnerList, kSeller, kRival, kMe, bidder::Nobody{}, false},
    };
    for (const Case& c : cases) {
        const AuctionRow row = resolve_row(c.list, auction(1, kBoots, c.owner, c.high), c.own, s.sources());
        EXPECT_EQ(row.bidder, c.shown) << c.what;
        // high_bidder is true exactly where the bidder shown is Player; a named rival on the
        // player's own auction does not set it.
        EXPECT_EQ(row.high_bidder, c.high_bidder) << c.what;
    }
}

TEST(AuctionRows, TheOwnerSeesABidderOnceTheNameArrives) {
    Sources s;
    constexpr uint64_t kStranger = 0x40;
    // The player is the seller here. Without this name the row would send a second query, and the
    // check for exactly one would fail.
    s.names.insert_player(kMe, "Ayla", std::nullopt);
    const AuctionListEntry e = auction(1, kBoots, kMe, kStranger);
    // Until the name arrives the row says Nobody, although the auction has a bid.
    EXPECT_EQ(resolve_row(kOwnerList, e, kMe, s.sources()).bidder, AuctionHighBidder{bidder::Nobody{}});
    EXPECT_EQ(s.sent(), std::vector<qnet::ClientCommandKind>{qnet::ClientCommandKind::NameQuery});
    s.names.insert_player(kStranger, "Dara", std::nullopt);
    // A resolved row does not update itself; the name appears because the entry is resolved again
    // after the cache has it.
    EXPECT_EQ(resolve_row(kOwnerList, e, kMe, s.sources()).bidder, AuctionHighBidder{bidder::Named{"Dara"}});
}

TEST(AuctionRows, AQualityPastTheTableIsWhiteAndUnknownRowsSortLastByQuality) {
    Sources s;
    constexpr uint32_t kArtifact = 2401;
    // Quality 7 has no colour of its own, so the lookup must fall back rather than read past the
    // end.
    s.items.insert_template(kArtifact, template_of("Relic", 7, 60));
    // An entry with no enchantment, property or suffix still writes its three zeros, so the link
    // keeps the same number of fields.
    EXPECT_EQ(resolve_row(kBrowseList, auction(1, kArtifact), kMe, s.sources()).link,
              "|cffffffff|Hitem:2401:0:0:0|h[Relic]|h|r");

    std::vector<AuctionRow> rows =
        resolve_rows(kBrowseList, std::vector{auction(1, kUnknown), auction(2, kBoots), auction(3, kArtifact)}, kMe,
                     s.sources());
    sort::SortStack stack;
    // The first click on quality puts the highest first: 7, then 2, then the row without a
    // template.
    stack.click("quality");
    stack.apply(rows);
    std::vector<uint32_t> ids;
    // Auction ids are compared because the unknown row has no name to recognise it by.
    for (const AuctionRow& row : rows) ids.push_back(row.auction_id);
    EXPECT_EQ(ids, (std::vector<uint32_t>{3, 2, 1}));
}

}  // namespace
}  // namespace interface_ui_auction_rows_test_file

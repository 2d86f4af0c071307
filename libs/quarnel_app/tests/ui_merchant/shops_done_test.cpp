// The vendor, a trade, the auction house and the mailbox end to end: the headless client with the
// whole game group over the generated fixture installation (with a patch archive of repair tables)
// and a per-user folder whose AddOns folder holds FixtureShops.
//
// The client logs in through the loopback logon and world servers and enters the world as Ann, with
// money, a dented helm on her head and a wolf pelt in her backpack's first slot. A repairing vendor
// beside her sends its list: the vendor frame shows her money, the repair-all cost and the goods, and
// matches the golden vendor_640x480.png. Its buttons buy one of the first row, sell the pelt and
// repair everything: the server receives exactly those three messages. Another player beside her
// asks to trade; the client agrees on its own, and the trade frame then names him. At an auctioneer
// two searches in quick succession send one browse query, a third once the throttle passed sends a
// second, and the answer's rows show. At a mailbox an auction house letter about a won auction shows
// the interface's subject and, once its text is read, the invoice.
//
// The picture is of the interface: an opaque backdrop hides the world.
// To take a new golden, run with QUARNEL_UPDATE_GOLDEN=1 (never under CI), look at
// libs/quarnel_app/tests/ui_merchant/golden/* and commit it.
#include <algorithm>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <map>
#include <mutex>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <fmt/format.h>
#include <gtest/gtest.h>

#include "quarnel_app/tests/addon_client.hpp"
#include "quarnel_app/tests/game/golden_picture.hpp"
#include "quarnel_app/tests/screens/road_world.hpp"
#include "quarnel_app/tests/ui_merchant/shops_world.hpp"
#include "quarnel_app/tests/interface/ui_scene_support.hpp"
#include "quarnel_app/interface/ui_mail/state.hpp"
#include "tests/fixtures/installation/installation.hpp"
#include "tests/fixtures/installation/shops_addon.hpp"
#include "tests/fixtures/world_packets.hpp"

namespace quarnel_app::ui_merchant::shops_done_test {
namespace {

namespace fs = std::filesystem;
namespace fx = quarnel_fixtures::world;
namespace inst = quarnel_fixtures::installation;
namespace golden = quarnel_app::testing::golden;
namespace scene = quarnel_app::testing::addon_scene;
namespace shops = quarnel_app::testing::shops_scene;
namespace ui_scene = quarnel_app::testing::ui_scene;
using namespace std::chrono_literals;
using scene::lines_of;
using scene::WorldPeer;
using Message = std::pair<uint16_t, std::vector<uint8_t>>;

constexpr uint32_t kW = 640, kH = 480;
constexpr uint64_t kMe = ::road_test::kMe;
constexpr float kAnnX = -266, kAnnY = -300, kAnnZ = 40;  // above the ground: she falls onto it
constexpr uint32_t kPlayerTemplate = 2;
constexpr uint16_t kMoneyField = 1176, kHeadField = 486, kPackField = 532;
constexpr uint16_t kDurabilityField = 46, kMaxDurabilityField = 47;
constexpr uint32_t kMoney = 5000;

// Her things: the helm has lost 20 of its 50 points.
constexpr uint32_t kHelm = 2401, kPelt = 2402, kBread = 2403, kArrow = 2404, kMap = 2405;
constexpr uint64_t kHelmGuid = 0x4000000000000301ull, kPeltGuid = 0x4000000000000302ull;
constexpr uint32_t kHelmDurability = 30, kHelmMaxDurability = 50;
constexpr uint32_t kRepairAll = (kHelmMaxDurability - kHelmDurability) * inst::kShopsRepairPerPoint;

// The NPCs: a repairing vendor, an auctioneer, a mailbox; and Bo, the other player.
constexpr uint32_t kVendorEntry = 1160, kAuctioneerEntry = 1161, kMailboxEntry = 1162;
constexpr uint64_t kVendor = 0xF130000000000000ull | (uint64_t(kVendorEntry) << 24) | 4;
constexpr uint64_t kAuctioneer = 0xF130000000000000ull | (uint64_t(kAuctioneerEntry) << 24) | 5;
constexpr uint64_t kMailbox = 0xF110000000000000ull | (uint64_t(kMailboxEntry) << 24) | 6;
constexpr uint64_t kBo = 0x42;
constexpr uint32_t kVendorFlag = 0x4, kAuctioneerFlag = 0x1000, kRepairerFlag = 0x4000;
constexpr uint32_t kMailboxType = 19;
constexpr uint32_t kAuctionHouse = 2;
constexpr uint32_t kCompassAuction = 7101, kArrowAuction = 7102;
constexpr uint32_t kWonLetter = 601, kBoLetter = 602, kInvoiceText = 900;

const std::map<uint64_t, std::string> kNames{{kMe, "Ann"}, {kBo, "Bo"}};

fx::ItemAnswer answer_of(uint32_t entry) {
    fx::ItemAnswer a;
    a.entry = entry;
    switch (entry) {
        case kHelm:
            a.name = "Dented Helm", a.class_ = 4, a.subclass = inst::kShopsRepairArmorSubClass;
            a.quality = inst::kShopsRepairQuality, a.inventory_type = 1, a.item_level = inst::kShopsRepairLevel;
            a.max_durability = kHelmMaxDurability, a.sell_price = 40;
            break;
        case kPelt: a.name = "Wolf Pelt", a.class_ = 7, a.stackable = 10, a.sell_price = 15; break;
        case kBread: a.name = "Fresh Bread", a.class_ = 0, a.stackable = 20, a.buy_price = 25; break;
        case kArrow: a.name = "Rough Arrow", a.class_ = 6, a.subclass = 2, a.stackable = 200, a.buy_price = 10; break;
        case kMap: a.name = "Harbour Map", a.class_ = 15, a.quality = 2; break;
        default: break;
    }
    return a;
}
bool known_item(uint32_t entry) { return entry >= kHelm && entry <= kMap; }

::road_test::UnitFields ann_fields() {
    ::road_test::UnitFields extra = {{34, 20}, {35, kPlayerTemplate}, {36, 2 | (1u << 8)}, {kMoneyField, kMoney}};
    scene::put_guid(extra, kHeadField, kHelmGuid);
    scene::put_guid(extra, kPackField, kPeltGuid);
    return ::road_test::own_unit_fields(kMe, std::move(extra));
}

// An item object (type mask 0x03) Ann owns and holds.
::road_test::UnitFields item_fields(uint64_t guid, uint32_t entry, std::vector<std::pair<uint16_t, uint32_t>> extra = {}) {
    ::road_test::UnitFields f = {{0, uint32_t(guid)}, {1, uint32_t(guid >> 32)}, {2, 0x03}, {3, entry},
                                 {4, ::road_test::kScaleOne}, {6, uint32_t(kMe)}, {8, uint32_t(kMe)}, {14, 1}};
    f.insert(f.end(), extra.begin(), extra.end());
    return f;
}

// The client messages the scene checks.
bool noted(uint16_t op) {
    return op == shops::kBuyItemOpcode || op == shops::kSellItemOpcode || op == shops::kRepairItemOpcode ||
           op == shops::kBeginTradeOpcode || op == shops::kAuctionListItemsOpcode || op == shops::kItemTextQueryOpcode;
}

// The world server after the login: Ann with her things; the answers to the name, creature and
// item queries; and the client messages the scene checks, in arrival order.
struct ShopsWorld {
    std::mutex mutex;
    std::vector<Message> sent;

    void answer(WorldPeer& s, uint16_t op, const std::vector<uint8_t>& body) {
        if (op == fx::kNameQueryOpcode)
            if (const auto name = kNames.find(scene::body_u32(body).value_or(0)); name != kNames.end())
                s.send(fx::kNameQueryResponseOpcode, fx::name_answer({.guid = name->first, .name = name->second}));
        if (op == fx::kCreatureQueryOpcode) {
            const uint32_t entry = scene::body_u32(body).value_or(0);
            s.send(fx::kCreatureQueryResponseOpcode,
                   fx::creature_answer({.entry = entry,
                                        .name = entry == kVendorEntry ? "Tinker Vell" : "Broker Moss",
                                        .type = 7,
                                        .display = inst::kWolfDisplay}));
        }
        if (op == scene::kItemQueryOpcode) {
            const uint32_t entry = scene::body_u32(body).value_or(0);
            s.send(fx::kItemQueryResponseOpcode, known_item(entry) ? fx::item_answer(answer_of(entry)) : fx::unknown_item_answer(entry));
        }
        std::lock_guard lock(mutex);
        if (noted(op)) sent.emplace_back(op, body);
    }

    bool serve(WorldPeer& s, scene::WorldLink& link) {
        if (!::road_test::enter_world(s, ::road_test::own_character())) return false;
        {
            std::lock_guard lock(link.mutex);
            const fx::MovementPart ann = scene::land_at(s, {kAnnX, kAnnY, kAnnZ});
            const fx::MovementPart none;
            fx::UpdateObject update;
            update.create(kMe, 4, ann, ann_fields());
            update.create(kHelmGuid, 1, none,
                          item_fields(kHelmGuid, kHelm, {{kDurabilityField, kHelmDurability}, {kMaxDurabilityField, kHelmMaxDurability}}));
            update.create(kPeltGuid, 1, none, item_fields(kPeltGuid, kPelt));
            s.send(0x0A9, update.body());
            link.peer = &s;
        }
        scene::read_until_closed(s, link, [&](uint16_t op, const std::vector<uint8_t>& body) { answer(s, op, body); });
        return true;
    }

    std::vector<Message> taken(uint16_t op) {
        std::lock_guard lock(mutex);
        std::vector<Message> out;
        for (const Message& m : sent)
            if (m.first == op) out.push_back(m);
        return out;
    }
    std::vector<Message> all() {
        std::lock_guard lock(mutex);
        return sent;
    }
};

engine::Result<void> write_home(const fs::path& home) { return inst::write_shops_addon(home / "AddOns"); }

TEST(ShopsDone, VendorTradeAuctionAndMailboxShowTheServersAnswersAndTheirRequestsReachIt) {
    const bool update = golden::update_requested();  // before the client's environment replaces the process's
    ShopsWorld world_side;
    scene::AddonClient c({.tag = "shops-done",
                          .width = kW,
                          .height = kH,
                          .write_home = write_home,
                          .world_side = [&](WorldPeer& s, scene::WorldLink& link) { return world_side.serve(s, link); },
                          .write_data = [](const fs::path& data) { return inst::write_shops_repair_archive(data); }});
    if (const auto failed = c.open_scene({kAnnX, kAnnY, kAnnZ}, {"FixtureShops"})) FAIL() << *failed;
    const auto lines = [&](std::string_view window) {
        return lines_of(c.eval(fmt::format("return FixtureShops_Lines('{}')", window)));
    };
    const auto shown = [&](std::string_view window) { return c.eval(fmt::format("return FixtureShops_Lines('{}')", window)); };
    const auto click = [&](std::string_view frame) {
        return scene::click_frame(c, fmt::format("return FixtureShops_Middle('{}')", frame));
    };
    const auto feet = c.feet(kMe);
    ASSERT_TRUE(feet);
    // Someone standing `dx`, `dy` yards from her on her ground.
    const auto beside = [&](float dx, float dy) {
        fx::MovementPart at = ::road_test::still_at(kAnnX + dx, kAnnY + dy);
        at.living.z = feet->y;
        return at;
    };

    // The repairing vendor's list.
    c.servers.link.send(0x0A9, fx::UpdateObject{}
                                   .create(kVendor, 3, beside(2, 0),
                                           ::road_test::creature_fields(kVendor, inst::kWolfDisplay,
                                                                        {{3, kVendorEntry}, {34, 30}, {35, kPlayerTemplate},
                                                                         {147, kVendorFlag | kRepairerFlag}}))
                                   .body());
    ASSERT_TRUE(c.frames_until([&] { return c.feet(kVendor).has_value(); }, 30s)) << "the vendor never arrived";
    c.servers.link.send(shops::kListInventoryOpcode,
                        shops::list_inventory(kVendor, {{.entry = kBread, .price = 25}, {.entry = kArrow, .stock = 3, .price = 10, .stack = 200}}));
    const std::vector<std::string> vendor = {fmt::format("vendor money {}", kMoney), fmt::format("repair {}", kRepairAll),
                                             "1 Fresh Bread price 25 x 1 stock -1", "2 Rough Arrow price 10 x 200 stock 3"};
    ASSERT_TRUE(c.frames_until([&] { return lines("vendor") == vendor; }, 60s)) << "the vendor frame shows:\n" << shown("vendor");
    EXPECT_EQ(c.vm()->take_errors(), std::vector<std::string>{});
    const auto picture = c.shoot();
    ASSERT_TRUE(picture) << "no picture";
    golden::match_golden(*picture, "vendor_640x480.png", update, ui_scene::golden_dir("ui_merchant"));

    // Buy one, sell the pelt, repair everything: exactly those, in that order.
    ASSERT_TRUE(click(inst::kShopsBuyButton)) << "no place for the buy button";
    ASSERT_TRUE(click(inst::kShopsSellButton)) << "no place for the sell button";
    ASSERT_TRUE(click(inst::kShopsRepairButton)) << "no place for the repair button";
    ASSERT_TRUE(c.frames_until([&] { return world_side.all().size() >= 3; }, 20s))
        << "the vendor requests never arrived; the addon heard:\n" << c.eval("return FixtureShops_Events()");
    c.frames(5);
    const std::vector<Message> vendor_requests = {
        {shops::kBuyItemOpcode, fx::Out{}.u64(kVendor).u32(kBread).u8(1).u8(0).bytes},
        {shops::kSellItemOpcode, fx::Out{}.u64(kVendor).u64(kPeltGuid).u8(0).bytes},
        {shops::kRepairItemOpcode, fx::Out{}.u64(kVendor).u64(0).bytes}};
    EXPECT_EQ(world_side.all(), vendor_requests);
    EXPECT_EQ(c.run("CloseMerchant()"), "");
    ASSERT_TRUE(c.frames_until([&] { return shown("vendor") == "vendor hidden"; }, 20s)) << shown("vendor");

    // Bo beside her asks to trade: the client agrees, and the window names him once it opens.
    {
        ::road_test::UnitFields bo = {{0, uint32_t(kBo)}, {2, 0x19}, {4, ::road_test::kScaleOne}, {22, 100}, {28, 100},
                                      {34, 20}, {35, kPlayerTemplate}, {131, 49}};
        fx::MovementPart at = ::road_test::living_at(kAnnX, kAnnY + 3);
        at.living.z = feet->y;
        c.servers.link.send(0x0A9, fx::UpdateObject{}.create(kBo, 4, at, std::move(bo)).body());
    }
    ASSERT_TRUE(c.frames_until([&] { return c.feet(kBo).has_value(); }, 30s)) << "Bo never arrived";
    c.servers.link.send(shops::kTradeStatusOpcode, shops::trade_status(shops::kBeginTrade, kBo));
    ASSERT_TRUE(c.frames_until([&] { return !world_side.taken(shops::kBeginTradeOpcode).empty(); }, 20s))
        << "the client never agreed to the trade";
    EXPECT_EQ(world_side.taken(shops::kBeginTradeOpcode), (std::vector<Message>{{shops::kBeginTradeOpcode, {}}}));
    c.servers.link.send(shops::kTradeStatusOpcode, shops::trade_status(shops::kOpenWindow));
    c.servers.link.send(fx::kTradeStatusExtendedOpcode, fx::trade_status_extended(true, 300, {{.slot = 0, .entry = kMap}}));
    const std::vector<std::string> trade = {"trade with Bo", "target 1 Harbour Map x 1", "gold 0 300"};
    ASSERT_TRUE(c.frames_until([&] { return lines("trade") == trade; }, 30s)) << "the trade frame shows:\n" << shown("trade");
    c.servers.link.send(shops::kTradeStatusOpcode, shops::trade_status(3));  // cancelled
    ASSERT_TRUE(c.frames_until([&] { return shown("trade") == "trade hidden"; }, 20s)) << shown("trade");

    // The auctioneer's greeting; two searches at once send one browse query.
    c.servers.link.send(0x0A9, fx::UpdateObject{}
                                   .create(kAuctioneer, 3, beside(-2, 0),
                                           ::road_test::creature_fields(kAuctioneer, inst::kWolfDisplay,
                                                                        {{3, kAuctioneerEntry}, {34, 30}, {35, kPlayerTemplate},
                                                                         {147, kAuctioneerFlag}}))
                                   .body());
    ASSERT_TRUE(c.frames_until([&] { return c.feet(kAuctioneer).has_value(); }, 30s)) << "the auctioneer never arrived";
    c.servers.link.send(shops::kAuctionHelloOpcode, shops::auction_hello(kAuctioneer, kAuctionHouse));
    ASSERT_TRUE(c.frames_until([&] { return lines("auction") == std::vector<std::string>{"auction 0 of 0", "query yes"}; }, 20s))
        << "the auction frame shows:\n" << shown("auction");
    ASSERT_TRUE(click(inst::kShopsSearchButton)) << "no place for the search button";
    ASSERT_TRUE(click(inst::kShopsSearchButton)) << "no place for the search button";
    ASSERT_TRUE(c.frames_until([&] { return !world_side.taken(shops::kAuctionListItemsOpcode).empty(); }, 20s))
        << "no browse query reached the server";
    c.frames(10);  // half a second more: still within the throttle
    const Message browse = {shops::kAuctionListItemsOpcode, fx::Out{}
                                                              .u64(kAuctioneer)
                                                              .u32(0)
                                                              .cstring("")
                                                              .u8(0)
                                                              .u8(0)
                                                              .u32(0xFFFFFFFF)
                                                              .u32(0xFFFFFFFF)
                                                              .u32(0xFFFFFFFF)
                                                              .u32(0xFFFFFFFF)
                                                              .u8(0)
                                                              .bytes};
    EXPECT_EQ(world_side.taken(shops::kAuctionListItemsOpcode), std::vector<Message>{browse});
    const auto may_query = [&] { return c.eval("return CanSendAuctionQuery() and 'yes' or 'no'"); };
    EXPECT_EQ(may_query(), "no");
    // Five seconds on the engine's clock (a frame is 50 ms of it) the next search may go.
    int waited = 0;
    ASSERT_TRUE(c.frames_until([&] { return may_query() == "yes" || ++waited > 200; }, 60s) && waited <= 200)
        << "the throttle never passed";
    EXPECT_GE(waited, 60) << "the throttle passed after " << waited << " frames";
    ASSERT_TRUE(click(inst::kShopsSearchButton)) << "no place for the search button";
    ASSERT_TRUE(c.frames_until([&] { return world_side.taken(shops::kAuctionListItemsOpcode).size() >= 2; }, 20s))
        << "the search after the throttle never reached the server";
    EXPECT_EQ(world_side.taken(shops::kAuctionListItemsOpcode), (std::vector<Message>{browse, browse}));
    c.servers.link.send(fx::kAuctionListResultOpcode,
                        fx::auction_list_result({{.id = kCompassAuction, .entry = kMap, .owner = kBo, .start_bid = 400,
                                                  .min_outbid = 25, .buyout = 900, .time_left_ms = 90 * 60'000},
                                                 {.id = kArrowAuction, .entry = kArrow, .count = 200, .owner = kBo,
                                                  .start_bid = 60, .min_outbid = 5, .buyout = 150, .time_left_ms = 600 * 60'000,
                                                  .bidder = kMe, .current_bid = 80}},
                                                2));
    const std::vector<std::string> auction = {"auction 2 of 2", "query no","1 Harbour Map x 1 bid 0 buyout 900",
                                              "2 Rough Arrow x 200 bid 80 buyout 150"};
    ASSERT_TRUE(c.frames_until([&] { return lines("auction") == auction; }, 30s)) << "the auction frame shows:\n" << shown("auction");
    EXPECT_EQ(c.run("CloseAuctionHouse()"), "");
    ASSERT_TRUE(c.frames_until([&] { return shown("auction") == "auction hidden"; }, 20s)) << shown("auction");

    // The mailbox (the test uses it in place of the right click on it): an auction house letter
    // about a won auction and one of Bo's.
    c.servers.link.send(0x0A9, fx::UpdateObject{}
                                   .create(kMailbox, 5, beside(0, -2),
                                           {{0, uint32_t(kMailbox)}, {1, uint32_t(kMailbox >> 32)}, {2, 0x21}, {3, kMailboxEntry},
                                            {4, ::road_test::kScaleOne}, {8, inst::kCrateGameObjectDisplay}, {14, 1},
                                            {21, kMailboxType}})
                                   .body());
    ASSERT_TRUE(c.frames_until([&] { return c.feet(kMailbox).has_value(); }, 30s)) << "the mailbox never arrived";
    c.w().res_mut<ui_mail::MailOpen>()->click(kMailbox);
    ASSERT_TRUE(c.frames_until([&] { return lines("mail") == std::vector<std::string>{"mail 0"}; }, 20s))
        << "the mail frame shows:\n" << shown("mail");
    c.servers.link.send(fx::kMailListResultOpcode,
                        shops::inbox({{.id = kWonLetter, .type = 2, .sender = kAuctionHouse,
                                       .subject = fmt::format("{}:0:1", kMap), .text_id = kInvoiceText},
                                      {.id = kBoLetter, .sender = kBo, .subject = "Thanks for the map", .money = 100}}));
    const std::vector<std::string> inbox = {"mail 2", "1 ?: Won: Harbour Map money 0", "2 Bo: Thanks for the map money 100"};
    ASSERT_TRUE(c.frames_until([&] { return lines("mail") == inbox; }, 30s)) << "the mail frame shows:\n" << shown("mail");
    // Reading the letter asks for its text; the invoice follows the answer.
    EXPECT_EQ(c.run("GetInboxText(1)"), "");
    ASSERT_TRUE(c.frames_until([&] { return !world_side.taken(shops::kItemTextQueryOpcode).empty(); }, 20s))
        << "the letter's text was never asked for";
    EXPECT_EQ(world_side.taken(shops::kItemTextQueryOpcode),
              (std::vector<Message>{{shops::kItemTextQueryOpcode, fx::Out{}.u32(kInvoiceText).u32(kWonLetter).u32(0).bytes}}));
    c.servers.link.send(shops::kItemTextResponseOpcode, shops::item_text(kInvoiceText, fmt::format("{:x}:1500:2000", kBo)));
    const std::vector<std::string> invoiced = {"mail 2", "1 ?: Won: Harbour Map money 0",
                                               "1 invoice buyer Harbour Map Bo bid 1500 buyout 2000 deposit 0 cut 0",
                                               "2 Bo: Thanks for the map money 100"};
    ASSERT_TRUE(c.frames_until([&] { return lines("mail") == invoiced; }, 30s)) << "the mail frame shows:\n" << shown("mail");
    EXPECT_EQ(c.vm()->take_errors(), std::vector<std::string>{});
}

}  // namespace
}  // namespace quarnel_app::ui_merchant::shops_done_test

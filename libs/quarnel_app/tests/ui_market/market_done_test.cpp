// The trade window, the auction house, the mailbox, the camera views, the far clip and the
// screenshot end to end: the headless client with the whole game group over the generated fixture
// installation and a per-user folder whose AddOns folder holds FixtureMarket.
//
// The client logs in through the loopback logon and world servers and enters the world as Ann.
// Another player beside her asks to trade and the client agrees; the server then opens the trade
// (both windows), greets her from an auctioneer beside her and answers an auction list, sends the
// inbox of the mailbox beside her, and answers the client's item queries. The addon's frames show
// what the client's trade, auction and mail feeds give them and match the golden
// trade_auction_mail_640x360.png. A bid on the list's first row reaches the server with that row's
// auction; SetView moves the landed camera, SetFarclip the renderer's far clip, and Screenshot()
// writes a picture into the per-user Screenshots folder through the landed capture.
//
// The picture is of the interface: an opaque backdrop hides the world.
// To take a new golden, run with QUARNEL_UPDATE_GOLDEN=1 (never under CI), look at
// libs/quarnel_app/tests/ui_market/golden/* and commit it.
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include <fmt/format.h>
#include <gtest/gtest.h>

#include "engine/core/error.hpp"
#include "quarnel_app/game/player/camera.hpp"
#include "quarnel_app/game/player/camera_views.hpp"
#include "quarnel_app/game/player/player.hpp"
#include "quarnel_app/tests/addon_client.hpp"
#include "quarnel_app/tests/game/golden_picture.hpp"
#include "quarnel_app/tests/screens/road_world.hpp"
#include "quarnel_app/tests/interface/ui_scene_support.hpp"
#include "quarnel_app/interface/ui_mail/state.hpp"
#include "quarnel_world/view.hpp"
#include "tests/fixtures/installation/installation.hpp"
#include "tests/fixtures/installation/market_addon.hpp"
#include "tests/fixtures/world_packets.hpp"

namespace quarnel_app::ui_market::done_test {
namespace {

namespace fs = std::filesystem;
namespace fx = quarnel_fixtures::world;
namespace inst = quarnel_fixtures::installation;
namespace golden = quarnel_app::testing::golden;
namespace scene = quarnel_app::testing::addon_scene;
namespace ui_scene = quarnel_app::testing::ui_scene;
namespace cv = quarnel_app::player::camera_view;
using namespace std::chrono_literals;
using quarnel_protocol::testing::WorldPeer;

constexpr uint32_t kW = 640, kH = 360;
constexpr uint64_t kMe = ::road_test::kMe;
constexpr float kAnnX = -266, kAnnY = -300, kAnnZ = 40;  // above the ground: she falls onto it

constexpr uint32_t kLinen = 2301, kCharm = 2302, kCandle = 2303, kCompass = 2304, kMap = 2305;
constexpr uint64_t kTrader = 0x0000000000000042ull;      // another player
constexpr uint64_t kAuctioneer = 0xF130000770000001ull;  // the house she bids at
constexpr uint64_t kMailbox = 0xF110000780000002ull;
constexpr uint32_t kAuctioneerEntry = 0x77, kMailboxEntry = 0x78;
constexpr uint32_t kFirstAuction = 7001, kSecondAuction = 7002;
constexpr uint16_t kAuctionPlaceBid = 0x25A;
constexpr uint16_t kTradeStatus = 0x120, kBeginTrade = 0x117, kAuctionHello = 0x255;
constexpr uint32_t kBeginTradeStatus = 1, kOpenWindowStatus = 2;

fx::ItemAnswer answer_of(uint32_t entry) {
    fx::ItemAnswer a;
    a.entry = entry;
    switch (entry) {
        case kLinen: a.name = "Dusk Linen", a.quality = 1, a.class_ = 7, a.stackable = 20; break;
        case kCharm: a.name = "Amber Charm", a.quality = 3, a.class_ = 4, a.inventory_type = 12; break;
        case kCandle: a.name = "Tallow Candle", a.quality = 1, a.class_ = 15, a.stackable = 20; break;
        case kCompass: a.name = "Gilded Compass", a.quality = 2, a.class_ = 15; break;
        case kMap: a.name = "Harbour Map", a.quality = 0, a.class_ = 15; break;
        default: break;
    }
    return a;
}
bool known_item(uint32_t entry) { return entry >= kLinen && entry <= kMap; }

// The world server after the login: Ann; then the answers to the item queries, and a note of the
// bids, for as long as the client holds on.
struct MarketWorld {
    std::mutex mutex;
    std::vector<std::vector<uint8_t>> bids;  // CMSG_AUCTION_PLACE_BID bodies
    uint32_t trade_agreed = 0;               // CMSG_BEGIN_TRADE messages
    std::vector<uint32_t> item_queries;      // the entries asked for, in arrival order

    bool serve(WorldPeer& s, scene::WorldLink& link) {
        if (!::road_test::enter_world(s, ::road_test::own_character())) return false;
        {
            std::lock_guard lock(link.mutex);
            s.send(0x236, fx::Out{}.u32(0).vec3(kAnnX, kAnnY, kAnnZ).f32(0.0f).bytes);
            fx::MovementPart ann = ::road_test::living_at(kAnnX, kAnnY);
            ann.living.z = kAnnZ;
            fx::UpdateObject update;
            update.create(kMe, 4, ann, ::road_test::own_unit_fields(kMe, {{34, 20}, {35, 2}, {36, 2 | (1u << 8)}}));
            s.send(0x0A9, update.body());
            link.peer = &s;
        }
        while (true) {
            auto [op, body] = s.read();
            if (op >= 0xFFFE) break;
            std::lock_guard lock(link.mutex);
            if (op == scene::kItemQueryOpcode) {
                const uint32_t entry = scene::body_u32(body).value_or(0);
                std::lock_guard notes(mutex);
                item_queries.push_back(entry);
                s.send(fx::kItemQueryResponseOpcode,
                       known_item(entry) ? fx::item_answer(answer_of(entry)) : fx::unknown_item_answer(entry));
            }
            std::lock_guard notes(mutex);
            if (op == kAuctionPlaceBid) bids.push_back(body);
            if (op == kBeginTrade) ++trade_agreed;
        }
        return true;
    }
};

engine::Result<void> write_home(const fs::path& home) { return inst::write_market_addon(home / "AddOns"); }

std::vector<fs::path> screenshots(const fs::path& home) {
    std::vector<fs::path> out;
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(home / "Screenshots", ec))
        if (entry.is_regular_file() && entry.file_size() > 0) out.push_back(entry.path());
    return out;
}

TEST(MarketDone, TheTradeAuctionAndMailWindowsShowTheServersAnswersABidReachesItAndTheViewVerbsMoveTheClient) {
    const bool update = golden::update_requested();  // before the client's environment replaces the process's
    MarketWorld world_side;
    scene::AddonClient c({.tag = "market-done",
                          .width = kW,
                          .height = kH,
                          .write_home = write_home,
                          .world_side = [&](WorldPeer& s, scene::WorldLink& link) { return world_side.serve(s, link); }});
    if (const auto failed = c.start()) FAIL() << *failed;
    if (const auto failed = c.enter_and_land({kAnnX, kAnnY, kAnnZ})) FAIL() << *failed;
    EXPECT_EQ(c.eval("return IsAddOnLoaded('FixtureMarket') and 'loaded' or 'not loaded'"), "loaded");

    // The other trader, the auctioneer and the mailbox beside her, on her ground.
    const auto feet = c.feet(kMe);
    ASSERT_TRUE(feet);
    const auto beside = [&](float dx, float dy, bool living) {
        fx::MovementPart at = living ? ::road_test::living_at(kAnnX + dx, kAnnY + dy) : ::road_test::still_at(kAnnX + dx, kAnnY + dy);
        at.living.z = feet->y;
        return at;
    };
    c.servers.link.send(0x0A9, fx::UpdateObject{}
                                   .create(kTrader, 4, beside(0, 3, true),
                                           {{0, uint32_t(kTrader)}, {2, 0x19}, {4, ::road_test::kScaleOne}, {22, 100}, {28, 100},
                                            {34, 20}, {35, 2}, {131, 49}})
                                   .create(kAuctioneer, 3, beside(2, 0, false),
                                           ::road_test::creature_fields(kAuctioneer, inst::kWolfDisplay,
                                                                        {{3, kAuctioneerEntry}, {34, 30}, {35, 2}, {147, 0x1000}}))
                                   .create(kMailbox, 5, beside(0, -2, false),
                                           {{0, uint32_t(kMailbox)}, {1, uint32_t(kMailbox >> 32)}, {2, 0x21}, {3, kMailboxEntry},
                                            {4, ::road_test::kScaleOne}, {8, inst::kCrateGameObjectDisplay}, {14, 1}, {21, 19}})
                                   .body());
    ASSERT_TRUE(c.frames_until([&] { return c.feet(kTrader) && c.feet(kAuctioneer) && c.feet(kMailbox); }, 30s))
        << "the trader, the auctioneer or the mailbox never arrived";

    // The trader asks; the client agrees on its own.
    c.servers.link.send(kTradeStatus, fx::Out{}.u32(kBeginTradeStatus).u64(kTrader).bytes);
    ASSERT_TRUE(c.frames_until([&] {
        std::lock_guard lock(world_side.mutex);
        return world_side.trade_agreed > 0;
    }, 20s)) << "the client never agreed to the trade";
    // The auctioneer greets her; she uses the mailbox (the test uses it in place of the right
    // click on it).
    c.servers.link.send(kAuctionHello, fx::Out{}.u64(kAuctioneer).u32(1).bytes);
    c.w().res_mut<ui_mail::MailOpen>()->click(kMailbox);

    // The trade opens (the player's window, then the other trader's), the auction list and the
    // inbox arrive.
    c.servers.link.send(kTradeStatus, fx::Out{}.u32(kOpenWindowStatus).bytes);
    c.servers.link.send(fx::kTradeStatusExtendedOpcode, fx::trade_status_extended(false, 250, {{.slot = 0, .entry = kLinen, .count = 4}}));
    c.servers.link.send(fx::kTradeStatusExtendedOpcode,
                        fx::trade_status_extended(true, 1200, {{.slot = 0, .entry = kCharm}, {.slot = 1, .entry = kCandle, .count = 3}}));
    c.servers.link.send(fx::kAuctionListResultOpcode,
                        fx::auction_list_result({{.id = kFirstAuction, .entry = kCompass, .owner = kTrader, .start_bid = 400,
                                                  .min_outbid = 25, .buyout = 900, .time_left_ms = 90 * 60'000},
                                                 {.id = kSecondAuction, .entry = kCandle, .count = 10, .owner = kTrader,
                                                  .start_bid = 60, .min_outbid = 5, .buyout = 150, .time_left_ms = 600 * 60'000}},
                                                11));
    c.servers.link.send(fx::kMailListResultOpcode,
                        fx::mail_list_result({{.id = 501, .sender = kTrader, .subject = "Your share of the hunt", .item_entry = kMap,
                                               .item_stack = 1, .money = 300},
                                              {.id = 502, .sender = kTrader, .subject = "Rent is due", .cod = 0}}));
    ASSERT_TRUE(c.frames_until([&] {
        return c.eval("return (GetTradePlayerItemInfo(1) and GetTradeTargetItemInfo(1) and GetTradeTargetItemInfo(2)"
                      " and GetAuctionItemInfo('list', 1) and GetAuctionItemInfo('list', 2) and GetInboxItem(1)"
                      " and GetInboxNumItems() == 2) and 'named' or 'waiting'") == "named";
    }, 60s)) << "the trade, auction and mail windows never showed the named items";
    {
        std::lock_guard lock(world_side.mutex);
        std::vector<uint32_t> asked = world_side.item_queries;
        std::ranges::sort(asked);
        EXPECT_EQ(asked, (std::vector<uint32_t>{kLinen, kCharm, kCandle, kCompass, kMap})) << "each item is asked for once";
    }

    EXPECT_EQ(c.run(scene::kSteadyBackdrop), "");
    EXPECT_EQ(c.run("FixtureMarket_Refresh()"), "");
    c.frames(2);
    EXPECT_EQ(c.eval("return FixtureMarket_Lines()"),
              "trade money 250 1200\n"
              "trade player 1 Dusk Linen 4\n"
              "trade target 1 Amber Charm 1 3\n"
              "trade target 2 Tallow Candle 3 1\n"
              "auction 2 of 11\n"
              "auction 1 Gilded Compass 1 2 400 900 0\n"
              "auction 2 Tallow Candle 10 1 60 150 0\n"
              "mail 2\n"
              "mail 1 Your share of the hunt 300 0 Harbour Map 1\n"
              "mail 2 Rent is due 0 0 - 0");
    EXPECT_EQ(c.eval("return GetAuctionItemTimeLeft('list', 1) .. ' ' .. GetAuctionItemTimeLeft('list', 2)"), "2 4");
    EXPECT_EQ(c.vm()->take_errors(), std::vector<std::string>{});
    const auto picture = c.shoot();

    // A bid on the first row goes out with that row's auction.
    EXPECT_EQ(c.run("PlaceAuctionBid('list', 1, 450)"), "");
    ASSERT_TRUE(c.frames_until([&] {
        std::lock_guard lock(world_side.mutex);
        return !world_side.bids.empty();
    }, 20s)) << "the server never received the bid";
    {
        std::lock_guard lock(world_side.mutex);
        ASSERT_EQ(world_side.bids.size(), 1u);
        EXPECT_EQ(world_side.bids[0], fx::Out{}.u64(kAuctioneer).u32(kFirstAuction).u32(450).bytes);
    }

    // SetView(4) and SetView(2) move the landed camera to the fourth view's pose and back.
    const auto camera_at = [&](uint8_t slot) {
        const auto* views = c.w().res<cv::CameraViews>();
        const auto* control = c.w().res<quarnel_app::player::camera::CameraControl>();
        if (!views || !control) return std::string("no camera");
        const cv::ViewPose& pose = views->poses[slot];
        std::optional<float> pitch;
        for (auto [cam] : c.w().query<const quarnel_app::player::FlyCam&>()) pitch = cam.pitch;
        const bool posed = views->current == slot && control->zoom_target == pose.distance && pitch &&
                           std::abs(*pitch - std::clamp(pose.pitch, -quarnel_app::player::camera::kPitchLimit,
                                                        quarnel_app::player::camera::kPitchLimit)) < 1e-4f;
        return fmt::format("view {} zoom {}", views->current, control->zoom_target) + (posed ? " (the pose)" : " (not the pose)");
    };
    ASSERT_EQ(c.w().res<cv::CameraViews>()->current, 1);
    EXPECT_EQ(c.run("SetView(4)"), "");
    c.frames(2);
    EXPECT_EQ(camera_at(3), "view 3 zoom 13.88 (the pose)");
    EXPECT_EQ(c.run("SetView(2)"), "");
    c.frames(2);
    EXPECT_EQ(camera_at(1), "view 1 zoom 5.55 (the pose)");

    // SetFarclip(500) reaches the renderer's far clip.
    ASSERT_NE(c.w().res<quarnel_world::view::ViewDistance>(), nullptr);
    EXPECT_NE(c.w().res<quarnel_world::view::ViewDistance>()->far_clip, 500.0f);
    EXPECT_EQ(c.run("SetFarclip(500)"), "");
    c.frames(2);
    EXPECT_EQ(c.w().res<quarnel_world::view::ViewDistance>()->far_clip, 500.0f);

    // Screenshot() writes one picture into the per-user Screenshots folder.
    EXPECT_EQ(screenshots(c.home()), std::vector<fs::path>{});
    EXPECT_EQ(c.run("Screenshot()"), "");
    EXPECT_TRUE(c.frames_until([&] { return !screenshots(c.home()).empty(); }, 20s)) << "no screenshot was written";
    const auto written = screenshots(c.home());
    ASSERT_EQ(written.size(), 1u);
    EXPECT_EQ(written[0].extension(), ".png");
    EXPECT_EQ(c.vm()->take_errors(), std::vector<std::string>{});

    ASSERT_TRUE(picture) << "no picture";
    golden::match_golden(*picture, "trade_auction_mail_640x360.png", update, ui_scene::golden_dir("ui_market"));
}

}  // namespace
}  // namespace quarnel_app::ui_market::done_test

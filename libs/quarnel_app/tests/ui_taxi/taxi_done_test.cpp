// The flight master end to end: the headless client with the whole game group over the generated
// fixture installation (its flight network, and the fixture map's flight-map rectangle in an archive
// of the scene's own) and a per-user folder whose AddOns folder holds FixtureTaxi, a listener of the
// flight map's events.
//
// The client logs in through the loopback logon and world servers and enters the world as Ann,
// standing at the Hollow Roost. A flight master arrives beside her and the server shows its map:
// "TAXIMAP_OPENED" fires with the three flight points, the roost as the current one. Picking the pond
// landing reaches the server as a direct flight request; picking the far hill, which only the pond
// landing leads to, as an express request naming all three points with the summed price. The
// server's success answer closes the window: "TAXIMAP_CLOSED" fires.
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <mutex>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <fmt/format.h>
#include <gtest/gtest.h>

#include "engine/core/error.hpp"
#include "quarnel_app/tests/addon_client.hpp"
#include "quarnel_app/tests/screens/road_world.hpp"
#include "tests/fixtures/installation/installation.hpp"
#include "tests/fixtures/installation/taxi_addon.hpp"
#include "tests/fixtures/installation/taxi_tables.hpp"
#include "tests/fixtures/world_packets.hpp"

namespace quarnel_app::ui_taxi::done_test {
namespace {

namespace fs = std::filesystem;
namespace fx = quarnel_fixtures::world;
namespace inst = quarnel_fixtures::installation;
namespace scene = quarnel_app::testing::addon_scene;
using namespace std::chrono_literals;
using scene::lines_of;
using scene::WorldPeer;
using Message = std::pair<uint16_t, std::vector<uint8_t>>;

constexpr uint64_t kMe = ::road_test::kMe;
// Above the roost's ground: she falls onto it.
constexpr float kAnnX = inst::kTaxiNodes[0].x, kAnnY = inst::kTaxiNodes[0].y, kAnnZ = 40;
constexpr uint32_t kPlayerTemplate = 2;

constexpr uint32_t kMasterEntry = 1180;
constexpr uint64_t kMaster = 0xF130000000000000ull | (uint64_t(kMasterEntry) << 24) | 9;
constexpr uint32_t kFlightMasterFlag = 0x8;

constexpr uint16_t kShowTaxiNodesOpcode = 0x1A9;       // SMSG_SHOWTAXINODES: show, master, node, mask
constexpr uint16_t kActivateTaxiReplyOpcode = 0x1AE;   // SMSG_ACTIVATETAXIREPLY: result
constexpr uint16_t kActivateTaxiOpcode = 0x1AD;        // CMSG_ACTIVATETAXI: master, from, to
constexpr uint16_t kActivateTaxiExpressOpcode = 0x312; // CMSG_ACTIVATETAXIEXPRESS: master, cost, count, nodes

// The world server after the login: Ann at the roost, the flight master's name, and the flight
// requests in arrival order.
struct FlightWorld {
    std::mutex mutex;
    std::vector<Message> sent;

    void answer(WorldPeer& s, uint16_t op, const std::vector<uint8_t>& body) {
        if (op == fx::kNameQueryOpcode && scene::body_u32(body) == uint32_t(kMe))
            s.send(fx::kNameQueryResponseOpcode, fx::name_answer({.guid = kMe, .name = "Ann"}));
        if (op == fx::kCreatureQueryOpcode)
            s.send(fx::kCreatureQueryResponseOpcode,
                   fx::creature_answer({.entry = scene::body_u32(body).value_or(0), .name = "Gryph Keeper Tolla",
                                        .type = 7, .display = inst::kWolfDisplay}));
        std::lock_guard lock(mutex);
        if (op == kActivateTaxiOpcode || op == kActivateTaxiExpressOpcode) sent.emplace_back(op, body);
    }

    bool serve(WorldPeer& s, scene::WorldLink& link) {
        const ::road_test::UnitFields fields{{34, 20}, {35, kPlayerTemplate}, {36, 2 | (1u << 8)}};
        if (!scene::enter_as_own_character(s, link, {kAnnX, kAnnY, kAnnZ}, fields)) return false;
        scene::read_until_closed(s, link, [&](uint16_t op, const std::vector<uint8_t>& body) { answer(s, op, body); });
        return true;
    }

    std::vector<Message> taken() {
        std::lock_guard lock(mutex);
        return sent;
    }
};

engine::Result<void> write_home(const fs::path& home) { return inst::write_taxi_addon(home / "AddOns"); }

TEST(TaxiDone, TheFlightMastersMapOpensAndThePicksReachTheServer) {
    FlightWorld world_side;
    std::vector<std::string> heard;
    scene::AddonClient c({.tag = "taxi-done",
                          .write_home = write_home,
                          .world_side = [&](WorldPeer& s, scene::WorldLink& link) { return world_side.serve(s, link); },
                          .write_data = [](const fs::path& data) { return inst::write_taxi_continent_archive(data); }});
    const auto hear = [&](std::string_view line, std::chrono::milliseconds limit = 20s) {
        const size_t from = heard.size();
        return c.frames_until([&] {
            for (auto& now : lines_of(c.eval("return FixtureTaxi_Events()"))) heard.push_back(std::move(now));
            for (size_t k = from; k < heard.size(); ++k)
                if (heard[k] == line) return true;
            return false;
        }, limit);
    };
    const auto heard_text = [&] {
        std::string out;
        for (const auto& line : heard) out += line + "\n";
        return out;
    };
    if (const auto failed = c.open_scene({kAnnX, kAnnY, kAnnZ}, {inst::kTaxiAddon})) FAIL() << *failed;
    c.frames(10);

    // The flight master comes to stand 2 yards ahead of her and the server shows its map.
    fx::MovementPart at = ::road_test::still_at(kAnnX + 2, kAnnY);
    at.living.z = c.feet(kMe)->y;
    c.servers.link.send(0x0A9, fx::UpdateObject{}
                                   .create(kMaster, 3, at,
                                           ::road_test::creature_fields(kMaster, inst::kWolfDisplay,
                                                                        {{3, kMasterEntry}, {34, 30}, {35, kPlayerTemplate},
                                                                         {147, kFlightMasterFlag}}))
                                   .body());
    ASSERT_TRUE(c.frames_until([&] { return c.feet(kMaster).has_value(); }, 30s)) << "the flight master never arrived";
    fx::Out shown;
    shown.u32(1).u64(kMaster).u32(inst::kRoostNode);
    shown.u32((1u << (inst::kRoostNode - 1)) | (1u << (inst::kPondNode - 1)) | (1u << (inst::kHillNode - 1)));
    for (int word = 1; word < 8; ++word) shown.u32(0);
    c.servers.link.send(kShowTaxiNodesOpcode, shown.bytes);
    ASSERT_TRUE(hear("TAXIMAP_OPENED 3")) << heard_text();
    EXPECT_EQ(c.eval("return TaxiNodeGetType(FixtureTaxi_Node('Hollow Roost'))"), "CURRENT");
    EXPECT_EQ(c.eval("return TaxiNodeGetType(FixtureTaxi_Node('Far Hill'))"), "REACHABLE");
    EXPECT_EQ(c.eval("return GetNumRoutes(FixtureTaxi_Node('Far Hill'))"), "2");

    // The pond landing is a path straight from the roost; the far hill only over the pond.
    EXPECT_EQ(c.run("TakeTaxiNode(FixtureTaxi_Node('Pond Landing'))"), "");
    ASSERT_TRUE(c.frames_until([&] { return !world_side.taken().empty(); }, 20s)) << "the request never reached the server";
    EXPECT_EQ(world_side.taken(), (std::vector<Message>{
                                      {kActivateTaxiOpcode, fx::Out{}.u64(kMaster).u32(inst::kRoostNode).u32(inst::kPondNode).bytes}}));
    EXPECT_EQ(c.run("TakeTaxiNode(FixtureTaxi_Node('Far Hill'))"), "");
    ASSERT_TRUE(c.frames_until([&] { return world_side.taken().size() >= 2; }, 20s)) << "the express request never came";
    const uint32_t total = inst::kTaxiPaths[0][3] + inst::kTaxiPaths[1][3];
    EXPECT_EQ(world_side.taken().back(),
              (Message{kActivateTaxiExpressOpcode, fx::Out{}
                                                       .u64(kMaster)
                                                       .u32(total)
                                                       .u32(3)
                                                       .u32(inst::kRoostNode)
                                                       .u32(inst::kPondNode)
                                                       .u32(inst::kHillNode)
                                                       .bytes}));

    // The server's success answer closes the window.
    c.servers.link.send(kActivateTaxiReplyOpcode, fx::Out{}.u32(0).bytes);
    ASSERT_TRUE(hear("TAXIMAP_CLOSED")) << heard_text();
    EXPECT_EQ(c.eval("return NumTaxiNodes()"), "0");
    EXPECT_EQ(c.vm()->take_errors(), std::vector<std::string>{});
}

}  // namespace
}  // namespace quarnel_app::ui_taxi::done_test

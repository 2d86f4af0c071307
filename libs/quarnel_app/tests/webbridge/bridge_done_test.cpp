// The automation bridge end to end: the whole headless client over the generated fixture
// installation and a per-user folder whose AddOns folder holds BridgeWalk, an addon whose one key
// binding command, MOVEFORWARD, walks the player while it is down.
//
// The client logs in through the loopback logon and world servers and enters the world as Ann, with
// the trace file on for the "bridge" channel. The test then attaches a page in process, as a
// transport would, and queues through it a hold of "MOVEFORWARD" and a Lua request. The hold walks
// Ann (the server hears the movement start and her feet leave their place) without any key of the
// keyboard; the request's reply is a "lua" line of the bridge trace. Releasing the command stops
// her. Held once more, she walks until the page goes: the bridge detaches, lets go of the hold and
// writes nothing more.
#include <algorithm>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <iterator>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include <fmt/format.h>
#include <fmt/ranges.h>
#include <glm/geometric.hpp>
#include <gtest/gtest.h>

#include "engine/core/env.hpp"
#include "engine/core/error.hpp"
#include "quarnel_app/tests/addon_client.hpp"
#include "quarnel_app/tests/screens/road_world.hpp"
#include "quarnel_app/tests/session/temp_dir.hpp"
#include "quarnel_app/tools/webbridge/bridge.hpp"
#include "quarnel_app/tools/webbridge/plugin.hpp"
#include "quarnel_assets/trace.hpp"
#include "tests/fixtures/installation/interface_files.hpp"
#include "tests/fixtures/world_packets.hpp"

namespace quarnel_app::webbridge::done_test {
namespace {

namespace fs = std::filesystem;
namespace fx = quarnel_fixtures::world;
namespace scene = quarnel_app::testing::addon_scene;
using namespace std::chrono_literals;
using quarnel_protocol::testing::WorldPeer;

constexpr uint64_t kMe = ::road_test::kMe;
constexpr float kAnnX = -266, kAnnY = -300, kAnnZ = 40;  // above the ground: she falls onto it
constexpr uint16_t kMoveStartForward = 0x0B5, kMoveStop = 0x0B7;

constexpr std::string_view kWalkToc = R"toc(## Interface: 11200
## Title: Bridge Walk
## Notes: One binding command that walks forward while it is down.
BridgeWalk.lua
)toc";
constexpr std::string_view kWalkLua = R"lua(BINDING_HEADER_BRIDGEWALK = "Bridge Walk";
BINDING_NAME_MOVEFORWARD = "Move Forward";
)lua";
constexpr std::string_view kWalkBindings = R"xml(<Bindings>
  <Binding name="MOVEFORWARD" runOnUp="true" header="BRIDGEWALK">
    if ( keystate == "down" ) then
      MoveForwardStart();
    else
      MoveForwardStop();
    end
  </Binding>
</Bindings>
)xml";

std::vector<uint8_t> bytes_of(std::string_view text) { return {text.begin(), text.end()}; }

engine::Result<void> write_home(const fs::path& home) {
    return quarnel_fixtures::installation::write_files_under(home / "AddOns",
                                                              {{"BridgeWalk\\BridgeWalk.toc", bytes_of(kWalkToc)},
                                                               {"BridgeWalk\\BridgeWalk.lua", bytes_of(kWalkLua)},
                                                               {"BridgeWalk\\Bindings.xml", bytes_of(kWalkBindings)}});
}

// The world server after the login: Ann, the answer to her name query, and a note of the movement
// messages (under the link's lock).
struct WalkWorld {
    std::vector<uint16_t> moves;

    bool serve(WorldPeer& s, scene::WorldLink& link) {
        if (!scene::enter_as_own_character(s, link, {kAnnX, kAnnY, kAnnZ})) return false;
        const scene::QueryAnswers answers{.self = fx::NameAnswer{.guid = kMe, .name = "Ann"}, .creature = {}, .item = {}};
        scene::read_until_closed(s, link, [&](uint16_t op, const std::vector<uint8_t>& body) {
            if (answers.answer(s, op, body)) return;
            if (op >= 0x0B5 && op <= 0x0EE) moves.push_back(op);
        });
        return true;
    }
};

// The trace file's lines of the "bridge" channel, without their time stamps.
std::vector<std::string> bridge_lines(const fs::path& trace) {
    std::vector<std::string> out;
    for (const std::string& line : scene::lines_of(quarnel_app_test::slurp(trace))) {
        const size_t at = line.find(" bridge ");
        if (at != std::string::npos) out.push_back(line.substr(at + 8));
    }
    return out;
}

TEST(BridgeDone, AHeldCommandWalksThePlayerAndALuaReplyReachesTheTrace) {
    WalkWorld world_side;
    scene::AddonClient c({.tag = "bridge-done",
                          .write_home = write_home,
                          .world_side = [&world_side](WorldPeer& s, scene::WorldLink& link) { return world_side.serve(s, link); }});
    const fs::path trace = c.home() / "bridge.trace";
    engine::env::put("QUARNEL_MOVE_TRACE", trace.string());
    engine::env::put("QUARNEL_MOVE_TRACE_TAGS", "bridge");
    quarnel_assets::trace::reset_for_tests();
    struct TraceOff {
        ~TraceOff() { quarnel_assets::trace::reset_for_tests(); }
    } trace_off;
    // Added as the start-up sequence adds it, after the game's plug-ins.
    c.app.add_plugin(WebBridgePlugin{});

    if (const auto failed = c.open_scene({kAnnX, kAnnY, kAnnZ}, {"BridgeWalk"})) FAIL() << *failed;
    ASSERT_NE(c.w().res<BridgeInput>(), nullptr) << "the bridge is not built";
    const auto heard = [&](uint16_t opcode) {
        std::lock_guard lock(c.servers.link.mutex);
        return size_t(std::ranges::count(world_side.moves, opcode));
    };
    const auto moved = [&](uint16_t opcode) { return heard(opcode) > 0; };
    ASSERT_FALSE(moved(kMoveStartForward)) << "Ann walked before the bridge asked her to";
    EXPECT_EQ(bridge_lines(trace), std::vector<std::string>{}) << "the bridge spoke while nothing was attached";

    // Attached: the page holds the command and asks the interface a question.
    const glm::vec3 before = *c.feet(kMe);
    Page page;
    page.inbound.held = {"MOVEFORWARD"};
    page.inbound.lua = {{7, "return 1 + 1, 'a'"}};
    c.w().insert_resource(std::move(page));
    ASSERT_TRUE(c.frames_until([&] { return moved(kMoveStartForward); }, 20s))
        << "the server never received the movement start";
    c.frames(10);
    EXPECT_GT(glm::distance(*c.feet(kMe), before), 0.5f) << "Ann did not walk";
    EXPECT_EQ(c.w().res<BridgeMemo>()->attached, true);

    const std::string reply = R"(lua Map([("id", Num(7.0)), ("ok", Bool(true)), ("values", List([Num(2.0), Str("a")]))]))";
    std::vector<std::string> lines;
    ASSERT_TRUE(c.frames_until([&] {
        lines = bridge_lines(trace);
        return std::ranges::find(lines, reply) != lines.end();
    }, 10s)) << "the bridge trace has no reply to the request; it reads:\n"
             << fmt::format("{}", fmt::join(lines, "\n"));
    EXPECT_EQ(std::ranges::count(lines, reply), 1) << "one request, one reply";

    // Released through the page: she stops.
    {
        auto* attached = c.w().res_mut<Page>();
        ASSERT_NE(attached, nullptr);
        attached->inbound.held.clear();
        attached->inbound.release = {"MOVEFORWARD"};
    }
    ASSERT_TRUE(c.frames_until([&] { return moved(kMoveStop); }, 20s)) << "the server never received the stop";

    // Held again, then the page goes while she walks: the bridge detaches, which lets go of every
    // synthetic hold, so she stops; a request queued now is answered to nobody.
    c.w().res_mut<Page>()->inbound.held = {"MOVEFORWARD"};
    ASSERT_TRUE(c.frames_until([&] { return heard(kMoveStartForward) == 2; }, 20s)) << "the second hold did not walk her";
    const size_t stops = heard(kMoveStop);
    c.w().remove_resource<Page>();
    EXPECT_TRUE(c.frames_until([&] { return heard(kMoveStop) > stops; }, 20s)) << "the detach left her walking";
    EXPECT_EQ(c.w().res<BridgeMemo>()->attached, false);
    EXPECT_TRUE(c.w().res<BridgeInput>()->held.empty());
    const size_t said = bridge_lines(trace).size();
    c.w().res_mut<BridgeInput>()->lua.emplace_back(8, "return 3");
    c.frames(3);
    EXPECT_EQ(bridge_lines(trace).size(), said) << "the detached bridge still wrote to the trace";
    EXPECT_EQ(c.vm()->take_errors(), std::vector<std::string>{});
}

}  // namespace
}  // namespace quarnel_app::webbridge::done_test

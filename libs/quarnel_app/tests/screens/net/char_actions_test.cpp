// The character screen's create and delete requests over loopback: the network plug-in writes them
// as the world server's messages, hands their answers back as action results and, after a success,
// the character list the server holds now. The world side is the roster server, which refuses on
// demand.
#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <string>
#include <vector>

#include "engine/app/app.hpp"
#include "engine/app/app_exit.hpp"
#include "quarnel_app/session/net/messages.hpp"
#include "quarnel_app/session/net/plugin.hpp"
#include "quarnel_app/tests/screens/road_world.hpp"
#include "quarnel_protocol/tests/fake_servers.hpp"
#include "tests/fixtures/world_packets.hpp"

namespace screens_net_char_actions_test_file {

namespace {

using namespace quarnel_app::net;
namespace fx = quarnel_fixtures::world;
using quarnel_protocol::testing::RosterServer;

// The network plug-in alone against the loopback servers; the realm "Test" is picked when the list
// comes, and every character list and action result is kept in arrival order.
struct CharActions {
    RosterServer roster{{{.guid = 0x10, .name = "Ann", .race = 2}, {.guid = 0x11, .name = "Bea", .race = 1}}};
    road_test::LoopbackServers servers{[this](road_test::LoopbackServers::Peer& peer) {
        quarnel_protocol::testing::WorldPeer s{peer, servers.key.get(), {}, {}};
        (void)roster.serve(s);
        return false;
    }};
    engine::App app;
    // One entry per message: a list's names, or the result as "kind:code".
    std::vector<std::vector<std::string>> arrivals;

    CharActions() {
        app.add_plugin(NetPlugin(true, road_test::short_timeouts()));
        app.add_systems(engine::Last,
                        engine::system("collect", [this](engine::MessageReader<RealmListMessage> realms,
                                                         engine::MessageReader<CharListMessage> lists,
                                                         engine::MessageReader<CharActionResultMessage> results,
                                                         engine::ResMut<RealmChoice> choice) {
                            if (realms.next()) (void)choice->tx.send(RealmRequest{RealmRequest::Kind::Name, "Test"});
                            for (const auto* l : lists.read()) {
                                std::vector<std::string> names;
                                for (const auto& c : l->list.characters) names.push_back(c.name);
                                arrivals.push_back(std::move(names));
                            }
                            for (const auto* r : results.read())
                                arrivals.push_back({fmt::format("{}:{:#04x}", r->result.action, r->result.result)});
                        }));
        app.update();
    }
    ~CharActions() {
        app.world().write(engine::AppExit::success());
        app.update();
    }
    void send(CharRequest request) { (void)app.world().res_mut<CharPick>()->tx.send(std::move(request)); }
    // Frames until `n` messages have arrived.
    bool arrived(size_t n) { return road_test::frames_until(app, [&] { return arrivals.size() >= n; }, std::chrono::seconds(10)); }
};

CharRequest create(std::string name, uint8_t race, uint8_t class_, uint8_t gender) {
    CharRequest r{CharRequest::Kind::Create, 0, {}};
    r.create = {std::move(name), race, class_, gender, 4, 3, 2, 1, 6};
    return r;
}

TEST(CharActions, CreateAndDeleteAnswersComeBackAndSuccessesBringTheNewList) {
    CharActions t;
    ASSERT_TRUE(t.servers.world.ok() && t.servers.logon.ok());
    road_test::log_in(t.app.world(), t.servers);
    ASSERT_TRUE(t.arrived(1));
    using Names = std::vector<std::string>;
    EXPECT_EQ(t.arrivals.back(), (Names{"Ann", "Bea"}));

    // A refusal answers alone; the roster stays.
    t.roster.refuse_creates(0x31);
    t.send(create("Cid", 2, 1, 0));
    ASSERT_TRUE(t.arrived(2));
    EXPECT_EQ(t.arrivals.back(), (Names{"0:0x31"}));

    // A success: the list again, with the new character, then the answer.
    t.roster.refuse_creates(std::nullopt);
    t.send(create("Dora", 6, 11, 1));
    ASSERT_TRUE(t.arrived(4));
    EXPECT_EQ(t.arrivals[2], (Names{"Ann", "Bea", "Dora"}));
    EXPECT_EQ(t.arrivals[3], (Names{"0:0x2e"}));
    const auto creates = t.roster.creates();
    ASSERT_EQ(creates.size(), 2u);
    EXPECT_EQ(creates[1], (fx::CharCreateFields{"Dora", 6, 11, 1, {4, 3, 2, 1, 6}, 0}))
        << "class before gender, the five look bytes in order, a zero outfit";

    t.roster.refuse_deletes(0x3A);
    t.send(CharRequest{CharRequest::Kind::Delete, 0x10, {}});
    ASSERT_TRUE(t.arrived(5));
    EXPECT_EQ(t.arrivals.back(), (Names{"1:0x3a"}));

    t.roster.refuse_deletes(std::nullopt);
    t.send(CharRequest{CharRequest::Kind::Delete, 0x10, {}});
    ASSERT_TRUE(t.arrived(7));
    EXPECT_EQ(t.arrivals[5], (Names{"Bea", "Dora"}));
    EXPECT_EQ(t.arrivals[6], (Names{"1:0x39"}));
    EXPECT_EQ(t.roster.deletes(), (std::vector<uint64_t>{0x10, 0x10}));

    // The session is still parked at the list: a login goes through.
    t.send(CharRequest{CharRequest::Kind::Login, t.roster.roster().back().guid, {}});
    ASSERT_TRUE(road_test::frames_until(t.app, [&] { return t.roster.login().has_value(); }, std::chrono::seconds(10)));
    EXPECT_EQ(t.roster.login(), t.roster.roster().back().guid);
}

}  // namespace
}  // namespace screens_net_char_actions_test_file

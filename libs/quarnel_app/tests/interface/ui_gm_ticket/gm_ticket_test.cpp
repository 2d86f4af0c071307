// The help system over a real script host: ticket answers and status reports become the interface's
// events, confirmed writes and GM updates read the ticket back, the interface's requests and Stuck
// calls become client messages, and a new interpreter is told everything again.
#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <utility>
#include <vector>

#include "engine/app/app.hpp"
#include "engine/core/channel.hpp"
#include "engine/ecs/world.hpp"
#include "quarnel_app/session/net/handlers/registry.hpp"
#include "quarnel_app/session/net/io/command.hpp"
#include "quarnel_app/session/net/io/writer.hpp"
#include "quarnel_app/game/player/player.hpp"
#include "quarnel_app/tests/game/named_systems.hpp"
#include "quarnel_app/tests/game/sent_commands.hpp"
#include "quarnel_app/tests/game/world_calls.hpp"
#include "quarnel_app/interface/ui_gm_ticket/feed.hpp"
#include "quarnel_app/interface/ui_gm_ticket/plugin.hpp"
#include "quarnel_app/interface/ui_gm_ticket/state.hpp"
#include "quarnel_app/session/ui_script/installed_host.hpp"
#include "quarnel_protocol/events/events.hpp"
#include "quarnel_protocol/messages/records.hpp"
#include "quarnel_protocol/messages/social.hpp"
#include "quarnel_ui/script.hpp"
#include "quarnel_ui/script/types.hpp"
#include "quarnel_world/terrain/state.hpp"

namespace interface_ui_gm_ticket_gm_ticket_test_file {

namespace {

namespace qnet = ::quarnel_app::net;
namespace gm = quarnel_app::ui_gm_ticket;
namespace ev = quarnel_protocol::events;
namespace msg = quarnel_protocol::messages;
using K = ev::SessionEventKind;
using Kind = qnet::ClientCommandKind;
using quarnel_ui::script::types::ScriptValue;

struct TicketApp {
    engine::App app;
    engine::World& w = app.world();
    std::pair<engine::Sender<qnet::ClientCommand>, engine::Receiver<qnet::ClientCommand>> channel =
        engine::unbounded<qnet::ClientCommand>();
    quarnel_app::testing::NamedSystems systems{w};

    TicketApp() {
        app.add_plugin(gm::UiGmTicketPlugin{});
        w.insert_resource(qnet::NetCommands{channel.first});
        new_interface();
    }
    void new_interface() {
        auto vm = quarnel_ui::script::UiScript::create();
        ASSERT_TRUE(vm.has_value());
        quarnel_app::ui_script::install_vm(w, std::move(*vm));
        ui().set_event_tap(true);
    }
    quarnel_ui::script::UiScript& ui() { return *quarnel_app::ui_script::installed_vm(w); }
    template <auto F>
    void run(const char* name) {
        systems.run<F>(name);
    }
    void feed() { run<&gm::feed_gm_ticket>("feed"); }
    void drain() { run<&gm::drain_gm_ticket>("drain"); }
    void eval(std::string_view code) { ::quarnel_app::testing::expect_eval(ui(), code); }
    // The first value the code returns, as text; "<none>" without one.
    std::string value(std::string_view code) {
        const auto r = ui().eval(code);
        EXPECT_TRUE(r.has_value()) << (r ? "" : r.error().message);
        return r && !r->empty() ? r->front() : std::string("<none>");
    }
    template <class T>
    void send(K kind, T payload) {
        ::quarnel_app::testing::dispatch_event(w, kind, std::move(payload));
    }
    void send(K kind) {
        std::vector<ev::SessionEvent> v;
        v.emplace_back(kind);
        qnet::handlers::dispatch(w, std::move(v));
    }
    std::vector<std::pair<std::string, std::vector<ScriptValue>>> events() { return ui().take_tapped_events(); }
    std::vector<qnet::ClientCommand> sent() { return app_test::take_sent(channel.second); }
    std::vector<Kind> sent_kinds() { return app_test::take_sent_kinds(channel.second); }
};

msg::social::GmTicket ticket(std::string text, uint8_t category) {
    return {std::move(text), category, {1.5f, 2.5f, 3.5f}, {7, 8}};
}

// Two answers between feed runs fire one UPDATE_TICKET with the second ticket; an answer without a
// ticket fires the single 0; a status report fires UPDATE_GM_STATUS with the status.
TEST(GmTicketFeed, AnswersAndStatusReportsFireOnceWithTheLatestValues) {
    TicketApp t;
    t.feed();
    EXPECT_TRUE(t.events().empty());

    t.send(K::GmTicket, msg::social::GmTicketGetTicket{6, ticket("first", 2)});
    t.send(K::GmTicket, msg::social::GmTicketGetTicket{6, ticket("second", 4)});
    t.send(K::GmTicketSystemStatus, msg::social::GmTicketSystemStatus{1});
    t.feed();
    const auto fired = t.events();
    ASSERT_EQ(fired.size(), 2u);
    EXPECT_EQ(fired[0].first, "UPDATE_GM_STATUS");
    EXPECT_EQ(fired[0].second, (std::vector<ScriptValue>{1}));
    EXPECT_EQ(fired[1].first, "UPDATE_TICKET");
    EXPECT_EQ(fired[1].second, (std::vector<ScriptValue>{4, "second", 1.5, 2.5, 3.5, 7, 8}));
    t.feed();
    EXPECT_TRUE(t.events().empty());

    t.send(K::GmTicket, msg::social::GmTicketGetTicket{10, std::nullopt});
    t.feed();
    const auto none = t.events();
    ASSERT_EQ(none.size(), 1u);
    EXPECT_EQ(none[0].second, (std::vector<ScriptValue>{0}));
}

// A confirmed creation (2) or text change (4) and a GM's update (1) each send one re-read in the
// drain; other result codes and other status updates send nothing.
TEST(GmTicketDrain, ConfirmedWritesAndGmUpdatesReadTheTicketBack) {
    struct Case {
        const char* what;
        K kind;
        uint32_t code;
        size_t rereads;
    };
    const Case cases[] = {
        {"created", K::GmTicketCreated, 2, 1},  {"create refused", K::GmTicketCreated, 3, 0},
        {"updated", K::GmTicketUpdated, 4, 1},  {"update answered 2", K::GmTicketUpdated, 2, 0},
        {"deleted", K::GmTicketDeleted, 9, 0},  {"gm updated", K::GmTicketStatusUpdate, 1, 1},
        {"gm closed", K::GmTicketStatusUpdate, 2, 0}, {"survey", K::GmTicketStatusUpdate, 3, 0},
    };
    for (const Case& c : cases) {
        TicketApp t;
        switch (c.kind) {
            case K::GmTicketCreated: t.send(c.kind, msg::GmTicketCreate{c.code}); break;
            case K::GmTicketUpdated: t.send(c.kind, msg::GmTicketUpdateText{c.code}); break;
            case K::GmTicketDeleted: t.send(c.kind, msg::GmTicketDeleteTicket{c.code}); break;
            default: t.send(c.kind, msg::GmTicketStatusUpdate{c.code}); break;
        }
        t.drain();
        EXPECT_EQ(t.sent_kinds(), std::vector<Kind>(c.rereads, Kind::GmTicketGet)) << c.what;
        t.drain();
        EXPECT_TRUE(t.sent().empty()) << c.what << ": the re-reads are taken once";
    }
    // A creation and a GM update in one frame: two re-reads.
    TicketApp both;
    both.send(K::GmTicketCreated, msg::GmTicketCreate{2});
    both.send(K::GmTicketStatusUpdate, msg::GmTicketStatusUpdate{1});
    both.drain();
    EXPECT_EQ(both.sent_kinds(), (std::vector<Kind>{Kind::GmTicketGet, Kind::GmTicketGet}));
}

// The interface's requests in call order; a ticket filed under a category outside 1 to 10 is
// dropped; a new ticket carries the map and the player's position in the served game's axes, a text
// change only the category and the text; Stuck casts the unstuck spell on oneself.
TEST(GmTicketDrain, RequestsAndStuckCallsBecomeClientMessages) {
    TicketApp t;
    t.w.insert_resource(quarnel_world::terrain::CurrentMap{1});
    quarnel_app::player::Player player;
    player.position = {10.0f, 20.0f, 30.0f};  // engine axes
    t.w.insert_resource(std::move(player));
    t.eval("Stuck() Stuck() Stuck() GetGMTicket() NewGMTicket(0, 'zero') NewGMTicket(11, 'eleven') "
           "NewGMTicket(10, 'help') UpdateGMTicket(3, 'more') GetGMStatus() DeleteGMTicket()");
    t.drain();
    const auto sent = t.sent();
    std::vector<Kind> kinds;
    for (const auto& c : sent) kinds.push_back(c.kind());
    EXPECT_EQ(kinds, (std::vector<Kind>{Kind::CastSpell, Kind::CastSpell, Kind::CastSpell, Kind::GmTicketGet,
                                        Kind::GmTicketCreate, Kind::GmTicketUpdate, Kind::GmTicketSystemStatus,
                                        Kind::GmTicketDelete}));
    ASSERT_EQ(sent.size(), 8u);
    const auto* cast = sent[0].get<Kind::CastSpell>();
    ASSERT_NE(cast, nullptr);
    EXPECT_EQ(std::get<0>(*cast), gm::kStuckSpell);
    EXPECT_FALSE(std::get<1>(*cast).has_value());
    const auto* created = sent[4].get<Kind::GmTicketCreate>();
    ASSERT_NE(created, nullptr);
    EXPECT_EQ(std::get<0>(*created), 10u);
    EXPECT_EQ(std::get<1>(*created), 1u);
    EXPECT_EQ(std::get<2>(*created), (quarnel_protocol::wire::Vector3d{-30.0f, -10.0f, 20.0f}));
    EXPECT_EQ(std::get<3>(*created), "help");
    const auto* updated = sent[5].get<Kind::GmTicketUpdate>();
    ASSERT_NE(updated, nullptr);
    EXPECT_EQ(std::get<0>(*updated), 3u);
    EXPECT_EQ(std::get<1>(*updated), "more");
}

// Without a map or a player a new ticket says map 0 at the origin.
TEST(GmTicketDrain, ANewTicketWithoutMapOrPlayerIsFiledAtTheOrigin) {
    TicketApp t;
    t.eval("NewGMTicket(1, 'lost')");
    t.drain();
    const auto sent = t.sent();
    ASSERT_EQ(sent.size(), 1u);
    const auto* created = sent[0].get<Kind::GmTicketCreate>();
    ASSERT_NE(created, nullptr);
    EXPECT_EQ(std::get<1>(*created), 0u);
    EXPECT_EQ(std::get<2>(*created), (quarnel_protocol::wire::Vector3d{}));
}

// The categories are pushed once per interpreter (looked for every frame until they exist); after a
// reload the categories and both events come again; the session's end forgets the ticket.
TEST(GmTicketFeed, ANewInterpreterIsToldEverythingAgain) {
    TicketApp t;
    t.feed();
    EXPECT_EQ(t.value("local a = GetGMTicketCategories() return a == nil and 'none' or 'some'"), "none");
    t.w.insert_resource(gm::GmTicketCategories{{{1, "Stuck"}, {2, "Guild"}}});
    t.send(K::GmTicket, msg::social::GmTicketGetTicket{6, ticket("help", 1)});
    t.send(K::GmTicketSystemStatus, msg::social::GmTicketSystemStatus{1});
    t.feed();
    EXPECT_EQ(t.value("local a, b, c, d = GetGMTicketCategories() return a .. b .. c .. d"),
              "1Stuck2Guild");
    EXPECT_EQ(t.events().size(), 2u);

    t.new_interface();
    t.feed();
    EXPECT_EQ(t.value("local a, b, c, d = GetGMTicketCategories() return a .. b .. c .. d"), "1Stuck2Guild");
    const auto again = t.events();
    ASSERT_EQ(again.size(), 2u);
    EXPECT_EQ(again[0].first, "UPDATE_GM_STATUS");
    EXPECT_EQ(again[1].first, "UPDATE_TICKET");

    t.send(K::GmTicketCreated, msg::GmTicketCreate{2});
    t.send(K::Disconnected);
    const auto& state = *t.w.res<gm::GmTicketState>();
    EXPECT_FALSE(state.ticket.has_value());
    EXPECT_EQ(state.answers, 0u);
    EXPECT_EQ(state.reasks, 0u);
    EXPECT_EQ(state.status_answers, 0u);
}

}  // namespace
}  // namespace interface_ui_gm_ticket_gm_ticket_test_file

// The social lists' test pieces: the social plug-in over a real interpreter whose fired events are
// written down, a command channel read back, the tutorial messages written, the cached player names
// and the interface strings the lines fill.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/channel.hpp"
#include "quarnel_app/game/area/area_table.hpp"
#include "quarnel_app/session/net/handlers/registry.hpp"
#include "quarnel_app/session/net/io/command.hpp"
#include "quarnel_app/session/net/io/writer.hpp"
#include "quarnel_app/tests/game/recording.hpp"
#include "quarnel_app/tests/interface/ui_unit/unit_app.hpp"
#include "quarnel_app/game/tutorial/event.hpp"
#include "quarnel_app/interface/ui_social/plugin.hpp"
#include "quarnel_app/session/ui_social/state.hpp"
#include "quarnel_protocol/events/events.hpp"
#include "quarnel_ui/script/model.hpp"
#include "quarnel_ui/script/social/state.hpp"

namespace quarnel_app::ui_social::social_app {

namespace qnet = ::quarnel_app::net;
namespace ev = quarnel_protocol::events;
namespace msg = quarnel_protocol::messages::social;

constexpr uint64_t kAnn = 0x11, kBob = 0x12, kCy = 0x13, kDee = 0x14;
constexpr uint32_t kDurotar = 14;

struct SocialApp : ui_unit::unit_app::UnitApp {
    std::pair<engine::Sender<qnet::ClientCommand>, engine::Receiver<qnet::ClientCommand>> channel =
        engine::unbounded<qnet::ClientCommand>();
    app_test::Recording<tutorial::TutorialEvent> tutorials;

    SocialApp() {
        w.insert_resource(qnet::NetCommands{channel.first});
        w.add_message<tutorial::TutorialEvent>();
        w.insert_resource(area::AreaTableRes{
            quarnel_formats::area_table::AreaTableCatalog::from_rows({{kDurotar, {.name = "Durotar"}}})});
        app.add_plugin(ui_social::UiSocialPlugin{});
        strings();
    }
    // The interface strings the lines and rows read, in a plain form that shows every value.
    void strings() {
        run("ERR_FRIEND_ONLINE_SS = '[%s] %s is online' ERR_FRIEND_OFFLINE_S = '%s is offline' "
            "ERR_FRIEND_ADDED_S = '%s added' ERR_FRIEND_SELF = 'not yourself' ERR_IGNORE_ADDED_S = '%s ignored' "
            "CHAT_FLAG_AFK = '<AFK>' CHAT_FLAG_DND = '<DND>' "
            "WHO_LIST_FORMAT = '%s|%s|%d|%s|%s|%s' WHO_LIST_GUILD_FORMAT = '%s|%s|%d|%s|%s|<%s>|%s' "
            "WHO_NUM_RESULTS = '%d player total' WHO_NUM_RESULTS_P1 = '%d players total'");
    }
    void name(uint64_t guid, std::string n) { w.res_mut<names::NameCache>()->insert_player(guid, std::move(n), std::nullopt); }

    void send(ev::SessionEvent e) {
        std::vector<ev::SessionEvent> v;
        v.push_back(std::move(e));
        qnet::handlers::dispatch(w, std::move(v));
    }
    template <class T>
    void send(ev::SessionEventKind kind, T payload) {
        send(ev::SessionEvent(kind, std::move(payload)));
    }

    SocialState& state() { return *w.res_mut<SocialState>(); }
    quarnel_ui::script::social::SocialState shown() { return vm().model_mut()->social; }

    // The commands sent, as their debug texts, leaving out the name cache's questions.
    std::vector<std::string> sent() {
        std::vector<std::string> out;
        while (auto c = channel.second.try_recv())
            if (c->kind() != qnet::ClientCommandKind::NameQuery) out.push_back(c->debug());
        return out;
    }
    std::vector<qnet::ClientCommand> sent_commands() {
        std::vector<qnet::ClientCommand> out;
        while (auto c = channel.second.try_recv())
            if (c->kind() != qnet::ClientCommandKind::NameQuery) out.push_back(std::move(*c));
        return out;
    }
};

}  // namespace quarnel_app::ui_social::social_app

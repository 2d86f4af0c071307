// The quest-log plug-in over a bare world for the handler and request tests, and a command channel
// read back as the commands' debug texts.
#pragma once

#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "engine/app/app.hpp"
#include "engine/core/channel.hpp"
#include "engine/ecs/world.hpp"
#include "quarnel_app/session/net/handlers/registry.hpp"
#include "quarnel_app/session/net/io/command.hpp"
#include "quarnel_app/session/net/io/writer.hpp"
#include "quarnel_app/interface/ui_quest_log/plugin.hpp"
#include "quarnel_app/interface/ui_quest_log/state.hpp"
#include "quarnel_protocol/events/events.hpp"
#include "quarnel_protocol/messages/quest.hpp"

namespace quest_log_test {

namespace qnet = ::quarnel_app::net;
namespace ev = quarnel_protocol::events;
using K = ev::SessionEventKind;
using quarnel_app::ui_quest_log::QuestLog;
using quarnel_protocol::messages::quest::QuestTemplate;

// Holds both ends of the channel, so a test can hand out &net and then read what was sent. The
// channel must be declared before net, which is initialised from its sender.
struct Commands {
    std::pair<engine::Sender<qnet::ClientCommand>, engine::Receiver<qnet::ClientCommand>> channel =
        engine::unbounded<qnet::ClientCommand>();
    qnet::NetCommands net{channel.first};
    // Empties the channel: a second call returns just the commands sent since the first, which is
    // how tests show that nothing more went out.
    std::vector<std::string> sent() {
        std::vector<std::string> out;
        while (auto c = channel.second.try_recv()) out.push_back(c->debug());
        return out;
    }
};

// Sets the id and title and leaves the rest at the template's defaults.
inline QuestTemplate quest(uint32_t id, std::string title) {
    QuestTemplate t;
    t.id = id;
    t.title = std::move(title);
    return t;
}

struct LogApp {
    engine::App app;
    // Bound to the world inside app, so app has to be declared first.
    engine::World& w = app.world();
    LogApp() { app.add_plugin(quarnel_app::ui_quest_log::UiQuestLogPlugin{}); }
    // Dereferences without a check and relies on the plug-in having added the QuestLog resource.
    QuestLog& log() { return *w.res_mut<QuestLog>(); }
    // Sends one event as a batch of its own through the registered handlers, so two calls are two
    // dispatches in call order.
    void send(ev::SessionEvent e) {
        std::vector<ev::SessionEvent> v;
        v.push_back(std::move(e));
        qnet::handlers::dispatch(w, std::move(v));
    }
};

}  // namespace quest_log_test

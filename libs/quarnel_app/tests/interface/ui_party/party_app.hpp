// The party plug-in over a small world for the handler and request tests: the player (GUID kSelf,
// named "Me" in the name cache, with an entity marked as the player), the GUID index, a command
// channel read back as the commands' debug texts, and the quest-giver refresh counter.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "engine/app/app.hpp"
#include "engine/core/channel.hpp"
#include "engine/ecs/world.hpp"
#include "quarnel_app/session/names/names.hpp"
#include "quarnel_app/session/net/handlers/registry.hpp"
#include "quarnel_app/session/net/io/command.hpp"
#include "quarnel_app/session/net/io/writer.hpp"
#include "quarnel_app/session/net/session_world.hpp"
#include "quarnel_app/session/net/types.hpp"
#include "quarnel_app/game/target/state.hpp"
#include "quarnel_app/interface/ui_action/errors.hpp"
#include "quarnel_app/session/ui_party/group_state.hpp"
#include "quarnel_app/interface/ui_party/plugin.hpp"
#include "quarnel_app/game/ui_quest/giver.hpp"
#include "quarnel_app/tests/game/sent_commands.hpp"

namespace party_test {

namespace qnet = ::quarnel_app::net;
namespace ev = quarnel_protocol::events;
using K = ev::SessionEventKind;
using quarnel_app::ui_party::GroupState;
using quarnel_app::ui_party::MemberEntry;

constexpr uint64_t kSelf = 0x10;

// A line as "KEY arg arg".
inline std::string line_text(const quarnel_app::ui_action::UiError& e) {
    std::string out(e.key);
    for (const auto& a : e.args) {
        out += ' ';
        if (const auto* text = std::get_if<std::string>(&a)) out += *text;
        else out += std::to_string(std::get<int64_t>(a));
    }
    return out;
}

struct PartyApp {
    engine::App app;
    engine::World& w = app.world();
    std::pair<engine::Sender<qnet::ClientCommand>, engine::Receiver<qnet::ClientCommand>> channel =
        engine::unbounded<qnet::ClientCommand>();
    engine::Entity me;

    PartyApp() {
        app.add_plugin(quarnel_app::ui_party::UiPartyPlugin{});
        w.insert_resource(qnet::SelfGuid{kSelf});
        w.insert_resource(qnet::NetCommands{channel.first});
        w.init_resource<qnet::GuidIndex>();
        w.init_resource<quarnel_app::ui_quest::QuestGiver>();
        w.init_resource<quarnel_app::target::Selection>();
        w.init_resource<quarnel_app::names::NameCache>();
        names().insert_player(kSelf, "Me", std::nullopt);
        me = w.spawn(qnet::SelfPlayer{}, qnet::Guid{kSelf});
    }
    GroupState& group() { return *w.res_mut<GroupState>(); }
    quarnel_app::names::NameCache& names() { return *w.res_mut<quarnel_app::names::NameCache>(); }
    // Players the name cache knows.
    void known(const std::vector<MemberEntry>& members) {
        for (const MemberEntry& m : members) names().insert_player(m.guid, m.name, std::nullopt);
    }
    void send(ev::SessionEvent e) {
        std::vector<ev::SessionEvent> v;
        v.push_back(std::move(e));
        qnet::handlers::dispatch(w, std::move(v));
    }
    // The commands sent since the last call, as their debug texts.
    std::vector<std::string> sent() {
        std::vector<std::string> out;
        for (const auto& c : app_test::take_sent(channel.second)) out.push_back(c.debug());
        return out;
    }
    // The keyed lines queued since the last call.
    std::vector<std::string> lines() {
        std::vector<std::string> out;
        for (const auto& e : std::exchange(w.res_mut<quarnel_app::ui_action::UiErrorKeys>()->errors, {}))
            out.push_back(line_text(e));
        return out;
    }
};

}  // namespace party_test

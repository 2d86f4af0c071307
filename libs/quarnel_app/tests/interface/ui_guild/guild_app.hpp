// The guild plug-in over a small world for the handler and state tests: the player (GUID kSelf),
// a friend list, the command channel read back as the commands' kinds, and the queued lines.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "engine/app/app.hpp"
#include "engine/core/channel.hpp"
#include "engine/ecs/world.hpp"
#include "quarnel_app/session/net/handlers/registry.hpp"
#include "quarnel_app/session/net/io/command.hpp"
#include "quarnel_app/session/net/io/writer.hpp"
#include "quarnel_app/session/net/types.hpp"
#include "quarnel_app/session/social/social_state.hpp"
#include "quarnel_app/interface/ui_action/errors.hpp"
#include "quarnel_app/interface/ui_guild/plugin.hpp"
#include "quarnel_app/game/ui_guild/state.hpp"
#include "quarnel_protocol/events/events.hpp"
#include "quarnel_protocol/messages/guild.hpp"
#include "quarnel_protocol/messages/social.hpp"
#include "quarnel_app/tests/game/sent_commands.hpp"

namespace guild_test {

namespace qnet = ::quarnel_app::net;
namespace ev = quarnel_protocol::events;
namespace gmsg = quarnel_protocol::messages::guild;
using K = ev::SessionEventKind;
using quarnel_app::ui_action::UiError;
using quarnel_app::ui_guild::GuildState;

constexpr uint64_t kSelf = 0x10;
constexpr uint32_t kOwnGuild = 7;

// Names each rank slot after its index ("Rank0", "Rank1" and so on), so a test can tell the slots
// apart and see that a rename changed just the one it meant. The emblem array is read in the order
// emblem style, emblem colour, border style, border colour, background colour.
inline gmsg::GuildQueryResponse guild_answer(uint32_t id, std::string name,
                                             std::array<uint32_t, 5> emblem = {1, 2, 3, 4, 5}) {
    gmsg::GuildQueryResponse r;
    r.id = id;
    r.name = std::move(name);
    for (size_t i = 0; i < r.ranks.size(); ++i) r.ranks[i] = "Rank" + std::to_string(i);
    r.emblem_style = emblem[0];
    r.emblem_color = emblem[1];
    r.border_style = emblem[2];
    r.border_color = emblem[3];
    r.background_color = emblem[4];
    return r;
}

// The member order matters: w refers to the world inside app, so app has to be constructed before
// it, and channel must exist before the constructor body hands its sender to the world. The
// receiver stays here for sent() to read.
struct GuildApp {
    engine::App app;
    engine::World& w = app.world();
    std::pair<engine::Sender<qnet::ClientCommand>, engine::Receiver<qnet::ClientCommand>> channel =
        engine::unbounded<qnet::ClientCommand>();

    // The guild state, the notice setting and the error lines are not inserted here. The accessors
    // below dereference them without a check, so they have to be in the world once the plug-in has
    // been added.
    GuildApp() {
        app.add_plugin(quarnel_app::ui_guild::UiGuildPlugin{});
        w.insert_resource(qnet::SelfGuid{kSelf});
        w.insert_resource(qnet::NetCommands{channel.first});
        w.init_resource<quarnel_app::social::SocialState>();
    }
    GuildState& guild() { return *w.res_mut<GuildState>(); }
    qnet::NetCommands* commands() { return w.res_mut<qnet::NetCommands>(); }
    void notify(bool on) { w.res_mut<quarnel_app::ui_guild::GuildMemberNotify>()->on = on; }
    void befriend(uint64_t guid) {
        w.res_mut<quarnel_app::social::SocialState>()->friends.push_back(
            quarnel_protocol::messages::social::FriendEntry{guid});
    }
    // Goes through the real dispatch as a batch of one, so a test exercises the registered
    // handlers and not a direct call into the guild state.
    void send(ev::SessionEvent e) {
        std::vector<ev::SessionEvent> v;
        v.push_back(std::move(e));
        qnet::handlers::dispatch(w, std::move(v));
    }
    std::vector<qnet::ClientCommandKind> sent() { return app_test::take_sent_kinds(channel.second); }
    // The keyed lines queued since the last call.
    std::vector<UiError> lines() {
        // The exchange hands over the queue and leaves an empty one, so a second call returns just
        // what was queued in between.
        return std::exchange(w.res_mut<quarnel_app::ui_action::UiErrorKeys>()->errors, {});
    }
};

}  // namespace guild_test

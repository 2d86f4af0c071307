// NPC windows: what every window state that is open on an NPC tells the rest of the client (which NPC
// it is open on, what to tell the server when the player walks away, how to close it), the walk-away
// rule that closes such a window on the client side, and the one NPC the player is dealing with.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include <glm/vec3.hpp>

#include "engine/app/app.hpp"
#include "engine/core/log.hpp"
#include "engine/ecs/query.hpp"
#include "engine/ecs/system_param.hpp"
#include "engine/scene/transform.hpp"
#include "quarnel_app/session/net/io/command.hpp"
#include "quarnel_app/session/net/io/writer.hpp"
#include "quarnel_app/session/net/motion/facing.hpp"
#include "quarnel_app/session/net/types.hpp"

namespace quarnel_app::ui_session {

// The NPC the player deals with through the highest-ranked open window, and its entity.
using InteractNpc = ::quarnel_app::net::motion::facing::InteractNpc;

// A window state open on an NPC. Each state type specialises this with
//   static std::optional<uint64_t> npc(const S&);   the NPC the window is open on, none while closed
//   static void close(S&);                          forgets the NPC and what the window showed
// and may add
//   static std::optional<net::ClientCommand> walk_away_send(const S&, uint64_t npc);
// for a command the server hears when the player walks away (none when absent).
template <class S>
struct NpcSession;

template <class S>
concept IsNpcSession = requires(const S& cs, S& s) {
    { NpcSession<S>::npc(cs) } -> std::same_as<std::optional<uint64_t>>;
    NpcSession<S>::close(s);
};

template <IsNpcSession S>
std::optional<::quarnel_app::net::ClientCommand> walk_away_send(const S& state, uint64_t npc) {
    if constexpr (requires { NpcSession<S>::walk_away_send(state, npc); })
        return NpcSession<S>::walk_away_send(state, npc);
    else
        return std::nullopt;
}

// Squared walk-away limits in yards: 14 yards from a player, about 5.56 from anything else.
inline constexpr float kPlayerWalkAwaySq = 196.0f;
inline constexpr float kOtherWalkAwaySq = 30.864f;

// A player GUID: not zero and with its high 16 bits zero.
[[nodiscard]] constexpr bool is_player_guid(uint64_t guid) { return guid != 0 && guid <= 0xFFFF'FFFF'FFFFull; }

// True while an NPC at `npc` (none: gone) is close enough to `self` for its window to stay open;
// the distance is over all three axes and the limit itself still counts as in range.
[[nodiscard]] bool npc_in_reach(uint64_t guid, const glm::vec3& self, const std::optional<glm::vec3>& npc);

// Closes the window of `state` once the player is out of reach of its NPC or the NPC is gone (telling
// the server what the state says to tell it). Nothing happens while the window is closed or before
// the local player has a transform.
template <IsNpcSession S>
void close_npc_session_out_of_range(
    engine::ResMut<S> state, engine::Res<::quarnel_app::net::GuidIndex> index,
    engine::ResMut<::quarnel_app::net::NetCommands> commands,
    engine::Query<const engine::Transform&, engine::With<::quarnel_app::net::SelfPlayer>> self,
    engine::Query<const engine::Transform&> transforms) {
    const auto npc = NpcSession<S>::npc(state.get());
    if (!npc) return;
    std::optional<glm::vec3> self_at;
    for (auto [t] : self) {
        self_at = t.translation;
        break;
    }
    if (!self_at) return;
    std::optional<glm::vec3> npc_at;
    if (auto e = index->find(*npc))
        if (auto t = transforms.get(*e)) npc_at = std::get<0>(*t).translation;
    if (npc_in_reach(*npc, *self_at, npc_at)) return;
    engine::log::debug("ui_session: NPC {:#x} out of range/gone — client-side close", *npc);
    if (auto command = walk_away_send(state.get(), *npc)) (void)commands.edit().send(std::move(*command));
    NpcSession<S>::close(state.edit());
}

// Adds the walk-away check of `S` to Update under `name`; the caller orders it before its feed.
template <IsNpcSession S>
engine::SystemConfigs walk_away_system(std::string name) {
    return engine::system<&close_npc_session_out_of_range<S>>(std::move(name));
}

// Keeps InteractNpc naming the NPC of the highest-ranked open window: gossip, quest giver, vendor,
// trainer, flight master, trade partner, bank, auction house, guild registrar, stable master,
// tabard designer. Written only when it changes.
void feed_interact_npc(engine::World& world);

// InteractNpc and its feed, in the network stage between the message delivery and the NPC facing.
struct UiSessionPlugin final : engine::Plugin {
    std::string name() const override { return "quarnel_app::ui_session::UiSessionPlugin"; }
    void build(engine::App& app) override;
};

}  // namespace quarnel_app::ui_session

// The honour panel's feed: the player's own honour statistics from his update fields, the
// inspected player's from the server's last answer, and the inspect-honour requests the interface
// queued.
#pragma once

#include "engine/ecs/system_param.hpp"
#include "quarnel_app/session/net/io/writer.hpp"
#include "quarnel_app/session/net/types.hpp"
#include "quarnel_app/game/target/state.hpp"
#include "quarnel_app/interface/ui_honor/state.hpp"
#include "quarnel_app/interface/ui_inspect/state.hpp"
#include "quarnel_app/session/ui_party/group_state.hpp"

namespace quarnel_ui::script {
class UiScript;
}

namespace quarnel_app::ui_honor {

// The own record of the player's update fields, each value 0 when its field is missing; none
// before today's kills are known.
[[nodiscard]] std::optional<OwnHonor> own_honor(const net::ObjectFields& player);
// The interface's view of an honour answer.
[[nodiscard]] quarnel_ui::script::pvp::InspectHonorStats inspect_view(
    const quarnel_protocol::messages::pvp::InspectHonorStats& record);

// Who the inspect token names.
struct HonorWho {
    engine::Option<engine::Res<ui_inspect::InspectTarget>> target;
    engine::Option<engine::Res<target::Selection>> selection;
    engine::Option<engine::Res<ui_party::GroupState>> group;
    using bundle = engine::Bundle<decltype(target), decltype(selection), decltype(group)>;
};

using HonorSelf = engine::Query<const net::ObjectStore&, engine::With<net::SelfPlayer>>;

// The system (UiFeed); without a script host it does nothing.
void feed_honor(engine::Option<engine::NonSendMut<quarnel_ui::script::UiScript>> vm, HonorSelf self, HonorWho who,
                engine::ResMut<InspectHonor> held, engine::ResMut<HonorFeedState> state,
                engine::Option<engine::ResMut<net::NetCommands>> commands);

}  // namespace quarnel_app::ui_honor

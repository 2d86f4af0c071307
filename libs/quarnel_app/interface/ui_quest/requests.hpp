// The player's answers in the quest-giver dialog, carried to the server once per frame after the
// interface's input: the quest picked on a greeting, accepting, completing, choosing a reward,
// declining and closing. A request that does not fit the open dialog is dropped. What a decline
// means depends on the giver: back to its gossip menu, back to its quest greeting, or closed.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "engine/ecs/query.hpp"
#include "engine/ecs/system_param.hpp"
#include "quarnel_app/session/net/io/command.hpp"
#include "quarnel_app/game/tutorial/event.hpp"
#include "quarnel_app/game/ui_quest/giver.hpp"
#include "quarnel_ui/script/quest/state.hpp"

namespace quarnel_app::net {
struct GuidIndex;
struct NetCommands;
struct ObjectStore;
}  // namespace quarnel_app::net
namespace quarnel_ui::script {
class UiScript;
}

namespace quarnel_app::ui_quest {

// What a decline does, from doing nothing to tearing the dialog down.
enum class DeclineLeg : uint8_t { Nothing, Teardown, GossipHello, QuestgiverHello };
[[nodiscard]] std::string_view to_string(DeclineLeg leg);

// The decline's outcome for a giver: `npc_flags` none when the giver is not in view.
[[nodiscard]] DeclineLeg decline_leg(uint64_t giver, bool pending, std::optional<uint32_t> npc_flags,
                                     uint32_t close_on_decline);

// The command that opens the greeting entry the selection names; none for a position outside its list.
[[nodiscard]] std::optional<::quarnel_app::net::ClientCommand> select_command(
    const QuestGreeting& greeting, const quarnel_ui::script::quest::QuestSelect& select);

// Closing a quest a party member shared tells the sharer it was declined; any other giver hears nothing.
void close_quest(uint64_t giver, ::quarnel_app::net::NetCommands* commands);

void drain_quest(engine::Option<engine::NonSendMut<quarnel_ui::script::UiScript>> host, engine::ResMut<QuestGiver> giver,
                 engine::Option<engine::ResMut<::quarnel_app::net::NetCommands>> commands,
                 engine::Option<engine::Res<::quarnel_app::net::GuidIndex>> index,
                 engine::Query<const ::quarnel_app::net::ObjectStore&> stores,
                 engine::Option<engine::MessageWriter<tutorial::TutorialEvent>> tutorials);

}  // namespace quarnel_app::ui_quest

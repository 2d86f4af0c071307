// The interface's party and raid requests (accept, invite, loot method, sub-groups, ready checks
// ...): once per frame, after the interface's input, each queued request becomes one client command
// with the names and GUIDs the server expects, and one whose unit token, name or raid row cannot be
// resolved is dropped. Accepting or declining an invitation forgets it. While the group is a test
// group made up locally, most requests change the local group state instead of being sent.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "engine/ecs/query.hpp"
#include "engine/ecs/system_param.hpp"
#include "quarnel_app/session/ui_party/group_state.hpp"
#include "quarnel_ui/script/party/state.hpp"

namespace quarnel_app::names {
struct NameCache;
}
namespace quarnel_app::net {
struct Guid;
struct NetCommands;
struct SelfPlayer;
}  // namespace quarnel_app::net
namespace quarnel_app::target {
struct Selection;
}
namespace quarnel_app::tutorial {
struct TutorialEvent;
}
namespace quarnel_ui::script {
class UiScript;
}

namespace quarnel_app::ui_party {

using quarnel_ui::script::party::PartyRequest;

// The roster entry behind "party1" to "party4" (a leading "+" before the number is taken): the n-th
// entry of the player's own sub-group, in roster order. Any other text (the word compares exactly),
// 0, 5 and above, or too few members in the sub-group name none.
[[nodiscard]] const MemberEntry* member_for_token(const GroupState& group, std::string_view token);

// "freeforall" 0, "roundrobin" 1, "master" 2, "group" 3, "needbeforegreed" 4, compared exactly.
[[nodiscard]] std::optional<uint8_t> loot_method_id(std::string_view method);

// The player when the name cache's name for the player equals `name` ignoring ASCII case, else the
// first roster entry so named; none otherwise.
[[nodiscard]] std::optional<uint64_t> raid_guid_for_name(const std::vector<MemberEntry>& roster, bool player_known,
                                                         uint64_t player, const names::NameCache& names,
                                                         std::string_view name);

// What requests resolve against besides the group: the player's own GUID (while the player's own
// object is known) and the selected unit.
struct RequestContext {
    std::optional<uint64_t> self;
    std::optional<uint64_t> selected;
};

// The local effect of one request on a test group; false for the requests that still go to the
// server (accept, decline, the invitations and the ready-check answer). A request whose member,
// row or method is not found leaves the group as it was but is handled all the same. A change of
// the roster or the loot settings counts as a new group list, and in a raid as a new raid roster.
bool apply_test_intent(GroupState& group, const PartyRequest& request, const RequestContext& at);

// Takes every queued request in queue order: offered to apply_test_intent first while the group is
// a test group, else sent. Without a script host the requests wait; a command the closed writer
// channel gives back is dropped.
void drain_party(engine::Option<engine::NonSendMut<quarnel_ui::script::UiScript>> vm, engine::ResMut<GroupState> group,
                 engine::Option<engine::Res<target::Selection>> selection,
                 engine::Option<engine::Res<names::NameCache>> names,
                 engine::Query<const net::Guid&, engine::With<net::SelfPlayer>> self_player,
                 engine::Option<engine::ResMut<net::NetCommands>> commands,
                 engine::Option<engine::MessageWriter<tutorial::TutorialEvent>> tutorials);

}  // namespace quarnel_app::ui_party

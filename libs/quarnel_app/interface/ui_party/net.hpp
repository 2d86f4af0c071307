// The party plug-in's server-event handlers: the fourteen group events (invitations, removals,
// leader changes, the group list, command results, member statistics, raid target icons, ready
// checks, saved raid instances and the session's end) change `GroupState` and queue the keyed
// lines each announces on `UiErrorKeys`; a group list also asks the server for the statistics of
// members out of view. The world-port step keeps the statistics of the members in view before the
// old map's objects go.
//
// This namespace hides the session's `net` from the party sources parsed after it: include this
// header last, and qualify the session's names as ::quarnel_app::net.
#pragma once

namespace engine {
class App;
class World;
}  // namespace engine

namespace quarnel_app::ui_party::net {

// GroupInvite on_invite, GroupDecline on_decline, GroupUninvited on_uninvited, GroupLeaderChanged
// on_leader_changed, GroupDestroyed on_destroyed, GroupList on_list, PartyCommandResult
// on_command_result, PartyMemberStats on_member_stats, RaidTargetSet and RaidTargetList
// on_raid_target, ReadyCheckRequest on_ready_check_request, ReadyCheckAnswer
// on_ready_check_answer, RaidInstanceInfo on_raid_instance_info, Disconnected on_session_end; in
// that order.
void register_handlers(engine::App& app);

}  // namespace quarnel_app::ui_party::net

#include "quarnel_app/interface/ui_party/net.hpp"

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "engine/app/app.hpp"
#include "engine/ecs/system_param.hpp"
#include "engine/ecs/world.hpp"
#include "quarnel_app/session/names/names.hpp"
#include "quarnel_app/session/net/handlers/registry.hpp"
#include "quarnel_app/session/net/io/command.hpp"
#include "quarnel_app/session/net/io/writer.hpp"
#include "quarnel_app/session/net/objects.hpp"
#include "quarnel_app/session/net/session_world.hpp"
#include "quarnel_app/session/net/types.hpp"
#include "quarnel_app/game/sound/message.hpp"
#include "quarnel_app/interface/ui_action/errors.hpp"
#include "quarnel_app/session/ui_party/group_state.hpp"
#include "quarnel_app/interface/ui_party/raid_targets.hpp"
#include "quarnel_app/game/ui_quest/giver.hpp"
#include "quarnel_protocol/events/events.hpp"
#include "quarnel_protocol/messages/group.hpp"
#include "quarnel_protocol/messages/records.hpp"

namespace quarnel_app::ui_party::net {

namespace {

namespace ev = quarnel_protocol::events;
namespace msg = quarnel_protocol::messages;
namespace qnet = ::quarnel_app::net;
using K = ev::SessionEventKind;
using Event = engine::In<ev::SessionEvent>;
using Group = engine::ResMut<GroupState>;
using Lines = engine::ResMut<ui_action::UiErrorKeys>;
using Self = engine::Option<engine::Res<qnet::SelfGuid>>;
using Names = engine::Option<engine::Res<names::NameCache>>;
using Commands = engine::Option<engine::ResMut<qnet::NetCommands>>;

// The event's payload when the event is of the kind the handler takes; an event of another kind is
// dropped unread.
template <class T>
const T* payload(const ev::SessionEvent& e, K kind) {
    return e.kind() == kind ? e.get<T>() : nullptr;
}

qnet::NetCommands* sender(Commands& commands) { return commands ? &(*commands).bypass_change_detection() : nullptr; }

std::optional<uint64_t> own_guid(const Self& self) { return self ? self->guid : std::nullopt; }

// The name of a unit as the name cache holds it; an unknown one is asked for once and reads as none.
std::optional<std::string> resolve_name(const Names& names, uint64_t guid, qnet::NetCommands* commands) {
    return names ? names->resolve_unit(guid, nullptr, commands) : std::nullopt;
}

void on_invite(Event e, Group group, Lines lines) {
    if (const auto* invite = payload<msg::group::GroupInvite>(*e, K::GroupInvite))
        lines.edit().push_all(group.edit().apply_invited(invite->name));
}

void on_decline(Event e, Group group, Lines lines) {
    if (const auto* decline = payload<msg::GroupDecline>(*e, K::GroupDecline))
        lines.edit().push_all(group.edit().apply_declined(decline->name));
}

void on_uninvited(Event e, Group group, Lines lines) {
    if (e->kind() == K::GroupUninvited) lines.edit().push_all(group.edit().apply_uninvited());
}

void on_destroyed(Event e, Group group, Lines lines) {
    if (e->kind() == K::GroupDestroyed) lines.edit().push_all(group.edit().apply_destroyed());
}

void on_command_result(Event e, Group group, Lines lines) {
    const auto* result = payload<msg::group::PartyCommandResult>(*e, K::PartyCommandResult);
    if (!result) return;
    auto line = group.edit().apply_command_result(result->operation, result->name, result->result);
    auto& queue = lines.edit();
    if (line) queue.push(std::move(*line));
}

void on_leader_changed(Event e, Group group, Lines lines, Self self, Names names, Commands commands) {
    const auto* leader = payload<msg::GroupSetLeader>(*e, K::GroupLeaderChanged);
    if (!leader) return;
    std::optional<std::string> own_name;
    if (const auto me = own_guid(self)) own_name = resolve_name(names, *me, sender(commands));
    lines.edit().push_all(group.edit().apply_leader_changed(leader->name, own_name));
}

void on_member_stats(Event e, Group group) {
    if (const auto* stats = payload<msg::group::PartyMemberStats>(*e, K::PartyMemberStats))
        group.edit().apply_stats(stats->guid, stats->full, stats->info);
}

void on_raid_target(Event e, Group group) {
    // The set and the list share the icon record; the event kind tells them apart.
    if (const auto* list = payload<msg::group::RaidTargetList>(*e, K::RaidTargetList))
        apply_raid_targets(group.edit(), *list);
    else if (const auto* one = payload<msg::group::RaidTargetSet>(*e, K::RaidTargetSet))
        apply_raid_target(group.edit(), *one);
}

void on_ready_check_request(Event e, Group group, Lines lines, Self self) {
    if (e->kind() != K::ReadyCheckRequest) return;
    const auto me = own_guid(self);
    const bool leads = me && *me == group.get().leader;
    lines.edit().push_all(group.edit().apply_ready_check_request(leads));
}

void on_ready_check_answer(Event e, Group group) {
    if (const auto* answer = payload<msg::group::ReadyCheckAnswer>(*e, K::ReadyCheckAnswer))
        group.edit().apply_ready_check_answer(answer->guid, answer->answer != 0);
}

void on_raid_instance_info(Event e, Group group) {
    if (const auto* info = payload<msg::group::RaidInstanceInfo>(*e, K::RaidInstanceInfo))
        group.edit().apply_raid_instance_info(info->instances);
}

void on_session_end(Event e, Group group) {
    if (e->kind() == K::Disconnected) group.edit().clear_session();
}

// What a member's frame shows until the server's statistics arrive: online as the list says, and
// health and power of 1 of 1 so that the bars read full rather than empty.
MemberStats placeholder_stats(const MemberEntry& member) {
    MemberStats s;
    s.status = uint8_t(member.online != 0 ? 1 : 0);
    s.health = s.max_health = 1;
    s.power = s.max_power = 1;
    return s;
}

// Whether some name of the list (in a raid also the player's own) is not known yet; asking for each
// unknown one on the way.
bool names_awaited(const msg::group::GroupList& list, const std::optional<uint64_t>& me, const Names& names,
                   qnet::NetCommands* commands) {
    bool awaited = false;
    for (const MemberEntry& m : list.members)
        if (!resolve_name(names, m.guid, commands)) awaited = true;
    if (list.group_type == 1 && !list.members.empty() && me && !resolve_name(names, *me, commands)) awaited = true;
    return awaited;
}

// Members the group list brought without statistics get a placeholder, and those out of view are
// asked for; a member who keeps its entry is neither touched nor asked for again.
void ask_for_unseen_members(GroupState& group, const std::vector<MemberEntry>& members,
                            const engine::Option<engine::Res<qnet::GuidIndex>>& index, qnet::NetCommands* commands) {
    for (const MemberEntry& m : members) {
        if (group.member_stats.contains(m.guid)) continue;
        group.member_stats.emplace(m.guid, placeholder_stats(m));
        if (index && index->find(m.guid)) continue;
        // The writer thread gone: the request is dropped and the placeholder stays.
        if (commands)
            [[maybe_unused]] const bool sent =
                commands->send(qnet::ClientCommand::make<qnet::ClientCommandKind::RequestPartyMemberStats>(m.guid));
    }
}

void on_list(Event e, Group group, Lines lines, engine::ResMut<sound::message::MessageSounds> sounds, Self self,
             Names names, engine::Option<engine::Res<qnet::GuidIndex>> index, Commands commands,
             engine::Option<engine::ResMut<ui_quest::QuestGiver>> quest_giver) {
    const auto* list = payload<msg::group::GroupList>(*e, K::GroupList);
    if (!list) return;
    qnet::NetCommands* out = sender(commands);
    const std::optional<uint64_t> me = own_guid(self);
    const bool awaited = names_awaited(*list, me, names, out);
    std::optional<LootRule> loot;
    if (list->loot) loot = LootRule{list->loot->master, list->loot->method, list->loot->threshold};
    GroupState& g = group.edit();
    ListOutcome outcome =
        g.apply_list_awaiting(list->group_type, list->second_byte, list->members, list->leader, loot, me, awaited);
    lines.edit().push_all(outcome.lines);
    if (outcome.accept_sound) sounds.edit().push_cue("igPlayerInviteAccept");
    // A list that ended the group leaves no member to keep statistics for.
    if (g.in_group) ask_for_unseen_members(g, list->members, index, out);
    // The quest givers' marks depend on the group: they are asked again.
    if (quest_giver) (*quest_giver).edit().bump_status_epoch();
}

}  // namespace

void register_handlers(engine::App& app) {
    ::quarnel_app::net::handlers::NetHandlerApp(app)
        .net_handler(K::GroupInvite, "quarnel_app::ui_party::net::on_invite", &on_invite)
        .net_handler(K::GroupDecline, "quarnel_app::ui_party::net::on_decline", &on_decline)
        .net_handler(K::GroupUninvited, "quarnel_app::ui_party::net::on_uninvited", &on_uninvited)
        .net_handler(K::GroupLeaderChanged, "quarnel_app::ui_party::net::on_leader_changed", &on_leader_changed)
        .net_handler(K::GroupDestroyed, "quarnel_app::ui_party::net::on_destroyed", &on_destroyed)
        .net_handler(K::GroupList, "quarnel_app::ui_party::net::on_list", &on_list)
        .net_handler(K::PartyCommandResult, "quarnel_app::ui_party::net::on_command_result", &on_command_result)
        .net_handler(K::PartyMemberStats, "quarnel_app::ui_party::net::on_member_stats", &on_member_stats)
        .net_handler(K::RaidTargetSet, "quarnel_app::ui_party::net::on_raid_target", &on_raid_target)
        .net_handler(K::RaidTargetList, "quarnel_app::ui_party::net::on_raid_target", &on_raid_target)
        .net_handler(K::ReadyCheckRequest, "quarnel_app::ui_party::net::on_ready_check_request",
                     &on_ready_check_request)
        .net_handler(K::ReadyCheckAnswer, "quarnel_app::ui_party::net::on_ready_check_answer", &on_ready_check_answer)
        .net_handler(K::RaidInstanceInfo, "quarnel_app::ui_party::net::on_raid_instance_info", &on_raid_instance_info)
        .net_handler(K::Disconnected, "quarnel_app::ui_party::net::on_session_end", &on_session_end);
}
}  // namespace quarnel_app::ui_party::net

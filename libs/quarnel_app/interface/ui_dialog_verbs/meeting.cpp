/*
 * Turns the meeting stone's stored state into chat lines, status text and events, and turns uses
 * of a stone into join requests. The feed works in a fixed order: queue transitions, then notices,
 * then members whose names were still missing, and last a plain push of the status text if it is
 * still dirty. Lines from the first three steps are gathered and shown in one call. The join drain
 * is independent of that state: it checks each use against the player, the group and the stone's
 * template, then either sends the request or shows a refusal.
 */
#include "quarnel_app/interface/ui_dialog_verbs/meeting.hpp"

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <fmt/format.h>

#include "engine/core/log.hpp"
#include "quarnel_app/game/creature_anim/state_kits.hpp"
#include "quarnel_app/interface/ui_chat/away.hpp"
#include "quarnel_assets/trace.hpp"
#include "quarnel_ui/script.hpp"
#include "quarnel_ui/script/types.hpp"
#include "quarnel_ui/script/social/social.hpp"
#include "quarnel_ui/strings.hpp"

namespace quarnel_app::ui_dialog_verbs {

namespace qnet = ::quarnel_app::net;
using detail::host;

namespace {

using quarnel_ui::script::UiScript;
using ui_action::Shown;

constexpr std::string_view kJoinEffect = "HARDCODED Meeting Stone Join";
constexpr std::string_view kUseTrace = "use";
constexpr engine::log::Target kMeetingLog{"quarnel_app::ui_dialog_verbs"};

std::string global_or_empty(const UiScript& ui, std::string_view key) {
    return quarnel_ui::strings::global(ui.lua(), key).value_or(std::string{});
}

// The area table's name, else the interface's "UNKNOWN", else the empty text.
std::string area_name(const UiScript& ui, const area::AreaTableRes* areas, uint32_t id) {
    if (areas)
        if (const auto name = (*areas)->name(id)) return std::string(*name);
    return global_or_empty(ui, "UNKNOWN");
}

// The limit counts bytes, not characters, so the filled tooltip is cut through utf8_prefix rather
// than at a raw byte position.
std::string status_text(const UiScript& ui, const std::string& area) {
    const std::string text = ui_chat::away::fill_one(global_or_empty(ui, "MEETINGSTONE_TOOLTIP"), area);
    return std::string(quarnel_ui::script::social::utf8_prefix(text, kMeetingStoneTextBytes));
}

void push(std::vector<Shown>& lines, std::optional<Shown> line) {
    if (line) lines.push_back(std::move(*line));
}

// Statuses 0 and 1 are missing because the feed words them itself. A status without a key gives no
// line, but the feed still renews the status text and fires the event for it.
std::optional<std::string_view> transition_key(uint8_t status) {
    switch (status) {
        case 2: return "ERR_MEETING_STONE_OTHER_MEMBER_LEFT";
        case 3: return "ERR_MEETING_STONE_PARTY_KICKED_FROM_QUEUE";
        case 4: return "ERR_MEETING_STONE_MEMBER_STILL_IN_QUEUE";
        default: return std::nullopt;
    }
}

// A reason outside 1 to 3 gives no key, and the feed then drops the notice without a line.
std::optional<std::string_view> join_failed_key(uint8_t reason) {
    switch (reason) {
        case 1: return "ERR_MEETING_STONE_MUST_BE_LEADER";
        case 2: return "ERR_MEETING_STONE_GROUP_FULL";
        case 3: return "ERR_MEETING_STONE_NO_RAID_GROUP";
        default: return std::nullopt;
    }
}

// The effect needs the visuals, a single player entity and a catalog entry; if one is missing,
// only the effect is left out. The tutorial trigger does not depend on them.
void joined_queue(MeetingStoneInputs& in) {
    if (in.visuals) {
        const auto me = in.player.single();
        if (me)
            if (const auto effect = (*in.visuals)->catalog.hardcoded_effect(kJoinEffect))
                in.fx.write(creature_anim::spell_visual::SpellKitFx{creature_anim::spell_visual::SpellKitFx::Play{
                    {creature_anim::spell_visual::FxSlot{effect->path, effect->id, creature_anim::spell_visual::kSparklePoint}}, std::get<0>(*me), 0,
                    false, 0, 0}});
    }
    if (in.tutorials) (*in.tutorials).write(tutorial::TutorialEvent::trigger(kTutorialMeetingStone, 0));
}

}  // namespace

void feed_meeting_stone(ScriptHost vm, engine::ResMut<MeetingStone> stone, MeetingStoneInputs in,
                        ui_action::MessageSink sink) {
    if (!vm) return;
    UiScript& ui = host(vm);
    const area::AreaTableRes* areas = in.areas ? &**in.areas : nullptr;
    std::vector<Shown> lines;

    if (!stone.get().transitions.empty()) {
        const auto transitions = std::exchange(stone.edit().transitions, {});
        // All transitions of the batch are described with the area stored now; only the line about
        // leaving a queue uses the transition's own previous area.
        const uint32_t a = stone.get().area;
        for (const auto& [previous, status] : transitions) {
            // Status 1 counts as joining only when the area changed. With the current area 20, a
            // previous area of 10 gives the line, the effect and the tutorial; a previous area of
            // 20 gives none of them, though the text and event still go out.
            const bool joined = status == 1 && previous != a;
            if (status == 0) {
                // Leaving is announced only when the table knows the area's name; there is no
                // fallback to "UNKNOWN" as there is for joining.
                if (areas)
                    if (const auto left = (*areas)->name(previous))
                        push(lines, ui_action::keyed_line_s(ui, "ERR_MEETING_STONE_LEFT_QUEUE_S", {std::string(*left)}));
            } else if (joined) {
                push(lines, ui_action::keyed_line_s(ui, "ERR_MEETING_STONE_IN_QUEUE_S", {area_name(ui, areas, a)}));
            } else if (const auto key = transition_key(status)) {
                push(lines, ui_action::keyed_line(ui, *key));
            }
            if (joined) joined_queue(in);
            std::string text = status_text(ui, area_name(ui, areas, a));
            MeetingStone& s = stone.edit();
            // The text is kept so that a later dirty push can repeat it. The flag is cleared
            // because the text goes to the interface right here, and the block at the end would
            // otherwise push it again.
            s.text = text;
            s.dirty = false;
            ui.set_meeting_stone(a, std::move(text));
            ui.fire_event("MEETINGSTONE_CHANGED", {});
        }
    }

    if (!stone.get().notices.empty()) {
        for (const MeetingStoneNotice& notice : std::exchange(stone.edit().notices, {})) {
            if (std::holds_alternative<meeting::Complete>(notice)) {
                push(lines, ui_action::keyed_line(ui, "ERR_MEETING_STONE_SUCCESS"));
            } else if (std::holds_alternative<meeting::InProgress>(notice)) {
                push(lines, ui_action::keyed_line(ui, "ERR_MEETING_STONE_IN_PROGRESS"));
            } else if (const auto* added = std::get_if<meeting::MemberAdded>(&notice)) {
                // The notice carries only a guid, so the line waits for a name. The list is worked
                // through just below in the same run, so a name that resolves at once is shown
                // without delay.
                stone.edit().awaiting_names.push_back(added->member);
            } else if (const auto key = join_failed_key(std::get<meeting::JoinFailed>(notice).reason)) {
                // std::get throws for any other alternative, so a new kind of notice needs its own
                // branch above this one.
                push(lines, ui_action::keyed_line(ui, *key));
            }
        }
    }

    if (!stone.get().awaiting_names.empty()) {
        qnet::NetCommands* out = detail::sender(in.commands);
        std::vector<uint64_t> waiting;
        // The list is taken out, and members still without a name are put back in their old order
        // to be tried again on the next run.
        for (const uint64_t member : std::exchange(stone.edit().awaiting_names, {})) {
            const auto name = in.names ? (*in.names)->resolve_unit(member, nullptr, out) : std::nullopt;
            if (name) push(lines, ui_action::keyed_line_s(ui, "ERR_MEETING_STONE_MEMBER_ADDED_S", {*name}));
            else waiting.push_back(member);
        }
        if (!waiting.empty()) stone.edit().awaiting_names = std::move(waiting);
    }

    if (!lines.empty()) ui_action::show_messages(ui, sink, kTag, lines);

    // This path serves changes made without a transition, such as entering or leaving the world.
    // It fires no event, and a monostate text leaves the optional empty, which clears the shown
    // text.
    if (stone.get().dirty) {
        MeetingStone& s = stone.edit();
        s.dirty = false;
        std::optional<std::string> text;
        if (std::holds_alternative<MeetingStone::Unknown>(s.text)) text = global_or_empty(ui, "UNKNOWN");
        else if (const auto* t = std::get_if<std::string>(&s.text)) text = *t;
        ui.set_meeting_stone(s.area, std::move(text));
    }
}

void drain_meeting_stone_joins(ScriptHost vm, engine::MessageReader<MeetingStoneUse> uses,
                               engine::Option<engine::Res<go_templates::GameObjectTemplates>> templates,
                               engine::Option<engine::Res<ui_party::GroupState>> group,
                               engine::Option<engine::Res<qnet::SelfGuid>> self, SelfFields player,
                               Commands commands, ui_action::MessageSink sink) {
    const auto list = uses.read();
    if (!vm || list.empty()) return;
    UiScript& ui = host(vm);
    qnet::NetCommands* out = detail::sender(commands);

    std::optional<uint32_t> level;
    if (const auto mine = player.single()) level = std::get<0>(*mine).fields.unit_level();
    const bool me_known = self && (*self)->guid.has_value();
    const uint64_t me = me_known ? *(*self)->guid : 0;
    const bool traced = quarnel_assets::trace::enabled_for(kUseTrace);

    std::vector<Shown> lines;
    for (const MeetingStoneUse* use : list) {
        const uint64_t g = use->stone;
        // Without the player's guid and level neither the leader check nor the range check can be
        // made, so the use is dropped with no message beyond the trace.
        if (!me_known || !level) {
            if (traced) quarnel_assets::trace::line(kUseTrace, fmt::format("meeting stone {:x}: no local player", g));
            continue;
        }
        const go_templates::GoTemplate* t = templates ? (*templates)->get(g) : nullptr;
        // Both ends belong to the range: for a stone of 15 to 25, levels 15 and 25 pass while 14
        // and 26 fail.
        const std::optional<go_templates::MeetingStone> range = t ? t->meeting_stone : std::nullopt;
        // A stone whose template is not known yet has no maximum, so every level fails it.
        const bool level_fails = (range && *level < range->min_level) || *level > (range ? range->max_level : 0);
        // The first matching reason wins, so a group member who is neither leader nor within the
        // range hears only about the leader. A player without a group is checked for level alone.
        std::optional<std::string_view> refusal;
        if (group && (*group)->in_group) {
            // The size check passes a roster of 3 entries and refuses one of 4.
            const ui_party::GroupState& gs = **group;
            if (me != gs.leader) refusal = "ERR_MEETING_STONE_MUST_BE_LEADER";
            else if (gs.roster.size() > 3) refusal = "ERR_MEETING_STONE_GROUP_FULL";
            else if (level_fails) refusal = "ERR_MEETING_STONE_INVALID_LEVEL";
            else if (gs.group_type == 1) refusal = "ERR_MEETING_STONE_NO_RAID_GROUP";
        } else if (level_fails) {
            refusal = "ERR_MEETING_STONE_INVALID_LEVEL";
        }
        if (refusal) {
            if (traced) quarnel_assets::trace::line(kUseTrace, fmt::format("meeting stone {:x} refused: {}", g, *refusal));
            push(lines, ui_action::keyed_line(ui, *refusal));
            // A refusal ends only this use; later ones in the list are still checked.
            continue;
        }
        if (traced) quarnel_assets::trace::line(kUseTrace, fmt::format("!SEND CMSG_MEETINGSTONE_JOIN guid={:x}", g));
        engine::log::debug(kMeetingLog, "meeting stone: join {:x}", g);
        detail::send(out, qnet::ClientCommand::make<qnet::ClientCommandKind::MeetingStoneJoin>(g));
    }
    // Only refusals are shown here. The line for a successful join comes from feed_meeting_stone,
    // once the server has reported the queue.
    if (!lines.empty()) ui_action::show_messages(ui, sink, kTag, lines);
}

}  // namespace quarnel_app::ui_dialog_verbs

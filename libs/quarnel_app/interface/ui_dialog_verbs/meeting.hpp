// The meeting stone's interface side: the queue transitions and notices become lines, the status
// text and "MEETINGSTONE_CHANGED"; a use of a stone is checked against the group and the stone's
// level range and becomes the join request or the served game's refusal.
#pragma once

#include "engine/ecs/query.hpp"
#include "engine/ecs/system_param.hpp"
#include "quarnel_app/game/area/area_table.hpp"
#include "quarnel_app/session/creature_anim/messages.hpp"
#include "quarnel_app/game/creature_anim/spell_visual.hpp"
#include "quarnel_app/session/go_templates/go_templates.hpp"
#include "quarnel_app/session/names/names.hpp"
#include "quarnel_app/interface/ui_dialog_verbs/feed.hpp"

namespace quarnel_app::ui_dialog_verbs {

inline constexpr size_t kMeetingStoneTextBytes = 255;
inline constexpr uint32_t kTutorialMeetingStone = 46;

struct MeetingStoneInputs {
    engine::Option<engine::Res<area::AreaTableRes>> areas;
    engine::Option<engine::Res<names::NameCache>> names;
    Commands commands;
    engine::Option<engine::Res<creature_anim::spell_visual::SpellVisuals>> visuals;
    engine::MessageWriter<creature_anim::spell_visual::SpellKitFx> fx;
    engine::Query<engine::Entity, engine::With<::quarnel_app::net::SelfPlayer>> player;
    Tutorials tutorials;
    using bundle = engine::Bundle<decltype(areas), decltype(names), decltype(commands), decltype(visuals),
                                  decltype(fx), decltype(player), decltype(tutorials)>;
};

void feed_meeting_stone(ScriptHost vm, engine::ResMut<MeetingStone> stone, MeetingStoneInputs in,
                        ui_action::MessageSink sink);

void drain_meeting_stone_joins(ScriptHost vm, engine::MessageReader<MeetingStoneUse> uses,
                               engine::Option<engine::Res<go_templates::GameObjectTemplates>> templates,
                               engine::Option<engine::Res<ui_party::GroupState>> group,
                               engine::Option<engine::Res<::quarnel_app::net::SelfGuid>> self, SelfFields player,
                               Commands commands, ui_action::MessageSink sink);

}  // namespace quarnel_app::ui_dialog_verbs

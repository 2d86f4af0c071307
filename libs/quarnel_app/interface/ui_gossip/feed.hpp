// The gossip window's per-frame systems: the feed that pushes the open menu (once its greeting is
// known) with "GOSSIP_SHOW" and "GOSSIP_CLOSED", and the drain that turns the interface's option and
// quest picks into client commands and its close into a client-side close. Both do nothing while
// the interface script host does not exist.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "engine/ecs/query.hpp"
#include "engine/ecs/system_param.hpp"
#include "quarnel_app/session/names/names.hpp"
#include "quarnel_app/session/net/io/writer.hpp"
#include "quarnel_app/session/net/types.hpp"
#include "quarnel_app/session/npc_text/npc_text.hpp"
#include "quarnel_app/game/ui_gossip/gossip.hpp"
#include "quarnel_app/game/ui_script/vm_memo.hpp"
#include "quarnel_app/session/world_state/world_states.hpp"
#include "quarnel_ui/script/gossip/state.hpp"

namespace quarnel_ui::script {
class UiScript;
}

namespace quarnel_app::ui_gossip {

using ScriptHost = engine::Option<engine::NonSendMut<quarnel_ui::script::UiScript>>;
using Commands = engine::Option<engine::ResMut<::quarnel_app::net::NetCommands>>;
using quarnel_ui::script::gossip::GossipMenu;

// The menu as the interface reads it, its greeting passed through `expand`; none while no menu is
// open or its greeting is not known.
template <class Expand>
[[nodiscard]] std::optional<GossipMenu> gossip_menu(const GossipState& state, Expand&& expand);

// What the feed last pushed into the interpreter.
struct GossipMemos {
    ui_script::VmMemo<std::optional<GossipMenu>> menu;
    ui_script::VmMemo<std::optional<std::string>> name;
    ui_script::VmMemo<std::optional<uint64_t>> npc;
};

// Where the feed finds the NPC's name and what fills the greeting's tokens.
struct GossipSources {
    engine::Option<engine::Res<names::NameCache>> names;
    engine::Option<engine::Res<::quarnel_app::net::GuidIndex>> index;
    engine::Option<engine::Res<world_state::WorldStates>> states;
    engine::Query<const ::quarnel_app::net::ObjectStore&> stores;
    engine::Query<const ::quarnel_app::net::ObjectStore&, const ::quarnel_app::net::Guid&,
                  engine::With<::quarnel_app::net::SelfPlayer>>
        self;
    using bundle = engine::Bundle<decltype(names), decltype(index), decltype(states), decltype(stores), decltype(self)>;
};

// UiFeed.
void feed_gossip(ScriptHost vm, engine::Res<GossipState> state, GossipSources sources, Commands commands,
                 engine::Local<GossipMemos> memos);
// After UiInput. A pick never closes the menu: the server's answer decides what follows.
void drain_gossip(ScriptHost vm, engine::ResMut<GossipState> state, Commands commands);

template <class Expand>
std::optional<GossipMenu> gossip_menu(const GossipState& state, Expand&& expand) {
    if (!state.npc || !state.greeting) return std::nullopt;
    GossipMenu menu;
    menu.text = expand(*state.greeting);
    menu.quests.reserve(state.quests.size());
    for (const GossipQuest& quest : state.quests)
        menu.quests.push_back({quest.title, quest.level, quest_active(quest.icon)});
    menu.options.reserve(state.options.size());
    for (const GossipOption& option : state.options)
        menu.options.push_back({option.text, std::string(option_kind(option.icon))});
    return menu;
}

}  // namespace quarnel_app::ui_gossip

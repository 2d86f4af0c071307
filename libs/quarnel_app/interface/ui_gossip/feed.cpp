/*
 * Keeps the script interface's gossip window in step with GossipState and carries the player's
 * picks back out. The feed builds the menu and the NPC's name, compares both with what it last
 * pushed, and on a difference sets the new menu before firing the events. The drain empties the
 * interface's queues, turns picks into commands for the server and applies a close to the local
 * state only.
 */
#include "quarnel_app/interface/ui_gossip/feed.hpp"

#include <utility>
#include <vector>

#include "engine/core/log.hpp"
#include "quarnel_app/session/net/io/command.hpp"
#include "quarnel_ui/script.hpp"
#include "quarnel_ui/script/types.hpp"

namespace quarnel_app::ui_gossip {

namespace feed_detail {

namespace qnet = ::quarnel_app::net;
using quarnel_ui::script::UiScript;
using quarnel_ui::script::types::ScriptValue;
using Kind = qnet::ClientCommandKind;

// Null when there is no command resource. Change detection is bypassed, so merely borrowing the
// sender does not mark the resource as changed.
qnet::NetCommands* sender_of(Commands& commands) {
    return commands ? &(*commands).bypass_change_detection() : nullptr;
}

void send(Commands& commands, qnet::ClientCommand command) {
    if (commands) (void)(*commands).bypass_change_detection().send(std::move(command));
}

// Goes from the NPC's id to its entity and on to its object fields. If either step fails the name
// cache is still asked, with null fields; only a missing cache gives no name straight away.
std::optional<std::string> npc_name(uint64_t npc, GossipSources& sources, qnet::NetCommands* sender) {
    if (!sources.names) return std::nullopt;
    const auto entity = sources.index ? (*sources.index)->find(npc) : std::nullopt;
    const auto store = entity ? sources.stores.get(*entity) : std::nullopt;
    return (*sources.names)->resolve_unit(npc, store ? &std::get<0>(*store).fields : nullptr, sender);
}

std::optional<GossipMenu> build_menu(const GossipState& state, GossipSources& sources, qnet::NetCommands* sender) {
    const std::optional<npc_text::TextSubject> identity =
        sources.names ? npc_text::player_identity(sources.self, **sources.names, sender) : std::nullopt;
    // Stands in when the world states resource is absent. It has to be a local that outlives the
    // gossip_menu call, because the lambda below reads it through a reference.
    const world_state::WorldStates no_states{};
    const world_state::WorldStates& states = sources.states ? **sources.states : no_states;
    return gossip_menu(state, [&](const std::string& text) {
        return npc_text::substitute_checked(text, states, identity ? &*identity : nullptr).text;
    });
}

// Expects state.npc to be set, which drain_gossip checks before calling. Picks count from 1: pick
// 2 reads options[1], and what goes to the server is that option's own index, not the 2.
void option_picks(const GossipState& state, const std::vector<uint32_t>& picks, Commands& commands) {
    for (const uint32_t n : picks) {
        if (!state.greeting) {
            engine::log::debug("ui_gossip: SelectGossipOption({}) while the text query is in flight — refused", n);
        } else if (n >= 1 && n <= state.options.size()) {
            const GossipOption& option = state.options[n - 1];
            if (option.coded) {
                engine::log::debug("ui_gossip: ignoring coded option {} (coded options are greyed)", n);
                continue;
            }
            engine::log::debug("ui_gossip: select option {} (index {})", n, option.index);
            send(commands, qnet::ClientCommand::make<Kind::GossipSelectOption>(*state.npc, option.index));
        } else {
            engine::log::debug("ui_gossip: SelectGossipOption({}) out of range — ignored", n);
        }
    }
}

// Follows the same rules as option_picks: state.npc must be set and rows count from 1. The row's
// icon decides whether the quest is asked to complete or only queried.
void quest_picks(const GossipState& state, const std::vector<uint32_t>& picks, Commands& commands) {
    for (const uint32_t n : picks) {
        if (!state.greeting) {
            engine::log::debug("ui_gossip: SelectGossipQuest({}) while the text query is in flight — refused", n);
        } else if (n >= 1 && n <= state.quests.size()) {
            const GossipQuest& quest = state.quests[n - 1];
            engine::log::debug("ui_gossip: quest row {} (quest {}, icon {}, active {})", n, quest.quest, quest.icon,
                               quest_active(quest.icon));
            send(commands, quest_pick_completes(quest.icon)
                               ? qnet::ClientCommand::make<Kind::QuestgiverComplete>(*state.npc, quest.quest)
                               : qnet::ClientCommand::make<Kind::QuestgiverQuery>(*state.npc, quest.quest));
        } else {
            engine::log::debug("ui_gossip: SelectGossipQuest({}) out of range — ignored", n);
        }
    }
}

}  // namespace feed_detail

void feed_gossip(ScriptHost vm, engine::Res<GossipState> state, GossipSources sources, Commands commands,
                 engine::Local<GossipMemos> memos) {
    if (!vm) return;
    feed_detail::UiScript& ui = (*vm).bypass_change_detection();
    // The memos are looked up by interpreter and held by reference, so the assignments at the end
    // of the function are what the next frame compares with.
    std::optional<GossipMenu>& pushed_menu = memos->menu.get(ui);
    std::optional<std::string>& pushed_name = memos->name.get(ui);
    std::optional<uint64_t>& pushed_npc = memos->npc.get(ui);

    const GossipState& gossip = state.get();
    std::optional<GossipMenu> menu;
    std::optional<std::string> name;
    // With no NPC both values stay empty, which differs from a pushed menu and so leads to the
    // close event below. While the greeting is missing, the return leaves the memos untouched as
    // well.
    if (gossip.npc) {
        feed_detail::qnet::NetCommands* sender = feed_detail::sender_of(commands);
        name = feed_detail::npc_name(*gossip.npc, sources, sender);
        // The window shows only once its greeting is known; until then the interface keeps what it has.
        if (!gossip.greeting) return;
        menu = feed_detail::build_menu(gossip, sources, sender);
    }

    // Going straight from NPC 7 to NPC 9 never passes through an empty menu, so the change of id
    // is what makes the old window close before the new one shows.
    const bool switched = pushed_npc && gossip.npc && *pushed_npc != *gossip.npc;
    // The name counts too: if it becomes known after the menu was pushed, GOSSIP_SHOW fires again
    // with the same menu and the new name.
    if (!switched && name == pushed_name && menu == pushed_menu) return;

    // Set before any event fires, so a script that handles the event reads the new menu.
    ui.set_gossip(menu);
    const feed_detail::ScriptValue shown_name(name.value_or(std::string()));
    if (switched) {
        ui.fire_event("GOSSIP_CLOSED", {});
        ui.fire_event("GOSSIP_SHOW", {shown_name});
        // A close the interface queued for the old NPC's window must not close the new one.
        (void)ui.take_gossip_close();
    } else if (menu) {
        ui.fire_event("GOSSIP_SHOW", {shown_name});
    } else if (pushed_menu) {
        // Fires only if a menu had been pushed, so a change from nothing to nothing closes no
        // window.
        ui.fire_event("GOSSIP_CLOSED", {});
    }
    // Moved last, because the branches above still test both the new menu and the previously
    // pushed one.
    pushed_menu = std::move(menu);
    pushed_name = std::move(name);
    pushed_npc = gossip.npc;
}

void drain_gossip(ScriptHost vm, engine::ResMut<GossipState> state, Commands commands) {
    if (!vm) return;
    feed_detail::UiScript& ui = (*vm).bypass_change_detection();
    // Both queues are emptied before the NPC test, so a pick made with no menu open cannot be
    // applied to the next menu.
    const std::vector<uint32_t> options = ui.take_gossip_selects();
    const std::vector<uint32_t> quests = ui.take_gossip_quest_selects();
    // Picks with no menu open are dropped without a word.
    if (state.get().npc) {
        feed_detail::option_picks(state.get(), options, commands);
        feed_detail::quest_picks(state.get(), quests, commands);
    }
    // Comes after the picks: clearing first would take away the NPC they are sent to, and a pick
    // followed by a close in the same frame would be lost.
    if (ui.take_gossip_close()) {
        engine::log::debug("ui_gossip: client-side close (no packet)");
        state.edit().clear();
    }
}

}  // namespace quarnel_app::ui_gossip

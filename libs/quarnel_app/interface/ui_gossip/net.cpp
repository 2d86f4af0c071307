/*
 * Applies the server's gossip messages to GossipState. A menu is opened in the state and, if the
 * state asks for it, its greeting text is queried; the text arrives later as a separate event and
 * is matched by its id. The end of a conversation also clears the quest giver, and a disconnect
 * clears the session's part of the state. The NPC's gender is looked up for both the menu and the
 * text.
 */
#include "quarnel_app/interface/ui_gossip/net.hpp"

#include "engine/app/app.hpp"
#include "engine/core/log.hpp"
#include "engine/ecs/system_param.hpp"
#include "quarnel_app/session/net/handlers/registry.hpp"
#include "quarnel_app/session/net/io/command.hpp"
#include "quarnel_app/session/net/io/writer.hpp"
#include "quarnel_app/game/ui_gossip/gossip.hpp"
#include "quarnel_app/game/ui_quest/giver.hpp"
#include "quarnel_protocol/events/events.hpp"
#include "quarnel_protocol/messages/gossip.hpp"

namespace quarnel_app::ui_gossip::net {

namespace {

namespace ev = quarnel_protocol::events;
namespace msg = quarnel_protocol::messages::gossip;
namespace qnet = ::quarnel_app::net;
using K = ev::SessionEventKind;
using Event = engine::In<ev::SessionEvent>;
using Index = engine::Option<engine::Res<qnet::GuidIndex>>;
using Stores = engine::Query<const qnet::ObjectStore&>;

template <class T>
const T* payload(const ev::SessionEvent& e, K kind) {
    return e.kind() == kind ? e.get<T>() : nullptr;
}

// Unwraps the optional and then the resource, so npc_gender can take a plain pointer that is null
// when there is no index.
const qnet::GuidIndex* index_of(const Index& index) { return index ? &**index : nullptr; }

void on_gossip_menu(Event e, engine::ResMut<GossipState> state, Index index, Stores stores,
                    engine::Option<engine::ResMut<qnet::NetCommands>> commands) {
    const auto* menu = payload<msg::GossipMenu>(*e, K::GossipMenu);
    if (!menu) return;
    const uint8_t gender = npc_gender(menu->npc, index_of(index), stores);
    engine::log::debug("net: gossip menu on {:#x} — {} options, {} quests", menu->npc, menu->options.size(),
                       menu->quests.size());
    // The return value decides about the query: on false the menu has been handled and no text is
    // asked for. The gender is passed along here because the greeting may be settled without a new
    // text event.
    if (!state.edit().open_menu(menu->npc, menu->text_id, menu->options, menu->quests, gender)) return;
    if (commands)
        (void)(*commands).bypass_change_detection().send(
            qnet::ClientCommand::make<qnet::ClientCommandKind::NpcTextQuery>(menu->text_id, menu->npc));
}

void on_npc_greeting(Event e, engine::ResMut<GossipState> state, Index index, Stores stores) {
    const auto* text = payload<msg::NpcText>(*e, K::NpcGreeting);
    if (!text) return;
    // The message names a text, not an NPC, so the gender comes from the NPC whose menu is open
    // now. With no menu open the text is still handed over, with gender 0.
    const std::optional<uint64_t> npc = state.get().npc;
    const uint8_t gender = npc ? npc_gender(*npc, index_of(index), stores) : 0;
    state.edit().text_arrived(text->id, text->blocks, gender);
}

void on_gossip_complete(Event e, engine::ResMut<GossipState> state,
                        engine::Option<engine::ResMut<ui_quest::QuestGiver>> giver) {
    if (e->kind() != K::GossipComplete) return;
    // The quest giver is optional, and its absence does not keep the gossip menu from closing.
    gossip_complete(state.edit(), giver ? &(*giver).edit() : nullptr);
}

void on_session_end(Event e, engine::ResMut<GossipState> state) {
    if (e->kind() != K::Disconnected) return;
    state.edit().clear_session();
}

}  // namespace

void gossip_complete(GossipState& gossip, ui_quest::QuestGiver* giver) {
    engine::log::debug("net: gossip complete — closing the menu");
    gossip.clear();
    if (giver) giver->clear();
}

// Follows the id to an entity, then to its object fields. A failed lookup gives the same 0 as a
// real gender value of 0, so callers cannot tell the two apart.
uint8_t npc_gender(uint64_t npc, const qnet::GuidIndex* index, const Stores& stores) {
    const auto entity = index ? index->find(npc) : std::nullopt;
    const auto store = entity ? stores.get(*entity) : std::nullopt;
    return store ? std::get<0>(*store).fields.unit_gender().value_or(0) : 0;
}

void register_handlers(engine::App& app) {
    qnet::handlers::NetHandlerApp(app)
        .net_handler(K::GossipMenu, "quarnel_app::ui_gossip::net::on_gossip_menu", &on_gossip_menu)
        .net_handler(K::GossipComplete, "quarnel_app::ui_gossip::net::on_gossip_complete", &on_gossip_complete)
        .net_handler(K::NpcGreeting, "quarnel_app::ui_gossip::net::on_npc_greeting", &on_npc_greeting)
        .net_handler(K::Disconnected, "quarnel_app::ui_gossip::net::on_session_end", &on_session_end);
}

}  // namespace quarnel_app::ui_gossip::net

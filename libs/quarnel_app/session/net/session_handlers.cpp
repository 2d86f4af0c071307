/*
 * Turns session events about login, character select, world entry, transfers and disconnection
 * into resources and per-frame messages for the rest of the game. register_handlers sets up that
 * state and then binds each event kind to a handler, which fetches its payload by type and allows
 * for it being absent. The handlers meet in SelfGuid and NetStatus: on_connected fills them in,
 * and on_logged_out and on_disconnected use the stored GUID to find the player's entity in
 * GuidIndex. DisconnectedMessage::make decides whether an end is shown to the player, and
 * on_disconnected bases the extent of its teardown on that answer.
 */
#include "quarnel_app/session/net/session_handlers.hpp"

#include "engine/core/log.hpp"
#include "quarnel_app/session/switches.hpp"
#include "quarnel_assets/switches.hpp"
#include "quarnel_protocol/messages/opcode_names.hpp"
#include "quarnel_protocol/messages/records.hpp"
#include "engine/ecs/system_param.hpp"
#include "engine/scene/hierarchy.hpp"
#include "quarnel_app/session/items/items.hpp"
#include "quarnel_app/session/names/names.hpp"
#include "quarnel_app/session/net/handlers/registry.hpp"
#include "quarnel_app/session/net/objects.hpp"
#include "quarnel_app/session/net/state.hpp"
#include "quarnel_app/session/net/types.hpp"
#include "quarnel_app/session/spell/cooldowns.hpp"

namespace quarnel_app::net::session {

namespace ev = quarnel_protocol::events;
using ev::SessionEvent;
using K = ev::SessionEventKind;

namespace {

// The login-side milestones, forwarded as their messages with the payload unchanged.
void on_login_edge(engine::In<SessionEvent> e, engine::World& world) {
    // A reference, not a copy: the cases that std::move the payload (realm list, queue state)
    // empty the event itself, so nothing may read the payload after the write.
    SessionEvent& event = *e;
    switch (event.kind()) {
        case K::LoginStage:
            if (auto* p = event.get<ev::LoginStage>()) world.write(LoginStageMessage{*p});
            break;
        case K::RealmList:
            if (auto* p = event.get<ev::RealmList>()) world.write(RealmListMessage{std::move(*p)});
            break;
        case K::LoginQueued:
            if (auto* p = event.get<ev::LoginQueued>()) world.write(LoginQueuedMessage{std::move(*p)});
            break;
        case K::LoginFailed:
            if (auto* p = event.get<ev::LoginFailed>()) world.write(LoginFailedMessage{*p});
            break;
        case K::CharActionResult:
            if (auto* p = event.get<ev::CharActionResult>()) world.write(CharActionResultMessage{*p});
            break;
        case K::CharacterLoginFailed:
            if (auto* p = event.get<quarnel_protocol::messages::CharacterLoginFailed>()) {
                // The width of 4 counts the 0x prefix, so result 5 is logged as 0x05.
                engine::log::warn("net: character login refused (result {:#04x})", p->result);
                world.write(CharacterLoginFailedMessage{p->result});
            }
            break;
        case K::CinematicTriggered:
            if (auto* p = event.get<quarnel_protocol::messages::TriggerCinematic>()) {
                engine::log::info("net: cinematic {} triggered", p->cinematic);
                world.write(CinematicTriggeredMessage{p->cinematic});
            }
            break;
        default: break;
    }
}

// Reaching character select with a list means a session is up again, so the reason stored by the
// last disconnect is cleared. The count is logged before the list is moved into the message;
// afterwards it could no longer be read.
void on_character_list(engine::In<SessionEvent> e, engine::ResMut<NetStatus> status,
                       engine::MessageWriter<CharListMessage> out) {
    auto* list = e->get<ev::CharacterList>();
    if (!list) return;
    engine::log::info("net: character select — {} character(s) on the account", list->characters.size());
    status->last_end.reset();
    out.write(CharListMessage{std::move(*list)});
}

// Enters the world: records the GUID that later teardown relies on and sets state to 1, which
// on_disconnected sets back to 0. Without a payload nothing changes, so a half-entered state
// cannot arise.
void on_connected(engine::In<SessionEvent> e, engine::ResMut<SelfGuid> self, engine::ResMut<NetStatus> status,
                  engine::MessageWriter<EnteredWorldMessage> entered, engine::ResMut<names::NameCache> names,
                  engine::ResMut<AddonInfoReply> addons) {
    auto* c = e->get<ev::Connected>();
    if (!c) return;
    self->guid = c->guid;
    status->state = 1;
    status->last_end.reset();
    engine::log::info("net: in world as {} (guid {})", c->name, c->guid);
    // A new world connection: player and pet names of the last one are stale.
    names->clear_world_session();
    // Has to follow the clear above, which would otherwise wipe the player's own name again.
    names->insert_player(c->guid, c->name, std::nullopt);
    addons->hidden = c->hidden_addons;
    entered.write(EnteredWorldMessage{std::move(c->tutorial_flags), c->billing_rested});
}

// Unlike a disconnect, this despawns just the player's own entity and leaves the other entries of
// GuidIndex alone. The GUID is needed for the lookup, so it is reset last; with no GUID or no
// index entry the despawn is skipped, but the message is still written.
void on_logged_out(engine::In<SessionEvent>, engine::World& world) {
    engine::log::info("net: logged out — back to character select");
    auto* self = world.res_mut<SelfGuid>();
    auto* index = world.res_mut<GuidIndex>();
    if (self && self->guid && index) {
        if (auto it = index->map.find(*self->guid); it != index->map.end()) {
            engine::despawn_recursive(world, it->second);
            index->map.erase(it);
        }
    }
    if (self) self->guid.reset();
    world.write(LoggedOutMessage{});
}

// The world is dropped: replicated entities go at once; the player's own stays unless the session
// ended in an error that the player is told about.
void on_disconnected(engine::In<SessionEvent> e, engine::World& world) {
    const auto* d = e->get<ev::Disconnected>();
    // Copied out because it is used three times: in the message, in the log line and as last_end.
    // A missing payload gives an empty reason, which does not count as an error.
    const std::string reason = d ? d->text : std::string();
    // The sequencer's reasons: "logged out", "character login refused", or "disconnected: …".
    const bool error = reason.starts_with("disconnected: ");
    // The prefix includes the colon and the space: "disconnected: timeout" is an error, "logged
    // out" is not.
    DisconnectedMessage message = DisconnectedMessage::make(reason, error);
    // Read before the message is moved away on the next line.
    const bool everything = message.show_dialog;
    world.write(std::move(message));
    engine::log::warn("net: {} — tearing down the streamed world", reason);
    // A transfer announced on this connection must not linger into the next one.
    if (auto* transfer = world.res_mut<PendingTransfer>()) transfer->transfer.reset();
    auto* status = world.res_mut<NetStatus>();
    if (status) status->state = 0;
    auto* self = world.res_mut<SelfGuid>();
    // GUID 0 names nothing, so it stands for "keep none".
    const uint64_t keep = self && !everything ? self->guid.value_or(0) : 0;
    // The player's entity goes in the loop below, so its GUID must not stay behind. In the other
    // case both survive together.
    if (self && everything) self->guid.reset();
    if (auto* index = world.res_mut<GuidIndex>()) {
        // Erasing invalidates the current iterator, so the loop goes on from the one erase returns
        // and advances by hand only past the kept entry. With own GUID 42 and no dialog, entry 42
        // stays and the others go; with a dialog keep is 0 and the map ends up empty.
        for (auto it = index->map.begin(); it != index->map.end();) {
            if (keep != 0 && it->first == keep) {
                ++it;
                continue;
            }
            engine::despawn_recursive(world, it->second);
            it = index->map.erase(it);
        }
    }
    // Stays readable until on_character_list or on_connected clears it.
    if (status) status->last_end = reason;
    // Per-session leftovers. Names lose just their pending state here; the wider
    // clear_world_session runs in on_connected.
    if (auto* cache = world.res_mut<names::NameCache>()) cache->clear_pending();
    if (auto* item_cache = world.res_mut<items::Items>()) item_cache->clear_session();
    if (auto* cooldowns = world.res_mut<spell::cooldowns::Cooldowns>()) cooldowns->wipe();
}

// Logs an opcode once and counts it from then on, which keeps a frequent unknown packet from
// flooding the log.
void on_packet_dropped(engine::In<SessionEvent> e, engine::ResMut<DroppedOpcodes> dropped) {
    const auto* p = e->get<ev::PacketDropped>();
    if (!p) return;
    DropTally& tally = dropped->by_opcode[p->opcode];
    // Tested before the increment below, since afterwards one count would already be 1 and the
    // first occurrence would never be logged. Both counts share the one log line: an opcode first
    // seen without a parser is not logged again when a later one fails to parse.
    if (tally.unparsed == 0 && tally.failed == 0) {
        const auto name = quarnel_protocol::messages::opcode_names::opcode_name(p->opcode);
        engine::log::info("net: dropped packet {:#06x} ({}) — {} (first occurrence; tallying)", p->opcode,
                          name ? *name : std::string_view("?"), p->parse_failed ? "parser errored" : "no parser");
    }
    ++(p->parse_failed ? tally.failed : tally.unparsed);
}

void on_transfer(engine::In<SessionEvent> e, engine::ResMut<PendingTransfer> pending) {
    // A newer announcement replaces an older one. The transport is optional and is stored as it
    // came, set or not.
    if (const auto* t = e->get<ev::TransferPending>()) {
        if (t->transport)
            engine::log::info("net: transfer pending → map {} riding transport {}", t->map, *t->transport);
        else
            engine::log::info("net: transfer pending → map {}", t->map);
        pending->transfer = PendingTransfer::Transfer{t->map, t->transport};
    } else if (e->kind() == K::TransferAborted) {
        // The payload serves just the log, with reason 0 when it is absent; the pending transfer
        // is dropped either way.
        const auto* a = e->get<quarnel_protocol::messages::TransferAborted>();
        engine::log::warn("net: transfer aborted (reason {})", a ? a->reason : 0);
        pending->transfer.reset();
    }
}

// Serves two event kinds; the lookup for the other kind's payload yields null, so one line takes
// effect per event. A proficiency mask replaces the stored one for its item class and is not
// merged into it.
void on_player_store(engine::In<SessionEvent> e, engine::ResMut<Proficiencies> proficiencies,
                     engine::ResMut<HomeBind> home) {
    if (const auto* p = e->get<ev::Proficiency>()) proficiencies->by_class[p->item_class] = p->subclass_mask;
    if (const auto* b = e->get<ev::BindPoint>()) home->area = b->area;
}

// Changes no state: a pong arriving here is itself the news, so it is reported as a warning.
void on_pong(engine::In<SessionEvent> e) {
    const auto* p = e->get<quarnel_protocol::messages::Pong>();
    engine::log::warn("net: pong seq={} reached the drain — the read thread's RTT bypass is gone",
                      p ? p->sequence : 0);
}

}  // namespace

void register_handlers(engine::App& app) {
    engine::World& world = app.world();
    world.init_resource<SelfGuid>();
    world.init_resource<AddonInfoReply>();
    world.init_resource<PendingTransfer>();
    world.init_resource<NetStatus>();
    world.init_resource<DroppedOpcodes>();
    world.init_resource<HomeBind>();
    world.init_resource<PlayedTimeAnswer>();
    world.init_resource<Proficiencies>();
    app.add_message<RealmListMessage>();
    app.add_message<CharListMessage>();
    app.add_message<CharActionResultMessage>();
    app.add_message<CharacterLoginFailedMessage>();
    app.add_message<EnteredWorldMessage>();
    app.add_message<CinematicTriggeredMessage>();
    app.add_message<ServerSaidMessage>();
    app.add_message<LoggedOutMessage>();
    app.add_message<LoginStageMessage>();
    app.add_message<LoginQueuedMessage>();
    app.add_message<LoginFailedMessage>();
    app.add_message<DisconnectedMessage>();
    constexpr std::string_view edge = "quarnel_app::net::session::on_login_edge";
    // A kind routed to on_login_edge needs an entry here and a case in its switch; with the entry
    // alone the event falls to the default and vanishes silently.
    handlers::NetHandlerApp(app)
        .net_handler(K::LoginStage, edge, &on_login_edge)
        .net_handler(K::LoginQueued, edge, &on_login_edge)
        .net_handler(K::LoginFailed, edge, &on_login_edge)
        .net_handler(K::RealmList, edge, &on_login_edge)
        .net_handler(K::CharacterList, "quarnel_app::net::session::on_character_list", &on_character_list)
        .net_handler(K::CharActionResult, edge, &on_login_edge)
        .net_handler(K::CharacterLoginFailed, edge, &on_login_edge)
        .net_handler(K::CinematicTriggered, edge, &on_login_edge)
        .net_handler(K::Connected, "quarnel_app::net::session::on_connected", &on_connected)
        .net_handler(K::LoggedOut, "quarnel_app::net::session::on_logged_out", &on_logged_out)
        .net_handler(K::Disconnected, "quarnel_app::net::session::on_disconnected", &on_disconnected)
        .net_handler(K::TransferPending, "quarnel_app::net::session::on_transfer", &on_transfer)
        .net_handler(K::TransferAborted, "quarnel_app::net::session::on_transfer", &on_transfer)
        .net_handler(K::BindPoint, "quarnel_app::net::session::on_player_store", &on_player_store)
        .net_handler(K::Proficiency, "quarnel_app::net::session::on_player_store", &on_player_store)
        .net_handler(K::PacketDropped, "quarnel_app::net::session::on_packet_dropped", &on_packet_dropped)
        .net_handler(K::Pong, "quarnel_app::net::session::on_pong", &on_pong);
}

}  // namespace quarnel_app::net::session

namespace quarnel_app::net {

// The error flag is kept as given even when an unattended, capture or rig run suppresses the
// dialog. An error during a capture thus yields error true and show_dialog false, and
// on_disconnected then keeps the player's entity and GUID.
DisconnectedMessage DisconnectedMessage::make(std::string reason, bool error) {
    const bool quiet = quarnel_app::switches::unattended.present() || quarnel_assets::switches::capture.present() ||
                       quarnel_app::switches::rig.present();
    return DisconnectedMessage{std::move(reason), error, error && !quiet};
}

}  // namespace quarnel_app::net

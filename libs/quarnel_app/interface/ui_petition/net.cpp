/*
 * Applies the server's charter events to GuildRegistrarState and PetitionState. Each handler
 * leaves at once when the event is not of its kind, then checks whether it concerns the current
 * state before editing it. Lines for the player are not shown here but queued in PetitionState's
 * messages, which the feed empties. Name lookups and sends go through optional resources, so the
 * handlers also run without them.
 */
#include "quarnel_app/interface/ui_petition/net.hpp"

#include <optional>
#include <string_view>

#include "engine/app/app.hpp"
#include "engine/core/log.hpp"
#include "engine/ecs/query.hpp"
#include "engine/ecs/system_param.hpp"
#include "quarnel_app/session/names/names.hpp"
#include "quarnel_app/session/net/handlers/registry.hpp"
#include "quarnel_app/session/net/io/writer.hpp"
#include "quarnel_app/session/net/types.hpp"
#include "quarnel_app/session/social/social_state.hpp"
#include "quarnel_app/interface/ui_petition/lines.hpp"
#include "quarnel_app/interface/ui_petition/state.hpp"
#include "quarnel_protocol/events/events.hpp"
#include "quarnel_protocol/messages/guild.hpp"
#include "quarnel_protocol/messages/records.hpp"

namespace quarnel_app::ui_petition::net {

namespace {

namespace ev = quarnel_protocol::events;
namespace msg = quarnel_protocol::messages;
namespace qnet = ::quarnel_app::net;
using K = ev::SessionEventKind;
using Event = engine::In<ev::SessionEvent>;
using Charter = engine::ResMut<PetitionState>;
using Registrar = engine::ResMut<GuildRegistrarState>;
using Names = engine::Option<engine::Res<names::NameCache>>;
using Commands = engine::Option<engine::ResMut<qnet::NetCommands>>;
using ui_action::UiError;

constexpr engine::log::Target kNetLog{"quarnel_app::ui_petition::net"};

// Null for an event of another kind, which is how the handlers pass over it.
template <class T>
const T* payload(const ev::SessionEvent& e, K kind) {
    return e.kind() == kind ? e.get<T>() : nullptr;
}

// Null when the resource is absent; the callers hand the pointer on as it is.
qnet::NetCommands* sender(Commands& commands) { return commands ? &(*commands).bypass_change_detection() : nullptr; }

void on_show_list(Event e, Registrar registrar, engine::Option<engine::Res<qnet::GuidIndex>> index,
                  engine::Query<const qnet::ObjectStore&> stores) {
    const auto* list = payload<msg::guild::PetitionShowList>(*e, K::PetitionShowList);
    if (!list) return;
    // An NPC without an entity or a store is not known.
    std::optional<uint32_t> flags;
    // The flags stay empty if any step fails: no index, no entity for the vendor, or no store on
    // that entity.
    if (index)
        if (const auto entity = (*index)->find(list->vendor))
            if (const auto store = stores.get(*entity)) flags = std::get<0>(*store).fields.unit_npc_flags();
    // The list is tried on a copy, so a refused one leaves the registrar resource untouched and
    // edit() uncalled.
    GuildRegistrarState probe = registrar.get();
    // Whether the NPC is known is passed apart from its flags: a known NPC without flags gives
    // true and 0, an unknown one false and 0.
    if (probe.open(*list, flags.has_value(), flags.value_or(0))) registrar.edit() = probe;
}

void on_show_signatures(Event e, Charter charter, engine::Option<engine::Res<social::SocialState>> social,
                        Commands commands) {
    const auto* shown = payload<msg::guild::PetitionShowSignatures>(*e, K::PetitionShowSignatures);
    if (!shown) return;
    // An owner of 0 names nobody and is not looked up in the ignore list. A dropped update leaves
    // a charter shown earlier as it was.
    if (shown->owner != 0 && social && (*social)->is_ignored(shown->owner)) {
        engine::log::debug(kNetLog, "ui_petition: charter from ignored owner {:#x} — whole update dropped",
                           shown->owner);
        return;
    }
    charter.edit().show(*shown, sender(commands));
}

void on_query_response(Event e, Charter charter) {
    // Fetched without payload(), whose pointer is const: the record is moved out of the event
    // below, and the log line has to read it before that.
    auto* answer = e->kind() == K::PetitionQueryResponse ? e->get<msg::guild::PetitionQueryResponse>() : nullptr;
    if (!answer) return;
    engine::log::debug(kNetLog, "net: petition record {} ({:?})", answer->petition, answer->guild_name);
    charter.edit().apply_record(std::move(*answer));
}

// The player's own sign result: the key it shows, none for the codes without a line.
std::optional<std::string_view> own_sign_key(uint32_t result) {
    // Code 4, like any unlisted code, gives no line, but on_sign_results still handles the rest of
    // the result.
    switch (result) {
        case 0: return "ERR_PETITION_SIGNED";
        case 1: return "ERR_PETITION_ALREADY_SIGNED";
        case 2: return "ERR_PETITION_IN_GUILD";
        case 3: return "ERR_PETITION_CREATOR";
        case 5: return "ERR_PETITION_NOT_SAME_SERVER";
        default: return std::nullopt;
    }
}

void on_sign_results(Event e, Charter charter, Names names, engine::Option<engine::Res<qnet::SelfGuid>> self,
                     Commands commands) {
    const auto* result = payload<msg::guild::PetitionSignResults>(*e, K::PetitionSignResults);
    if (!result) return;
    const std::optional<uint64_t> me = self ? (*self)->guid : std::nullopt;
    // With the own GUID 7, signer 7 is the player and signer 9 is another. While the own GUID is
    // unknown, signer 0 counts as the player and any other value as someone else.
    const bool other = me ? *me != result->signer : result->signer != 0;
    engine::log::debug(kNetLog, "net: petition {:#x} signed by {:#x} — result {}", result->petition, result->signer,
                       result->result);
    if (other) {
        // Another player's signature matters only for the charter on screen; one for a different
        // charter is ignored.
        if (!names || !charter.get().shown() || charter.get().petition != result->petition) return;
        PetitionState& state = charter.edit();
        if (auto name = state.append_signer(result->petition, result->signer, **names, sender(commands)))
            state.messages.push_back(lines::signed_by_other(std::move(*name)));
        return;
    }
    PetitionState& state = charter.edit();
    // Cleared for every result code, so a refusal ends the pending request as well as a success.
    state.sign_sent = false;
    if (const auto key = own_sign_key(result->result)) state.messages.push_back(UiError{{}, *key});
    // Only success closes the charter; after a refusal it stays open with the line queued.
    if (result->result == 0) state.close();
}

void on_turn_in_results(Event e, Charter charter, Registrar registrar) {
    const auto* result = payload<msg::TurnInPetitionResults>(*e, K::TurnInPetitionResults);
    if (!result) return;
    engine::log::debug(kNetLog, "net: charter turn-in result {}", result->result);
    switch (result->result) {
        // Success closes both windows without a line. The refusals below leave both open, so the
        // player can try again.
        case 0:
            charter.edit().close();
            registrar.edit().close();
            return;
        case 2: charter.edit().messages.push_back(UiError{{}, "ERR_PETITION_IN_GUILD"}); return;
        case 4: charter.edit().messages.push_back(UiError{{}, "ERR_PETITION_NOT_ENOUGH_SIGNATURES"}); return;
        default: return;
    }
}

void on_declined(Event e, Charter charter, Names names) {
    const auto* declined = payload<msg::guild::PetitionDecline>(*e, K::PetitionDeclined);
    if (!declined || !names) return;
    // Only a name already known is shown: the decline does not ask for one.
    if (auto name = (*names)->peek(declined->player))
        charter.edit().messages.push_back(lines::declined_line(std::move(*name)));
}

void on_renamed(Event e, Charter charter) {
    const auto* renamed = payload<msg::guild::PetitionRename>(*e, K::PetitionRenamed);
    if (!renamed) return;
    const PetitionState& now = charter.get();
    // A rename of a charter that is not shown is ignored, even if its record is cached.
    if (!now.shown() || renamed->petition != now.petition) return;
    PetitionState& state = charter.edit();
    // The event names the charter by petition, but records are cached under petition_id, so the
    // lookups below must use the latter.
    auto& cache = state.records.cache;
    // An id answered negatively counts as known too, so no blank record is made for it; the null
    // check on get_mut covers an id that has no record to rename.
    const bool known = cache.get(state.petition_id) || cache.answered_negative(state.petition_id);
    if (!known) {
        // The record never arrived: a blank one carries the new name until it does.
        Record blank;
        blank.petition = state.petition_id;
        cache.insert(state.petition_id, blank);
    }
    if (Record* record = cache.get_mut(state.petition_id)) record->guild_name = renamed->name;
    // The record was edited in place inside the cache, so the revision is advanced by hand.
    ++state.records_revision;
}

void on_session_end(Event e, Charter charter, Registrar registrar) {
    // The event's content is not needed, so the kind alone is checked.
    if (e->kind() != K::Disconnected) return;
    charter.edit().clear_session();
    registrar.edit().close();
}

}  // namespace

void register_handlers(engine::App& app) {
    // Both states are inserted here because the handlers take them as required resources, unlike
    // the names, commands and social state, which they take as optional.
    app.init_resource<GuildRegistrarState>();
    app.init_resource<PetitionState>();
    qnet::handlers::NetHandlerApp(app)
        .net_handler(K::PetitionShowList, "quarnel_app::ui_petition::net::on_show_list", &on_show_list)
        .net_handler(K::PetitionShowSignatures, "quarnel_app::ui_petition::net::on_show_signatures",
                     &on_show_signatures)
        .net_handler(K::PetitionQueryResponse, "quarnel_app::ui_petition::net::on_query_response",
                     &on_query_response)
        .net_handler(K::PetitionSignResults, "quarnel_app::ui_petition::net::on_sign_results", &on_sign_results)
        .net_handler(K::TurnInPetitionResults, "quarnel_app::ui_petition::net::on_turn_in_results",
                     &on_turn_in_results)
        .net_handler(K::PetitionDeclined, "quarnel_app::ui_petition::net::on_declined", &on_declined)
        .net_handler(K::PetitionRenamed, "quarnel_app::ui_petition::net::on_renamed", &on_renamed)
        .net_handler(K::Disconnected, "quarnel_app::ui_petition::net::on_session_end", &on_session_end);
}

}  // namespace quarnel_app::ui_petition::net

/*
 * Turns the charter requests the interface has queued into server commands, charter lines and
 * state changes. drain_petition takes the queue, gathers its sources into one PetitionDrain and
 * passes the requests one by one to handle_request, which picks a handler by the request's type.
 * The handlers share the registrar and charter state, so a request sees what earlier ones in the
 * batch changed: a sign that follows a close finds no charter shown and does nothing. The
 * selection, the player's GUID and the tabard NPC are read once before the loop and hold for the
 * whole batch.
 */
#include "quarnel_app/interface/ui_petition/requests.hpp"

#include <array>
#include <optional>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

#include "engine/core/log.hpp"
#include "quarnel_app/session/names/names.hpp"
#include "quarnel_app/session/net/io/command.hpp"
#include "quarnel_app/session/net/io/writer.hpp"
#include "quarnel_app/session/net/types.hpp"
#include "quarnel_app/game/target/state.hpp"
#include "quarnel_app/interface/ui_action/errors.hpp"
#include "quarnel_app/session/ui_items/positions.hpp"
#include "quarnel_app/interface/ui_petition/lines.hpp"
#include "quarnel_app/interface/ui_tabard/state.hpp"
#include "quarnel_ui/script.hpp"

namespace quarnel_app::ui_petition::feed {

namespace {

using ::quarnel_app::net::ClientCommand;
using Kind = ::quarnel_app::net::ClientCommandKind;
using ui_action::UiError;

constexpr engine::log::Target kDrainLog{"quarnel_app::ui_petition"};

// guild_name_refusal_key returns views of these literals, not of the key it was given, so its
// result stays valid after the request is gone.
constexpr std::array<std::string_view, 4> kNameRefusals = {"ERR_GUILD_ENTER_NAME", "ERR_GUILD_NAME_INVALID_SPACE",
                                                           "ERR_GUILD_NAME_NAME_CONSECUTIVE_SPACES",
                                                           "ERR_GUILD_NAME_TOO_SHORT"};

// A refused send (no session) changes nothing here: the state goes on as if it had gone out.
void send(PetitionDrain& drain, ClientCommand command) {
    if (drain.commands) (void)drain.commands->send(std::move(command));
}

void queue_line(PetitionDrain& drain, UiError line) { drain.charter->messages.push_back(std::move(line)); }

// The command is addressed to the NPC kept in the open window, so without a window there is nobody
// to buy from. The window's price is not compared with the player's money here.
void buy(PetitionDrain& drain, const PetitionRequest::Buy& request) {
    if (!drain.registrar->window) {
        engine::log::debug(kDrainLog, "ui_petition: BuyGuildCharter with no registrar open — dropped");
        return;
    }
    send(drain, ClientCommand::make<Kind::PetitionBuy>(drain.registrar->window->npc, request.guild_name));
}

void turn_in(PetitionDrain& drain) {
    std::optional<ui_items::CarriedItem> charter;
    // Without the player's fields or the object index the search is skipped, and the player gets
    // the same line as one who carries no charter.
    if (drain.player && drain.objects)
        charter = ui_items::find_item(*drain.player, *drain.objects, kGuildCharterEntry, false, false);
    if (!charter) {
        queue_line(drain, UiError{{}, "ERR_NO_GUILD_CHARTER"});
        return;
    }
    send(drain, ClientCommand::make<Kind::TurnInPetition>(charter->guid));
}

// Opens the tabard designer of the registrar's NPC unless it is open there already; a player in
// another shape cannot wear a tabard and is told so.
void open_tabard_designer(PetitionDrain& drain) {
    const uint64_t npc = drain.registrar->npc();
    if (!drain.player) return;
    // A closed designer counts as NPC 0, so with both windows closed this line already returns.
    // With the registrar closed and a designer open at NPC 7, 0 differs from 7 and the zero test
    // below has to stop it.
    if (npc == drain.tabard_npc.value_or(0)) return;
    // Without a registrar there is no designer to open.
    if (npc == 0) return;
    if (in_own_shape(*drain.player)) {
        send(drain, ClientCommand::make<Kind::TabardVendorActivate>(npc));
    } else if (drain.errors) {
        drain.errors->push("ERR_EMBLEMERROR_NOTABARDGEOSET");
    }
}

// The registrar window closes whatever the designer does.
void tabard_info(PetitionDrain& drain) {
    // Has to run before close(): the designer's NPC is read from the registrar window, and once
    // that is reset npc() gives 0 and nothing would be sent.
    open_tabard_designer(drain);
    drain.registrar->close();
}

void sign(PetitionDrain& drain, const PetitionRequest::Sign& request) {
    // Closing a charter empties only its signer list and leaves the petition GUID in place, so
    // shown() and not a nonzero GUID tells whether there is a charter to act on.
    if (!drain.charter->shown()) return;
    send(drain, ClientCommand::make<Kind::PetitionSign>(drain.charter->petition, request.value));
    // Keeps close_charter from sending a decline for a charter the player has just signed.
    drain.charter->sign_sent = true;
}

void offer(PetitionDrain& drain) {
    if (!drain.charter->shown()) return;
    if (!drain.target) {
        engine::log::debug(kDrainLog, "ui_petition: OfferPetition with no target — dropped");
        return;
    }
    const uint64_t target = *drain.target;
    // The player's GUID is 0 while unknown, so until then a nonzero target is not taken for the
    // player himself.
    if (target == drain.self) {
        queue_line(drain, UiError{{}, "ERR_PETITION_CREATOR"});
        return;
    }
    send(drain, ClientCommand::make<Kind::OfferPetition>(drain.charter->petition, target));
    // Looked up after the offer is sent, so an unknown name does not hold the offer back; the line
    // is then built with an empty name.
    std::optional<std::string> name = drain.names ? drain.names->resolve(target, drain.commands) : std::nullopt;
    queue_line(drain, lines::offered_line(name.value_or(std::string{})));
}

void rename(PetitionDrain& drain, const PetitionRequest::Rename& request) {
    if (!drain.charter->shown()) return;
    // Only asks the server; the stored record keeps its old guild name here.
    send(drain, ClientCommand::make<Kind::PetitionRename>(drain.charter->petition, request.new_name));
}

// Closing a charter the player neither signed nor owns, once its record has come, declines it.
void close_charter(PetitionDrain& drain) {
    PetitionState& charter = *drain.charter;
    const auto& cache = charter.records.cache;
    // A record and a negative answer both count as answered. While the query is still open,
    // closing the charter sends no decline.
    const bool answered = cache.get(charter.petition_id) || cache.answered_negative(charter.petition_id);
    if (charter.shown() && !charter.sign_sent && answered && charter.owner != drain.self)
        send(drain, ClientCommand::make<Kind::PetitionDecline>(charter.petition));
    // Comes last because it resets the signer list that shown() tests in the condition above.
    charter.close();
}

}  // namespace

// "ERR_GUILD_NAME_TOO_SHORT" comes back as itself, while an empty or unlisted key gives
// "ERR_GUILD_NAME_INVALID".
std::string_view guild_name_refusal_key(std::string_view key) {
    for (const std::string_view known : kNameRefusals)
        if (key == known) return known;
    return "ERR_GUILD_NAME_INVALID";
}

bool in_own_shape(const ObjectFields& player) { return player.unit_displayid() == player.unit_native_displayid(); }

// The handlers use the registrar and charter pointers without a null test, so a caller has to set
// both, as drain_petition does.
void handle_request(const PetitionRequest& request, PetitionDrain& drain) {
    std::visit(
        [&](const auto& r) {
            using T = std::decay_t<decltype(r)>;
            // The last branch takes whatever alternative the others do not name and reads its key,
            // so a new request type needs its own branch above it.
            if constexpr (std::is_same_v<T, PetitionRequest::Buy>) buy(drain, r);
            else if constexpr (std::is_same_v<T, PetitionRequest::TurnIn>) turn_in(drain);
            else if constexpr (std::is_same_v<T, PetitionRequest::CloseRegistrar>) drain.registrar->close();
            else if constexpr (std::is_same_v<T, PetitionRequest::TabardInfo>) tabard_info(drain);
            else if constexpr (std::is_same_v<T, PetitionRequest::Sign>) sign(drain, r);
            else if constexpr (std::is_same_v<T, PetitionRequest::Offer>) offer(drain);
            else if constexpr (std::is_same_v<T, PetitionRequest::Rename>) rename(drain, r);
            else if constexpr (std::is_same_v<T, PetitionRequest::Close>) close_charter(drain);
            else queue_line(drain, UiError{{}, guild_name_refusal_key(r.key)});
        },
        request.kind);
}

void drain_petition(engine::Option<engine::NonSendMut<quarnel_ui::script::UiScript>> host,
                    engine::ResMut<GuildRegistrarState> registrar, engine::ResMut<PetitionState> charter,
                    PetitionRequestSources sources, engine::Option<engine::ResMut<::quarnel_app::net::NetCommands>> commands,
                    engine::Option<engine::ResMut<ui_action::UiErrorKeys>> errors) {
    if (!host) return;
    const std::vector<PetitionRequest> requests = (*host).bypass_change_detection().take_petition_requests();
    // Returning here keeps a frame without requests from calling edit() on the two states below.
    if (requests.empty()) return;

    // The loop stops at the first match, and the pointer stays null when no player entity exists.
    const ObjectFields* player = nullptr;
    for (auto [store] : sources.player) {
        player = &store.fields;
        break;
    }
    // Lives in this scope because the drain keeps a pointer to it until the last request is
    // handled.
    std::optional<::quarnel_app::net::Objects> objects;
    if (sources.index) objects.emplace(**sources.index, sources.stores, sources.self_entity);

    PetitionDrain drain;
    drain.registrar = &registrar.edit();
    drain.charter = &charter.edit();
    drain.names = sources.names ? &**sources.names : nullptr;
    drain.objects = objects ? &*objects : nullptr;
    drain.player = player;
    // Reads as 0 both when the resource is missing and when it holds no GUID yet.
    drain.self = sources.self ? (*sources.self)->guid.value_or(0) : 0;
    drain.target = sources.selection ? (*sources.selection)->target : std::nullopt;
    drain.tabard_npc = sources.tabard ? (*sources.tabard)->vendor : std::nullopt;
    drain.commands = commands ? &(*commands).bypass_change_detection() : nullptr;
    drain.errors = errors ? &(*errors).edit() : nullptr;
    for (const PetitionRequest& request : requests) handle_request(request, drain);
}

}  // namespace quarnel_app::ui_petition::feed

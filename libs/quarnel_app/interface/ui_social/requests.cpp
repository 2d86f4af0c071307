/*
 * Carries out the social requests the interface has queued. drain_social takes the whole queue,
 * gathers the optional resources into a RequestSinks and runs handle_request on the requests in
 * order. A request either becomes a command for the server or changes a selection, sort or flag in
 * SocialState; the friend and ignore lists themselves are not edited here. Rows and names are
 * resolved to GUIDs against the order lists in that state.
 */
#include "quarnel_app/interface/ui_social/requests.hpp"

#include <type_traits>
#include <utility>
#include <vector>

#include "engine/core/log.hpp"
#include "quarnel_app/game/area/area_table.hpp"
#include "quarnel_app/session/names/names.hpp"
#include "quarnel_app/session/net/io/command.hpp"
#include "quarnel_app/session/net/io/writer.hpp"
#include "quarnel_app/interface/ui_social/query.hpp"
#include "quarnel_bytes/ascii_case.hpp"
#include "quarnel_ui/script.hpp"

namespace quarnel_app::ui_social::feed {

namespace {

using ::quarnel_app::net::ClientCommand;
using Kind = ::quarnel_app::net::ClientCommandKind;
using Request = quarnel_ui::script::social::SocialRequest;

constexpr engine::log::Target kLog{"quarnel_app::ui_social"};
// The tutorial event adding a friend writes: its two numbers, in the order the message holds them.
constexpr uint32_t kAddFriendTutorial = 1, kAddFriendTutorialDelayMs = 21;

// Without a channel (no session) the command is dropped, as everything is then.
void send(const RequestSinks& sinks, ClientCommand command) {
    if (sinks.commands) [[maybe_unused]] const bool sent = sinks.commands->send(std::move(command));
}

// The GUID of a 1-based row; 0 for row 0 or a row past the end.
uint64_t guid_at(const std::vector<uint64_t>& order, uint32_t row) {
    return row == 0 || row > order.size() ? 0 : order[row - 1];
}

// Without the name cache no name can be resolved, which callers see as "not on the list".
std::optional<uint64_t> named_in(const std::vector<uint64_t>& order, std::string_view name, const RequestSinks& sinks) {
    return sinks.names ? guid_named(order, name, *sinks.names) : std::nullopt;
}

}  // namespace

std::optional<uint64_t> guid_named(std::span<const uint64_t> guids, std::string_view name,
                                   const names::NameCache& names) {
    // A GUID whose name isn't cached is passed over, so a listed player can go unfound until the
    // name arrives.
    for (const uint64_t guid : guids)
        if (const auto cached = names.peek(guid); cached && quarnel_bytes::ascii_iequals(*cached, name)) return guid;
    return std::nullopt;
}

void handle_request(SocialState& state, const Request& request, const RequestSinks& sinks) {
    // The chain has no final else: a request type without a branch compiles and does nothing, so a
    // new type needs its branch here.
    std::visit(
        [&](const auto& r) {
            using R = std::decay_t<decltype(r)>;
            if constexpr (std::is_same_v<R, Request::ShowFriends>) {
                state.show_friends = true;
                send(sinks, ClientCommand::make<Kind::FriendListRequest>());
            } else if constexpr (std::is_same_v<R, Request::AddFriend>) {
                // Written when the request is made, whether or not a command channel exists and
                // before any answer to the add.
                if (sinks.tutorials)
                    sinks.tutorials->write(tutorial::TutorialEvent::trigger(kAddFriendTutorial, kAddFriendTutorialDelayMs));
                send(sinks, ClientCommand::make<Kind::AddFriend>(r.name));
            } else if constexpr (std::is_same_v<R, Request::RemoveFriendAt>) {
                // The row counts from 1 in friend_order, so position 1 is friend_order[0]. A GUID
                // of 0 stands for no row and must not be sent.
                if (const uint64_t guid = guid_at(state.friend_order, r.position))
                    send(sinks, ClientCommand::make<Kind::DelFriend>(guid));
                else engine::log::debug(kLog, "ui_social: RemoveFriend({}) names no row — ignored", r.position);
            } else if constexpr (std::is_same_v<R, Request::RemoveFriend>) {
                // Removal needs the GUID, while adding sends the typed name. A friend whose name
                // isn't cached therefore can't be removed by name, and the request ends here
                // without a log line.
                if (const auto guid = named_in(state.friend_order, r.name, sinks))
                    send(sinks, ClientCommand::make<Kind::DelFriend>(*guid));
            } else if constexpr (std::is_same_v<R, Request::AddIgnore>) {
                send(sinks, ClientCommand::make<Kind::AddIgnore>(r.name));
            } else if constexpr (std::is_same_v<R, Request::DelIgnore>) {
                if (const auto guid = named_in(state.ignore_order, r.name, sinks))
                    send(sinks, ClientCommand::make<Kind::DelIgnore>(*guid));
            } else if constexpr (std::is_same_v<R, Request::ToggleIgnore>) {
                // The direction is chosen from the local list. If the player is listed but the
                // name isn't cached, the lookup finds nothing and an add is sent.
                if (const auto guid = named_in(state.ignore_order, r.name, sinks))
                    send(sinks, ClientCommand::make<Kind::DelIgnore>(*guid));
                else send(sinks, ClientCommand::make<Kind::AddIgnore>(r.name));
            } else if constexpr (std::is_same_v<R, Request::SetLookingForGroup>) {
                send(sinks, ClientCommand::make<Kind::SetLookingForGroup>(r.slots, r.comment));
            } else if constexpr (std::is_same_v<R, Request::SelectFriend>) {
                // Keeps the GUID rather than the row number, so the selection stays on the same
                // player when the rows are reordered. Row 0 or a row past the end clears it to 0.
                state.selected_friend = guid_at(state.friend_order, r.position);
            } else if constexpr (std::is_same_v<R, Request::SelectIgnore>) {
                state.selected_ignore = guid_at(state.ignore_order, r.position);
            } else if constexpr (std::is_same_v<R, Request::SendWho>) {
                // The area catalog may be null here; parse then keeps zone words as free text.
                send(sinks, ClientCommand::make<Kind::Who>(query::parse(r.filter, sinks.areas)));
            } else if constexpr (std::is_same_v<R, Request::SortWho>) {
                state.who_sort.promote(r.sort_type);
            } else if constexpr (std::is_same_v<R, Request::SetWhoToUi>) {
                state.who_to_ui = r.to_ui;
            }
        },
        request.kind);
}

void drain_social(engine::Option<engine::NonSendMut<quarnel_ui::script::UiScript>> host, engine::ResMut<SocialState> state,
                  engine::Option<engine::Res<names::NameCache>> names,
                  engine::Option<engine::ResMut<::quarnel_app::net::NetCommands>> commands,
                  engine::Option<engine::Res<area::AreaTableRes>> areas,
                  engine::Option<engine::MessageWriter<tutorial::TutorialEvent>> tutorials) {
    // Returns before anything is taken, and the other resources may be absent too: handle_request
    // checks the sinks it uses for null.
    if (!host) return;
    // Moves on with a local copy of the queue. The script is reached past change detection, since
    // this poll runs even when nothing is queued.
    const std::vector<Request> requests = (*host).bypass_change_detection().take_social_requests();
    if (requests.empty()) return;
    // The sinks hold bare pointers into this call's parameters, so they must not be kept after it
    // returns.
    RequestSinks sinks;
    sinks.names = names ? &**names : nullptr;
    sinks.commands = commands ? &(*commands).bypass_change_detection() : nullptr;
    sinks.areas = areas ? &(*areas)->catalog : nullptr;
    sinks.tutorials = tutorials ? &*tutorials : nullptr;
    // Taken after the empty check, so a run without requests never opens the state for editing.
    SocialState& s = state.edit();
    for (const Request& request : requests) handle_request(s, request, sinks);
}

}  // namespace quarnel_app::ui_social::feed

// The zone channel walk: keeps the numbered zone channel slots in step with the player's zone.
//
// Zone channels take the zone's (or the city's) name, and some exist only in cities. When the zone
// changes, the walk leaves the old zone's instance of each zone channel and joins the new one under
// the same slot number (so "/1" keeps reaching the same kind of channel), suspends the channels not
// available here and brings them back when they are, joins the wanted zone channels not held yet,
// and keeps the interface's zone channel catalogue current. Custom channels are left alone.
//
// auto_join_zone_channels runs every frame after the area authority set, in the chain
// end_session_channels_on_disconnect → auto_join_zone_channels → guild_recruitment_cascade, while in
// the world.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/ecs/system_param.hpp"
#include "quarnel_app/session/net/messages.hpp"
#include "quarnel_app/interface/ui_chat/channels.hpp"
#include "quarnel_app/game/ui_script/vm_memo.hpp"

namespace quarnel_app::area {
struct AreaTableRes;
}
namespace quarnel_app::cinematic {
struct Cinematic;
}
namespace quarnel_app::net {
struct NetCommands;
}
namespace quarnel_app::player {
struct Player;
}
namespace quarnel_world::terrain {
struct CurrentArea;
}

namespace quarnel_app::ui_chat::channels {

// The network session's types, named from the root: the chat's own server-handler module is also
// called `net`.
namespace qnet = ::quarnel_app::net;

// One planned action on one channel name.
struct WalkStep {
    enum class Kind : uint8_t {
        Leave,    // the leave command for the name
        Join,     // the join command for the name, without password
        Rename,   // the slot of the name takes `new_name`
        Claim,    // a slot for the name
        Suspend,  // the name's slot is kept but not available here
        Confirm,  // the name's slot is Joined again
    };
    Kind kind = Kind::Leave;
    std::string name;
    std::string new_name;  // Rename only

    static WalkStep leave(std::string_view name) { return {Kind::Leave, std::string(name), {}}; }
    static WalkStep join(std::string_view name) { return {Kind::Join, std::string(name), {}}; }
    static WalkStep rename(std::string_view from, std::string_view to) {
        return {Kind::Rename, std::string(from), std::string(to)};
    }
    static WalkStep claim(std::string_view name) { return {Kind::Claim, std::string(name), {}}; }
    static WalkStep suspend(std::string_view name) { return {Kind::Suspend, std::string(name), {}}; }
    static WalkStep confirm(std::string_view name) { return {Kind::Confirm, std::string(name), {}}; }
    bool operator==(const WalkStep&) const = default;
};

// Where the player stands, as the walk sees it: the zone's name (empty when unknown), the city name
// and whether the zone counts as a city.
struct ZonePlace {
    std::string zone;
    std::optional<std::string> city;
    bool is_city = false;
    bool operator==(const ZonePlace&) const = default;
};

// The steps that bring the slots in line with the place: first each held zone channel slot in slot
// order (moved to this place's name, suspended or brought back), then each wanted zone channel of
// the seated mask that no slot holds yet, in row order. Empty when the mask is not seated.
std::vector<WalkStep> plan_walk(const ChannelState& state, const ZonePlace& place);

// Carries the steps out in order; true when the slot list changed (a rename or a claim).
bool carry_out(const std::vector<WalkStep>& plan, ChannelState& state, qnet::NetCommands* commands);

// The (zone name, counts as a city) pair last handed to an interpreter as its zone channel catalogue.
using ZoneCatalogMemo = ui_script::VmMemo<std::optional<std::pair<std::string, bool>>>;

void auto_join_zone_channels(engine::Option<engine::ResMut<qnet::NetCommands>> commands,
                             engine::ResMut<ChannelState> state,
                             engine::Option<engine::Res<area::AreaTableRes>> areas,
                             engine::Option<engine::Res<quarnel_world::terrain::CurrentArea>> area,
                             engine::Option<engine::Res<player::Player>> player,
                             engine::Option<engine::Res<cinematic::Cinematic>> cinematic,
                             engine::ResMut<ZoneChannelWalk> walk,
                             engine::MessageReader<qnet::EnteredWorldMessage> entered,
                             engine::Option<engine::NonSendMut<quarnel_ui::script::UiScript>> host,
                             engine::Local<ZoneCatalogMemo> memo);

}  // namespace quarnel_app::ui_chat::channels

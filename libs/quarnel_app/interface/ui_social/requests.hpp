// The interface's friends, ignore and who requests, once its input has run: the social commands go
// to the server at once, rows are found by their position in the rows last pushed (or by a cached
// name), and the selections, the show-friends wish, the who sort chain and the who-to-frame wish stay
// on the game side. Requests that name no row are dropped; the server's results tell the player.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

#include "engine/ecs/system_param.hpp"
#include "quarnel_app/game/tutorial/event.hpp"
#include "quarnel_app/session/ui_social/state.hpp"
#include "quarnel_ui/script/social/state.hpp"

namespace quarnel_formats::area_table {
class AreaTableCatalog;
}
namespace quarnel_app::area {
struct AreaTableRes;
}
namespace quarnel_app::names {
struct NameCache;
}
namespace quarnel_app::net {
struct NetCommands;
}
namespace quarnel_ui::script {
class UiScript;
}

namespace quarnel_app::ui_social::feed {

// The first GUID of the list whose cached name (never asked for) equals `name` with letters A-Z
// folded; none when no cached name does.
[[nodiscard]] std::optional<uint64_t> guid_named(std::span<const uint64_t> guids, std::string_view name,
                                                 const names::NameCache& names);

// What one request reads and writes besides the state.
struct RequestSinks {
    const names::NameCache* names = nullptr;
    ::quarnel_app::net::NetCommands* commands = nullptr;
    const quarnel_formats::area_table::AreaTableCatalog* areas = nullptr;
    engine::MessageWriter<tutorial::TutorialEvent>* tutorials = nullptr;
};

void handle_request(SocialState& state, const quarnel_ui::script::social::SocialRequest& request,
                    const RequestSinks& sinks);

void drain_social(engine::Option<engine::NonSendMut<quarnel_ui::script::UiScript>> host, engine::ResMut<SocialState> state,
                  engine::Option<engine::Res<names::NameCache>> names,
                  engine::Option<engine::ResMut<::quarnel_app::net::NetCommands>> commands,
                  engine::Option<engine::Res<area::AreaTableRes>> areas,
                  engine::Option<engine::MessageWriter<tutorial::TutorialEvent>> tutorials);

}  // namespace quarnel_app::ui_social::feed

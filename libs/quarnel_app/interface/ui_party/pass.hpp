// What every part of one party-feed pass shares: the script host it pushes into, the gate that
// decides whether a push is allowed, the frame's field edges, whether the memo was just emptied for a
// new interface, and the sources the member and pet views are built from.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "engine/ecs/system_param.hpp"
#include "quarnel_app/session/net/types.hpp"
#include "quarnel_app/interface/ui_script/gate/gate.hpp"
#include "quarnel_app/interface/ui_unit/snapshot.hpp"

namespace quarnel_ui::script {
class UiScript;
}

namespace quarnel_app::ui_party {

struct GroupState;
namespace pets {
struct Lookup;
struct Names;
}  // namespace pets

inline constexpr std::string_view kPartyFeed = "feed_party";

struct FeedPass {
    engine::NonSendMut<quarnel_ui::script::UiScript>& host;
    const ui_script::gate::Gate& gate;
    const ::quarnel_app::net::FieldEdges& edges;
    bool reset = false;  // the memo was emptied for a new interface this pass
    const GroupState& group;
    const pets::Lookup& lookup;
    pets::Names& names;
    const ui_unit::ChrClasses* classes = nullptr;
    const ui_unit::CreatureTypeSources& creature_types;
    // The player's own object, while it is known.
    const ::quarnel_app::net::ObjectStore* player = nullptr;
    uint64_t player_guid = 0;
    std::optional<std::string> faction_group;  // the player's, none without a faction table

    [[nodiscard]] const ui_unit::ObjectFields* player_fields() const { return player ? &player->fields : nullptr; }
    // The host for one push or event: on an audit gate the program stops, naming the push.
    quarnel_ui::script::UiScript& push(std::string_view label) const;
};

}  // namespace quarnel_app::ui_party

// What the interface tests items against: the player's requirement state (level, class, race, skill
// values, proficiencies, reputation ranks, honour rank, dual wield), pushed when it differs from the
// last one pushed, and the table of random item properties (name suffixes with their enchantment
// lines), pushed once per interpreter.
//
// `player_req_state` and `random_property_views` are the pure conversions; `feed_player_req` and
// `feed_random_properties` are the systems (UnitFeed).
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <set>

#include "engine/ecs/system_param.hpp"
#include "quarnel_app/game/ui_script/vm_memo.hpp"
#include "quarnel_ui/script/container/state.hpp"
#include "quarnel_ui/script/item_stats/state.hpp"

namespace quarnel_protocol::messages::update_object::fields {
class ObjectFields;
}
namespace quarnel_formats::factions {
class FactionCatalog;
}
namespace quarnel_formats::spells {
class SpellCatalog;
}
namespace quarnel_formats::item_visuals {
class EnchantCatalog;
}
namespace quarnel_formats::item_random_properties {
class RandomPropertyCatalog;
}
namespace quarnel_app::net {
struct Proficiencies;
struct Reputations;
}  // namespace quarnel_app::net

namespace quarnel_app::ui_items::feed {

using PlayerReqState = quarnel_ui::script::item_stats::PlayerReqState;
using RandomPropertyView = quarnel_ui::script::container::RandomPropertyView;

// What the requirement state is built from besides the player's fields; each may be missing and
// then leaves its part empty (no reputations without the faction catalog, no dual wield without the
// spell table).
struct ReqSources {
    const ::quarnel_app::net::Proficiencies* proficiencies = nullptr;
    const ::quarnel_app::net::Reputations* reputations = nullptr;
    const quarnel_formats::factions::FactionCatalog* factions = nullptr;
    const std::set<uint32_t>* known_spells = nullptr;
    const quarnel_formats::spells::SpellCatalog* spells = nullptr;
};

// The standing rank of a reputation total: 0 Hated (below -6000) … 7 Exalted (42000 and above).
uint8_t standing_rank(int64_t standing);

PlayerReqState player_req_state(const quarnel_protocol::messages::update_object::fields::ObjectFields& player,
                                const ReqSources& from);

// Every random property of the catalog with its suffix and its named enchantment lines.
std::map<uint32_t, RandomPropertyView> random_property_views(
    const quarnel_formats::item_random_properties::RandomPropertyCatalog& properties,
    const quarnel_formats::item_visuals::EnchantCatalog& enchants);

struct PlayerReqFeedState {
    ui_script::VmMemo<std::optional<PlayerReqState>> memo;
};
struct RandomPropertyFeedState {
    ui_script::VmMemo<bool> pushed;
};

// The interface side of both feeds: the installed script host for the systems, a recording
// stand-in for tests.
class ReqPort {
public:
    virtual ~ReqPort() = default;
    // The interpreter's session number (a new number is a new or reloaded interface).
    [[nodiscard]] virtual uint64_t session() const = 0;
    virtual void set_player_req_state(PlayerReqState state) = 0;
    virtual void set_random_properties(std::map<uint32_t, RandomPropertyView> properties) = 0;
};

// One run of each feed with `port` standing for the script host.
void run_player_req(engine::World& world, PlayerReqFeedState& state, ReqPort& port);
void run_random_properties(engine::World& world, RandomPropertyFeedState& state, ReqPort& port);

// The systems: without an installed script host they do nothing.
void feed_player_req(engine::World& world, engine::Local<PlayerReqFeedState> state);
void feed_random_properties(engine::World& world, engine::Local<RandomPropertyFeedState> state);

}  // namespace quarnel_app::ui_items::feed

/*
 * Turns the player's position into one message per trigger entry. Each frame check_area_triggers
 * converts the position to the table's axes and passes it to entered_trigger with a copy of the
 * remembered trigger. Only a newly entered trigger comes back as an id and is sent; the memory is
 * what keeps a standing player from being reported again.
 */
#include "quarnel_app/game/area_trigger/triggers.hpp"

#include "engine/core/log.hpp"
#include "quarnel_app/session/net/io/writer.hpp"
#include "quarnel_app/game/player/player.hpp"
#include "quarnel_assets/world_assets.hpp"
#include "quarnel_world/terrain/state.hpp"

namespace quarnel_app::area_trigger {

namespace {
const engine::log::Target kLog{"quarnel_app::area_trigger"};
}

// Engine y is the height and becomes the third coordinate: {1, 2, 3} turns into {-3, -1, 2}.
Point served_point(const std::array<float, 3>& p) { return {-p[2], -p[0], p[1]}; }

std::optional<uint32_t> entered_trigger(const AreaTriggerCatalog& triggers, uint32_t map_id, Point point,
                                        InsideTrigger& inside) {
    // The known trigger is tested before the others. With overlapping triggers 5 and 7, a player
    // inside 5 who also steps into 7 gets nothing until he leaves 5; that same frame then reports
    // 7.
    if (inside.inside && inside.map_id == map_id) {
        for (const auto& row : triggers.on_map(map_id))
            if (row.id == inside.trigger_id) {
                if (row.contains(point)) return std::nullopt;
                break;
            }
    }
    // Forgetting comes before the search, so a player who left one trigger without entering
    // another can enter the first again later.
    inside = InsideTrigger{};
    const auto* row = triggers.first_containing(map_id, point);
    if (!row) return std::nullopt;
    inside = InsideTrigger{true, map_id, row->id};
    return row->id;
}

void load_area_triggers(engine::Commands commands, engine::Option<engine::Res<quarnel_assets::WorldAssets>> assets) {
    if (!assets || !(*assets)->chain) return;
    auto catalog = quarnel_formats::area_trigger::load_area_trigger_catalog(*(*assets)->chain);
    if (!catalog) {
        engine::log::warn(kLog, "area_trigger: AreaTrigger.dbc failed to load: {}", catalog.error());
        return;
    }
    engine::log::info(kLog, "area_trigger: {} triggers", catalog->count);
    commands.insert_resource(AreaTriggers{std::move(*catalog)});
}

void check_area_triggers(engine::Option<engine::Res<AreaTriggers>> triggers,
                         engine::Option<engine::Res<quarnel_world::terrain::CurrentMap>> map,
                         engine::Option<engine::Res<player::Player>> player,
                         engine::Option<engine::ResMut<net::NetCommands>> commands, engine::ResMut<InsideTrigger> inside) {
    // An early return leaves InsideTrigger as it was, so a gap in which the player is inactive
    // does not by itself cause a second report.
    if (!triggers || !map || !player || !commands || (*player)->inactive) return;
    const glm::vec3 at = (*player)->position;
    const Point point = served_point({at.x, at.y, at.z});
    const uint32_t map_id = (*map)->id;
    // The test works on a copy, so that the resource is written only when the remembered trigger
    // really differs.
    InsideTrigger next = inside.get();
    const auto entered = entered_trigger((*triggers)->catalog, map_id, point, next);
    inside.set_if_neq(next);
    if (!entered) return;
    // Fire and forget: a closed connection loses it, and it is not sent again while the player stays.
    (void)(*commands).edit().send(net::ClientCommand::make<net::ClientCommandKind::AreaTrigger>(*entered));
    engine::log::info(kLog, "area_trigger: entered {} on map {} at [{:.2f}, {:.2f}, {:.2f}]", *entered, map_id, point[0],
                      point[1], point[2]);
}

}  // namespace quarnel_app::area_trigger

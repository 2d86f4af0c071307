/*
 * Walks the entities that carry both a Guid and a NetEntity, skips the ones that are not players,
 * and returns the first whose cached name matches.
 */
#include "quarnel_app/ui_sheet/streamed_player.hpp"

#include "engine/ecs/world.hpp"
#include "quarnel_app/names/names.hpp"
#include "quarnel_app/net/types.hpp"
#include "quarnel_bytes/ascii_case.hpp"

namespace quarnel_app::ui_sheet {

std::optional<uint64_t> streamed_player_named(engine::World& world, std::string_view name) {
    const auto* names = world.res<names::NameCache>();
    // An empty name would otherwise be compared with every cached name.
    if (names == nullptr || name.empty()) return std::nullopt;
    for (auto [guid, entity] : world.query<const net::Guid&, const net::NetEntity&>()) {
        if (entity.kind != net::EntityKind::Player) continue;
        if (auto known = names->peek(guid.value); known && quarnel_bytes::ascii_iequals(*known, name))
            return guid.value;
    }
    return std::nullopt;
}

}  // namespace quarnel_app::ui_sheet

// Shutting the loot window from outside the loot module, and dropping the selection of a dead unit
// once its loot window is shut.
#pragma once

#include <cstdint>
#include <optional>

#include "engine/ecs/messages.hpp"
#include "engine/ecs/query.hpp"
#include "engine/ecs/system_param.hpp"
#include "quarnel_app/session/net/types.hpp"
#include "quarnel_app/game/target/state.hpp"
#include "quarnel_app/game/ui_loot/state.hpp"

namespace quarnel_app::net {
struct NetCommands;
}

namespace quarnel_app::ui_loot {

// A player or a unit whose health was never sent or is 0: a corpse the player may loot.
[[nodiscard]] bool reads_dead_unit(const ::quarnel_app::net::NetEntity& entity, const ::quarnel_app::net::ObjectStore& store);

// Closes an open loot window: the latch is let go when it holds the window's object, the server hears
// LootRelease when `commands` is given, and the closed object is returned. None when no window is open.
std::optional<uint64_t> close_interaction(LootState& state, LootLatch& latch, ::quarnel_app::net::NetCommands* commands);

// After a loot window closed, a dead unit's selection goes with it, so the player does not stay
// targeted on a looted corpse.
struct DeadUnitDeselect {
    engine::Option<engine::Res<::quarnel_app::net::GuidIndex>> index;
    engine::Query<const ::quarnel_app::net::NetEntity&, const ::quarnel_app::net::ObjectStore&> objects;
    engine::MessageWriter<target::DeselectGuid> deselect;
    using bundle = engine::Bundle<decltype(index), decltype(objects), decltype(deselect)>;

    // Nothing unless `closed`; then one DeselectGuid for `guid` when it names a dead player or unit.
    void after_close(bool closed, uint64_t guid);
};

}  // namespace quarnel_app::ui_loot

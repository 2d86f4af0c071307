/*
 * Closes the loot window on the client's side, handing back the guid it held, and separately drops
 * the selection of a guid whose entity reads as dead.
 */
#include "quarnel_app/game/ui_loot/close.hpp"

#include "quarnel_app/session/net/io/command.hpp"
#include "quarnel_app/session/net/io/writer.hpp"

namespace quarnel_app::ui_loot {

namespace qnet = ::quarnel_app::net;

bool reads_dead_unit(const qnet::NetEntity& entity, const qnet::ObjectStore& store) {
    if (entity.kind != qnet::EntityKind::Player && entity.kind != qnet::EntityKind::Unit) return false;
    const auto health = store.fields.unit_health();
    return !health || *health == 0;
}

std::optional<uint64_t> close_interaction(LootState& state, LootLatch& latch, qnet::NetCommands* commands) {
    if (!state.looted) return std::nullopt;
    // Copied out before state.close() resets `looted`; the latch check, the release and the return
    // value all need it.
    const uint64_t guid = *state.looted;
    // A latch already set on another object stays, so that object's loot response can still be
    // accepted.
    if (latch.guid == guid) latch.guid.reset();
    // A closed channel means no session: the window closes all the same.
    if (commands) (void)commands->send(qnet::ClientCommand::make<qnet::ClientCommandKind::LootRelease>(guid));
    state.close();
    return guid;
}

void DeadUnitDeselect::after_close(bool closed, uint64_t guid) {
    if (!closed || !index) return;
    const auto entity = (*index)->find(guid);
    if (!entity) return;
    const auto object = objects.get(*entity);
    if (!object) return;
    const auto& [kind, store] = *object;
    if (reads_dead_unit(kind, store)) deselect.write(target::DeselectGuid{guid});
}

}  // namespace quarnel_app::ui_loot

/*
 * Compares the pending item operations with what the player's slots hold now and appends the
 * positions they give up to the shared transition queue. A disconnect is handled first, because
 * that path needs neither the object index nor the player's object. After that, a missing index or
 * player ends the run with the operations untouched.
 */
#include "quarnel_app/interface/ui_items/locks.hpp"

namespace quarnel_app::ui_items::feed {

void resolve_item_locks(engine::Option<engine::ResMut<pending_item_ops::PendingItemOps>> ops,
                        engine::Option<engine::ResMut<pending_item_ops::LockTransitions>> locks,
                        engine::MessageReader<::quarnel_app::net::DisconnectedMessage> ended,
                        engine::Option<engine::Res<::quarnel_app::net::GuidIndex>> index,
                        engine::Query<const ::quarnel_app::net::ObjectStore&> stores,
                        engine::Query<const ::quarnel_app::net::ObjectStore&, engine::With<::quarnel_app::net::SelfPlayer>> me,
                        engine::Query<engine::Entity, engine::With<::quarnel_app::net::SelfPlayer>> self) {
    using namespace pending_item_ops;
    const bool session_over = !ended.is_empty();
    // Marked as read before the first return, so a disconnect seen now cannot clear the next
    // session's operations in a later run.
    ended.mark_all_read();
    if (!ops) return;
    if (session_over) {
        (*ops).edit().clear_session();
        return;
    }
    if ((*ops).get().ops.empty() || !index) return;
    const ::quarnel_app::net::ObjectFields* player = nullptr;
    for (auto [store] : me) {
        player = &store.fields;
        break;
    }
    if (!player) return;
    const ::quarnel_app::net::Objects objects(**index, stores, self);
    const CarriedSlots carried(*player, objects);
    const auto released = (*ops).edit().resolve(&carried, ObjectCounts(objects));
    // The operations are already settled at this point; without a queue their released positions
    // are dropped.
    if (locks && !released.empty()) {
        auto& queue = (*locks).edit().released;
        queue.insert(queue.end(), released.begin(), released.end());
    }
}

}  // namespace quarnel_app::ui_items::feed

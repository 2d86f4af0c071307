// The end of the interface's item locks: each frame the pending item operations whose positions no
// longer hold what they held are settled, and each position they release is queued for the container
// feed, which announces it with "ITEM_LOCK_CHANGED". A session end drops every lock unannounced.
#pragma once

#include "engine/ecs/system_param.hpp"
#include "quarnel_app/session/net/messages.hpp"
#include "quarnel_app/session/net/types.hpp"
#include "quarnel_app/session/pending_item_ops.hpp"

namespace quarnel_app::ui_items::feed {

// Without the player's own object nothing is settled: its positions cannot be read.
void resolve_item_locks(engine::Option<engine::ResMut<pending_item_ops::PendingItemOps>> ops,
                        engine::Option<engine::ResMut<pending_item_ops::LockTransitions>> locks,
                        engine::MessageReader<::quarnel_app::net::DisconnectedMessage> ended,
                        engine::Option<engine::Res<::quarnel_app::net::GuidIndex>> index,
                        engine::Query<const ::quarnel_app::net::ObjectStore&> stores,
                        engine::Query<const ::quarnel_app::net::ObjectStore&, engine::With<::quarnel_app::net::SelfPlayer>> me,
                        engine::Query<engine::Entity, engine::With<::quarnel_app::net::SelfPlayer>> self);

}  // namespace quarnel_app::ui_items::feed

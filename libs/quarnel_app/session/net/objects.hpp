// The life cycle of a mirrored server object: creation as an entity, field updates merged into its
// store, items and their timers, and the teardown when the server destroys it or it leaves view. Also
// the bookkeeping that has to happen exactly when objects come and go: the player's own corpse and a
// last stats snapshot of a party member whose object leaves view.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "engine/app/app.hpp"
#include "engine/ecs/world.hpp"
#include "engine/scene/transform.hpp"
#include "quarnel_app/session/net/io/writer.hpp"
#include "quarnel_app/session/query_cache/query_cache.hpp"
#include "quarnel_protocol/events/events.hpp"
#include "quarnel_protocol/messages/items.hpp"
#include "quarnel_world/model_mat/fade.hpp"

namespace quarnel_app::net {

// The GUID of the player's own corpse while it stands (not yet bones). The death module reads it.
struct OwnCorpse {
    std::optional<uint64_t> guid;
};

// A torn-down entity fades out before it is despawned: the model fade's request, which the fade
// systems arm, play over the model's parts and end by despawning the entity.
using quarnel_world::model_mat::DespawnFade;
// A destroyed game object left to finish its announced despawn animation; the game-object
// animation tears it down once its despawn clip no longer plays.
struct PendingDestroy {};

}  // namespace quarnel_app::net

namespace quarnel_app::net::objects {

// Creation, items, value updates and removal, in their registration order.
void register_handlers(engine::App& app);
// The item cache (a query cache released on entering the world).
void register_item_cache(engine::App& app);

// The pose of a created object: game objects turned by their packed rotation when it is usable,
// units swimming forward or backward pitched along their swim pitch, everything else by its facing.
engine::Transform creation_transform(const quarnel_protocol::events::ObjectCreate& create);

// Unindexes nothing itself: takes the GUID off the entity and starts its fade-out.
void tear_down(engine::World& world, engine::Entity entity);
// A destroyed object: waits for an announced despawn animation, else is torn down.
void object_destroyed(engine::World& world, engine::Entity entity);
// Fills the party member's stats from its last view and asks the server for fresh ones; nothing
// when the GUID is no party member or has no store.
void party_snapshot(engine::World& world, uint64_t guid);

}  // namespace quarnel_app::net::objects

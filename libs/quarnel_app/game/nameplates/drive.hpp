// The per-frame half of the name labels that decides them: which units want a label this frame,
// what it reads and in which paint, and the label entities that show it (spawned, rebuilt when
// their lines or paint change, despawned when their unit no longer qualifies). The meshes come
// from the shared glyph sheet and are dropped whenever the sheet is re-packed.
#pragma once

#include "engine/ecs/fwd.hpp"

namespace quarnel_world::terrain {
struct MapChange;
}

namespace quarnel_app::nameplates {

// Update, after targeting, the health plates and the chat bubbles of the frame (exclusive: it reads
// most of the world's unit state and spawns the label entities).
void drive_nameplates(engine::World& world);

struct Nameplates;
// A map change drops the mesh cache; live labels keep their meshes.
void evict_name_meshes(engine::MessageReader<quarnel_world::terrain::MapChange> changes, engine::ResMut<Nameplates> plates);

}  // namespace quarnel_app::nameplates

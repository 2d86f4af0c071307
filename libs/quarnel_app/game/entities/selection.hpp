// Display model selection: once a frame, every display id in use (by a replicated object, the
// pre-game character and pet previews or the stable's pet) gets a built display record in the
// right cache, and the records not built yet are handed to the builder. Also the arrival stamp of
// replicated objects, the eviction of every display cache on a map change, and the art scope of the
// skin composites.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/ecs/fwd.hpp"
#include "quarnel_app/game/entities/display.hpp"
#include "quarnel_app/session/net/types.hpp"

namespace quarnel_formats::characters::customization {
class CharCreateCatalog;
}
namespace quarnel_world::terrain {
struct MapChange;
}
namespace quarnel_app::entities {
struct Creatures;
struct GameObjects;
struct ItemDisplays;
struct ItemGlows;
struct SpellFx;
}
namespace quarnel_app::entities::corpse {
struct BonesModels;
}
namespace quarnel_app::entities::skin_composite {
struct SkinComposites;
}

namespace quarnel_app::entities::selection {

// When a replicated object arrived: the engine clock's elapsed seconds.
struct Arrival {
    float seconds = 0;
};

struct Wanted {
    net::EntityKind kind = net::EntityKind::Other;
    uint32_t display = 0;
    bool operator==(const Wanted&) const = default;
};

// Who makes and finishes display records: the asset server and the batch materials in the
// program, a counting fake in tests.
class DisplayBuilder {
public:
    virtual ~DisplayBuilder() = default;
    // False while the shared light buffer does not exist: nothing is created or finished.
    virtual bool ready() = 0;
    virtual display::DisplayModel new_creature(const quarnel_formats::creatures::CreatureCatalog& catalog, uint32_t id) = 0;
    virtual display::DisplayModel new_gameobject(const quarnel_formats::gameobjects::GameObjectCatalog& catalog,
                                                 uint32_t id) = 0;
    virtual void ensure_bones(corpse::BonesModels& bones,
                              const quarnel_formats::characters::customization::CharCreateCatalog& catalog, uint8_t race,
                              uint8_t sex) = 0;
    virtual void build(display::DisplayModel& d, bool with_collider, std::string_view label) = 0;
};

// The wanted list (walk order, repeats kept) and the bones list of the replicated entities.
std::pair<std::vector<Wanted>, std::vector<std::pair<uint8_t, uint8_t>>> wanted_displays(engine::World& world);

void update_display_models_with(engine::World& world, DisplayBuilder& builder);
void update_display_models(engine::World& world);

void stamp_arrivals(engine::World& world);
void evict_display_caches(engine::MessageReader<quarnel_world::terrain::MapChange> changes,
                          engine::ResMut<skin_composite::SkinComposites> skins, engine::ResMut<corpse::BonesModels> bones,
                          engine::Option<engine::ResMut<SpellFx>> fx, engine::Option<engine::ResMut<Creatures>> creatures,
                          engine::Option<engine::ResMut<GameObjects>> objects,
                          engine::Option<engine::ResMut<ItemDisplays>> items,
                          engine::Option<engine::ResMut<ItemGlows>> glows);
void scope_entity_art(engine::World& world);

}  // namespace quarnel_app::entities::selection

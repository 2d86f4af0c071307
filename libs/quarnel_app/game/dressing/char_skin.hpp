// A character's skin: its look, its key, the body texture composited on a background job (or at
// once when the caller cannot wait), the equipment's geoset inputs and the body, hair, cape and
// skin-extra materials.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <variant>

#include "engine/assets/assets.hpp"
#include "engine/ecs/fwd.hpp"
#include "engine/render/image.hpp"
#include "quarnel_app/game/dressing/merged.hpp"
#include "quarnel_app/game/dressing/types.hpp"
#include "quarnel_formats/blp.hpp"
#include "quarnel_app/game/entities/skin_composite.hpp"
#include "quarnel_formats/characters/geosets.hpp"

namespace engine {
class AssetServer;
}
namespace quarnel_formats::items {
class ItemDisplayCatalog;
}
namespace quarnel_world::model_mat {
class M2BatchMaterials;
}
namespace quarnel_app::net {
struct NetEntity;
struct ObjectStore;
}  // namespace quarnel_app::net
namespace quarnel_app::entities {
struct SkinSections;
}

namespace quarnel_app::dressing {

struct CharLook {
    struct Baked {
        std::string name;
        bool operator==(const Baked&) const = default;
    };
    struct Composite {
        uint8_t face = 0;
        bool operator==(const Composite&) const = default;
    };
    std::variant<Baked, Composite> skin;
    uint8_t race = 0, gender = 0, skin_color = 0, hair_style = 0, hair_color = 0, facial_hair = 0;
    bool operator==(const CharLook&) const = default;
};

// The composites' key is the entity display's; a dressing look maps onto it.
using entities::skin_composite::SkinKey;

std::optional<CharLook> resolve_char_look(const net::NetEntity& entity, const entities::display::DisplayModel* model,
                                          const net::ObjectStore* store);
WornEquip resolve_worn_equip(const net::NetEntity& entity, const Equipment* equipment,
                             const entities::display::DisplayModel* model);
// QUARNEL_PROBE_SHARED_SKIN set (any value), read once.
bool shared_skin_probe();
std::optional<SkinKey> skin_key(const CharLook& look, const std::array<uint32_t, 8>& body,
                                const std::optional<GuildEmblem>& emblem, bool tabard_preview);
std::string baked_npc_url(std::string_view name);

// The body slots' item looks of a key, as the composition plan reads them.
quarnel_formats::characters::sections::Equipment body_item_looks(const SkinKey& key,
                                                                 const quarnel_formats::items::ItemDisplayCatalog* items);

struct Atlas {
    enum class State : uint8_t { Pending, None, Ready } state = State::None;
    std::optional<engine::Handle<engine::Image>> image;
};

struct SkinInputs {
    const entities::SkinSections* sections = nullptr;
    const quarnel_formats::items::ItemDisplayCatalog* items = nullptr;
    entities::skin_composite::SkinComposites* composites = nullptr;
    engine::AssetServer* server = nullptr;
    engine::Assets<engine::Image>* images = nullptr;
    // The async compute pool the jobs run on; absent, every job runs inline.
    engine::TaskPool* pool = nullptr;
};

// The world's async compute pool, where the compositing jobs run; none without the task pools.
engine::TaskPool* skin_pool(engine::World& world);

Atlas body_atlas(const CharLook& look, const std::optional<SkinKey>& key, const SkinInputs& in);
// Never Pending: a queued job that has not started runs here, a running one is waited for.
std::optional<engine::Handle<engine::Image>> forced_body_atlas(const CharLook& look, const std::optional<SkinKey>& key,
                                                               const SkinInputs& in);

quarnel_formats::characters::geosets::EquipGeosets equip_geosets(const quarnel_formats::items::ItemDisplayCatalog* items,
                                                                 const std::array<uint32_t, 8>& body, uint32_t cape,
                                                                 uint32_t helm, bool tabard_preview);

CharSkinMaterials build_char_skin_materials(const CharLook& look, std::optional<engine::Handle<engine::Image>> atlas,
                                            uint32_t cape, const quarnel_formats::items::ItemDisplayCatalog* items,
                                            const entities::SkinSections* sections,
                                            const std::vector<EntityPart>& parts, engine::AssetServer& server,
                                            quarnel_world::model_mat::M2BatchMaterials* materials);

}  // namespace quarnel_app::dressing

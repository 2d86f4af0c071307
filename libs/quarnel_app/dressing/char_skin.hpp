// A character's skin: its look, its key, the body texture composited on a background job (or at
// once when the caller cannot wait), the equipment's geoset inputs and the body, hair, cape and
// skin-extra materials.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <string>
#include <variant>

#include "engine/assets/assets.hpp"
#include "engine/render/image.hpp"
#include "quarnel_app/dressing/merged.hpp"
#include "quarnel_app/dressing/types.hpp"
#include "quarnel_formats/blp.hpp"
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
namespace quarnel_app::entities::skin_composite {
struct SkinComposites;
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

struct SkinKey {
    std::optional<GuildEmblem> emblem;
    std::array<uint32_t, 8> body{};
    bool tabard_preview = false;
    uint8_t race = 0, gender = 0, skin_color = 0, face = 0, facial_hair = 0, hair_style = 0, hair_color = 0;
    bool operator==(const SkinKey&) const = default;
    // The composites' cache key: a 64-bit mix of every field.
    [[nodiscard]] uint64_t hash() const;
};

std::optional<CharLook> resolve_char_look(const net::NetEntity& entity, const entities::display::DisplayModel* model,
                                          const net::ObjectStore* store);
WornEquip resolve_worn_equip(const net::NetEntity& entity, const Equipment* equipment,
                             const entities::display::DisplayModel* model);
// WOW_PROBE_SHARED_SKIN set (any value), read once.
bool shared_skin_probe();
std::optional<SkinKey> skin_key(const CharLook& look, const std::array<uint32_t, 8>& body,
                                const std::optional<GuildEmblem>& emblem, bool tabard_preview);
std::string baked_npc_url(std::string_view name);

std::optional<quarnel_formats::characters::sections::CompositePlan> composite_plan(
    const SkinKey& key, const entities::SkinSections* sections, const quarnel_formats::items::ItemDisplayCatalog* items);

// One compositing job: runs once, on whichever thread takes it first.
class SkinJob {
public:
    using Work = std::function<std::optional<quarnel_formats::BlpMipChain>()>;
    explicit SkinJob(Work work) : work_(std::move(work)) {}
    // Runs the work when nobody has started it; true when this call ran it.
    bool run();
    // Runs it here when it has not started, else waits for the runner; the result.
    std::optional<quarnel_formats::BlpMipChain> take();
    [[nodiscard]] bool done() const;

private:
    Work work_;
    mutable std::mutex m_;
    bool started_ = false, done_ = false;
    std::optional<quarnel_formats::BlpMipChain> result_;
    std::condition_variable cv_;
};

// Where compositing jobs run: the compute pool in the program; absent, every job runs inline.
struct SkinExecutor {
    std::function<void(std::shared_ptr<SkinJob>)> submit;
};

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
    const SkinExecutor* executor = nullptr;
};

Atlas body_atlas(const CharLook& look, const std::optional<SkinKey>& key, const SkinInputs& in);
// Never Pending: a queued job that has not started runs here, a running one is waited for.
std::optional<engine::Handle<engine::Image>> forced_body_atlas(const CharLook& look, const std::optional<SkinKey>& key,
                                                               const SkinInputs& in);
// Collects finished jobs into the composites' image cache.
void land_skin_jobs(entities::skin_composite::SkinComposites& composites, engine::Assets<engine::Image>& images);

quarnel_formats::characters::geosets::EquipGeosets equip_geosets(const quarnel_formats::items::ItemDisplayCatalog* items,
                                                                 const std::array<uint32_t, 8>& body, uint32_t cape,
                                                                 uint32_t helm, bool tabard_preview);

CharSkinMaterials build_char_skin_materials(const CharLook& look, std::optional<engine::Handle<engine::Image>> atlas,
                                            uint32_t cape, const quarnel_formats::items::ItemDisplayCatalog* items,
                                            const entities::SkinSections* sections,
                                            const std::vector<EntityPart>& parts, engine::AssetServer& server,
                                            quarnel_world::model_mat::M2BatchMaterials* materials);

}  // namespace quarnel_app::dressing

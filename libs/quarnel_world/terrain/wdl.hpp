// Distant terrain: a ring of low-detail horizon tiles from the map's WDL heights around the view
// focus, drawn with the distant-terrain material (which shows them only beyond the detailed world),
// rebuilt when the shown map changes and removed when the world is left.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "engine/app/plugin.hpp"
#include "engine/assets/handle.hpp"
#include "engine/ecs/entity.hpp"
#include "engine/ecs/fwd.hpp"

namespace quarnel_formats::wdl {
class WdlFile;
struct WdlMesh;
}
namespace quarnel_assets::materials {
struct WdlExt;
}
namespace engine {
template <class E>
struct ExtendedMaterial;
class Mesh;
}

namespace quarnel_world::terrain {

using WdlMaterial = engine::ExtendedMaterial<quarnel_assets::materials::WdlExt>;

inline constexpr int32_t kWdlRingRadius = 5;
inline constexpr uint32_t kWdlTilesPerFrame = 8;

struct WdlStreamer {
    // The heights of the map `map_id`; none when that map has no loadable WDL (no horizon then).
    std::shared_ptr<const quarnel_formats::wdl::WdlFile> horizon;
    engine::Handle<WdlMaterial> material;
    std::map<std::pair<uint32_t, uint32_t>, engine::Entity> ring;
    // None until some map's WDL was tried (the start-up load failed).
    std::optional<uint32_t> map_id;
};

struct WdlTile {};

engine::Mesh wdl_tile_mesh(const quarnel_formats::wdl::WdlMesh& m);

void setup_wdl(engine::World& w);
void stream_wdl(engine::World& w);
void release_wdl_ring(engine::World& w);

struct WdlPlugin final : engine::Plugin {
    std::string name() const override { return "quarnel_world::wdl::WdlPlugin"; }
    void build(engine::App& app) override;
};

}  // namespace quarnel_world::terrain

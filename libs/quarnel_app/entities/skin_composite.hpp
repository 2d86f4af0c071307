// Character skin composites: body textures painted from the character's look on the compute pool
// and kept in an image cache that the art scope thins out far from the view.
#pragma once

#include <cstdint>
#include <memory>
#include <unordered_map>

#include "engine/assets/handle.hpp"
#include "engine/render/image.hpp"
#include "quarnel_assets/spatial_cache.hpp"

namespace quarnel_app::entities::skin_composite {

struct SkinComposites {
    // By the look's key; a dropped entry releases its image handle.
    quarnel_assets::spatial_cache::SpatialCache<uint64_t, engine::Handle<engine::Image>> images;
    // Compositing jobs still running, by the same key; dropping one cancels it.
    std::unordered_map<uint64_t, std::shared_ptr<void>> running;

    void clear() {
        images.clear();
        running.clear();
    }
};

}  // namespace quarnel_app::entities::skin_composite

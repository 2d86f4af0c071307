// Item models: the one way a weapon, shield, helm, shoulder pad, nocked arrow or quiver model is
// loaded. A display id with a model kind names a model under "Item\ObjectComponents\"; the cache of
// `ItemDisplays` keeps one entry per (display, kind), a model-less one for a display that cannot be
// drawn, so nothing is looked up twice.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "quarnel_app/game/dressing/types.hpp"

namespace engine {
class AssetServer;
}
namespace quarnel_formats::items {
struct ItemDisplay;
}
namespace quarnel_app::entities {
struct ItemDisplays;
}
namespace quarnel_app::entities::display {
struct DisplayModel;
}

namespace quarnel_app::dressing {

// Where one item model lives: the folder path, the model name (a helm's with its race and sex
// suffix) and the texture of the same side.
struct ItemModelPath {
    std::string folder;
    std::string model;
    std::optional<std::string> texture;
    bool operator==(const ItemModelPath&) const = default;
};

// The race suffix of a helm: race 0 counts as 1, every race above 8 as 8.
const char* helm_race_suffix(uint8_t race);
// None without a row or when the chosen side names no model.
std::optional<ItemModelPath> item_model_path(const quarnel_formats::items::ItemDisplay* row, ItemModelKind kind);

// Makes sure the cache holds (display, kind); the model may still be loading afterwards.
void ensure_item_model(entities::ItemDisplays& items, uint32_t display, ItemModelKind kind, engine::AssetServer& server);

// The cached entry, or none.
const entities::display::DisplayModel* item_model(const entities::ItemDisplays& items, uint32_t display,
                                                  ItemModelKind kind);

}  // namespace quarnel_app::dressing

/*
 * Turns a display id and a model kind into a model path and keeps the outcome in the
 * `ItemDisplays` cache. ensure_item_model writes: on a miss it asks item_model_path for the
 * folder, model and texture, starts the load and stores an entry. item_model only reads, so it
 * returns null until ensure_item_model has run for the same pair. Both build their key with
 * item_model_key, which keeps the two sides in step.
 */
#include "quarnel_app/game/dressing/item_models.hpp"

#include <fmt/format.h>

#include "engine/assets/server.hpp"
#include "engine/core/log.hpp"
#include "quarnel_app/game/dressing/log.hpp"
#include "quarnel_app/game/entities/catalogs.hpp"
#include "quarnel_assets/paths.hpp"

namespace quarnel_app::dressing {

namespace {
}

// The clamp keeps the index inside the eight entries: race 12 becomes 8 and reads kSuffix[7],
// "Tr".
const char* helm_race_suffix(uint8_t race) {
    static constexpr const char* kSuffix[] = {"Hu", "Or", "Dw", "Ni", "Sc", "Ta", "Gn", "Tr"};
    const uint8_t r = race == 0 ? 1 : (race > 8 ? 8 : race);
    return kSuffix[r - 1];
}

// The switch runs before the null check on the row, which is why the ammunition case tests the row
// itself.
std::optional<ItemModelPath> item_model_path(const quarnel_formats::items::ItemDisplay* row, ItemModelKind kind) {
    std::string_view folder;
    bool left = true;
    switch (kind.variant) {
        case ItemModelKind::Weapon: folder = "Weapon"; break;
        case ItemModelKind::Shield: folder = "Shield"; break;
        case ItemModelKind::ShoulderLeft: folder = "Shoulder"; break;
        case ItemModelKind::ShoulderRight: folder = "Shoulder", left = false; break;
        case ItemModelKind::Head: folder = "Head"; break;
        case ItemModelKind::Ammo:
            // An arrow or bullet drawn from a weapon model when the display names one, else from
            // the ammunition folder's right-side model.
            if (row && row->left_model) folder = "Weapon";
            else folder = "Ammo", left = false;
            break;
        case ItemModelKind::Quiver: folder = "Quiver"; break;
        default: return std::nullopt;
    }
    if (!row) return std::nullopt;
    const auto& name = left ? row->left_model : row->right_model;
    if (!name) return std::nullopt;
    ItemModelPath out;
    out.folder = fmt::format("Item\\ObjectComponents\\{}", folder);
    out.texture = left ? row->left_texture : row->right_texture;
    // Helms have one file per race and sex, so the suffix goes between stem and extension:
    // "Helm_A.m2" for race 2, female, becomes "Helm_A_OrF.m2".
    if (kind.variant == ItemModelKind::Head) {
        std::string_view stem = *name;
        if (stem.size() >= 3 && stem.ends_with(".m2")) stem.remove_suffix(3);
        out.model = fmt::format("{}_{}{}.m2", stem, helm_race_suffix(kind.race), kind.female ? "F" : "M");
    } else {
        out.model = *name;
    }
    return out;
}

void ensure_item_model(entities::ItemDisplays& items, uint32_t display, ItemModelKind kind, engine::AssetServer& server) {
    const uint64_t key = item_model_key(display, kind);
    if (items.models.contains(key)) return;
    const auto path = item_model_path(items.catalog.get(display), kind);
    if (!path) {
        // A failed lookup is stored too; otherwise each later call for this pair would repeat it.
        items.models.emplace(key, entities::display::no_model());
        return;
    }
    engine::log::debug(kLog, "item model display {} → {}\\{} (tex {})", display, path->folder, path->model,
                       path->texture ? *path->texture : std::string("none"));
    entities::display::DisplayModel d = entities::display::empty_shell();
    d.handle.h = server.load<entities::display::M2Model>(quarnel_assets::m2_url(path->folder + "\\" + path->model));
    d.folder = path->folder;
    d.object_texture = path->texture;
    items.models.emplace(key, std::move(d));
}

// The pointer refers into the cache, so it is good only while that entry stays there.
const entities::display::DisplayModel* item_model(const entities::ItemDisplays& items, uint32_t display,
                                                  ItemModelKind kind) {
    auto it = items.models.find(item_model_key(display, kind));
    return it == items.models.end() ? nullptr : &it->second;
}

}  // namespace quarnel_app::dressing

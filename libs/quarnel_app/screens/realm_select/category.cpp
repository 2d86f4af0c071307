/*
 * Finds the realm categories of the client's region at start-up and stores them in the shared
 * Realms resource. load_categories checks that game data is present and hands its chain to
 * read_categories, which looks up the region, loads that region's rows and logs the result. The
 * result keeps two cases apart: none when the table fails to load, and an empty list when the
 * region has no rows.
 */
#include "quarnel_app/screens/realm_select/category.hpp"

#include <fmt/format.h>

#include "engine/core/log.hpp"
#include "engine/ecs/system_param.hpp"
#include "quarnel_assets/world_assets.hpp"
#include "quarnel_formats/game_ini.hpp"

namespace quarnel_app::realm_select::category {

using quarnel_formats::cfg_categories::RealmCategory;

namespace {

// The separator goes before each entry but the first, so an empty list prints as [].
std::string category_pairs_text(const std::vector<RealmCategory>& categories) {
    std::string out = "[";
    for (size_t i = 0; i < categories.size(); ++i)
        out += fmt::format("{}({}, {})", i ? ", " : "", categories[i].id, engine::log::quoted(categories[i].name));
    return out + "]";
}

}  // namespace

std::optional<std::vector<RealmCategory>> read_categories(const quarnel_formats::chain::Chain& chain) {
    const uint32_t region = quarnel_formats::game_ini::client_region(chain);
    auto loaded = quarnel_formats::cfg_categories::load_realm_categories(chain, region);
    if (!loaded) {
        engine::log::warn("realm list: Cfg_Categories.dbc failed to load, so every realm lists on one untabbed page: {}",
                          loaded.error().to_string());
        return std::nullopt;
    }
    engine::log::info("realm list: Region {}, categories {}", region, category_pairs_text(*loaded));
    if (loaded->empty())
        engine::log::warn(
            "realm list: Region {} names no Cfg_Categories.dbc row, so every realm lists on one untabbed page",
            region);
    return std::move(*loaded);
}

void load_categories(engine::ResMut<Realms> realms, engine::Option<engine::Res<quarnel_assets::WorldAssets>> assets) {
    // The resource and its chain can each be absent, and both are dereferenced below.
    if (!assets || !(*assets)->chain) return;
    realms->categories = read_categories(*(*assets)->chain);
}

}  // namespace quarnel_app::realm_select::category

/*
 * Reads the default-language table through the asset chain and puts it into the world as a
 * resource.
 */
#include "quarnel_app/ui_unit/languages.hpp"

#include <utility>

#include "engine/core/log.hpp"
#include "engine/ecs/commands.hpp"
#include "quarnel_assets/world_assets.hpp"

namespace quarnel_app::ui_unit {

void load_default_languages(engine::Commands commands, engine::Option<engine::Res<quarnel_assets::WorldAssets>> assets) {
    // Missing game data is an expected state, so this returns without the warning a failed read
    // gets.
    if (!assets || !(*assets)->chain) return;
    auto table = quarnel_formats::languages::load_default_languages(*(*assets)->chain);
    if (!table) {
        engine::log::warn("ui_unit: default languages unavailable — {}", table.error().to_string());
        return;
    }
    commands.insert_resource(DefaultLanguagesRes{std::move(*table)});
}

}  // namespace quarnel_app::ui_unit

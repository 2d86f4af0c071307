/*
 * Reads the talent catalog from the game data and publishes it as a resource, whose absence tells
 * the feed and the learn drain that there is nothing to work on.
 */
#include "quarnel_app/interface/ui_talent/talents.hpp"

#include <utility>

#include "engine/core/log.hpp"
#include "engine/ecs/commands.hpp"
#include "engine/ecs/system_param.hpp"
#include "engine/ecs/world.hpp"
#include "quarnel_assets/world_assets.hpp"

namespace quarnel_app::ui_talent {

void load_talents(engine::Commands commands, engine::Option<engine::Res<quarnel_assets::WorldAssets>> assets) {
    // The assets can exist without a chain, so both are tested before the dereference below.
    if (!assets || !(*assets)->chain) return;
    auto catalog = quarnel_formats::talents::load_talent_catalog(*(*assets)->chain);
    if (!catalog) {
        engine::log::warn("ui_talent: Talent.dbc failed to load — no talent window: {}", catalog.error().to_string());
        return;
    }
    engine::log::info("ui_talent: {} talent(s) in the catalog", catalog->len());
    commands.insert_resource(Talents{std::move(*catalog)});
}

}  // namespace quarnel_app::ui_talent

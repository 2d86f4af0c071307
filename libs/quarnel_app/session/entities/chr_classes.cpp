/*
 * Reads the class table from the asset chain once at start-up and publishes it as a resource.
 * Every failure leaves the resource absent instead of stopping the program, so readers must cope
 * without it.
 */
#include "quarnel_app/session/entities/chr_classes.hpp"

#include "engine/app/app.hpp"
#include "engine/app/main_schedule.hpp"
#include "engine/core/log.hpp"
#include "engine/ecs/world.hpp"
#include "quarnel_assets/world_assets.hpp"

namespace quarnel_app::entities::chr_classes {

namespace {
const engine::log::Target kLog{"quarnel_app::chr_classes"};
}

void load_chr_classes(engine::World& world) {
    const auto* assets = world.res<quarnel_assets::WorldAssets>();
    // Without assets or a chain there is nothing to read, and the step ends without a warning.
    if (!assets || !assets->chain) return;
    // The chain's reads are independent positioned reads: nothing to lock around the table read.
    auto table = quarnel_formats::chr_classes::load_chr_classes(*assets->chain);
    if (!table) {
        engine::log::warn(kLog,
                          "chr_classes: ChrClasses.dbc failed to load \u2014 every pet book tab reads the client's own "
                          "\"PET\" fallback, so a warlock's says Pet rather than Demon, no class reads as having a relic "
                          "slot, and no talent spell modifier can apply (the gate has no class family to match): {}",
                          table.error().to_string());
        return;
    }
    // The resource is inserted only after a successful read, so its presence means the table was
    // loaded.
    world.insert_resource(ChrClassTable{std::move(*table)});
}

void ChrClassesPlugin::build(engine::App& app) {
    // The order matters: run before the asset set, the loader could find no WorldAssets and would
    // return silently.
    app.add_systems(engine::Startup, engine::system<&load_chr_classes>("quarnel_app::entities::chr_classes::load_chr_classes")
                                         .after(quarnel_assets::AssetSet));
}

}  // namespace quarnel_app::entities::chr_classes

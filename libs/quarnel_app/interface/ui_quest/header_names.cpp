/*
 * Loads the quest header names into a resource at start-up and looks up the hearth area's name in
 * them; a skipped or failed load leaves the resource out, which home_area_name() covers by taking
 * null `names` as no name.
 */
#include "quarnel_app/interface/ui_quest/header_names.hpp"

#include <memory>
#include <utility>

#include "engine/core/log.hpp"
#include "engine/ecs/commands.hpp"
#include "quarnel_app/session/net/state.hpp"
#include "quarnel_assets/world_assets.hpp"

namespace quarnel_app::ui_quest {

std::optional<std::string> home_area_name(const net::HomeBind* home, const QuestHeaderNamesRes* names) {
    // The area itself is optional too: a bind point whose area is not set gives no name.
    if (!home || !names || !home->area) return std::nullopt;
    const auto name = names->names.resolve(static_cast<int32_t>(*home->area));
    return name ? std::optional<std::string>(*name) : std::nullopt;
}

void load_quest_header_names(engine::Commands commands, engine::Option<engine::Res<quarnel_assets::WorldAssets>> assets) {
    // The header names belong to the quest log, whose target and prefix their lines carry.
    constexpr engine::log::Target kLog{"quarnel_app::ui_quest_log"};
    if (!assets || !(*assets)->chain) return;
    // Holding a share of the chain keeps it alive for the whole read.
    const std::shared_ptr<const quarnel_formats::chain::Chain> chain = (*assets)->chain;
    auto loaded = quarnel_formats::quest_headers::load_quest_header_names(*chain);
    if (!loaded) {
        engine::log::warn(kLog, "ui_quest_log: quest header names failed to load: {}", loaded.error().to_string());
        return;
    }
    commands.insert_resource(QuestHeaderNamesRes{std::move(*loaded)});
}

}  // namespace quarnel_app::ui_quest

/*
 * Holds the writing side of the QuestLog resource and the start-up load of the quest tag names.
 * Templates arrive one at a time and stay cached until the session is cleared.
 */
#include "quarnel_app/interface/ui_quest_log/state.hpp"

#include <memory>

#include "engine/core/log.hpp"
#include "engine/ecs/commands.hpp"
#include "quarnel_assets/world_assets.hpp"

namespace quarnel_app::ui_quest_log {

void QuestLog::insert_template(quarnel_protocol::messages::quest::QuestTemplate t) {
    // Read before the move: the order in which call arguments are evaluated is not fixed.
    const uint32_t id = t.id;
    templates.cache.insert(id, std::move(t));
}

void QuestLog::clear_session() {
    // The bookkeeping goes with the templates, so an abandon or toggle arriving before the next
    // snapshot finds nothing and is ignored.
    templates.on_session_end();
    shown_slots.clear();
    entry_headers.clear();
    collapsed.clear();
}

void load_quest_tag_names(engine::Commands commands, engine::Option<engine::Res<quarnel_assets::WorldAssets>> assets) {
    constexpr engine::log::Target kLog{"quarnel_app::ui_quest_log"};
    if (!assets || !(*assets)->chain) return;
    // A shared owner of its own keeps the chain alive for the whole load.
    const std::shared_ptr<const quarnel_formats::chain::Chain> chain = (*assets)->chain;
    auto loaded = quarnel_formats::quest_info::load_quest_tag_names(*chain);
    if (!loaded) {
        engine::log::warn(kLog, "ui_quest_log: quest tag names failed to load: {}", loaded.error().to_string());
        return;
    }
    commands.insert_resource(QuestTagNamesRes{std::move(*loaded)});
}

}  // namespace quarnel_app::ui_quest_log

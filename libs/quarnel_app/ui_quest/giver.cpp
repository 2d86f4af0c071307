/*
 * Keeps what the server says of quest givers in one QuestGiver resource that the session-event
 * handlers write. A status answer goes through set_status into one of two maps, five quest events
 * share a handler that only advances quest_progress, and a disconnect puts the whole resource back
 * to its defaults. The plugin's build sets up the resource and its handlers, then adds the startup
 * system for the header names.
 */
#include "quarnel_app/ui_quest/giver.hpp"

#include "quarnel_app/net/handlers/registry.hpp"
#include "quarnel_app/ui_quest/header_names.hpp"
#include "quarnel_assets/world_assets.hpp"
#include "quarnel_app/net/types.hpp"
#include "quarnel_protocol/messages/records.hpp"

namespace quarnel_app::ui_quest {

// A second status for the same GUID replaces the first, so each map holds one row per giver.
void QuestGiver::set_status(uint64_t guid, uint32_t status) {
    switch (quarnel_app::net::guid_kind(guid)) {
        case quarnel_app::net::GuidKind::Player:
        case quarnel_app::net::GuidKind::Creature:
        case quarnel_app::net::GuidKind::Pet: unit_statuses[guid] = status; break;
        default: other_statuses[guid] = status; break;
    }
}

// The sum makes both erases run, where `||` would stop after a hit in the unit map; each gives 0
// or 1.
bool QuestGiver::remove_status(uint64_t guid) { return unit_statuses.erase(guid) + other_statuses.erase(guid) > 0; }

namespace {

namespace ev = quarnel_protocol::events;
using K = ev::SessionEventKind;

void on_giver_status(engine::In<ev::SessionEvent> e, engine::ResMut<QuestGiver> givers) {
    // An event that carries another payload gives null here and changes nothing.
    const auto* s = e->get<quarnel_protocol::messages::QuestGiverStatus>();
    if (!s) return;
    givers->set_status(s->guid, s->status);
}

// The count goes from 4294967295 back to 0, so a reader should test it for a difference, not for a
// larger value.
void bump_progress(engine::In<ev::SessionEvent>, engine::ResMut<QuestGiver> givers) { givers->quest_progress += 1; }

// The fresh value also clears the open dialog's `npc` and sets the progress count back to 0.
void on_session_end(engine::In<ev::SessionEvent>, engine::ResMut<QuestGiver> givers) { givers.edit() = QuestGiver{}; }

}  // namespace

void register_giver_handlers(engine::App& app) {
    // The handlers below take this resource as ResMut, so it is put in place before they are
    // registered.
    app.world().init_resource<QuestGiver>();
    quarnel_app::net::handlers::NetHandlerApp(app)
        .net_handler(K::QuestGiverStatus, "quarnel_app::ui_quest::net::on_giver_status", &on_giver_status)
        .net_handler(K::QuestComplete, "quarnel_app::ui_quest::net::on_complete", &bump_progress)
        .net_handler(K::QuestObjectiveKill, "quarnel_app::ui_quest::net::on_objective_kill", &bump_progress)
        .net_handler(K::QuestObjectiveItem, "quarnel_app::ui_quest::net::on_objective_item", &bump_progress)
        .net_handler(K::QuestObjectivesComplete, "quarnel_app::ui_quest::net::on_objectives_complete", &bump_progress)
        .net_handler(K::QuestFailed, "quarnel_app::ui_quest::net::on_failed", &bump_progress)
        .net_handler(K::Disconnected, "quarnel_app::ui_quest::net::on_session_end", &on_session_end);
}

void UiQuestPlugin::build(engine::App& app) {
    register_giver_handlers(app);
    // The header names, once the game data is open.
    app.add_systems(engine::Startup, engine::system<&load_quest_header_names>("quarnel_app::ui_quest::load_quest_header_names")
                                         .after(quarnel_assets::AssetSet));
}

}  // namespace quarnel_app::ui_quest

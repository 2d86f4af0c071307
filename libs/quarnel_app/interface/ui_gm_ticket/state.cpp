/*
 * Holds the small state changes behind the ticket handlers and the start-up load of the category
 * table.
 */
#include "quarnel_app/interface/ui_gm_ticket/state.hpp"

#include <limits>
#include <memory>

#include "engine/core/log.hpp"
#include "engine/ecs/commands.hpp"
#include "quarnel_assets/world_assets.hpp"
#include "quarnel_formats/interface_tables.hpp"

namespace quarnel_app::ui_gm_ticket {

void GmTicketState::answer(std::optional<GmTicket> answered) {
    ticket = std::move(answered);
    // Counted for an empty answer too, since the ticket alone would not show that "no ticket" was
    // answered twice.
    ++answers;
}

void GmTicketState::reask() {
    // Stops at the maximum: wrapping to 0 would lose every re-read still waiting to be sent.
    if (reasks != std::numeric_limits<uint32_t>::max()) ++reasks;
}

void load_gm_ticket_dbc(engine::Commands commands, engine::Option<engine::Res<quarnel_assets::WorldAssets>> assets) {
    if (!assets || !(*assets)->chain) return;
    const std::shared_ptr<const quarnel_formats::chain::Chain> chain = (*assets)->chain;
    auto rows = quarnel_formats::gm_ticket_category::load_gm_ticket_categories(*chain);
    if (!rows) {
        engine::log::warn("gm ticket: GMTicketCategory.dbc failed to load: {}", rows.error().to_string());
        return;
    }
    // Built in full before it is inserted, so a reader finds either no categories resource or the
    // complete list. A table that loads with no rows still gives a resource, with an empty list.
    GmTicketCategories loaded;
    loaded.categories.reserve(rows->size());
    for (auto& row : *rows) loaded.categories.emplace_back(row.id, std::move(row.name));
    engine::log::info("gm ticket: GMTicketCategory.dbc loaded ({} categories)", loaded.categories.size());
    commands.insert_resource(std::move(loaded));
}

}  // namespace quarnel_app::ui_gm_ticket

/*
 * Takes the interface's queued learn calls, resolves each tab and talent position to a talent of
 * the player's class, and sends a request for its next rank. The positions follow the order of
 * tabs_for_class and talents_in_tab, as build_pages does; if the two used different orders, a
 * click would learn another talent than the one shown.
 */
#include "quarnel_app/interface/ui_talent/learn.hpp"

#include <span>

#include "engine/core/log.hpp"
#include "quarnel_app/session/net/io/command.hpp"
#include "quarnel_app/interface/ui_talent/pages.hpp"
#include "quarnel_ui/script.hpp"

namespace quarnel_app::ui_talent {

void drain_talent_learns(ScriptHost vm, engine::Option<engine::Res<Talents>> talents,
                         engine::Res<ui_action::PlayerActions> actions, SelfFields self, Commands commands) {
    if (!vm) return;
    // Taken before the other checks, so calls that cannot be served now do not linger and go out
    // in a later frame.
    const auto requests = (*vm).bypass_change_detection().take_talent_learns();
    if (requests.empty() || !talents || !commands) return;
    const auto mine = self.single();
    if (!mine) return;
    const auto& fields = std::get<0>(*mine).fields;
    const TalentCatalog& catalog = (*talents)->catalog;
    const auto tabs = catalog.tabs_for_class(fields.unit_race().value_or(0), fields.unit_class().value_or(0));
    for (const auto& [tab, index] : requests) {
        // Positions count from 1, so 0 is refused before the subtraction below could wrap it.
        if (tab == 0 || tab > tabs.size()) continue;
        const std::span<const Talent> in_tab = catalog.talents_in_tab(tabs[tab - 1]->id);
        if (index == 0 || index > in_tab.size()) continue;
        const Talent& talent = in_tab[index - 1];
        // The server counts ranks from 0: asking with the current rank asks for the next one.
        const uint32_t rank = rank_of(talent, actions->known_spells);
        // With rank 2 of 5 known the request carries 2, which means the third rank; at 5 of 5
        // there is nothing left to ask for.
        if (rank >= talent.max_rank()) continue;
        engine::log::debug("ui_talent: learn talent {} rank {}", talent.id, rank);
        (void)(*commands).edit().send(
            ::quarnel_app::net::ClientCommand::make<::quarnel_app::net::ClientCommandKind::LearnTalent>(talent.id, rank));
    }
}

}  // namespace quarnel_app::ui_talent

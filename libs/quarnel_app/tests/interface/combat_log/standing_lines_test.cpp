// A standing delta from the session reaches the player's chat lines and the quest givers through the
// plug-ins the programs install.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "engine/app/app.hpp"
#include "quarnel_app/interface/combat_log/plugin.hpp"
#include "quarnel_app/session/net/handlers/registry.hpp"
#include "quarnel_app/session/net/plugin.hpp"
#include "quarnel_app/game/target/relations.hpp"
#include "quarnel_app/game/ui_chat/combat.hpp"
#include "quarnel_app/interface/ui_chat/feed.hpp"
#include "quarnel_app/game/ui_quest/giver.hpp"
#include "quarnel_app/interface/ui_quest/plugin.hpp"
#include "quarnel_protocol/messages/records.hpp"

namespace combat_log_standing_lines_test {
namespace {

namespace ev = quarnel_protocol::events;
namespace msg = quarnel_protocol::messages;
using K = ev::SessionEventKind;

TEST(StandingLines, ADeltaWritesItsLinesComparedWithTheStandingsBeforeItAndTellsTheQuestGivers) {
    engine::App app;
    engine::World& w = app.world();
    app.add_plugin(quarnel_app::net::NetPlugin(false));
    app.add_plugin(quarnel_app::combat_log::CombatLogPlugin{});
    app.add_plugin(quarnel_app::ui_quest::UiQuestPlugin{});
    quarnel_app::target::relations::Factions factions;
    factions.catalog.factions[72].reputation_index = 0;
    factions.catalog.faction_names[72] = "Stormhold";
    w.insert_resource(std::move(factions));
    auto send = [&](ev::SessionEvent e) {
        std::vector<ev::SessionEvent> v;
        v.push_back(std::move(e));
        quarnel_app::net::handlers::dispatch(w, std::move(v));
    };
    send({K::Reputations, msg::InitializeFactions{{{0x01, 10}}}});
    send({K::ReputationDelta, msg::SetFactionStanding{{{0, 25}, {70, 5}}}});
    send({K::ReputationDelta, msg::SetFactionStanding{{{0, 25}, {0, 5}}}});
    const uint32_t epoch = w.res<quarnel_app::ui_quest::QuestGiver>()->status_epoch;
    app.update();
    EXPECT_EQ(w.res<quarnel_app::ui_quest::QuestGiver>()->status_epoch, epoch + 2) << "once for each delta";

    // 10 to 25, then 25 unchanged and 25 to 5 within one delta; slot 70 names no faction.
    std::vector<std::pair<std::string, int64_t>> seen;
    for (const auto& item : w.res<quarnel_app::ui_chat::feed::ChatLog>()->pending) {
        const auto* line = std::get_if<quarnel_app::ui_chat::feed::pending::Combat>(&item);
        if (!line || !line->line || line->line->kind != quarnel_app::ui_chat::event::ChatEventKind::CombatFactionChange)
            continue;
        EXPECT_EQ(line->line->fills.named, "Stormhold");
        seen.emplace_back(quarnel_app::ui_chat::combat::line_key(line->line->line, line->line->sides),
                          line->line->fills.amount);
    }
    EXPECT_EQ(seen, (std::vector<std::pair<std::string, int64_t>>{{"FACTION_STANDING_INCREASED", 15},
                                                                   {"FACTION_STANDING_DECREASED", 20}}));
}

}  // namespace
}  // namespace combat_log_standing_lines_test

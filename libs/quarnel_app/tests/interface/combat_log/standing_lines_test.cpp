// A standing delta from the session reaches the player's chat lines and the quest givers through the
// plug-ins the programs install, in the session's own turn: its lines keep their place among the
// frame's other chat lines, as a text emote's do.
#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "engine/app/app.hpp"
#include "engine/app/time_plugin.hpp"
#include "engine/core/channel.hpp"
#include "quarnel_app/game/combat_text/spawn.hpp"
#include "quarnel_app/game/creature_anim/server_events.hpp"
#include "quarnel_app/interface/combat_log/plugin.hpp"
#include "quarnel_app/session/net/apply.hpp"
#include "quarnel_app/session/net/plugin.hpp"
#include "quarnel_app/game/target/relations.hpp"
#include "quarnel_app/game/ui_chat/combat.hpp"
#include "quarnel_app/interface/ui_chat/feed.hpp"
#include "quarnel_app/interface/ui_chat/plugin.hpp"
#include "quarnel_app/game/ui_quest/giver.hpp"
#include "quarnel_app/interface/ui_quest/plugin.hpp"
#include "quarnel_protocol/messages/progression.hpp"
#include "quarnel_protocol/messages/quest.hpp"
#include "quarnel_protocol/messages/records.hpp"

namespace combat_log_standing_lines_test {
namespace {

namespace ev = quarnel_protocol::events;
namespace msg = quarnel_protocol::messages;
namespace feed = quarnel_app::ui_chat::feed;
using K = ev::SessionEventKind;

// The session, the combat log, the emote handlers, the quest dialog and the chat, with a faction
// "Stormhold" at reputation index 0 and a channel that delivers the server's events in the next
// frame.
struct StandingApp {
    engine::App app;
    engine::World& w = app.world();
    std::optional<engine::Sender<ev::SessionEvent>> tx;

    StandingApp() {
        app.add_plugin(engine::TimePlugin{});
        // The chat's input systems want the window's input and the settings, which this frame has
        // not: they only warn.
        app.set_error_handler(engine::warn_handler());
        app.add_plugin(quarnel_app::net::NetPlugin(false));
        // What the combat log's handlers write; in the programs the unit frames and the floating
        // texts register these.
        app.add_message<quarnel_app::combat_text::CombatTextSpawn>()
            .add_message<quarnel_app::ui_unit::UnitCombatFeedback>()
            .add_message<quarnel_app::ui_unit::CombatTextEvent>();
        app.add_plugin(quarnel_app::combat_log::CombatLogPlugin{});
        quarnel_app::creature_anim::net::register_handlers(app);
        app.add_plugin(quarnel_app::ui_quest::UiQuestPlugin{});
        app.add_plugin(quarnel_app::ui_chat::UiChatPlugin{});
        auto [sender, rx] = engine::unbounded<ev::SessionEvent>();
        tx.emplace(std::move(sender));
        w.insert_resource(quarnel_app::net::NetEvents{std::move(rx)});
        quarnel_app::target::relations::Factions factions;
        factions.catalog.factions[72].reputation_index = 0;
        factions.catalog.faction_names[72] = "Stormhold";
        w.insert_resource(std::move(factions));
    }
    void frame(std::vector<ev::SessionEvent> events) {
        for (auto& e : events) tx->send(std::move(e));
        app.update();
    }
    uint32_t epoch() { return w.res<quarnel_app::ui_quest::QuestGiver>()->status_epoch; }
    // The queued chat items in order: a standing line as its template key and amount, an experience
    // gain as "xp" and its amount, a text emote as "emote" and its id.
    std::vector<std::pair<std::string, int64_t>> queued() {
        std::vector<std::pair<std::string, int64_t>> out;
        for (const auto& item : w.res<feed::ChatLog>()->pending) {
            if (const auto* xp = std::get_if<feed::pending::XpGain>(&item)) out.emplace_back("xp", xp->amount);
            if (const auto* e = std::get_if<feed::pending::TextEmote>(&item)) out.emplace_back("emote", e->emote);
            const auto* line = std::get_if<feed::pending::Combat>(&item);
            if (!line || !line->line || line->line->kind != quarnel_app::ui_chat::event::ChatEventKind::CombatFactionChange)
                continue;
            EXPECT_EQ(line->line->fills.named, "Stormhold");
            out.emplace_back(quarnel_app::ui_chat::combat::line_key(line->line->line, line->line->sides),
                             line->line->fills.amount);
        }
        return out;
    }
};

TEST(StandingLines, ADeltaWritesItsLinesComparedWithTheStandingsBeforeItAndTellsTheQuestGivers) {
    StandingApp s;
    s.frame({{K::Reputations, msg::InitializeFactions{{{0x01, 10}}}}});
    const uint32_t epoch = s.epoch();
    s.frame({{K::ReputationDelta, msg::SetFactionStanding{{{0, 25}, {70, 5}}}},
             {K::ReputationDelta, msg::SetFactionStanding{{{0, 25}, {0, 5}}}}});
    EXPECT_EQ(s.epoch(), epoch + 2) << "once for each delta";
    // 10 to 25, then 25 unchanged and 25 to 5 within one delta; slot 70 names no faction.
    EXPECT_EQ(s.queued(), (std::vector<std::pair<std::string, int64_t>>{{"FACTION_STANDING_INCREASED", 15},
                                                                        {"FACTION_STANDING_DECREASED", 20}}));
}

// A quest's reward standing comes before its completion and the experience it gave, a text emote
// between them: the chat shows the lines in the order the server sent them.
TEST(StandingLines, KeepTheirPlaceAmongTheFramesChatLines) {
    StandingApp s;
    s.frame({{K::Reputations, msg::InitializeFactions{{{0x01, 10}}}}});
    s.frame({{K::ReputationDelta, msg::SetFactionStanding{{{0, 260}}}},
             {K::TextEmote, msg::TextEmote{0x77, 101, ""}},
             {K::QuestComplete, msg::quest::QuestComplete{7, 450, 0, {}}},
             {K::XpGain, msg::progression::XpGain{0, 450, 450, false}}});
    EXPECT_EQ(s.queued(), (std::vector<std::pair<std::string, int64_t>>{
                              {"FACTION_STANDING_INCREASED", 250}, {"emote", 101}, {"xp", 450}}));
}

}  // namespace
}  // namespace combat_log_standing_lines_test

/*
 * Carries the battleground score board both ways between the game and the interface. Each frame
 * the feed rebuilds the board from the stored log and compares it with the last one handed over,
 * so that an unchanged board costs no event; the drain turns the interface's score and leave
 * requests into client commands. Both return early without a script host, and they meet in the
 * scoreboard and battlefield queue resources.
 */
#include "quarnel_app/interface/ui_battlefield_score/feed.hpp"

#include <utility>
#include <vector>

#include "quarnel_app/session/net/io/command.hpp"
#include "quarnel_app/interface/ui_battlefield_positions/request_throttle.hpp"
#include "quarnel_app/interface/world_state_ui/plugin.hpp"
#include "quarnel_ui/script.hpp"
#include "quarnel_ui/script/types.hpp"

namespace quarnel_app::ui_battlefield_score {

namespace feed_detail {

namespace qnet = ::quarnel_app::net;
using quarnel_ui::script::UiScript;

UiScript& host(ScriptHost& vm) { return (*vm).bypass_change_detection(); }

// Without the network resource the command is dropped and not kept for a later frame.
void send(Commands& commands, qnet::ClientCommand command) {
    if (commands) (void)(*commands).edit().send(std::move(command));
}

}  // namespace feed_detail

void feed_battlefield_score(ScriptHost vm, engine::Res<BattlefieldScoreboard> board,
                            engine::ResMut<ui_dialog_verbs::BattlefieldQueue> queue,
                            engine::Option<engine::Res<world_state_ui::WorldStateUiRes>> world_states,
                            engine::Option<engine::Res<names::NameCache>> names, Commands commands,
                            engine::Local<ui_script::VmMemo<std::optional<BattlefieldScores>>> memo) {
    using namespace feed_detail;
    if (!vm) return;
    UiScript& ui = host(vm);
    // A reference into the memo: the assignment to it further down is what stops the next frame
    // from sending the same board again.
    std::optional<BattlefieldScores>& shown = memo->get(ui);
    ui.set_battlefield_run_time_ms(queue->run_time_ms(ui_dialog_verbs::Clock::now()));

    std::optional<BattlefieldScores> scores;
    if (const auto& log = board->log) {
        std::vector<BattlefieldStatColumn> columns;
        // With no active battleground or no world-state catalog the columns stay empty, but the
        // rows are still built.
        if (queue->active && world_states) columns = stat_columns((*world_states)->catalog, queue->active->second);
        qnet::NetCommands* channel = commands ? &(*commands).edit() : nullptr;
        scores = build_scores(*log, names ? &(*names).get() : nullptr, channel, std::move(columns));
    }
    // Lowered even when no board is ready, so one status causes one event and not one per frame.
    const bool in_progress = queue->score_refresh;
    if (in_progress) queue.edit().score_refresh = false;

    // A missing or incomplete log leaves the last board standing. The memo is filled before the
    // move, which gives the rows away. A changed board that coincides with a refresh fires a
    // single event.
    if (scores && scores != shown) {
        shown = scores;
        ui.set_battlefield_scores(std::move(*scores));
        ui.fire_event("UPDATE_BATTLEFIELD_SCORE", {});
    } else if (in_progress) {
        ui.fire_event("UPDATE_BATTLEFIELD_SCORE", {});
    }
}

void drain_battlefield_score(ScriptHost vm, engine::ResMut<BattlefieldScoreboard> board,
                             engine::Res<ui_dialog_verbs::BattlefieldQueue> queue, Commands commands,
                             EngineTime time) {
    using namespace feed_detail;
    namespace throttle = ui_battlefield_positions;
    if (!vm) return;
    UiScript& ui = host(vm);
    // The requests are taken before the throttle is asked, so a refused one is not tried again
    // next frame. Without a request the short circuit leaves the throttle's time untouched.
    if (ui.take_battlefield_score_requests() != 0 &&
        throttle::admit_request(board.edit().last_request, throttle::engine_now(time)))
        send(commands, qnet::ClientCommand::make<qnet::ClientCommandKind::RequestBattlefieldScoreData>());
    if (ui.take_battlefield_leave_requests() != 0) {
        const uint32_t map_id = queue->active ? queue->active->second : 0;
        send(commands, qnet::ClientCommand::make<qnet::ClientCommandKind::LeaveBattlefield>(map_id));
    }
}

}  // namespace quarnel_app::ui_battlefield_score

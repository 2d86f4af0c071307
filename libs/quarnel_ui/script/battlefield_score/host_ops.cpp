// The game side's operations on the battleground scoreboard: the scores and running time it stores
// and the request counts it takes.
#include <utility>

#include "quarnel_ui/script.hpp"
#include "quarnel_ui/script/battlefield_score/state.hpp"
#include "quarnel_ui/script/model.hpp"

namespace quarnel_ui::script {

void UiScript::set_battlefield_scores(battlefield_score::BattlefieldScores scores) {
    const model::ModelMut model = model_mut();
    battlefield_score::ScoreBoard& board = model->battlefield_score->board;
    board.scores = std::move(scores);
    board.rebuild();  // with the filter the interface last set
}

void UiScript::set_battlefield_run_time_ms(uint32_t run_time_ms) {
    model_mut()->battlefield_score->run_time_ms = run_time_ms;
}

uint32_t UiScript::take_battlefield_score_requests() {
    return std::exchange(model_mut()->battlefield_score->score_requests, 0);
}

uint32_t UiScript::take_battlefield_leave_requests() {
    return std::exchange(model_mut()->battlefield_score->leave_requests, 0);
}

}  // namespace quarnel_ui::script

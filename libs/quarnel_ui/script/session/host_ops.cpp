// The game side's session operations: the cinematic flag, the game time and latency it feeds, and the
// takes of the session requests and interface errors.
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "quarnel_ui/script.hpp"
#include "quarnel_ui/script/model.hpp"
#include "quarnel_ui/script/session/session.hpp"
#include "quarnel_ui/script/session/state.hpp"

namespace quarnel_ui::script {

void UiScript::set_in_cinematic(bool on) { model_mut()->session_state->in_cinematic = on; }

void UiScript::set_game_time(uint32_t hour, uint32_t minute) {
    model::ModelMut model = model_mut();
    model->session_state->game_hour = hour;
    model->session_state->game_minute = minute;
}

void UiScript::set_latency_ms(std::optional<uint32_t> latency) { model_mut()->session_state->latency_ms = latency.value_or(0); }

void UiScript::queue_session_request(session::SessionRequest request) {
    model_mut()->session_state->requests.push_back(request);
}

std::vector<session::SessionRequest> UiScript::take_session_requests() {
    return std::exchange(model_mut()->session_state->requests, {});
}

std::vector<std::string> UiScript::take_ui_errors() { return std::exchange(model_mut()->session_state->ui_errors, {}); }

}  // namespace quarnel_ui::script

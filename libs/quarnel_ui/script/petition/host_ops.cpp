// The game side's operations on the guild charter: the snapshot it stores and the requests it takes.
#include <algorithm>
#include <utility>
#include <variant>
#include <vector>

#include "quarnel_ui/script.hpp"
#include "quarnel_ui/script/model.hpp"
#include "quarnel_ui/script/petition/state.hpp"

namespace quarnel_ui::script {

void UiScript::set_petition(petition::PetitionState state) { model_mut()->petition = std::move(state); }

std::vector<petition::PetitionRequest> UiScript::take_petition_requests() {
    return std::exchange(model_mut()->petition_requests, {});
}

void UiScript::drop_petition_close_intents() {
    using petition::PetitionRequest;
    std::erase_if(model_mut()->petition_requests, [](const PetitionRequest& request) {
        return std::holds_alternative<PetitionRequest::CloseRegistrar>(request.kind) ||
               std::holds_alternative<PetitionRequest::Close>(request.kind);
    });
}

}  // namespace quarnel_ui::script

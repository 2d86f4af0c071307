// The game side's operations on the social panels: the snapshot it stores and the requests it takes.
#include <utility>
#include <vector>

#include "quarnel_ui/script.hpp"
#include "quarnel_ui/script/model.hpp"
#include "quarnel_ui/script/social/state.hpp"

namespace quarnel_ui::script {

void UiScript::set_social(social::SocialState state) { model_mut()->social = std::move(state); }

std::vector<social::SocialRequest> UiScript::take_social_requests() {
    return std::exchange(model_mut()->social_requests, {});
}

}  // namespace quarnel_ui::script

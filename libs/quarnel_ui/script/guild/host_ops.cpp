// The game side's operations on the guild: the snapshot it stores and the requests it takes.
#include <utility>
#include <vector>

#include "quarnel_ui/script.hpp"
#include "quarnel_ui/script/guild/state.hpp"
#include "quarnel_ui/script/model.hpp"

namespace quarnel_ui::script {

void UiScript::set_guild(guild::GuildState state) { model_mut()->guild = std::move(state); }

std::vector<guild::GuildRequest> UiScript::take_guild_requests() { return std::exchange(model_mut()->guild_requests, {}); }

void UiScript::queue_guild_request(guild::GuildRequest request) {
    model_mut()->guild_requests.push_back(std::move(request));
}

}  // namespace quarnel_ui::script

// The game side's chat module and the channels: the two snapshots it stores whole, the channel
// verbs it takes once per frame, and the guild recruitment mode with its two flags.
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "quarnel_ui/script.hpp"
#include "quarnel_ui/script/channel/state.hpp"
#include "quarnel_ui/script/model.hpp"

namespace quarnel_ui::script {

void UiScript::set_joined_channels(std::vector<std::optional<std::string>> channels) {
    model_mut()->joined_channels = std::move(channels);
}

void UiScript::set_zone_channel_catalog(std::vector<channel::ZoneChannelRow> rows) {
    model_mut()->zone_channel_catalog = std::move(rows);
}

std::vector<channel::ChannelCommand> UiScript::take_channel_commands() {
    return std::exchange(model_mut()->channel_commands, {});
}

uint8_t UiScript::guild_recruitment_mode() { return model_mut()->guild_recruitment_mode; }

void UiScript::set_guild_recruitment_mode(uint8_t mode) {
    const model::ModelMut model = model_mut();
    model->guild_recruitment_mode = mode;
    model->guild_recruitment_changed = false;
}

bool UiScript::reset_guild_recruitment_mode() {
    const model::ModelMut model = model_mut();
    if (model->guild_recruitment_mode == 0) return false;
    model->guild_recruitment_mode = 0;
    model->guild_recruitment_changed = true;
    return true;
}

bool UiScript::take_guild_recruitment_change() { return std::exchange(model_mut()->guild_recruitment_changed, false); }

bool UiScript::take_guild_recruitment_cascade() {
    return std::exchange(model_mut()->guild_recruitment_cascade, false);
}

}  // namespace quarnel_ui::script

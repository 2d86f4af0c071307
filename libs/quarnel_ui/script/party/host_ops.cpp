// The host's group operations: the game side stores the group and the saved instances, reports
// ready-check requests and answers, and takes the queued requests and lines.
#include <algorithm>
#include <cstdint>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "quarnel_ui/script.hpp"
#include "quarnel_ui/script/model.hpp"
#include "quarnel_ui/script/party/party.hpp"
#include "quarnel_ui/script/step.hpp"

namespace quarnel_ui::script {

namespace party_host_detail {

// The ready-check texts, read in protected mode: outside any Lua call a failed allocation must come
// back here rather than end the program. Texts that could not be read are empty.
party::ReadyCheckTexts ready_check_texts_guarded(lua_State* L) {
    party::ReadyCheckTexts texts;
    if (!protect(L, [&texts](lua_State* state) { texts = party::ready_check_texts(state); })) texts = {};
    return texts;
}

}  // namespace party_host_detail

void UiScript::set_party(const party::PartyState& group) {
    const party::ReadyCheckTexts texts = party_host_detail::ready_check_texts_guarded(lua());
    model::ModelMut model = model_mut();
    model->party = group;
    party::ReadyCheckState& check = model->ready_check;
    if (!check.deadline) return;
    // Members who left the roster can no longer answer.
    std::erase_if(check.pending, [&group](uint64_t guid) {
        return std::none_of(group.raid.begin(), group.raid.end(),
                            [guid](const party::RaidMemberInfo& member) { return member.guid == guid; });
    });
    if (check.pending.empty()) party::ready_check_force_close(model->party, check, texts, model->now);
}

void UiScript::set_saved_instances(std::span<const party::SavedInstanceInfo> instances) {
    model_mut()->saved_instances.assign(instances.begin(), instances.end());
}

std::vector<party::PartyRequest> UiScript::take_party_requests() {
    return std::exchange(model_mut()->party_requests, {});
}

void UiScript::ready_check_request(bool leader) {
    const party::ReadyCheckTexts texts = party_host_detail::ready_check_texts_guarded(lua());
    model::ModelMut model = model_mut();
    party::ReadyCheckState& check = model->ready_check;
    if (!leader) {
        check.deadline = model->now + party::ready_check_window;
        return;
    }
    if (check.deadline && !party::ready_check_pending_online(model->party, check))
        party::ready_check_force_close(model->party, check, texts, model->now);
}

void UiScript::ready_check_answered(uint64_t guid, bool ready) {
    const party::ReadyCheckTexts texts = party_host_detail::ready_check_texts_guarded(lua());
    model::ModelMut model = model_mut();
    const std::vector<party::RaidMemberInfo>& raid = model->party->raid;
    const auto row = std::find_if(raid.begin(), raid.end(),
                                  [guid](const party::RaidMemberInfo& member) { return member.guid == guid; });
    if (row == raid.end()) return;
    party::ReadyCheckState& check = model->ready_check;
    std::erase(check.pending, guid);
    if (!ready) {
        check.lines.push_back(party::fill_first(texts.not_ready, row->name));
    }
    if (check.deadline && !party::ready_check_pending_online(model->party, check))
        party::ready_check_force_close(model->party, check, texts, model->now);
}

std::vector<std::string> UiScript::take_ready_check_lines() {
    return std::exchange(model_mut()->ready_check->lines, {});
}

}  // namespace quarnel_ui::script

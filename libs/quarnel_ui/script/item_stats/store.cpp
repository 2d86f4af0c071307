// The host operations through which the game side stores item templates, item sets, random
// properties and the player's requirement data, and takes the asks for what the interface lacks.
#include <cstdint>
#include <map>
#include <span>
#include <unordered_set>
#include <utility>
#include <vector>

#include "quarnel_ui/script.hpp"
#include "quarnel_ui/script/container/state.hpp"
#include "quarnel_ui/script/item_stats/state.hpp"
#include "quarnel_ui/script/model.hpp"

namespace quarnel_ui::script {

namespace item_stats {

void ask_template(ItemStatsState& state, uint32_t item_id) {
    if (item_id == 0 || state.templates.contains(item_id)) return;
    // The set removes duplicates only until it is drained. An id asked for again after that, with
    // its template still not stored, is handed out a second time.
    state.template_asks.insert(item_id);
}

void ask_item_set(ItemStatsState& state, uint32_t set_id) {
    if (set_id == 0 || state.sets.contains(set_id)) return;
    state.set_asks.insert(set_id);
}

}  // namespace item_stats

namespace item_stats_store_detail {

// The ids come out in no particular order. Clearing the set forgets them, so an ask whose answer
// never arrives is repeated only when something asks for that id again.
std::vector<uint32_t> drain_asks(std::unordered_set<uint32_t>& asks) {
    std::vector<uint32_t> ids(asks.begin(), asks.end());
    asks.clear();
    return ids;
}

}  // namespace item_stats_store_detail

void UiScript::set_item_template(uint32_t item_id, item_stats::ItemTemplateView view) {
    model::ModelMut model = model_mut();
    // Dropping the pending ask keeps an id from being both stored and asked for, so the next take
    // does not request a template that is already here.
    model->item_stats->template_asks.erase(item_id);
    // A template already stored under this id is replaced whole.
    model->item_stats->templates.insert_or_assign(item_id, std::move(view));
}

void UiScript::set_item_set(uint32_t set_id, item_stats::ItemSetView view) {
    model::ModelMut model = model_mut();
    // As with templates, a stored set must not stay among the asks.
    model->item_stats->set_asks.erase(set_id);
    model->item_stats->sets.insert_or_assign(set_id, std::move(view));
}

void UiScript::set_player_req_state(item_stats::PlayerReqState state) {
    model::ModelMut model = model_mut();
    model->item_stats->player_req = std::move(state);
}

void UiScript::set_random_properties(std::map<uint32_t, container::RandomPropertyView> properties) {
    model::ModelMut model = model_mut();
    // The new map replaces the old one without merging, so a property absent from it is gone
    // afterwards.
    model->item_stats->random_properties = std::move(properties);
}

std::vector<uint32_t> UiScript::take_item_stat_asks() {
    model::ModelMut model = model_mut();
    return item_stats_store_detail::drain_asks(model->item_stats->template_asks);
}

std::vector<uint32_t> UiScript::take_item_set_asks() {
    model::ModelMut model = model_mut();
    return item_stats_store_detail::drain_asks(model->item_stats->set_asks);
}

void UiScript::ask_item_templates(std::span<const uint32_t> item_ids) {
    model::ModelMut model = model_mut();
    // Each id passes the same filter as an ask from the interface: with item 7 not stored, the
    // list 0, 7, 7 adds one ask, for 7.
    for (const uint32_t id : item_ids) item_stats::ask_template(model->item_stats, id);
}

}  // namespace quarnel_ui::script

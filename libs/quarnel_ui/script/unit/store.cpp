// The storage of the unit snapshots, the token table and the player's values in the script model,
// and the host operations through which the game side stores them and takes the unit requests.
// None of them runs Lua or fires an event: the game side fires the unit events after storing.
#include <algorithm>
#include <cstdint>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "quarnel_ui/script.hpp"
#include "quarnel_ui/script/cursor/neighbours.hpp"
#include "quarnel_ui/script/model.hpp"
#include "quarnel_ui/script/tooltip_unit/tooltip_unit.hpp"
#include "quarnel_ui/script/unit/resolve.hpp"
#include "quarnel_ui/script/unit/state.hpp"
#include "quarnel_ui/script/model/slot_name.hpp"

namespace quarnel_ui::script {

namespace unit_store_detail {

// Folds only the ASCII letters A to Z, so "Party1" becomes "party1" while digits and bytes outside
// ASCII pass through unchanged. set_unit uses the result as the key of a newly stored token.
std::string lower_token(std::string_view token) {
    std::string key(token);
    for (char& c : key)
        if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
    return key;
}

bool is_player_token(std::string_view token) { return unit::FoldedTokenEqual{}(token, "player"); }

// A "player" snapshot refreshes the record with what it knows; what it lacks never erases it.
void merge_player_record(unit::PlayerRecord& record, const unit::UnitState& state) {
    // An absent or empty name keeps the recorded one.
    if (state.name && !state.name->empty() && *state.name != record.name) record.name = *state.name;
    // The two race values are taken only together, so a snapshot that carries just one of them
    // cannot leave a new value paired with an old one. The class pair below follows the same rule.
    if (state.race && state.race_file) record.race = std::pair{*state.race, *state.race_file};
    if (state.klass && state.class_file) record.klass = std::pair{*state.klass, *state.class_file};
    // Zero counts as not known here and leaves the recorded value alone.
    if (state.sex != 0) record.sex = state.sex;
}

}  // namespace unit_store_detail

namespace model {

// A stored snapshot can itself say that the unit does not exist, so finding one is not enough.
bool Model::player_exists() const {
    const unit::UnitState* player = unit("player");
    return player != nullptr && player->exists;
}

// Looks only at snapshots stored under the token itself. The result points into the model's
// storage, so it must not be kept beyond the borrow or past a set_unit that erases the token.
const unit::UnitState* Model::pushed_unit(std::string_view token) const {
    const auto stored = units->find(token);
    return stored == units->end() ? nullptr : &stored->second;
}

// Tries the snapshot pushed for the token first; only without one is the token parsed, resolved to
// a guid and looked up among the snapshots stored by set_unit_by_guid. A pushed snapshot therefore
// hides the one held by guid. Null when any of these steps finds nothing.
const unit::UnitState* Model::unit(std::string_view token) const {
    if (const unit::UnitState* stored = pushed_unit(token)) return stored;
    const unit::ParsedToken parsed = unit::parse_unit_token(token);
    const auto* ref = std::get_if<unit::UnitRef>(&parsed);
    if (ref == nullptr) return nullptr;
    const std::optional<uint64_t> guid = unit_guids->resolve_unit(*ref);
    if (!guid) return nullptr;
    const auto by_guid = units_by_guid->find(*guid);
    return by_guid == units_by_guid.end() ? nullptr : &by_guid->second;
}

}  // namespace model

void UiScript::set_unit_guids(const unit::UnitGuids& guids) {
    model::ModelMut model = model_mut();
    if (model->unit_guids == guids) return;
    model->unit_guids = guids;
}

std::vector<uint64_t> UiScript::chain_end_guids() const {
    const model::ModelRef model = model::host_borrow(lua());
    std::vector<uint64_t> ends = model->unit_guids->chain_ends();
    // The sort has to come first because std::unique drops only neighbouring equals: {7, 3, 7}
    // becomes {3, 7, 7} and then {3, 7}.
    std::sort(ends.begin(), ends.end());
    ends.erase(std::unique(ends.begin(), ends.end()), ends.end());
    return ends;
}

// Stores, replaces or, with no state, erases the token's snapshot. Erasing "player" leaves the
// player record as it was, since only a given snapshot is merged into it.
void UiScript::set_unit(std::string_view token, std::optional<unit::UnitState> state) {
    {
        // The inner block ends this mutable borrow before the tooltip code is called with the same
        // Lua state.
        model::ModelMut model = model_mut();
        if (!state) {
            if (const auto stored = model->units->find(token); stored != model->units->end()) model->units->erase(stored);
        } else {
            // The merge must run before the store below, which moves the state's contents away.
            if (unit_store_detail::is_player_token(token))
                unit_store_detail::merge_player_record(model->player_record, *state);
            // An existing entry is overwritten in place and keeps its key; only a new entry gets a
            // folded key.
            if (const auto stored = model->units->find(token); stored != model->units->end())
                stored->second = std::move(*state);
            else
                model->units->emplace(unit_store_detail::lower_token(token), std::move(*state));
        }
    }
    // Reached after a removal as well as a store, with the token as the caller spelled it.
    tooltip_unit::on_unit_push(lua(), token);
}

// These snapshots are the fallback of Model::unit for tokens that have none of their own.
void UiScript::set_unit_by_guid(uint64_t guid, std::optional<unit::UnitState> state) {
    model::ModelMut model = model_mut();
    if (!state)
        model->units_by_guid->erase(guid);
    else
        model->units_by_guid->insert_or_assign(guid, std::move(*state));
}

void UiScript::set_money(uint64_t copper) {
    model::ModelMut model = model_mut();
    model->money = copper;
    // The cursor's money verbs still read their own purse; it follows the one value stored here.
    model->cursor_world->player_money = copper;
}

void UiScript::set_player_xp(uint32_t current, uint32_t next_level) {
    model::ModelMut model = model_mut();
    model->xp = current;
    model->xp_max = next_level;
}

void UiScript::set_rest_state(uint8_t rest_state, uint32_t rested_xp, bool resting) {
    model::ModelMut model = model_mut();
    model->rest_state = rest_state;
    model->rested_xp = rested_xp;
    model->resting = resting;
}

void UiScript::set_combo_points(uint8_t points, uint64_t holder) {
    model::ModelMut model = model_mut();
    model->combo_points = points;
    model->combo_target = holder;
}

void UiScript::set_play_time(bool partial, bool none_left) {
    model::ModelMut model = model_mut();
    model->partial_play_time = partial;
    model->no_play_time = none_left;
}

void UiScript::set_billing_time_rested(uint32_t value) { model_mut()->billing_time_rested = value; }

void UiScript::set_exhaustion_rows(std::span<const unit::ExhaustionRow> rows) {
    // An empty span keeps the stored table, so this call cannot be used to clear it.
    if (rows.empty()) return;
    std::map<uint8_t, unit::RestStateRow> table;
    // The table is built completely and then replaces the old one, so ids absent from the rows
    // disappear. When an id occurs twice, the later row wins.
    for (const unit::ExhaustionRow& row : rows) table.insert_or_assign(row.id, unit::RestStateRow{row.name, row.factor});
    model_mut()->exhaustion_rows = std::move(table);
}

std::vector<std::string> UiScript::take_drop_item_on_unit() {
    // The exchange leaves an empty list behind, so each request is handed out once.
    return std::exchange(model_mut()->drop_item_requests, std::vector<std::string>{});
}

// Returns a copy because the borrow ends with the call. The look-up is Model::unit, so a token
// without a pushed snapshot can still be answered through its guid.
std::optional<unit::UnitState> UiScript::unit(std::string_view token) const {
    const model::ModelRef model = model::host_borrow(lua());
    const unit::UnitState* found = model->unit(token);
    return found ? std::optional<unit::UnitState>(*found) : std::nullopt;
}

}  // namespace quarnel_ui::script

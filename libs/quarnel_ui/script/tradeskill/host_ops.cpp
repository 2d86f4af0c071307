// The game side's operations on the trade-skill window: the snapshot it stores, with what that does
// to the view's filters, collapsed headers and selection, and the requests it takes once per frame.
#include <algorithm>
#include <optional>
#include <set>
#include <utility>
#include <vector>

#include "quarnel_ui/script.hpp"
#include "quarnel_ui/script/model.hpp"
#include "quarnel_ui/script/tradeskill/state.hpp"
#include "quarnel_ui/script/tradeskill/view.hpp"

namespace quarnel_ui::script {

namespace tradeskill_ops_detail {

// The same skill line keeps the view fields and finds the selected spell again; another one
// starts the view afresh.
void carry_view_fields(model::Model& model, const tradeskill::TradeSkillState& state) {
    if (state.skill_line_id != model.trade_skill_line) {
        model.trade_skill_collapsed.clear();
        model.trade_skill_hidden_subclasses.clear();
        model.trade_skill_slot_filter = 0xFFFF'FFFFu;
        model.trade_skill_selected_spell = 0;
        model.trade_skill_selection = 0;
        model.trade_skill_line = state.skill_line_id;
        return;
    }
    model.trade_skill_selection = 0;
    if (model.trade_skill_selected_spell == 0) return;
    const auto found =
        std::ranges::find(state.recipes, model.trade_skill_selected_spell, &tradeskill::TradeSkillRecipe::spell_id);
    if (found != state.recipes.end()) model.trade_skill_selection = uint32_t(found - state.recipes.begin()) + 1;
}

// Both key sets keep only keys of groups the new snapshot has.
void prune_group_keys(model::Model& model, const tradeskill::TradeSkillState& state) {
    std::set<tradeskill::GroupKey> keys;
    for (const tradeskill::view::TradeSkillGroup& group : tradeskill::view::build_groups(state.recipes))
        keys.insert(group.key());
    const auto gone = [&](const tradeskill::GroupKey& key) { return !keys.contains(key); };
    std::erase_if(model.trade_skill_collapsed, gone);
    std::erase_if(model.trade_skill_hidden_subclasses, gone);
}

}  // namespace tradeskill_ops_detail

void UiScript::set_trade_skill(std::optional<tradeskill::TradeSkillState> state) {
    const model::ModelMut model = model_mut();
    if (!state) {
        model->trade_skill_selection = 0;
        model->trade_skill.reset();
        return;
    }
    tradeskill_ops_detail::carry_view_fields(*model, *state);
    tradeskill_ops_detail::prune_group_keys(*model, *state);
    model->trade_skill = std::move(state);
}

std::vector<tradeskill::TradeSkillDo> UiScript::take_trade_skill_dos() {
    return std::exchange(model_mut()->trade_skill_dos, {});
}

bool UiScript::take_trade_skill_close() { return std::exchange(model_mut()->trade_skill_close, false); }

bool UiScript::take_trade_skill_touched() { return std::exchange(model_mut()->trade_skill_touched, false); }

}  // namespace quarnel_ui::script

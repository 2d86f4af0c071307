// The stance bar functions answer from the forms the game side stored last; a cast goes onto the
// shared script-call queue whatever the form's flags say (the game side cancels an active form).
#include "quarnel_ui/script/shapeshift/shapeshift.hpp"

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <lua.hpp>

#include "quarnel_ui/script.hpp"
#include "quarnel_ui/script/action/cooldown.hpp"
#include "quarnel_ui/script/model.hpp"
#include "quarnel_ui/script/shapeshift/state.hpp"
#include "quarnel_ui/script/slot_args.hpp"

namespace quarnel_ui::script::shapeshift {

namespace shapeshift_detail {

// Lua counts forms from 1, the vector from 0: with three forms, index 3 gives element 2 and index
// 4 gives null. Zero is refused first because 0 - 1 would wrap to 4294967295. The result points
// into the model's vector, which set_shapeshift_forms replaces, so it must not be kept.
const StoredShapeshiftForm* form_at(const model::Model& model, uint32_t index) {
    if (index == 0 || index > model.shapeshift_forms.size()) return nullptr;
    return &model.shapeshift_forms[index - 1];
}

// The explicit length keeps embedded zero bytes, and an empty text is pushed as an empty string,
// distinct from nil.
void push_text_or_nil(lua_State* L, const std::optional<std::string>& text) {
    if (text)
        lua_pushlstring(L, text->data(), text->size());
    else
        lua_pushnil(L);
}

// Scripts get 1 or nil, not a boolean, so a comparison with true fails even when the flag is set.
void push_one_or_nil(lua_State* L, bool flag) {
    if (flag)
        lua_pushinteger(L, 1);
    else
        lua_pushnil(L);
}

int get_num_shapeshift_forms(lua_State* L) {
    lua_pushinteger(L, lua_Integer(model::borrow(L)->shapeshift_forms.size()));
    return 1;
}

// An index outside the list answers a single nil; a stored form answers four values: texture,
// name, active and castable.
int get_shapeshift_form_info(lua_State* L) {
    const uint32_t index = slot_args::u32(L, 1);
    std::optional<ShapeshiftFormView> view;
    if (const StoredShapeshiftForm* form = form_at(*model::borrow(L), index)) view = form->view;
    if (!view) {
        lua_pushnil(L);
        return 1;
    }
    push_text_or_nil(L, view->texture);
    lua_pushlstring(L, view->name.data(), view->name.size());
    push_one_or_nil(L, view->active);
    push_one_or_nil(L, view->castable);
    return 4;
}

int get_shapeshift_form_cooldown(lua_State* L) {
    const uint32_t index = slot_args::u32(L, 1);
    // Stays at its default when the index names no form, so push_cooldown still runs and the
    // script gets an answer instead of an error.
    action::CooldownAnswer answer;
    {
        // The inner block releases the model before anything is pushed; the answer is worked out
        // against the script clock read under the same borrow.
        const model::ModelRef model = model::borrow(L);
        if (const StoredShapeshiftForm* form = form_at(*model, index))
            answer = action::cooldown_answer(form->view.cooldown, model->now);
    }
    return action::push_cooldown(L, answer);
}

// Queues the form's spell id, not its index, so replacing the forms before the queue is taken does
// not change which spell was asked for. An unknown index queues nothing and raises nothing.
int cast_shapeshift_form(lua_State* L) {
    const uint32_t index = slot_args::u32(L, 1);
    const model::ModelMut model = model::borrow_mut(L);
    if (const StoredShapeshiftForm* form = form_at(*model, index))
        model->script_calls.push(calls::ScriptCall{calls::ScriptCall::CastShapeshiftForm{form->view.spell_id}});
    return 0;
}

}  // namespace shapeshift_detail

Step install(lua_State* L) {
    const GlobalFunction functions[] = {
        {"GetNumShapeshiftForms", &shapeshift_detail::get_num_shapeshift_forms},
        {"GetShapeshiftFormInfo", &shapeshift_detail::get_shapeshift_form_info},
        {"GetShapeshiftFormCooldown", &shapeshift_detail::get_shapeshift_form_cooldown},
        {"CastShapeshiftForm", &shapeshift_detail::cast_shapeshift_form},
    };
    return set_global_functions(L, functions);
}

}  // namespace quarnel_ui::script::shapeshift

namespace quarnel_ui::script {

// Replaces the whole list; an empty one makes GetNumShapeshiftForms answer 0. The new vector is
// built before the model is taken, so the model is held only for the final move.
void UiScript::set_shapeshift_forms(std::vector<shapeshift::ShapeshiftFormView> forms) {
    std::vector<shapeshift::StoredShapeshiftForm> stored;
    stored.reserve(forms.size());
    for (shapeshift::ShapeshiftFormView& view : forms) stored.push_back(shapeshift::StoredShapeshiftForm{std::move(view)});
    model_mut()->shapeshift_forms = std::move(stored);
}

}  // namespace quarnel_ui::script

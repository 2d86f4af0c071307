// The reader window's functions and the game side's operations on it. The readers answer fixed
// defaults while nothing is open; the page turns are queued unchecked, since only the game side
// knows which pages exist, and it stores the page it turned to.
#include "quarnel_ui/script/item_text/item_text.hpp"

#include <lua.hpp>

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "quarnel_ui/script.hpp"
#include "quarnel_ui/script/char_stats/args.hpp"
#include "quarnel_ui/script/model.hpp"

namespace quarnel_ui::script::item_text {

namespace item_text_detail {

using char_stats::args::push_flag;
using char_stats::args::push_integer;
using char_stats::args::push_optional_text;

// A copy of the open text, so that nothing is pushed while the model is held.
std::optional<ItemTextState> open_text(lua_State* L) { return model::borrow(L)->item_text; }

void push_text(lua_State* L, const std::string& text) { lua_pushlstring(L, text.data(), text.size()); }

int item_text_get_item(lua_State* L) {
    const std::optional<ItemTextState> open = open_text(L);
    push_text(L, open ? open->title : std::string());
    return 1;
}

int item_text_get_creator(lua_State* L) {
    const std::optional<ItemTextState> open = open_text(L);
    push_optional_text(L, open ? open->creator : std::nullopt);
    return 1;
}

int item_text_get_text(lua_State* L) {
    const std::optional<ItemTextState> open = open_text(L);
    push_text(L, open ? open->text : std::string());
    return 1;
}

int item_text_get_page(lua_State* L) {
    uint32_t page = 1;
    {
        const model::ModelRef model = model::borrow(L);
        if (model->item_text) page = model->item_text->page;
    }
    push_integer(L, page);
    return 1;
}

int item_text_has_next_page(lua_State* L) {
    bool next = false;
    {
        const model::ModelRef model = model::borrow(L);
        next = model->item_text && model->item_text->has_next_page;
    }
    push_flag(L, next);
    return 1;
}

int item_text_get_material(lua_State* L) {
    const std::optional<ItemTextState> open = open_text(L);
    push_optional_text(L, open ? open->material : std::nullopt);
    return 1;
}

int close_item_text(lua_State* L) {
    model::borrow_mut(L)->item_text_close = true;
    return 0;
}

// ItemTextPrevPage (upvalue false) and ItemTextNextPage (upvalue true).
int turn_item_text_page(lua_State* L) {
    const int32_t turn = lua_toboolean(L, lua_upvalueindex(1)) ? 1 : -1;
    model::borrow_mut(L)->item_text_page_turns.push_back(turn);
    return 0;
}

}  // namespace item_text_detail

Step install(lua_State* L) {
    using namespace item_text_detail;
    const FlaggedGlobal globals[] = {
        {"ItemTextGetItem", &item_text_get_item, -1},
        {"ItemTextGetCreator", &item_text_get_creator, -1},
        {"ItemTextGetText", &item_text_get_text, -1},
        {"ItemTextGetPage", &item_text_get_page, -1},
        {"ItemTextHasNextPage", &item_text_has_next_page, -1},
        {"ItemTextGetMaterial", &item_text_get_material, -1},
        {"CloseItemText", &close_item_text, -1},
        {"ItemTextPrevPage", &turn_item_text_page, 0},
        {"ItemTextNextPage", &turn_item_text_page, 1},
    };
    return set_flagged_globals(L, globals);
}

}  // namespace quarnel_ui::script::item_text

namespace quarnel_ui::script {

void UiScript::set_item_text(std::optional<item_text::ItemTextState> state) { model_mut()->item_text = std::move(state); }

bool UiScript::take_item_text_close() { return std::exchange(model_mut()->item_text_close, false); }

std::vector<int32_t> UiScript::take_item_text_page_turns() {
    return std::exchange(model_mut()->item_text_page_turns, {});
}

}  // namespace quarnel_ui::script

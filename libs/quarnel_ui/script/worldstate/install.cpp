// The world-state functions answer from the stored rows and never queue a request.
#include "quarnel_ui/script/worldstate/worldstate.hpp"

#include <lua.hpp>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "quarnel_ui/script.hpp"
#include "quarnel_ui/script/binding_abi.hpp"
#include "quarnel_ui/script/char_stats/args.hpp"
#include "quarnel_ui/script/decimal_text.hpp"
#include "quarnel_ui/script/model.hpp"
#include "quarnel_ui/script/object.hpp"
#include "quarnel_ui/toc.hpp"

namespace quarnel_ui::script {
namespace worldstate {

namespace worldstate_detail {

constexpr std::string_view kInfoUsage = "Usage: GetWorldStateUIInfo(index)";

// A number as it stands, or a string read as a decimal once trimmed of white space; anything else
// (a missing argument too) raises the usage text. The value is truncated toward zero to a signed
// 64-bit index, so a large index is never wrapped into range.
int64_t row_index(lua_State* L) {
    std::optional<double> number;
    if (lua_type(L, 1) == LUA_TNUMBER) {
        number = lua_tonumber(L, 1);
    } else if (lua_type(L, 1) == LUA_TSTRING) {
        size_t length = 0;
        const char* bytes = lua_tolstring(L, 1, &length);
        number = decimal_text(toc::trim(std::string_view(bytes, length)));
    }
    if (!number) object::raise(L, kInfoUsage);
    return binding_abi::saturating_i64(*number);
}

int get_num_world_state_ui(lua_State* L) {
    char_stats::args::push_integer(L, int64_t(model::borrow(L)->world_state_ui->rows.size()));
    return 1;
}

int get_world_state_ui_info(lua_State* L) {
    const int64_t index = row_index(L);
    const model::ModelRef model = model::borrow(L);
    const std::vector<WorldStateUiView>& rows = model->world_state_ui->rows;
    if (index < 1 || uint64_t(index) > rows.size()) {
        char_stats::args::push_integer(L, 0);
        return 1;
    }
    const WorldStateUiView& row = rows[size_t(index - 1)];
    char_stats::args::push_integer(L, row.state);
    for (const std::string* text : {&row.text, &row.icon, &row.dynamic_icon, &row.tooltip, &row.dynamic_tooltip,
                                    &row.extended_ui})
        lua_pushlstring(L, text->data(), text->size());
    for (const int32_t value : row.extended_states) char_stats::args::push_integer(L, value);
    return 10;
}

}  // namespace worldstate_detail

Step install(lua_State* L) {
    using namespace worldstate_detail;
    static constexpr GlobalFunction functions[] = {
        {"GetNumWorldStateUI", &get_num_world_state_ui},
        {"GetWorldStateUIInfo", &get_world_state_ui_info},
    };
    return set_global_functions(L, functions);
}

}  // namespace worldstate

// An unchanged list is dropped, so the game side may store the rows every frame and the interface
// hears of each real change once.
void UiScript::set_world_state_ui(std::vector<worldstate::WorldStateUiView> rows) {
    {
        model::ModelMut model = model_mut();
        if (model->world_state_ui->rows == rows) return;
        model->world_state_ui->rows = std::move(rows);
    }
    queue_event(worldstate::kUpdateWorldStates, {});
}

}  // namespace quarnel_ui::script

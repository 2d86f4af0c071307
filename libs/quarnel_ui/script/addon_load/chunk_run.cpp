/*
 * Compiles and runs one chunk under a single protected call and turns a failure into prefixed text
 * instead of letting the Lua error escape. A flag set between the two stages tells which one
 * failed.
 */
#include "quarnel_ui/script/addon_load/chunk_run.hpp"

#include <fmt/format.h>
#include <lua.hpp>

#include "quarnel_ui/script/host/budget.hpp"
#include "quarnel_ui/script/host/chunk.hpp"
#include "quarnel_ui/script/object.hpp"
#include "quarnel_ui/script/stdlib.hpp"
#include "quarnel_ui/script/step.hpp"

namespace quarnel_ui::script::addon {

std::expected<void, std::string> run_addon_chunk(lua_State* L, std::string_view bytes, std::string_view chunk_name) {
    host::LuaEntry entry(L);
    const std::string_view prepared = stdlib::strip_source_preamble(bytes);
    bool compiled = false;
    Step ran = protect(L, [&](lua_State* state) {
        host::load_text_chunk(state, prepared, chunk_name);
        compiled = true;
        lua_call(state, 0, 0);
    });
    // Still false means the error came from loading the text, so the call was not reached.
    if (!compiled && !ran) return std::unexpected(fmt::format("{}{}", syntax_error_prefix, ran.error().message));
    if (ran) return {};
    const std::string& message = ran.error().message;
    // A host function's error already carries the prefix.
    if (message.starts_with(object::runtime_error_prefix)) return std::unexpected(message);
    return std::unexpected(fmt::format("{}{}", object::runtime_error_prefix, message));
}

}  // namespace quarnel_ui::script::addon

#include "quarnel_ui/script.hpp"

#include <cmath>
#include <limits>
#include <utility>

#include <fmt/format.h>

#include <lua.hpp>

#include "quarnel_ui/script/host/budget.hpp"
#include "quarnel_ui/script/host/chunk.hpp"
#include "quarnel_ui/script/host/install_table.hpp"
#include "quarnel_ui/script/host/state.hpp"

namespace quarnel_ui::script {

std::atomic<uint64_t> NEXT_SESSION{1};

namespace {

// Opens every standard library of 5.1 but debug; the sandbox later takes away what the dialect lacks.
void open_host_libraries(lua_State* L) {
    static constexpr luaL_Reg libraries[] = {
        {"", luaopen_base},          {LUA_LOADLIBNAME, luaopen_package}, {LUA_TABLIBNAME, luaopen_table},
        {LUA_IOLIBNAME, luaopen_io}, {LUA_OSLIBNAME, luaopen_os},        {LUA_STRLIBNAME, luaopen_string},
        {LUA_MATHLIBNAME, luaopen_math},
    };
    for (const luaL_Reg& library : libraries) {
        lua_pushcfunction(L, library.func);
        lua_pushstring(L, library.name);
        lua_call(L, 1, 0);
    }
}

std::string_view as_text(std::span<const uint8_t> bytes) {
    return {reinterpret_cast<const char*>(bytes.data()), bytes.size()};
}

const char* eval_type_name(const host::EvalValue& value) {
    struct Namer {
        const char* operator()(const host::EvalNil&) const { return "nil"; }
        const char* operator()(bool) const { return "boolean"; }
        const char* operator()(double) const { return "number"; }
        const char* operator()(const std::string&) const { return "string"; }
        const char* operator()(const host::EvalOther& other) const { return other.type_name.c_str(); }
    };
    return std::visit(Namer{}, value);
}

// A string or a number (in Lua's own number form) reads as text; nothing else does.
std::expected<std::string, LuaError> eval_result_text(const host::EvalValue& value, size_t position) {
    if (const auto* text = std::get_if<std::string>(&value)) return *text;
    if (const auto* number = std::get_if<double>(&value)) {
        // %.14g is the number format of the 5.1 interpreter.
        return fmt::format("{}", fmt::sprintf("%.14g", *number));
    }
    return std::unexpected(
        LuaError{fmt::format("eval: result {} is a {} value, not a string", position, eval_type_name(value))});
}

}  // namespace

std::string addon_chunk_name(std::string_view addon, std::string_view path) {
    std::string name = "@Interface\\AddOns\\";
    name.append(addon);
    name.push_back('\\');
    for (const char c : path) name.push_back(c == '/' ? '\\' : c);
    return name;
}

std::expected<UiScript, LuaError> UiScript::create() { return create_with_steps(host::install_steps()); }

std::expected<UiScript, LuaError> UiScript::create_with_steps(std::span<const host::InstallStep> steps) {
    auto state = std::make_unique<host::LuaState>();
    if (!*state) {
        fmt::print(stderr, "quarnel: the interface's Lua state could not be created\n");
        std::abort();
    }
    lua_State* L = state->get();
    if (Step opened = protect(L, open_host_libraries); !opened) return std::unexpected(std::move(opened.error()));
    {
        host::LuaEntry entry(L);
        if (Step installed = host::run_install_steps(L, steps); !installed) {
            return std::unexpected(std::move(installed.error()));
        }
    }
    const uint64_t session = NEXT_SESSION.fetch_add(1);
    return UiScript(std::move(state), session);
}

UiScript::UiScript(std::unique_ptr<host::LuaState> state, uint64_t session)
    : state_(std::move(state)), session_(session) {}
UiScript::UiScript(UiScript&&) noexcept = default;
UiScript& UiScript::operator=(UiScript&&) noexcept = default;
UiScript::~UiScript() = default;

lua_State* UiScript::lua() const { return state_->get(); }

void UiScript::set_instruction_budget(uint64_t budget) { host::set_instruction_budget(lua(), budget); }
void UiScript::clear_instruction_budget() { host::clear_instruction_budget(lua()); }
uint64_t UiScript::instructions_used() const { return host::instructions_used(lua()); }

Step UiScript::run(std::string_view source) { return host::run_source(lua(), source, host::PLAIN_CHUNK_NAME); }

Step UiScript::run_chunk(std::span<const uint8_t> source) {
    return host::run_source(lua(), as_text(source), host::PLAIN_CHUNK_NAME);
}

Step UiScript::run_chunk_named(std::span<const uint8_t> source, std::string_view name) {
    return host::run_source(lua(), as_text(source), name);
}

std::expected<std::vector<std::string>, LuaError> UiScript::eval(std::string_view source) {
    auto values = host::eval_values(lua(), source);
    if (!values) return std::unexpected(std::move(values.error()));
    std::vector<std::string> texts;
    texts.reserve(values->size());
    for (size_t i = 0; i < values->size(); ++i) {
        auto text = eval_result_text((*values)[i], i + 1);
        if (!text) return std::unexpected(std::move(text.error()));
        texts.push_back(std::move(*text));
    }
    return texts;
}

std::expected<std::optional<std::string>, LuaError> UiScript::eval_optional_string(std::string_view source) {
    auto values = host::eval_values(lua(), source);
    if (!values) return std::unexpected(std::move(values.error()));
    if (values->empty() || std::holds_alternative<host::EvalNil>(values->front())) return std::nullopt;
    auto text = eval_result_text(values->front(), 1);
    if (!text) return std::unexpected(std::move(text.error()));
    return std::optional<std::string>(std::move(*text));
}

std::expected<std::string, LuaError> UiScript::eval_string(std::string_view source) {
    auto values = host::eval_values(lua(), source);
    if (!values) return std::unexpected(std::move(values.error()));
    if (values->empty()) return std::unexpected(LuaError{"eval: no result, not a string"});
    return eval_result_text(values->front(), 1);
}

std::expected<int64_t, LuaError> UiScript::eval_integer(std::string_view source) {
    auto values = host::eval_values(lua(), source);
    if (!values) return std::unexpected(std::move(values.error()));
    if (values->empty()) return std::unexpected(LuaError{"eval: no result, not an integer"});
    const host::EvalValue& first = values->front();
    std::optional<double> number;
    if (const auto* n = std::get_if<double>(&first)) number = *n;
    // A whole number inside the signed 64-bit range; 2^63 itself is already outside.
    constexpr double limit = 9223372036854775808.0;
    if (number && std::trunc(*number) == *number && *number >= -limit && *number < limit) {
        return int64_t(*number);
    }
    return std::unexpected(LuaError{fmt::format("eval: result 1 is a {} value, not an integer",
                                                number ? "fractional or out-of-range number" : eval_type_name(first))});
}

std::expected<size_t, LuaError> UiScript::arity(std::string_view expression) { return host::arity(lua(), expression); }

}  // namespace quarnel_ui::script

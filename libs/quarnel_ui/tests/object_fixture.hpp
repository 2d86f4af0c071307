// A host with the frame object system installed (the sandbox, the 5.0 dialect, the stdlib prelude
// and object::install, nothing else) and a snippet runner, for the snippet tables of the object
// model's tests.
#pragma once

#include <gtest/gtest.h>
#include <lua.hpp>

#include <array>
#include <expected>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "quarnel_ui/framexml.hpp"
#include "quarnel_ui/script.hpp"
#include "quarnel_ui/script/host/budget.hpp"
#include "quarnel_ui/script/host/install_table.hpp"
#include "quarnel_ui/script/lua50.hpp"
#include "quarnel_ui/script/model.hpp"
#include "quarnel_ui/script/object.hpp"
#include "quarnel_ui/script/stdlib.hpp"

namespace quarnel_ui::script::testing {

// The widget kinds' method tables (and the font objects') that this host's installers did not
// bring, as empty tables: a host of the object system alone still makes frames of every kind.
inline Step empty_kind_tables(lua_State* L) {
    using widget::FrameKind;
    constexpr FrameKind kinds[] = {
        FrameKind::Button,       FrameKind::LootButton,  FrameKind::CheckButton,  FrameKind::EditBox,
        FrameKind::StatusBar,    FrameKind::Slider,      FrameKind::ScrollFrame,  FrameKind::Model,
        FrameKind::PlayerModel,  FrameKind::DressUpModel, FrameKind::TabardModel, FrameKind::MessageFrame,
        FrameKind::ScrollingMessageFrame, FrameKind::ColorSelect, FrameKind::SimpleHTML, FrameKind::GameTooltip,
        FrameKind::Minimap,
    };
    const auto ensure = [L](const char* name) {
        lua_getfield(L, LUA_REGISTRYINDEX, name);
        const bool present = lua_type(L, -1) == LUA_TTABLE;
        lua_pop(L, 1);
        if (present) return;
        lua_newtable(L);
        lua_setfield(L, LUA_REGISTRYINDEX, name);
    };
    for (const FrameKind kind : kinds)
        for (const char* name : object::method_chain(kind)) ensure(name);
    ensure("__quarnel_font_methods");
    return {};
}

inline std::span<const host::InstallStep> object_host_steps() {
    static const std::array<host::InstallStep, 5> steps{{
        {"stdlib::sandbox", &stdlib::sandbox},
        {"lua50::install", &lua50::install},
        {"stdlib::install", static_cast<Step (*)(lua_State*)>(&stdlib::install)},
        {"object::install", &object::install},
        {"empty kind tables", &empty_kind_tables},
    }};
    return steps;
}

// The text a snippet's result shows in a table of cases: strings as they are, numbers as Lua's
// tostring writes them, nil, true and false by name, other values by their type name.
inline std::string object_result_text(lua_State* L, int index) {
    switch (lua_type(L, index)) {
        case LUA_TNIL: return "nil";
        case LUA_TBOOLEAN: return lua_toboolean(L, index) ? "true" : "false";
        case LUA_TNUMBER:
        case LUA_TSTRING: {
            lua_pushvalue(L, index);
            size_t length = 0;
            const char* text = lua_tolstring(L, -1, &length);
            std::string out(text, length);
            lua_pop(L, 1);
            return out;
        }
        default: return luaL_typename(L, index);
    }
}

struct ObjectHost {
    UiScript host;

    ObjectHost() : host(make()) {}
    explicit ObjectHost(UiScript built) : host(std::move(built)) {}

    static UiScript make() {
        auto built = UiScript::create_with_steps(object_host_steps());
        if (!built) ADD_FAILURE() << "object host: " << built.error().message;
        return std::move(built.value());  // throws when the host could not be built
    }

    lua_State* L() const { return host.lua(); }
    [[nodiscard]] model::ModelMut model() { return host.model_mut(); }

    // Registers an empty virtual element of that tag and name as a template, as a layout file would.
    void add_template(const std::string& name, const std::string& tag = "Frame") {
        framexml::Element element{.tag = tag, .attrs = {{"name", name}, {"virtual", "true"}}, .children = {}, .text = {}};
        model()->template_elements.insert_or_assign(name, std::move(element));
    }

    // Runs the snippet as the chunk "=snippet": all its results as texts, or the error's text.
    std::expected<std::vector<std::string>, std::string> run(std::string_view code) {
        lua_State* L = host.lua();
        const int top = lua_gettop(L);
        host::LuaEntry entry(L);
        std::expected<std::vector<std::string>, std::string> out;
        if (luaL_loadbuffer(L, code.data(), code.size(), "=snippet") != 0 || lua_pcall(L, 0, LUA_MULTRET, 0) != 0) {
            out = std::unexpected(object_result_text(L, -1));
        } else {
            std::vector<std::string> results;
            for (int i = top + 1; i <= lua_gettop(L); ++i) results.push_back(object_result_text(L, i));
            out = std::move(results);
        }
        lua_settop(L, top);
        return out;
    }

    // The first result (or "" when there is none), or "error: " and the error's text.
    std::string first(std::string_view code) {
        auto results = run(code);
        if (!results) return "error: " + results.error();
        return results->empty() ? std::string() : results->front();
    }

    // All results joined by ",", or "error: " and the error's text.
    std::string all(std::string_view code) {
        auto results = run(code);
        if (!results) return "error: " + results.error();
        std::string joined;
        for (size_t i = 0; i < results->size(); ++i) joined += (i ? "," : "") + (*results)[i];
        return joined;
    }
};

}  // namespace quarnel_ui::script::testing

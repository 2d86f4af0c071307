// Dress-up and tabard model frames made by a full script host: their own tables are registered and
// the player-model and model methods answer behind them.
#include "quarnel_ui/script/modelframe/kind_tables.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>

#include <lua.hpp>

#include "quarnel_ui/script.hpp"

#include "eval_host_fixture.hpp"

namespace {

using quarnel_ui::script::UiScript;

using quarnel_ui::script::testing::eval_joined;

TEST(ModelKindTables, DressUpAndTabardFramesHaveTheModelMethods) {
    UiScript host = std::move(*UiScript::create());
    for (const char* kind : {"DressUpModel", "TabardModel"}) {
        const std::string make = std::string("local f = CreateFrame('") + kind + "', nil, UIParent) ";
        EXPECT_EQ(eval_joined(host, make + "return f:GetObjectType(), f:IsObjectType('PlayerModel'), "
                                           "type(f.SetUnit), type(f.RefreshUnit), type(f.SetRotation)"),
                  std::string(kind) + ",1,function,function,function")
            << kind;
        EXPECT_EQ(eval_joined(host, make + "f:SetModel('Creature\\\\Boar\\\\Boar.mdx') f:SetFacing(1.5) "
                                           "f:SetPosition(1, 2, 3) return f:GetModel(), f:GetFacing(), f:GetPosition()"),
                  "Creature\\Boar\\Boar.mdx,1.5,1,2,3")
            << kind;
        // The player-model methods act on the same state: a unit clears the model file.
        EXPECT_EQ(eval_joined(host, make + "f:SetModel('a.mdx') f:SetUnit('player') return tostring(f:GetModel())"),
                  "nil")
            << kind;
    }
}

TEST(ModelKindTables, EachKindHasItsOwnTable) {
    UiScript host = std::move(*UiScript::create());
    // A method one kind's API adds to its table stays with that kind.
    ASSERT_TRUE(host.run("local d = CreateFrame('DressUpModel') local t = CreateFrame('TabardModel') "
                         "probe_d, probe_t = getmetatable(d).__index, getmetatable(t).__index"));
    EXPECT_EQ(eval_joined(host, "return tostring(probe_d ~= probe_t), tostring(rawget(probe_d, 'SetModel') == nil)"), "true,true");
}

TEST(ModelKindTables, InstallersStoreTheirTables) {
    const std::unique_ptr<lua_State, decltype(&lua_close)> state(luaL_newstate(), &lua_close);
    lua_State* L = state.get();
    ASSERT_TRUE(quarnel_ui::script::dressup::install(L).has_value());
    ASSERT_TRUE(quarnel_ui::script::tabard::install(L).has_value());
    for (const char* key : {quarnel_ui::script::dressup::dressupmodel_methods_key,
                            quarnel_ui::script::tabard::tabardmodel_methods_key}) {
        lua_getfield(L, LUA_REGISTRYINDEX, key);
        EXPECT_EQ(lua_type(L, -1), LUA_TTABLE) << key;
        lua_pop(L, 1);
    }
}

}  // namespace

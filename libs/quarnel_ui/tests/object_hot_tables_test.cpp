// The registry tables kept under a second, private key: both keys name the same table after every
// store, and a state that stored one only under its name still finds it.
#include <gtest/gtest.h>
#include <lua.hpp>

#include <memory>

#include "object_fixture.hpp"
#include "quarnel_ui/script/object/hot_tables.hpp"

namespace quarnel_ui::script::testing {
namespace {

using object::HotTable;

constexpr HotTable kAll[] = {HotTable::Wrappers,    HotTable::FrameMetaByKind, HotTable::RegionMeta,
                             HotTable::TextureMeta, HotTable::FontStringMeta,  HotTable::TitleMeta};

// Whether push_hot_table finds the very table stored under the registry name.
bool finds_named_table(lua_State* L, HotTable table) {
    if (!object::push_hot_table(L, table)) return false;
    lua_getfield(L, LUA_REGISTRYINDEX, object::hot_table_key(table));
    const bool same = lua_rawequal(L, -1, -2) != 0;
    lua_pop(L, 2);
    return same;
}

TEST(HotTables, InstalledAndRestoredTablesAreTheNamedOnes) {
    ObjectHost h;
    lua_State* L = h.L();
    for (HotTable table : kAll) {
        EXPECT_TRUE(finds_named_table(L, table)) << object::hot_table_key(table);
        lua_newtable(L);
        object::store_hot_table(L, table);
        EXPECT_TRUE(finds_named_table(L, table)) << object::hot_table_key(table);
    }
    EXPECT_EQ(lua_gettop(L), 0);
}

TEST(HotTables, AStateThatStoredOnlyTheNameIsReadByName) {
    const std::unique_ptr<lua_State, decltype(&lua_close)> state(luaL_newstate(), &lua_close);
    lua_State* L = state.get();
    // Another state with the tables installed is alive at the same time.
    ObjectHost other;
    for (HotTable table : kAll) {
        EXPECT_FALSE(object::push_hot_table(L, table).has_value()) << object::hot_table_key(table);
        EXPECT_EQ(lua_gettop(L), 0);
        lua_newtable(L);
        lua_setfield(L, LUA_REGISTRYINDEX, object::hot_table_key(table));
        EXPECT_TRUE(finds_named_table(L, table)) << object::hot_table_key(table);
        EXPECT_TRUE(finds_named_table(other.L(), table)) << object::hot_table_key(table);
    }
}

}  // namespace
}  // namespace quarnel_ui::script::testing

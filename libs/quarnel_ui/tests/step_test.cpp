#include "quarnel_ui/script/step.hpp"

#include <gtest/gtest.h>

#include <lua.hpp>

#include <memory>

namespace qs = quarnel_ui::script;

namespace {

struct StateCloser {
    void operator()(lua_State* L) const { lua_close(L); }
};

struct Tally {
    int* count;
    ~Tally() { ++*count; }
};

}  // namespace

// A raised error comes back as its text, the stack is as it was, and what the body held on the C++
// side is destroyed on the way out; a body that raises nothing succeeds.
TEST(ProtectedStep, RaisedErrorsComeBackAsTextAndUnwindTheBody) {
    std::unique_ptr<lua_State, StateCloser> state(luaL_newstate());
    lua_State* L = state.get();
    lua_pushinteger(L, 7);

    int destroyed = 0;
    auto failed = qs::protect(L, [&](lua_State* inner) {
        Tally held{&destroyed};
        luaL_error(inner, "boom %d", 3);
    });
    ASSERT_FALSE(failed.has_value());
    EXPECT_EQ(failed.error().message, "boom 3");
    EXPECT_EQ(destroyed, 1);
    EXPECT_EQ(lua_gettop(L), 1);

    auto number_error = qs::protect(L, [](lua_State* inner) {
        lua_pushnumber(inner, 2.5);
        lua_error(inner);
    });
    ASSERT_FALSE(number_error.has_value());
    EXPECT_EQ(number_error.error().message, "2.5");

    auto fine = qs::protect(L, [](lua_State* inner) { lua_pushboolean(inner, 1); });
    EXPECT_TRUE(fine.has_value());
    EXPECT_EQ(lua_gettop(L), 1);
}

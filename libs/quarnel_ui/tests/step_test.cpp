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

namespace {

// Bytes the state holds, with the collector stopped so that only allocations move it.
size_t bytes_in_use(lua_State* L) {
    return size_t(lua_gc(L, LUA_GCCOUNT, 0)) * 1024 + size_t(lua_gc(L, LUA_GCCOUNTB, 0));
}

int answer_seven(lua_State* L) {
    lua_pushinteger(L, 7);
    return 1;
}

}  // namespace

// Every step after a state's first runs through the one closure the first left behind: a run of
// steps, failing ones included, allocates nothing that outlives it, however many there are.
TEST(ProtectedStep, StepsAfterTheFirstAllocateNothing) {
    std::unique_ptr<lua_State, StateCloser> state(luaL_newstate());
    lua_State* L = state.get();
    lua_gc(L, LUA_GCSTOP, 0);
    ASSERT_TRUE(qs::protect(L, [](lua_State*) {}).has_value());
    lua_pushliteral(L, "kept");  // the error text below is this interned string
    const size_t before = bytes_in_use(L);
    int ran = 0;
    for (int i = 0; i < 500; ++i) {
        ASSERT_TRUE(qs::protect(L, [&](lua_State*) { ++ran; }).has_value());
        auto failed = qs::protect(L, [](lua_State* inner) {
            lua_pushliteral(inner, "kept");
            lua_error(inner);
        });
        ASSERT_FALSE(failed.has_value());
        EXPECT_EQ(failed.error().message, "kept");
    }
    EXPECT_EQ(ran, 500);
    EXPECT_EQ(bytes_in_use(L), before);
    EXPECT_EQ(lua_gettop(L), 1);
}

// A stack with no room left for the step's two slots still runs steps, and their errors still come
// back; the values below the step are untouched.
TEST(ProtectedStep, AFullStackStillRunsSteps) {
    std::unique_ptr<lua_State, StateCloser> state(luaL_newstate());
    lua_State* L = state.get();
    ASSERT_TRUE(qs::protect(L, [](lua_State*) {}).has_value());
    int filled = 0;
    while (lua_checkstack(L, 1)) {
        lua_pushinteger(L, ++filled);
    }
    ASSERT_FALSE(lua_checkstack(L, 2));
    bool ran = false;
    EXPECT_TRUE(qs::protect(L, [&](lua_State*) { ran = true; }).has_value());
    EXPECT_TRUE(ran);
    auto failed = qs::protect(L, [](lua_State* inner) { luaL_error(inner, "full %d", 1); });
    ASSERT_FALSE(failed.has_value());
    EXPECT_EQ(failed.error().message, "full 1");
    EXPECT_EQ(lua_gettop(L), filled);
    EXPECT_EQ(lua_tointeger(L, -1), filled);
}

// A shared function is one closure per state: pushed again it is the same value and allocates
// nothing, and it calls the C function it was made from.
TEST(SharedFunction, IsOneClosurePerState) {
    std::unique_ptr<lua_State, StateCloser> state(luaL_newstate());
    lua_State* L = state.get();
    lua_gc(L, LUA_GCSTOP, 0);
    qs::push_shared_function(L, answer_seven);
    const size_t before = bytes_in_use(L);
    qs::push_shared_function(L, answer_seven);
    EXPECT_EQ(bytes_in_use(L), before);
    EXPECT_TRUE(lua_rawequal(L, -1, -2));
    ASSERT_EQ(lua_pcall(L, 0, 1, 0), 0);
    EXPECT_EQ(lua_tointeger(L, -1), 7);
}

// The model's slot in a real Lua state: ownership by the state and the one borrow guard.
#include <gtest/gtest.h>

#include <lua.hpp>

#include <memory>

#include "quarnel_ui/script/model.hpp"
#include "quarnel_ui/script/step.hpp"

namespace {

using namespace quarnel_ui::script;
using model::Model;

struct LuaStateCloser {
    void operator()(lua_State* L) const { lua_close(L); }
};
using OwnedState = std::unique_ptr<lua_State, LuaStateCloser>;

struct NullMeasure : measure::TextMeasure {
    measure::TextSize measure(const types::MeasureRequest&) override { return {}; }
    measure::EditBoxAdvances editbox_advances(const types::EditBoxAdvanceRequest&) override { return {}; }
};

OwnedState state_with_model(std::weak_ptr<measure::TextMeasure>* watch = nullptr) {
    OwnedState L(luaL_newstate());
    auto fresh = std::make_unique<Model>();
    if (watch) {
        fresh->text_measurer = std::make_shared<NullMeasure>();
        *watch = fresh->text_measurer;
    }
    const Step installed = protect(L.get(), [&](lua_State* state) { model::install_model(state, std::move(fresh)); });
    EXPECT_TRUE(installed.has_value());
    return L;
}

TEST(ModelBorrow, TheStateOwnsItsModel) {
    std::weak_ptr<measure::TextMeasure> watch;
    OwnedState L = state_with_model(&watch);
    ASSERT_TRUE(model::has_model(L.get()));
    lua_gc(L.get(), LUA_GCCOLLECT, 0);  // the registry keeps the slot alive
    EXPECT_FALSE(watch.expired());
    L.reset();
    EXPECT_TRUE(watch.expired());
}

TEST(ModelBorrow, BorrowsReachTheSameModelAndEndWithTheirScope) {
    OwnedState L = state_with_model();
    {
        auto m = model::borrow_mut(L.get());
        m->record_warning("first");
    }
    {
        auto a = model::borrow(L.get());
        auto b = model::borrow(L.get());  // shared borrows stack
        EXPECT_EQ(a->warnings.size(), 1u);
        EXPECT_EQ(&a.get(), &b.get());
    }
    auto moved = model::borrow_mut(L.get());
    auto taken = std::move(moved);  // the borrow moves with it and ends once
    taken->warnings.clear();
}

TEST(ModelBorrow, ReinstallingReplacesTheModel) {
    std::weak_ptr<measure::TextMeasure> watch;
    OwnedState L = state_with_model(&watch);
    ASSERT_TRUE(protect(L.get(), [](lua_State* state) { model::install_model(state, std::make_unique<Model>()); }));
    EXPECT_TRUE(watch.expired());
    EXPECT_TRUE(model::has_model(L.get()));
}

TEST(ModelBorrowDeathTest, BrokenInvariantsStop) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    OwnedState bare(luaL_newstate());
    EXPECT_FALSE(model::has_model(bare.get()));
    EXPECT_DEATH((void)model::borrow_mut(bare.get()), "model app_data set");
    EXPECT_DEATH((void)model::borrow(bare.get()), "model app_data set");

    OwnedState L = state_with_model();
    EXPECT_DEATH(
        {
            auto held = model::borrow_mut(L.get());
            (void)model::borrow_mut(L.get());
        },
        "model already mutably borrowed");
    EXPECT_DEATH(
        {
            auto held = model::borrow_mut(L.get());
            (void)model::borrow(L.get());
        },
        "model already mutably borrowed");
    EXPECT_DEATH(
        {
            auto held = model::borrow(L.get());
            (void)model::borrow_mut(L.get());
        },
        "model already borrowed");
}

}  // namespace

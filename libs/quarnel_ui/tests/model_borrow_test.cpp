// The model's slot in a real Lua state: ownership by the state and the one borrow guard.
#include <gtest/gtest.h>

#include <lua.hpp>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <thread>
#include <unordered_map>
#include <vector>

#include "quarnel_ui/script.hpp"
#include "quarnel_ui/script/model.hpp"
#include "quarnel_ui/script/model/slot_name.hpp"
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

// A Lua allocator that keeps freed blocks by size and hands them out again, the last freed first,
// so that the states of one test reuse each other's memory whatever the process's own allocator
// does (an instrumented build's holds freed memory back). It must outlive the states it serves.
class RecyclingPool {
public:
    RecyclingPool() = default;
    RecyclingPool(const RecyclingPool&) = delete;
    RecyclingPool& operator=(const RecyclingPool&) = delete;
    ~RecyclingPool() {
        for (auto& [size, blocks] : free_)
            for (void* block : blocks) std::free(block);
    }

    static void* alloc(void* ud, void* ptr, size_t osize, size_t nsize) {
        auto& pool = *static_cast<RecyclingPool*>(ud);
        if (nsize == 0) {
            if (ptr) pool.free_[osize].push_back(ptr);
            return nullptr;
        }
        if (ptr && nsize == osize) return ptr;
        void* fresh = pool.take(nsize);
        if (fresh && ptr) {
            std::memcpy(fresh, ptr, std::min(osize, nsize));
            pool.free_[osize].push_back(ptr);
        }
        return fresh;
    }

private:
    void* take(size_t size) {
        auto& blocks = free_[size];
        if (blocks.empty()) return std::malloc(size);
        void* block = blocks.back();
        blocks.pop_back();
        return block;
    }
    std::unordered_map<size_t, std::vector<void*>> free_;
};

OwnedState state_with_model(std::weak_ptr<measure::TextMeasure>* watch = nullptr, RecyclingPool* pool = nullptr) {
    OwnedState L(pool ? lua_newstate(&RecyclingPool::alloc, pool) : luaL_newstate());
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
    // The message ends the line: "model app_data" alone, not the host's longer name.
    EXPECT_DEATH((void)model::borrow_mut(bare.get()), ": model app_data\n");
    EXPECT_DEATH((void)model::borrow(bare.get()), ": model app_data\n");
    EXPECT_DEATH((void)model::host_borrow_mut(bare.get()), ": model app_data set\n");
    EXPECT_DEATH((void)model::borrow(bare.get(), "model"), ": model\n");

    OwnedState L = state_with_model();
    EXPECT_DEATH(
        {
            auto held = model::borrow_mut(L.get());
            (void)model::borrow_mut(L.get());
        },
        ": already mutably borrowed: model app_data\n");
    EXPECT_DEATH(
        {
            auto held = model::borrow_mut(L.get());
            (void)model::borrow(L.get());
        },
        ": already mutably borrowed: model app_data\n");
    EXPECT_DEATH(
        {
            auto held = model::borrow(L.get());
            (void)model::borrow_mut(L.get());
        },
        ": already borrowed: model app_data\n");
}

// The interface's own functions and the host's operations, called while the model is held: each
// stops naming the slot its own way ("model app_data" in the Lua functions, "model" in the taxi
// functions, "model app_data set" in the host's operations).
TEST(ModelBorrowDeathTest, EachSideNamesTheSlotItsOwnWay) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    struct Case {
        const char* function;
        bool hold_shared;
        const char* text;
    };
    const Case cases[] = {
        {"GetNumTradeSkills", false, ": already mutably borrowed: model app_data\n"},
        {"GetNumFriends", false, ": already mutably borrowed: model app_data\n"},
        {"LoggingChat", true, ": already borrowed: model app_data\n"},
        {"NumTaxiNodes", false, ": already mutably borrowed: model\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.function);
        EXPECT_DEATH(
            {
                auto host = UiScript::create();
                if (!host) std::abort();
                lua_State* S = host->lua();
                lua_getglobal(S, c.function);
                if (c.hold_shared) {
                    auto held = model::borrow(S);
                    lua_call(S, 0, 0);
                } else {
                    auto held = model::borrow_mut(S);
                    lua_call(S, 0, 0);
                }
            },
            c.text);
    }
    EXPECT_DEATH(
        {
            auto host = UiScript::create();
            if (!host) std::abort();
            auto held = model::borrow_mut(host->lua());
            (void)host->errors();
        },
        ": already mutably borrowed: model app_data set\n");
    EXPECT_DEATH(
        {
            auto host = UiScript::create();
            if (!host) std::abort();
            auto held = model::borrow(host->lua());
            (void)host->take_errors();
        },
        ": already borrowed: model app_data set\n");
}

// The model a borrow through `L` reaches, marked by its one warning.
std::string mark_of(lua_State* L) {
    auto model = model::borrow(L);
    return model->warnings.size() == 1 ? model->warnings.front() : std::string("unmarked");
}

OwnedState marked_state(const std::string& mark, RecyclingPool* pool = nullptr) {
    OwnedState L = state_with_model(nullptr, pool);
    model::borrow_mut(L.get())->record_warning(mark);
    return L;
}

// Borrows go through a per-thread cache of the last state's slot; these pin what it must never do.
TEST(ModelBorrow, ANewStateNeverReachesAClosedStatesModel) {
    RecyclingPool pool;
    std::vector<const void*> registries;
    size_t reused = 0;
    for (int round = 0; round < 40; ++round) {
        OwnedState L = state_with_model(nullptr, &pool);
        const void* registry = lua_topointer(L.get(), LUA_REGISTRYINDEX);
        for (const void* seen : registries) reused += seen == registry;
        registries.push_back(registry);
        EXPECT_TRUE(model::borrow(L.get())->warnings.empty()) << round;
        model::borrow_mut(L.get())->record_warning("round " + std::to_string(round));
        EXPECT_EQ(mark_of(L.get()), "round " + std::to_string(round));
    }
    // Freed states hand their memory on, so the registry addresses repeat: the case the cache must get right.
    // The pool makes them repeat in every build, an instrumented one included.
    EXPECT_GT(reused, 0u);
}

TEST(ModelBorrow, StatesAliveTogetherEachReachTheirOwnModel) {
    OwnedState a = marked_state("a");
    OwnedState b = marked_state("b");
    for (int round = 0; round < 3; ++round) {
        EXPECT_EQ(mark_of(a.get()), "a");
        EXPECT_EQ(mark_of(b.get()), "b");
    }
    auto held = model::borrow(a.get());
    // A borrow of one state does not count against the other.
    model::borrow_mut(b.get())->warnings.push_back("b2");
    EXPECT_EQ(held->warnings.size(), 1u);
}

TEST(ModelBorrow, ACoroutineReachesItsOwnStatesModelWhereverItsMemoryWas) {
    RecyclingPool pool;  // both states draw on it, so b's coroutines can take the memory a's had
    OwnedState a = marked_state("a", &pool);
    OwnedState b = marked_state("b", &pool);
    lua_State* thread_of_a = lua_newthread(a.get());
    EXPECT_EQ(mark_of(thread_of_a), "a");
    const void* old_address = thread_of_a;
    lua_pop(a.get(), 1);
    lua_newtable(b.get());
    lua_gc(a.get(), LUA_GCCOLLECT, 0);  // the coroutine's memory is free  // keeps b's coroutines alive, so each takes new memory
    bool reused = false;
    for (int i = 1; i <= 200 && !reused; ++i) {
        lua_State* thread_of_b = lua_newthread(b.get());
        lua_rawseti(b.get(), -2, i);
        reused = static_cast<const void*>(thread_of_b) == old_address;
        EXPECT_EQ(mark_of(thread_of_b), "b") << i;
        EXPECT_EQ(mark_of(a.get()), "a") << i;
    }
    EXPECT_TRUE(reused);
}

TEST(ModelBorrow, AStateClosedOnAnotherThreadLeavesNoCachedSlotHere) {
    OwnedState a = marked_state("a");
    EXPECT_EQ(mark_of(a.get()), "a");
    std::thread([moved = std::move(a)]() mutable { moved.reset(); }).join();
    for (int round = 0; round < 10; ++round) {
        OwnedState b = marked_state("b" + std::to_string(round));
        EXPECT_EQ(mark_of(b.get()), "b" + std::to_string(round));
    }
}

}  // namespace

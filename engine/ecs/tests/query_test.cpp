// Queries: filters, optional terms, get/single, change detection and removal readers.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "engine/ecs/function_system.hpp"
#include "engine/ecs/query.hpp"

namespace {

using namespace engine;

struct A {
    int v = 0;
    bool operator==(const A&) const = default;
};
struct B {
    int v = 0;
};
struct C {};

std::vector<uint32_t> indices(auto&& q) {
    std::vector<uint32_t> out;
    for (auto item : q) out.push_back(std::get<0>(item).index);
    std::sort(out.begin(), out.end());
    return out;
}

TEST(Query, FiltersSelectTheRightEntities) {
    World w;
    Entity ab = w.spawn(A{1}, B{1});  // 0
    Entity a = w.spawn(A{2});         // 1
    Entity b = w.spawn(B{3});         // 2
    Entity abc = w.spawn(A{4}, B{4}, C{});  // 3
    Entity none = w.spawn();          // 4
    (void)ab, (void)a, (void)b, (void)abc, (void)none;
    struct Case {
        const char* what;
        std::vector<uint32_t> got, want;
    } cases[] = {
        {"A", indices(w.query<Entity, const A&>()), {0, 1, 3}},
        {"A with B", indices(w.query<Entity, const A&, With<B>>()), {0, 3}},
        {"A without B", indices(w.query<Entity, const A&, Without<B>>()), {1}},
        {"with A, B, C", indices(w.query<Entity, With<A, B, C>>()), {3}},
        {"everything", indices(w.query<Entity>()), {0, 1, 2, 3, 4}},
        {"without A", indices(w.query<Entity, Without<A>>()), {2, 4}},
        {"or", indices(w.query<Entity, Or<With<C>, Without<B>>>()), {1, 3, 4}},
        {"optional", indices(w.query<Entity, Opt<const B>, With<A>>()), {0, 1, 3}},
        {"missing storage", indices(w.query<Entity, const A&, With<int>>()), {}},
    };
    for (auto& c : cases) EXPECT_EQ(c.got, c.want) << c.what;

    for (auto [e, opt] : w.query<Entity, Opt<const B>>())
        EXPECT_EQ(opt != nullptr, w.has<B>(e));
}

TEST(Query, OptionalMutableTerm) {
    World w;
    Entity with = w.spawn(A{1}, B{1});
    Entity without = w.spawn(A{2});
    auto sys = make_system("s", [](Query<const A&, Opt<Mut<B>>> q) {
        for (auto [a, b] : q)
            if (b) b->edit().v = a.v * 10;
    });
    sys->run(w, nullptr);
    EXPECT_EQ(w.get<B>(with)->v, 10);
    EXPECT_FALSE(w.has<B>(without));
}

TEST(Query, GetAndSingle) {
    World w;
    Entity e = w.spawn(A{5});
    auto q = w.query<const A&, Without<C>>();
    ASSERT_TRUE(q.get(e));
    EXPECT_EQ(std::get<0>(*q.get(e)).v, 5);
    EXPECT_EQ(std::get<0>(*q.single()).v, 5);
    w.insert(e, C{});
    EXPECT_FALSE((w.query<const A&, Without<C>>().get(e)));
    EXPECT_EQ((w.query<const A&, Without<C>>().single().error()), QueryError::NoEntities);
    w.spawn(A{6});
    w.spawn(A{7});
    EXPECT_EQ(w.query<const A&>().single().error(), QueryError::MultipleEntities);
    EXPECT_EQ(w.query<const A&>().count(), 3u);
    w.despawn(e);
    EXPECT_FALSE(w.query<const A&>().contains(e));
}

TEST(ChangeDetection, ChangedAndAddedSinceTheSystemLastRan) {
    World w;
    Entity e1 = w.spawn(A{1});
    Entity e2 = w.spawn(A{2});
    std::vector<std::vector<uint32_t>> changed, added;
    auto watch = make_system("watch", [&](Query<Entity, Changed<A>> c, Query<Entity, Added<A>> a) {
        changed.push_back(indices(c));
        added.push_back(indices(a));
    });
    auto writer = make_system("writer", [&](Query<Entity, Mut<A>> q) {
        for (auto [e, a] : q)
            if (e == e1) a.set_if_neq(A{1});  // equal: no write, no change
            else a.set_if_neq(A{20});          // differs: written once
    });
    watch->run(w, nullptr);    // first run: everything is new
    writer->run(w, nullptr);
    watch->run(w, nullptr);    // sees e2 changed
    writer->run(w, nullptr);   // both equal now
    watch->run(w, nullptr);    // nothing
    w.get_mut<A>(e1);          // mutable access from outside marks it
    watch->run(w, nullptr);
    EXPECT_EQ(changed, (std::vector<std::vector<uint32_t>>{{0, 1}, {1}, {}, {0}}));
    EXPECT_EQ(added, (std::vector<std::vector<uint32_t>>{{0, 1}, {}, {}, {}}));
    EXPECT_EQ(w.get<A>(e2)->v, 20);
}

TEST(ChangeDetection, MutReportsItsOwnState) {
    World w;
    Entity e = w.spawn(A{1});
    bool was_added = false, was_changed = false;
    auto sys = make_system("s", [&](Query<Mut<A>> q) {
        auto [a] = *q.single();
        was_added = a.is_added();
        was_changed = a.is_changed();
    });
    sys->run(w, nullptr);
    EXPECT_TRUE(was_added);
    sys->run(w, nullptr);
    EXPECT_FALSE(was_added);
    EXPECT_FALSE(was_changed);
    w.get_mut<A>(e)->v = 3;
    sys->run(w, nullptr);
    EXPECT_TRUE(was_changed);
}

TEST(RemovedComponents, EachReaderSeesRemovalsOnce) {
    World w;
    Entity a = w.spawn(A{}, B{});
    Entity b = w.spawn(A{});
    std::vector<std::vector<Entity>> seen;
    auto reader = make_system("r", [&](RemovedComponents<A> r) { seen.push_back(r.read()); });
    reader->run(w, nullptr);
    w.remove<A>(a);
    w.despawn(b);
    reader->run(w, nullptr);
    reader->run(w, nullptr);
    EXPECT_EQ(seen, (std::vector<std::vector<Entity>>{{}, {a, b}, {}}));
}

}  // namespace

// Queries: filters, optional terms, get/single, change detection and removal readers.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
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

TEST(Query, ItemsPairEachEntitysOwnValuesWhicheverStoreDrives) {
    // The driving store is the smallest one; its slots are taken as they are, every other term is
    // looked up. Stores of different sizes, filled in different orders and with holes from removals,
    // must still pair each entity with its own values.
    World w;
    std::vector<Entity> es;
    for (int i = 0; i < 40; ++i) es.push_back(w.spawn(A{i}));
    for (int i = 39; i >= 0; i -= 3) w.insert(es[i], B{i});
    w.remove<A>(es[3]);
    w.remove<B>(es[36]);
    auto check = [&](auto&& q, const char* what) {
        size_t n = 0;
        for (auto [e, a, b] : q) {
            EXPECT_EQ(a.v, int(e.index)) << what;
            EXPECT_EQ(b.get().v, int(e.index)) << what;
            ++n;
        }
        EXPECT_EQ(n, 12u) << what;
    };
    auto sys = make_system("s", [&](Query<Entity, const A&, Mut<B>> ab, Query<Entity, Mut<B>, const A&> ba) {
        check(ab, "B drives, second term");
        size_t n = 0;
        for (auto [e, b, a] : ba) {
            EXPECT_EQ(a.v, int(e.index));
            EXPECT_EQ(b->v, int(e.index));
            ++n;
        }
        EXPECT_EQ(n, 12u);
    });
    sys->run(w, nullptr);
    for (int i = 0; i < 40; i += 2) w.insert(es[i], C{});
    size_t with_c = 0;
    for (auto [e, a] : w.query<Entity, const A&, With<C>>()) {
        EXPECT_EQ(a.v, int(e.index));
        ++with_c;
    }
    EXPECT_EQ(with_c, 20u);
}

TEST(Query, ForEachPairsValuesOverManyPagesWhateverTheStoresOrder) {
    // Past the first page of slots, for_each reads a value at the driving slot straight from its
    // page, and skips the per-entity test for a store that holds the driver's entities over a whole
    // run. Stores in step in some pages and out of step in others (a removal moves a last slot
    // forward, a late insert lands elsewhere), markers, optional and excluded terms must still pair
    // each entity with its own values and select exactly the right ones.
    constexpr int kCount = 4 * int(kValuePage) + 100;
    World w;
    std::vector<Entity> es;
    for (int i = 0; i < kCount; ++i) es.push_back(w.spawn(A{i}, B{i}));
    for (int i = 0; i < kCount; i += 5) w.insert(es[i], C{});
    w.remove<B>(es[10]);                                     // page 0 out of step
    w.remove<A>(es[2 * kValuePage + 7]);                     // page 2 out of step
    for (int i = 3 * int(kValuePage); i < kCount; i += 2) {  // pages 3 on: B re-added in another order
        w.remove<B>(es[i]);
        w.insert(es[i], B{i});
    }
    auto want = [&](bool need_c, bool skip_c) {
        std::vector<uint32_t> out;
        for (int i = 0; i < kCount; ++i) {
            bool a = i != 2 * int(kValuePage) + 7, b = i != 10, c = i % 5 == 0;
            if (a && b && (!need_c || c) && (!skip_c || !c)) out.push_back(uint32_t(i));
        }
        return out;
    };
    auto sys = make_system("s", [&](Query<Entity, Mut<A>, const B&> ab, Query<Entity, const B&, const A&, With<C>> with,
                                    Query<Entity, const A&, const B&, Without<C>> without,
                                    Query<Entity, const A&, Opt<const B>, const C&> opt) {
        std::vector<uint32_t> seen;
        ab.for_each([&](Entity e, Mut<A> a, const B& b) {
            EXPECT_EQ(a->v, int(e.index));
            EXPECT_EQ(b.v, int(e.index));
            a.edit().v += 0;
            seen.push_back(e.index);
        });
        std::sort(seen.begin(), seen.end());
        EXPECT_EQ(seen, want(false, false));
        seen.clear();
        with.for_each([&](Entity e, const B& b, const A& a) {
            EXPECT_EQ(a.v, int(e.index));
            EXPECT_EQ(b.v, int(e.index));
            seen.push_back(e.index);
        });
        std::sort(seen.begin(), seen.end());
        EXPECT_EQ(seen, want(true, false));
        seen.clear();
        without.for_each([&](Entity e, const A& a, const B& b) {
            EXPECT_EQ(a.v + b.v, 2 * int(e.index));
            seen.push_back(e.index);
        });
        std::sort(seen.begin(), seen.end());
        EXPECT_EQ(seen, want(false, true));
        size_t n = 0;
        opt.for_each([&](Entity e, const A& a, const B* b, const C&) {
            EXPECT_EQ(a.v, int(e.index));
            EXPECT_EQ(b == nullptr, e.index == 10u);
            if (b) {
                EXPECT_EQ(b->v, int(e.index));
            }
            ++n;
        });
        EXPECT_EQ(n, size_t((kCount + 4) / 5));
    });
    sys->run(w, nullptr);
    // Every A was written through Mut: a Changed<A> pass over the same pages sees all of them.
    size_t changed = 0;
    auto count = make_system("c", [&](Query<const B&, Changed<A>> q) { changed = q.count(); });
    count->run(w, nullptr);
    EXPECT_EQ(changed, want(false, false).size());
}

TEST(Query, LoopsSurviveEditsThroughTheWorldInsideTheLoop) {
    // An exclusive system may edit the world between items. A removal swaps a last slot into the
    // middle of a store the loop had found in step with the driver, and a spawn may move the first
    // page of values while it grows: both loop forms must notice, never pair an entity with
    // another's value (nor read a value that is gone), and never visit what was spawned meanwhile.
    for (bool range_for : {false, true}) {
        for (int count : {3, 3 * int(kValuePage)}) {
            SCOPED_TRACE(testing::Message() << (range_for ? "range-for" : "for_each") << ", " << count);
            World w;
            std::vector<Entity> es;
            for (int i = 0; i < count; ++i) es.push_back(w.spawn(A{i}, B{i}));
            size_t visited = 0;
            auto sys = make_system("s", [&](World& world) {
                auto q = world.query<Entity, const A&, const B&>();
                auto one = [&](Entity e, const A& a, const B& b) {
                    EXPECT_EQ(a.v, int(e.index));
                    EXPECT_EQ(b.v, int(e.index));
                    ++visited;
                    if (e.index % 7 == 3 && e.index + 50 < uint32_t(count)) world.remove<B>(es[e.index + 50]);
                    if (e.index % 11 == 0 || count < 100)  // a small store's first page grows and moves
                        for (int k = 0; k < 2; ++k) world.spawn(A{-1}, B{-1});
                };
                if (range_for)
                    for (auto [e, a, b] : q) one(e, a, b);
                else
                    q.for_each(one);
            });
            sys->run(w, nullptr);
            EXPECT_GT(visited, size_t(count / 2));
            EXPECT_LE(visited, size_t(count));
        }
    }
}

TEST(Query, APackedPairLoopSeesRemovalsMadeInsideTheLoop) {
    // Over a packed pair a removal shrinks the shared prefix and moves its last entity into the hole:
    // the loop must stop at the prefix as it is then, and pair each entity it still visits with its
    // own values, through both loop forms and across pages of slots.
    for (bool range_for : {false, true}) {
        SCOPED_TRACE(range_for ? "range-for" : "for_each");
        const int count = 3 * int(kValuePage);
        World w;
        std::vector<Entity> es;
        for (int i = 0; i < count; ++i) es.push_back(w.spawn(A{i}, B{i}));
        w.pack<A, B>();
        size_t visited = 0, removed = 0;
        auto sys = make_system("s", [&](World& world) {
            auto q = world.query<Entity, const A&, Mut<B>>();
            auto one = [&](Entity e, const A& a, Mut<B> b) {
                EXPECT_EQ(a.v, int(e.index));
                EXPECT_EQ(b->v, int(e.index));
                EXPECT_TRUE(world.has<B>(e)) << "visited after its B was removed";
                b.edit().v = int(e.index);
                ++visited;
                // Over the last page, entities from the end lose B: the prefix shrinks below the
                // end of the run the loop is in.
                const uint32_t last_page = 2 * kValuePage;
                if (e.index < last_page || e.index % 3 != 1) return;
                const uint32_t victim = uint32_t(count) - 1 - (e.index - last_page) / 2;
                if (victim > e.index && world.remove<B>(es[victim])) ++removed;
            };
            if (range_for)
                for (auto [e, a, b] : q) one(e, a, b);
            else
                q.for_each(one);
        });
        sys->run(w, nullptr);
        EXPECT_GT(removed, size_t(kValuePage / 8));
        EXPECT_LE(visited, size_t(count) - removed);
        EXPECT_GT(visited, size_t(count / 2));
        EXPECT_EQ(w.packed_prefix(w.storage<A>()), size_t(count) - removed);
    }
}

TEST(Query, PackingAPairKeepsValuesTicksAndLookups) {
    World w;
    std::vector<Entity> es;
    for (int i = 0; i < 50; ++i) es.push_back(w.spawn(A{i}));
    for (int i = 49; i >= 0; --i) {
        if (i % 3 != 1) w.insert(es[i], B{i});  // reverse order: out of step with A
    }
    w.insert(es[7], C{});
    std::vector<uint32_t> changed;
    auto watch = make_system("watch", [&](Query<Entity, Changed<A>> q) { changed = indices(q); });
    watch->run(w, nullptr);
    w.get_mut<A>(es[10])->v = 10;  // a change made before packing must survive it
    size_t both = w.pack<A, B>();
    EXPECT_EQ(both, 33u);
    const auto& sa = w.storage<A>().entities();
    const auto& sb = w.storage<B>().entities();
    for (size_t i = 0; i < both; ++i) EXPECT_EQ(sa[i], sb[i]) << i;
    for (int i = 0; i < 50; ++i) {
        EXPECT_EQ(w.get<A>(es[i])->v, i);
        EXPECT_EQ(w.has<B>(es[i]), i % 3 != 1);
        if (i % 3 != 1) {
            EXPECT_EQ(w.get<B>(es[i])->v, i);
        }
    }
    watch->run(w, nullptr);  // the ticks moved with their values
    EXPECT_EQ(changed, std::vector<uint32_t>{es[10].index});
    // Edits after packing stay correct even where they move entities out of step.
    w.remove<B>(es[0]);
    w.despawn(es[3]);
    w.insert(es[1], B{1});
    size_t pairs = 0;
    for (auto [e, a, b] : w.query<Entity, const A&, const B&>()) {
        EXPECT_EQ(a.v, int(e.index));
        EXPECT_EQ(b.v, int(e.index));
        ++pairs;
    }
    EXPECT_EQ(pairs, 32u);
    EXPECT_TRUE(w.has<C>(es[7]));
}

// After pack the pair stays packed: whatever edit comes, the entities with both fill the same leading
// slots of both stores, and a query over the pair visits exactly them with their own values.
TEST(Query, APackedPairStaysPackedThroughEveryEdit) {
    World w;
    std::vector<Entity> es;
    for (int i = 0; i < 40; ++i) {
        Entity e = w.spawn(A{i});
        if (i % 4 != 3) w.insert(e, B{i});
        es.push_back(e);
    }
    w.pack<A, B>();
    struct Edit {
        const char* what;
        std::function<void()> run;
    } edits[] = {
        {"remove B from a packed entity", [&] { w.remove<B>(es[0]); }},
        {"remove A from a packed entity", [&] { w.remove<A>(es[5]); }},
        {"despawn a packed entity", [&] { w.despawn(es[9]); }},
        {"despawn an entity with A only", [&] { w.despawn(es[3]); }},
        {"give B to an entity with A only", [&] { w.insert(es[7], B{7}); }},
        {"give A back", [&] { w.insert(es[5], A{5}); }},
        {"replace a packed value", [&] { w.insert(es[1], B{1}); }},
        {"spawn with both", [&] { es.push_back(w.spawn(B{0}, A{0})); }},
        {"remove by type index", [&] { w.remove_by_id(es[2], type_index<A>()); }},
        {"commands", [&] {
             Commands c = w.commands();
             Entity e = c.spawn(A{0}, B{0}).id();
             es.push_back(e);
             c.entity(es[4]).despawn();
             c.entity(es[11]).insert(B{11});
             w.flush();
         }},
        {"pack A with another partner", [&] {
             w.insert(es[6], C{});
             w.pack<A, C>();
         }},
    };
    for (auto& edit : edits) {
        edit.run();
        // Values follow their entity wherever it moved (the newer ones carry 0).
        for (auto& e : es)
            if (w.alive(e) && w.has<A>(e) && w.get<A>(e)->v != 0) w.get_mut<A>(e)->v = int(e.index);
        for (auto& e : es)
            if (w.alive(e) && w.has<B>(e)) w.get_mut<B>(e)->v = int(e.index);
        const auto& sa = w.storage<A>();
        const auto& sb = w.storage<B>();
        size_t both = 0;
        for (auto& e : es) both += w.alive(e) && w.has<A>(e) && w.has<B>(e);
        ASSERT_EQ(w.packed_prefix(sa), both) << edit.what;
        for (uint32_t i = 0; i < both; ++i) ASSERT_EQ(sa.entity_at(i), sb.entity_at(i)) << edit.what << " slot " << i;
        size_t seen = 0;
        w.query<Entity, const A&, const B&>().for_each([&](Entity e, const A& a, const B& b) {
            EXPECT_TRUE(a.v == 0 || a.v == int(e.index)) << edit.what;
            EXPECT_EQ(b.v, int(e.index)) << edit.what;
            ++seen;
        });
        EXPECT_EQ(seen, both) << edit.what;
        EXPECT_EQ((w.query<Entity, const A&, With<B>>().count()), both) << edit.what;
    }
}

TEST(ChangeDetection, ReadingThroughMutNeverMarksOnlyWritesDo) {
    World w;
    Entity e = w.spawn(A{1});
    std::vector<std::vector<uint32_t>> changed;
    auto watch = make_system("watch", [&](Query<Entity, Changed<A>> c) { changed.push_back(indices(c)); });
    int mode = 0;
    int seen = 0;
    auto touch = make_system("touch", [&](Query<Mut<A>> q) {
        for (auto [a] : q) {
            switch (mode) {
                case 0: seen += a->v + (*a).v + a.get().v; break;  // reads only
                case 1: a.edit().v += 1; break;
                case 2: a = A{7}; break;
                case 3: a.set_if_neq(A{7}); break;  // equal: no write
            }
        }
    });
    watch->run(w, nullptr);
    for (mode = 0; mode < 4; ++mode) {
        touch->run(w, nullptr);
        watch->run(w, nullptr);
    }
    EXPECT_EQ(changed, (std::vector<std::vector<uint32_t>>{{e.index}, {}, {e.index}, {e.index}, {}}));
    EXPECT_EQ(seen, 3);
    EXPECT_EQ(w.get<A>(e)->v, 7);
}

// A store whose values all share their ticks keeps only that pair; values written at other ticks,
// and readers that come late or look straight at the store, still see each value's own ticks.
TEST(ChangeDetection, WritesBeforeTheFirstReaderAreNotLost) {
    World w;
    Entity e = w.spawn(A{1}), f = w.spawn(A{2});
    w.get_mut<A>(e)->v = 3;
    std::vector<uint32_t> changed, added;
    auto watch = make_system("watch", [&](Query<Entity, Changed<A>> c, Query<Entity, Added<B>> a) {
        changed = indices(c);
        added = indices(a);
    });
    watch->run(w, nullptr);
    EXPECT_EQ(changed, (std::vector<uint32_t>{e.index, f.index}));
    EXPECT_EQ(w.store(type_index<B>()), nullptr);
    watch->run(w, nullptr);
    EXPECT_TRUE(changed.empty());
    w.get_mut<A>(f)->v = 4;
    w.insert(e, B{});
    watch->run(w, nullptr);
    EXPECT_EQ(changed, std::vector<uint32_t>{f.index});
    EXPECT_EQ(added, std::vector<uint32_t>{e.index});
    watch->run(w, nullptr);
    EXPECT_TRUE(changed.empty());
    EXPECT_TRUE(added.empty());

    // Values of C at three ticks, read directly: the first two share theirs, the third spreads them.
    const Tick t0 = w.change_tick();
    Entity c0 = w.spawn(C{}), c1 = w.spawn(C{});
    const ComponentStore& sc = w.storage<C>();
    EXPECT_TRUE(sc.any_changed_since(t0 - 1));
    EXPECT_FALSE(sc.any_changed_since(t0));
    EXPECT_FALSE(sc.any_added_since(t0));
    w.increment_change_tick();
    const Tick t1 = w.change_tick();
    Entity c2 = w.spawn(C{});
    w.increment_change_tick();
    w.get_mut<C>(c0);
    const Tick t2 = w.change_tick();
    struct Case {
        Entity e;
        Tick added, changed;
    };
    for (const Case& c : {Case{c0, t0, t2}, Case{c1, t0, t0}, Case{c2, t1, t1}}) {
        uint32_t slot = sc.find(c.e.index);
        SCOPED_TRACE(c.e.index);
        EXPECT_TRUE(sc.added_since(slot, c.added - 1));
        EXPECT_FALSE(sc.added_since(slot, c.added));
        EXPECT_TRUE(sc.changed_since(slot, c.changed - 1));
        EXPECT_FALSE(sc.changed_since(slot, c.changed));
    }
    // A store of one value moves its shared pair along; removing values keeps every other's ticks.
    struct Solo {};
    Entity gone = w.spawn(Solo{}), solo = w.spawn(Solo{});
    w.remove<Solo>(gone);
    w.increment_change_tick();
    w.get_mut<Solo>(solo);
    const ComponentStore& sb = w.storage<Solo>();
    EXPECT_FALSE(sb.tracked());
    EXPECT_FALSE(sb.changed_since(sb.find(solo.index), w.change_tick()));
    EXPECT_TRUE(sb.changed_since(sb.find(solo.index), w.change_tick() - 1));
    EXPECT_FALSE(sb.added_since(sb.find(solo.index), t2));
    w.despawn(c0);
    EXPECT_FALSE(sc.changed_since(sc.find(c1.index), t0));
    EXPECT_TRUE(sc.changed_since(sc.find(c2.index), t0));
}

TEST(ChangeDetection, SurvivesTheTickBaseMovingForward) {
    // Ticks are stored as 32-bit offsets from a base the world moves forward in long sessions.
    World w;
    Entity e1 = w.spawn(A{1});
    Entity e2 = w.spawn(A{2});
    std::vector<uint32_t> seen;
    auto watch = make_system("watch", [&](Query<Entity, Changed<A>> c) { seen = indices(c); });
    auto idle = make_system("idle", [&](Query<Entity, Changed<A>> c) { seen = indices(c); });
    auto writer = make_system("writer", [&](Query<Entity, Mut<A>> q) {
        for (auto [e, a] : q)
            if (e == e2) a.edit().v += 1;
    });
    idle->run(w, nullptr);
    watch->run(w, nullptr);
    w.skip_ticks((Tick(3) << 30) - 100);
    w.get_mut<A>(e1)->v = 10;
    watch->run(w, nullptr);
    EXPECT_EQ(seen, std::vector<uint32_t>{e1.index});
    EXPECT_EQ(w.tick_base(), 0u);
    writer->run(w, nullptr);
    w.skip_ticks(200);
    watch->run(w, nullptr);  // this run moves the base
    EXPECT_GT(w.tick_base(), 0u);
    EXPECT_EQ(seen, std::vector<uint32_t>{e2.index});
    watch->run(w, nullptr);
    EXPECT_EQ(seen, std::vector<uint32_t>{});
    writer->run(w, nullptr);
    watch->run(w, nullptr);
    EXPECT_EQ(seen, std::vector<uint32_t>{e2.index});
    // A system that last ran before the base moved never loses a change (at worst sees old ones).
    idle->run(w, nullptr);
    EXPECT_EQ(seen, (std::vector<uint32_t>{e1.index, e2.index}));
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

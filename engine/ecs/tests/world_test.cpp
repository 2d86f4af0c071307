// World basics: entities, components and their hooks, resources, messages, observers, one-shots.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/core/log.hpp"
#include "engine/ecs/observer.hpp"
#include "engine/ecs/query.hpp"
#include "engine/ecs/system_param.hpp"

namespace {

using namespace engine;

struct Pos {
    float x = 0;
    bool operator==(const Pos&) const = default;
};
struct Tag {};
struct Skin {
    std::string name;
};

TEST(World, StaleIdsStopMatchingAfterDespawn) {
    World w;
    Entity a = w.spawn(Pos{1});
    ASSERT_TRUE(w.despawn(a));
    Entity b = w.spawn(Pos{2});
    EXPECT_EQ(b.index, a.index);  // the index is recycled
    EXPECT_NE(b, a);
    EXPECT_FALSE(w.alive(a));
    EXPECT_EQ(w.get<Pos>(a), nullptr);
    EXPECT_EQ(w.get<Pos>(b)->x, 2);
    EXPECT_FALSE(w.despawn(a));
    EXPECT_FALSE(w.insert(a, Tag{}));
    EXPECT_EQ(w.entity_count(), 1u);
}

TEST(World, RemovalHookSeesTheValue) {
    World w;
    std::vector<std::string> seen;
    w.set_hooks<Skin>({.on_add = [&](World& ww, Entity e) { seen.push_back("add " + ww.get<Skin>(e)->name); },
                       .on_insert = [&](World& ww, Entity e) { seen.push_back("insert " + ww.get<Skin>(e)->name); },
                       .on_replace = [&](World& ww, Entity e) { seen.push_back("replace " + ww.get<Skin>(e)->name); },
                       .on_remove = [&](World& ww, Entity e) { seen.push_back("remove " + ww.get<Skin>(e)->name); }});
    Entity e = w.spawn(Skin{"rig"});
    w.insert(e, Skin{"rig2"});
    auto taken = w.remove<Skin>(e);
    ASSERT_TRUE(taken);
    EXPECT_EQ(taken->name, "rig2");
    Entity f = w.spawn(Skin{"cape"});
    w.despawn(f);
    EXPECT_EQ(seen, (std::vector<std::string>{"add rig", "insert rig", "replace rig", "insert rig2", "replace rig2",
                                              "remove rig2", "add cape", "insert cape", "replace cape",
                                              "remove cape"}));
}

TEST(World, HookRemovingItsOwnComponentDoesNotRecurse) {
    World w;
    int removes = 0;
    w.hooks<Tag>().on_remove = [&](World& ww, Entity e) {
        ++removes;
        ww.remove<Tag>(e);  // refused while this removal runs
        ww.despawn(e);      // a despawn from inside the hook is fine
    };
    Entity e = w.spawn(Tag{}, Pos{});
    EXPECT_FALSE(w.remove<Tag>(e));  // the hook's despawn took it
    EXPECT_EQ(removes, 1);
    EXPECT_FALSE(w.alive(e));
}

TEST(World, HooksOfASpawnsFirstComponentMayEditTheEntity) {
    // A hook run by a spawn's first component may give the entity a later component of the same
    // spawn, or despawn it: the spawn's own value then replaces the hook's, or goes nowhere.
    {
        World w;
        w.hooks<Pos>().on_add = [](World& ww, Entity e) { ww.insert(e, Skin{"hook"}); };
        Entity e = w.spawn(Pos{1}, Skin{"spawn"});
        EXPECT_EQ(w.get<Skin>(e)->name, "spawn");
        EXPECT_EQ(w.storage<Skin>().size(), 1u);
        ASSERT_TRUE(w.despawn(e));
        EXPECT_EQ(w.storage<Skin>().size(), 0u);
    }
    {
        World w;
        w.hooks<Pos>().on_add = [](World& ww, Entity e) { ww.despawn(e); };
        Entity e = w.spawn(Pos{1}, Skin{"spawn"});
        EXPECT_FALSE(w.alive(e));
        EXPECT_EQ(w.storage<Pos>().size(), 0u);
        EXPECT_EQ(w.storage<Skin>().size(), 0u);
    }
}

template <int N>
struct Kind {
    int v = N;
};

TEST(World, DespawnAndRemovalKeepEveryOtherValue) {
    // Each entity's components are chained through its own stores; removals from the head, the middle
    // and the tail of that chain, re-inserts, and components a hook adds during a despawn must all
    // leave the world consistent, whatever other types exist.
    World w;
    Entity other = w.spawn(Kind<0>{}, Kind<1>{}, Kind<2>{}, Kind<3>{});
    Entity e = w.spawn(Kind<0>{10}, Kind<1>{11}, Kind<2>{12}, Kind<3>{13});
    w.insert_resource(Pos{5});
    w.add_message<Tag>();
    EXPECT_TRUE(w.remove<Kind<2>>(e));  // middle
    EXPECT_TRUE(w.remove<Kind<3>>(e));  // the newest
    EXPECT_TRUE(w.remove<Kind<0>>(e));  // the oldest
    EXPECT_FALSE(w.remove<Kind<0>>(e));
    w.insert(e, Kind<2>{22});
    w.insert(e, Kind<2>{23});  // replaces, not a second link
    EXPECT_EQ(w.get<Kind<1>>(e)->v, 11);
    EXPECT_EQ(w.get<Kind<2>>(e)->v, 23);
    int despawn_hooks = 0;
    w.hooks<Kind<1>>().on_remove = [&](World& ww, Entity x) {
        ++despawn_hooks;
        if (x == e) ww.insert(x, Kind<4>{});  // added while the entity goes: it goes too
    };
    ASSERT_TRUE(w.despawn(e));
    EXPECT_EQ(despawn_hooks, 1);
    Entity again = w.spawn(Kind<3>{33});  // recycles e's index with an empty chain
    EXPECT_EQ(again.index, e.index);
    EXPECT_FALSE(w.has<Kind<1>>(again));
    EXPECT_FALSE(w.has<Kind<2>>(again));
    EXPECT_FALSE(w.has<Kind<4>>(again));
    EXPECT_EQ(w.storage<Kind<4>>().size(), 0u);
    EXPECT_EQ(w.get<Kind<3>>(again)->v, 33);
    EXPECT_TRUE(w.has<Kind<0>>(other) && w.has<Kind<1>>(other) && w.has<Kind<2>>(other) && w.has<Kind<3>>(other));
    ASSERT_TRUE(w.despawn(other));
    EXPECT_EQ(despawn_hooks, 2);
    EXPECT_EQ(w.storage<Kind<1>>().size(), 0u);
    EXPECT_EQ(w.storage<Kind<3>>().size(), 1u);
}

TEST(World, ValuesStayWithTheirEntitiesAcrossPagesOfSlots) {
    // Values sit in pages of slots: the first page grows and moves, later pages come whole. Values
    // that own memory must survive the first page moving, swap-removal from one page into another and
    // the world's end (the sanitizer tree checks nothing leaks or is read after it goes).
    constexpr int kCount = 3 * int(kValuePage) + 17;
    World w;
    std::vector<Entity> es;
    for (int i = 0; i < kCount; ++i) es.push_back(w.spawn(Skin{std::string(40, char('a' + i % 26)) + std::to_string(i)}, Tag{}));
    auto name = [](int i) { return std::string(40, char('a' + i % 26)) + std::to_string(i); };
    for (int i = 0; i < kCount; i += 3) ASSERT_TRUE(w.remove<Skin>(es[i]));  // last slots move into early pages
    for (int i = 1; i < kCount; i += 3) ASSERT_TRUE(w.despawn(es[i]));
    for (int i = 0; i < kCount; i += 3) w.insert(es[i], Skin{name(i)});
    size_t n = 0;
    for (int i = 0; i < kCount; ++i) {
        const Skin* s = w.get<Skin>(es[i]);
        if (i % 3 == 1) {
            EXPECT_EQ(s, nullptr);
            continue;
        }
        ASSERT_NE(s, nullptr) << i;
        EXPECT_EQ(s->name, name(i)) << i;
        EXPECT_TRUE(w.has<Tag>(es[i])) << i;
        ++n;
    }
    EXPECT_EQ(w.storage<Skin>().size(), n);
    EXPECT_EQ(w.storage<Tag>().size(), n);
    auto removed = w.remove<Skin>(es[2]);
    ASSERT_TRUE(removed);
    EXPECT_EQ(removed->name, name(2));
}

TEST(World, AShrinkingStoreGivesBackPagesAndKeepsWhatStays) {
    // A store that empties page by page frees the pages past one spare, also under a loop that
    // despawns from inside (the loop reads only values still in place; the sanitizer tree checks it
    // reads no freed page), and grows again as before.
    constexpr int kCount = 4 * int(kValuePage);
    World w;
    std::vector<Entity> es;
    for (int i = 0; i < kCount; ++i) es.push_back(w.spawn(Pos{float(i)}));
    const size_t full = w.storage<Pos>().heap_bytes();
    size_t seen = 0;
    for (auto [e, p] : w.query<Entity, const Pos&>()) {
        ASSERT_EQ(p.x, float(e.index));
        ++seen;
        ASSERT_TRUE(w.despawn(es.back()));  // the last slot: nothing moves into the loop's way
        es.pop_back();
    }
    EXPECT_EQ(seen, size_t(kCount / 2));
    EXPECT_LE(w.storage<Pos>().heap_bytes() + kValuePage * sizeof(Pos), full);
    while (es.size() > kValuePage / 2) {
        ASSERT_TRUE(w.despawn(es.back()));
        es.pop_back();
    }
    EXPECT_LE(w.storage<Pos>().heap_bytes() + 2 * kValuePage * sizeof(Pos), full);
    for (size_t i = 0; i < es.size(); ++i) ASSERT_EQ(w.get<Pos>(es[i])->x, float(i));
    for (int i = 0; i < kCount; ++i) es.push_back(w.spawn(Pos{float(kCount + i)}));
    ASSERT_EQ(w.storage<Pos>().size(), es.size());
    for (size_t i = 0; i < es.size(); ++i) {
        const float want = i < kValuePage / 2 ? float(i) : float(kCount + i - kValuePage / 2);
        ASSERT_EQ(w.get<Pos>(es[i])->x, want) << i;
    }
}

TEST(World, ResourcesInitOnlyIfAbsentAndTrackChanges) {
    World w;
    w.init_resource<Pos>(Pos{3});
    w.init_resource<Pos>(Pos{4});
    EXPECT_EQ(w.res<Pos>()->x, 3);
    Tick added = w.res_ticks<Pos>()->added;
    w.increment_change_tick();
    w.insert_resource(Pos{5});
    EXPECT_EQ(w.res<Pos>()->x, 5);
    EXPECT_EQ(w.res_ticks<Pos>()->added, added);  // a replacement is a change, not an addition
    EXPECT_GT(w.res_changed_tick<Pos>(), added);
    auto old = w.remove_resource<Pos>();
    ASSERT_TRUE(old);
    EXPECT_EQ(old->x, 5);
    EXPECT_EQ(w.res<Pos>(), nullptr);
    EXPECT_FALSE(w.remove_resource<Pos>());
}

TEST(World, NonSendResourceIsOnlyReachableFromItsThread) {
    World w;
    w.insert_non_send_resource(Skin{"mixer"});
    EXPECT_NE(w.non_send_mut<Skin>(), nullptr);
    Skin* other = reinterpret_cast<Skin*>(1);
    std::thread([&] { other = w.non_send_mut<Skin>(); }).join();
    EXPECT_EQ(other, nullptr);
}

TEST(Messages, LiveTwoFramesAndEachReaderHasItsOwnCursor) {
    Messages<int> m;
    MessageCursor early, late;
    m.write(1);
    EXPECT_EQ(*m.next(early), 1);
    m.update();  // frame 2: message 1 is still readable
    m.write(2);
    EXPECT_EQ(m.unread(late), 2u);
    auto all = m.read(late);
    ASSERT_EQ(all.size(), 2u);
    EXPECT_EQ(*all[0], 1);
    EXPECT_EQ(*all[1], 2);
    EXPECT_EQ(*m.next(early), 2);
    EXPECT_EQ(m.next(early), nullptr);
    m.update();  // frame 3: message 1 is gone, 2 stays
    m.update();  // frame 4: both gone
    MessageCursor fresh;
    EXPECT_EQ(m.unread(fresh), 0u);
    EXPECT_TRUE(m.is_empty());
}

struct Ping {
    int v;
};

TEST(Messages, ABurstLongerThanAChunkKeepsOrderAcrossFrames) {
    // A frame's messages sit in chunks; a burst over several of them (a mass despawn's removal log),
    // then a small frame, then the swap that drops the burst, read by a reader that looks only late.
    Messages<std::string> m;
    const size_t burst = 3 * MessageRun<std::string>::kChunk + 5;
    for (size_t i = 0; i < burst; ++i) m.write(std::to_string(i));
    m.update();
    m.write("late");
    MessageCursor c;
    auto all = m.read(c);
    ASSERT_EQ(all.size(), burst + 1);
    for (size_t i = 0; i < burst; ++i) ASSERT_EQ(*all[i], std::to_string(i)) << i;
    EXPECT_EQ(*all.back(), "late");
    m.update();  // the burst goes, "late" stays readable
    MessageCursor fresh;
    auto left = m.read(fresh);
    ASSERT_EQ(left.size(), 1u);
    EXPECT_EQ(*left[0], "late");
    EXPECT_EQ(m.unread(c), 0u);
    for (int i = 0; i < 3; ++i) m.write("again");
    EXPECT_EQ(m.read(c).size(), 3u);
}

TEST(Observers, GlobalAndEntityObserversRunAtOnceOrWhenCommandsApply) {
    World w;
    std::vector<std::string> log;
    Entity a = w.spawn(Pos{1});
    Entity b = w.spawn(Pos{2});
    w.add_observer("global", [&](Trigger<Ping> t, Query<const Pos&> q) {
        auto got = q.get(t.target());
        auto pos = got ? std::get<0>(*got).x : -1.f;
        log.push_back("global " + std::to_string(t.event().v) + " at " + std::to_string(int(pos)));
    });
    w.observe(a, "on_a", [&](Trigger<Ping> t, Commands cmds) {
        log.push_back("on a " + std::to_string(t->v));
        cmds.spawn(Tag{});  // flushed right after the observer
    });
    w.trigger(Ping{1});
    w.trigger_on(b, Ping{2});
    w.trigger_on(a, Ping{3});
    EXPECT_EQ(w.query<const Tag&>().count(), 1u);
    Commands cmds = w.commands();
    cmds.trigger_on(a, Ping{4});
    EXPECT_EQ(log.size(), 4u);  // not yet: queued
    w.flush();
    EXPECT_EQ(log, (std::vector<std::string>{"global 1 at -1", "global 2 at 2", "global 3 at 1", "on a 3",
                                              "global 4 at 1", "on a 4"}));
    Entity c = w.spawn();
    cmds.entity(c).observe([&](Trigger<Ping> t) { log.push_back("on c " + std::to_string(t->v)); });
    w.flush();
    log.clear();
    w.trigger_on(c, Ping{6});
    EXPECT_EQ(log, (std::vector<std::string>{"global 6 at -1", "on c 6"}));
    w.despawn(a);  // the entity's observers go with it
    log.clear();
    w.trigger_on(a, Ping{5});
    EXPECT_EQ(log, (std::vector<std::string>{"global 5 at -1"}));
}

TEST(Observers, RemovalObserverSeesTheValue) {
    World w;
    std::string seen;
    w.add_observer("fade", [&](Trigger<OnRemove<Skin>> t, Query<const Skin&> q) {
        seen = std::get<0>(*q.get(t.target())).name;
    });
    Entity e = w.spawn(Skin{"robe"});
    w.despawn(e);
    EXPECT_EQ(seen, "robe");
}

TEST(OneShot, MissingResourceGivesDidNotRunAndTheNextHandlerStillRuns) {
    World w;
    std::vector<int> got;
    SystemId needs_res = w.register_system("needs_pos", [&](In<int> v, Res<Pos>) { got.push_back(*v); });
    SystemId plain = w.register_system("plain", [&](In<int> v, Commands c) {
        got.push_back(*v * 10);
        c.spawn(Tag{});
    });
    for (SystemId id : {needs_res, plain}) {
        auto r = w.run_system_with(id, 7);
        if (id == needs_res) {
            ASSERT_FALSE(r);
            EXPECT_EQ(r.error().kind, RunError::Kind::InvalidParam);
            EXPECT_NE(r.error().message.find("does not exist"), std::string::npos) << r.error().message;
        } else {
            EXPECT_TRUE(r);
        }
    }
    EXPECT_EQ(got, (std::vector<int>{70}));
    EXPECT_EQ(w.query<const Tag&>().count(), 1u);  // commands applied before run_system returned
    w.insert_resource(Pos{});
    EXPECT_TRUE(w.run_system_with(needs_res, 8));
    EXPECT_EQ(got, (std::vector<int>{70, 8}));
    EXPECT_TRUE(w.unregister_system(plain));
    auto gone = w.run_system_with(plain, 1);
    ASSERT_FALSE(gone);
    EXPECT_EQ(gone.error().kind, RunError::Kind::NotRegistered);
}

TEST(OneShot, KeepsItsOwnLocalStateAndRefusesToRunItself) {
    World w;
    std::vector<int> counts;
    SystemId self{};
    std::optional<RunError> inner;
    self = w.register_system("counter", [&](World& ww, Local<int> n) {
        counts.push_back(++*n);
        if (auto r = ww.run_system(self); !r) inner = r.error();
    });
    w.run_system(self);
    w.run_system(self);
    EXPECT_EQ(counts, (std::vector<int>{1, 2}));
    ASSERT_TRUE(inner);
    EXPECT_EQ(inner->kind, RunError::Kind::Recursive);
}

TEST(Commands, ApplyInOrderAndFailedRemovalOnlyWarns) {
    World w;
    Commands c = w.commands();
    Entity e = c.spawn(Pos{1}).id();
    EXPECT_FALSE(w.alive(e));  // reserved: no query sees it before its components arrive
    EXPECT_EQ(w.query<Entity>().count(), 0u);
    c.entity(e).insert(Skin{"a"}).remove<Pos>();
    Entity gone = w.spawn();
    w.despawn(gone);
    c.entity(gone).remove<Pos>();  // warns, nothing else
    c.entity(e).queue([](World& ww, Entity x) { ww.get_mut<Skin>(x)->name += "b"; });
    w.flush();
    EXPECT_TRUE(w.alive(e));
    EXPECT_EQ(w.get<Pos>(e), nullptr);
    EXPECT_EQ(w.get<Skin>(e)->name, "ab");
    // Inserting on a despawned entity goes to the error handler (fatal by default).
    c.entity(gone).insert(Tag{});
    EXPECT_THROW(w.flush(), std::runtime_error);
}

// Commands of one kind gather into batches; whether hooks run (one entity at a time) or not (store by
// store), the result and the order of every step are those of the commands as queued.
TEST(Commands, BatchesApplyInQueueOrderWithOrWithoutHooks) {
    struct Result {
        std::vector<std::string> log;
        std::vector<std::string> state;  // per spawned entity: alive, then its Pos and Skin
        size_t errors = 0;
    };
    auto run = [](bool hooks) {
        Result r;
        World w;
        w.set_error_handler([&](const Error&, const ErrorContext&) { ++r.errors; });
        if (hooks) {
            w.hooks<Pos>().on_add = [&](World& ww, Entity e) {
                r.log.push_back("add " + std::to_string(ww.get<Pos>(e)->x) + " on " + std::to_string(e.index));
            };
            w.hooks<Skin>().on_remove = [&](World& ww, Entity e) { r.log.push_back("drop " + ww.get<Skin>(e)->name); };
        }
        Commands c = w.commands();
        std::vector<Entity> es;
        for (int i = 0; i < 3; ++i) es.push_back(c.spawn(Pos{float(i)}, Skin{"s" + std::to_string(i)}).id());
        c.entity(es[1]).despawn();
        es.push_back(c.spawn(Pos{3}).id());
        c.entity(es[0]).insert(Pos{10});  // a replacement
        c.entity(es[1]).insert(Tag{});    // gone by then: an error
        c.entity(es[1]).try_insert(Tag{});  // gone: nothing
        c.entity(es[1]).insert_or_warn(Tag{});  // gone: a warning
        c.entity(es[2]).remove<Skin>();
        c.entity(es[1]).remove<Skin>();  // gone: a warning
        es.push_back(c.spawn(Pos{4}, Skin{"s4"}).id());
        c.entity(es[4]).remove<Skin>().insert(Skin{"t4"});
        w.flush();
        for (Entity e : es) {
            std::string s = w.alive(e) ? "alive" : "gone";
            if (auto* p = w.get<Pos>(e)) s += " pos " + std::to_string(p->x);
            if (auto* k = w.get<Skin>(e)) s += " skin " + k->name;
            r.state.push_back(s);
        }
        return r;
    };
    log::clear_recent();
    Result quiet = run(false), hooked = run(true);
    const auto warned = log::recent();
    EXPECT_EQ(std::count_if(warned.begin(), warned.end(),
                            [](const std::string& l) { return l.find("could not insert") != std::string::npos; }),
              2)
        << "insert_or_warn on the gone entity, once per run";
    const std::vector<std::string> state = {"alive pos 10.000000 skin s0", "gone",
                                            "alive pos 2.000000", "alive pos 3.000000",
                                            "alive pos 4.000000 skin t4"};
    EXPECT_EQ(quiet.state, state);
    EXPECT_EQ(hooked.state, state);
    EXPECT_EQ(quiet.errors, 1u);
    EXPECT_EQ(hooked.errors, 1u);
    const std::vector<std::string> log = {"add 0.000000 on 0", "add 1.000000 on 1", "add 2.000000 on 2",
                                          "drop s1",           "add 3.000000 on 3", "drop s2",
                                          "add 4.000000 on 4", "drop s4"};
    EXPECT_EQ(hooked.log, log);
}

// A batch applies without looking for hooks while the component has none; whatever its gone
// entities run (here the error handler) may give the component hooks, which then run for the rest.
TEST(Commands, HooksGivenWhileABatchAppliesRunForTheRestOfIt) {
    World w;
    std::vector<std::string> log;
    w.set_error_handler([&](const Error&, const ErrorContext&) {
        log.push_back("error");
        w.hooks<Tag>().on_add = [&](World&, Entity e) { log.push_back("add " + std::to_string(e.index)); };
        w.hooks<Tag>().on_remove = [&](World&, Entity e) { log.push_back("remove " + std::to_string(e.index)); };
    });
    Entity a = w.spawn(Pos{}), b = w.spawn(Pos{}), gone = w.spawn(Pos{});
    w.despawn(gone);
    Commands c = w.commands();
    c.entity(a).insert(Tag{});
    c.entity(gone).insert(Tag{});
    c.entity(b).insert(Tag{});
    w.flush();
    EXPECT_EQ(log, (std::vector<std::string>{"error", "add " + std::to_string(b.index)}));
    EXPECT_TRUE(w.has<Tag>(a));
    EXPECT_TRUE(w.has<Tag>(b));
    log.clear();
    c.entity(a).remove<Tag>();
    c.entity(b).remove<Tag>();
    w.flush();
    EXPECT_EQ(log, (std::vector<std::string>{"remove " + std::to_string(a.index), "remove " + std::to_string(b.index)}));
    EXPECT_FALSE(w.has<Tag>(a));
    EXPECT_FALSE(w.has<Tag>(b));
}

TEST(Commands, QueueSurvivesGrowthWithStringCaptures) {
    World w;
    Commands c = w.commands();
    std::vector<Entity> es;
    for (int i = 0; i < 2000; ++i) es.push_back(c.spawn(Skin{"s" + std::to_string(i)}).id());
    w.flush();
    for (int i = 0; i < 2000; ++i) ASSERT_EQ(w.get<Skin>(es[i])->name, "s" + std::to_string(i));
}

}  // namespace

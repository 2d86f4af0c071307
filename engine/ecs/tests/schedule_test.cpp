// Schedules: order, sync points, sets, conditions and their combinators, states, failures.
#include <gtest/gtest.h>

#include <fmt/format.h>

#include <string>
#include <vector>

#include "engine/ecs/schedule.hpp"
#include "engine/ecs/state.hpp"

// Named (not anonymous) so its printed name is the same with every compiler.
namespace schedule_test {
struct Live {
    bool v = false;
};

// Systems ordered by value: each one notes its name in a shared log.
std::vector<std::string>* by_value_log = nullptr;
void gather_inputs() { by_value_log->push_back("gather_inputs"); }
void move_bodies() { by_value_log->push_back("move_bodies"); }
void draw_bodies() { by_value_log->push_back("draw_bodies"); }
void never_registered() {}
}  // namespace schedule_test

namespace {

using namespace engine;
using schedule_test::Live;

struct Marker {};
using Log = std::vector<std::string>;

auto note(Log& log, std::string what) {
    return [&log, what] { log.push_back(what); };
}

TEST(Schedule, OrderFollowsEdgesThenRegistration) {
    World w;
    Log log;
    constexpr SetLabel Early{"Early"}, Late{"Late"};
    Schedule s(Update);
    s.configure_sets(sets({Early, Late}).chain());
    s.add_systems(system("late", note(log, "late")).in_set(Late));
    s.add_systems(system("free1", note(log, "free1")));
    s.add_systems(system("early", note(log, "early")).in_set(Early));
    s.add_systems(system("after_free2", note(log, "after_free2")).after(Label{"free2"}));
    s.add_systems(system("free2", note(log, "free2")));
    s.add_systems(group(system("c1", note(log, "c1")), system("c2", note(log, "c2")), system("c3", note(log, "c3")))
                      .chain()
                      .before(Early));
    s.run(w);
    EXPECT_EQ(log, (Log{"free1", "free2", "after_free2", "c1", "c2", "c3", "early", "late"}));
}

TEST(Schedule, NestedSetsInheritOrderAndConditions) {
    World w;
    Log log;
    constexpr SetLabel Outer{"Outer"}, Inner{"Inner"}, Gate{"Gate"};
    Schedule s(Update);
    s.configure_sets(sets({Inner}).in_set(Outer));
    s.configure_sets(sets({Gate}).in_set(Inner).run_if([](Option<Res<Live>> l) { return l && l->v; }));
    s.add_systems(system("last", note(log, "last")));
    s.add_systems(system("inner", note(log, "inner")).in_set(Inner));
    s.add_systems(system("gated", note(log, "gated")).in_set(Gate));
    s.add_systems(system("first", note(log, "first")).before(Outer));  // before every member, however deep
    s.configure_sets(sets({Outer}).before(Label{"last"}));
    s.run(w);
    EXPECT_EQ(log, (Log{"first", "inner", "last"}));
    log.clear();
    w.insert_resource(Live{true});
    s.run(w);
    EXPECT_EQ(log, (Log{"first", "inner", "gated", "last"}));
}

// Order across sets that have no systems: the edges on either side of an empty set join up. The
// systems are registered last-first, so only the edges can put "a" before "b" (and "c").
TEST(Schedule, OrderPassesThroughEmptySets) {
    static constexpr SetLabel A{"A"}, E{"E"}, E2{"E2"}, B{"B"}, C{"C"}, P{"P"}, Q{"Q"};
    struct Case {
        const char* name;
        void (*configure)(Schedule&);
        Log want;
    };
    static constexpr auto add_ab = [](Schedule& s) {
        s.add_systems(system("b", [] {}).in_set(B));
        s.add_systems(system("a", [] {}).in_set(A));
    };
    const Case cases[] = {
        {"one empty set in a chain", [](Schedule& s) { s.configure_sets(sets({A, E, B}).chain()); add_ab(s); }, {"a", "b"}},
        {"two in a row", [](Schedule& s) { s.configure_sets(sets({A, E, E2, B}).chain()); add_ab(s); }, {"a", "b"}},
        {"empty first and last",
         [](Schedule& s) {
             s.configure_sets(sets({E, C, A, E2, B}).chain());
             add_ab(s);
             s.add_systems(system("c", [] {}).in_set(C));
         },
         {"c", "a", "b"}},
        {"after edges",
         [](Schedule& s) {
             s.configure_sets(sets({B}).after(E));
             s.configure_sets(sets({E}).after(A));
             add_ab(s);
         },
         {"a", "b"}},
        {"system edges onto an empty set",
         [](Schedule& s) {
             s.configure_sets(sets({E}).before(B));
             s.add_systems(system("b", [] {}).in_set(B));
             s.add_systems(system("a", [] {}).before(E));
         },
         {"a", "b"}},
        {"a chain of sets inside a parent",
         [](Schedule& s) {
             s.configure_sets(sets({A, E, B}).chain().in_set(P));
             add_ab(s);
         },
         {"a", "b"}},
        {"a parent holding only an empty set",
         [](Schedule& s) {
             s.configure_sets(sets({Q}).in_set(P));
             s.configure_sets(sets({A, P, B}).chain());
             add_ab(s);
         },
         {"a", "b"}},
        {"an empty set between two parents",
         [](Schedule& s) {
             s.configure_sets(sets({A}).in_set(P));
             s.configure_sets(sets({B}).in_set(Q));
             s.configure_sets(sets({P, E, Q}).chain());
             add_ab(s);
         },
         {"a", "b"}},
    };
    for (const Case& c : cases) {
        World w;
        Schedule s(Update);
        c.configure(s);
        EXPECT_EQ(s.order(w), c.want) << c.name;
    }
}

TEST(Schedule, CycleIsASetUpError) {
    World w;
    std::string err;
    w.set_error_handler([&](const Error& e, const ErrorContext& ctx) { err = ctx.describe(e); });
    Schedule s(Update);
    s.add_systems(system("a", [] {}).after(Label{"b"}));
    s.add_systems(system("b", [] {}).after(Label{"a"}));
    s.run(w);
    EXPECT_EQ(err, "set-up `Update`: the systems a, b are ordered in a cycle");
}

// Chained systems see each other's commands; a no_sync group does not, until the next system.
TEST(Schedule, SyncPoints) {
    struct Case {
        bool no_sync;
        std::vector<size_t> counts;  // Marker count seen by the second, third and a later system
    } cases[] = {{false, {1, 1, 1}}, {true, {0, 0, 1}}};
    for (auto& c : cases) {
        World w;
        std::vector<size_t> counts;
        auto count = [&](Query<const Marker&> q) { counts.push_back(q.count()); };
        Schedule s(Update);
        auto chain = group(system("spawn", [](Commands cmd) { cmd.spawn(Marker{}); }), system("second", count),
                           system("third", count))
                         .chain();
        if (c.no_sync) chain.no_sync();
        s.add_systems(std::move(chain));
        s.add_systems(system("later", count).after(Label{"third"}));
        s.run(w);
        EXPECT_EQ(counts, c.counts) << "no_sync " << c.no_sync;
    }
}

// Remembers the previous value of Live and is true once per true→false edge.
Condition world_left() {
    return Condition::named("world_left", [](Res<Live> live, Local<bool> before) {
        bool was = *before;
        *before = live->v;
        return was && !live->v;
    });
}

TEST(Conditions, EdgeConditionFiresOncePerTrueToFalseEdgeForEachUse) {
    World w;
    w.insert_resource(Live{});
    int a = 0, b = 0;
    Schedule s(Update);
    s.add_systems(group(system("a", [&] { ++a; }), system("b", [&] { ++b; })).run_if(world_left()));
    std::vector<bool> frames = {false, true, true, false, false, true, false, false};
    std::vector<int> fired;
    for (bool live : frames) {
        w.res_mut<Live>()->v = live;
        int before = a;
        s.run(w);
        fired.push_back(a - before);
    }
    EXPECT_EQ(fired, (std::vector<int>{0, 0, 0, 1, 0, 0, 1, 0}));
    EXPECT_EQ(a, b);  // each member keeps its own remembered value
}

TEST(Conditions, SetConditionsAndCombinators) {
    World w;
    Log log;
    constexpr SetLabel Gated{"Gated"};
    Schedule s(Update);
    s.configure_sets(sets({Gated}).run_if(resource_exists<Live>()));
    s.add_systems(system("gated", note(log, "gated")).in_set(Gated));
    s.add_systems(system("not_live", note(log, "not_live")).run_if(not_(resource_exists<Live>())));
    s.add_systems(system("and", note(log, "and")).run_if(and_(resource_exists<Live>(), [](Res<Live> l) { return l->v; })));
    s.add_systems(system("or", note(log, "or")).run_if(or_(resource_exists<Live>(), [] { return true; })));
    s.run(w);
    EXPECT_EQ(log, (Log{"not_live", "or"}));
    log.clear();
    w.insert_resource(Live{true});
    s.run(w);
    EXPECT_EQ(log, (Log{"gated", "and", "or"}));
}

TEST(Schedule, MissingResourceGoesToTheErrorHandlerAndOthersRun) {
    World w;
    Log errors, log;
    w.set_error_handler([&](const Error& e, const ErrorContext& ctx) { errors.push_back(ctx.describe(e)); });
    Schedule s(Update);
    s.add_systems(group(system("needs_live", [&](Res<Live>) { log.push_back("needs_live"); }),
                        system("after", note(log, "after")))
                      .chain());
    s.add_systems(system("fails", []() -> Result<void> { return fail("disk full"); }));
    s.run(w);
    EXPECT_EQ(log, (Log{"after"}));
    EXPECT_EQ(errors, (Log{"system `needs_live`: did not run: the resource `schedule_test::Live` does not exist",
                           "system `fails`: disk full"}));
}

TEST(Schedule, DefaultErrorHandlerIsFatal) {
    World w;
    Schedule s(Update);
    s.add_systems(system("needs_live", [](Res<Live>) {}));
    EXPECT_THROW(s.run(w), std::runtime_error);
}

enum class Phase { Login, World, Paused };

TEST(States, TransitionsRunExitThenEnterAndInStateGates) {
    World w;
    Log log;
    auto& sc = w.schedules();
    init_state(w, Phase::Login);
    sc.entry(OnEnter(Phase::Login)).add_systems(system("enter_login", note(log, "enter Login")));
    sc.entry(OnExit(Phase::Login)).add_systems(system("exit_login", note(log, "exit Login")));
    sc.entry(OnEnter(Phase::World)).add_systems(system("enter_world", note(log, "enter World")));
    sc.entry(Update).add_systems(system("in_world", note(log, "update in World")).run_if(in_state(Phase::World)));
    w.run_schedule(StateTransition);  // the first run enters the initial state
    w.run_schedule(Update);
    w.res_mut<NextState<Phase>>()->set(Phase::World);
    w.run_schedule(Update);  // not yet: the request waits for the transition
    w.run_schedule(StateTransition);
    w.run_schedule(Update);
    w.res_mut<NextState<Phase>>()->set(Phase::World);  // same state: nothing happens
    w.run_schedule(StateTransition);
    EXPECT_EQ(log, (Log{"enter Login", "exit Login", "enter World", "update in World"}));
    EXPECT_EQ(w.res<State<Phase>>()->current, Phase::World);
}

TEST(States, InStateIsFalseWithoutTheState) {
    World w;
    int runs = 0;
    Schedule s(Update);
    s.add_systems(system("x", [&] { ++runs; }).run_if(in_state(Phase::Paused)));
    s.run(w);
    EXPECT_EQ(runs, 0);
}

}  // namespace

// A system made from a function carries the function's name unless the registration gives one;
// edges to the function find its system under either name, whatever the registration order.
TEST(Schedule, SystemsAreNamedAndOrderedByTheirFunctions) {
    using namespace schedule_test;
    World w;
    Log log;
    by_value_log = &log;
    Schedule s(Update);
    s.add_systems(system<&draw_bodies>("bodies::draw").after<&move_bodies>());
    s.add_systems(system<&move_bodies>().after<&gather_inputs>());
    s.add_systems(system<&gather_inputs>());
    EXPECT_EQ(s.order(w), (Log{"gather_inputs", "move_bodies", "bodies::draw"}));
    s.run(w);
    EXPECT_EQ(log, (Log{"gather_inputs", "move_bodies", "draw_bodies"}));
    // Sets order against functions too.
    Schedule t(Update);
    static constexpr SetLabel Late{"schedule_test::Late"};
    t.configure_sets(sets({Late}).before<&gather_inputs>());
    t.add_systems(system<&gather_inputs>());
    t.add_systems(system("late_member", [] {}).in_set(Late));
    EXPECT_EQ(t.order(w), (Log{"late_member", "gather_inputs"}));
    by_value_log = nullptr;
}

// An edge whose target nothing answers to is a set-up error naming both ends; a set declared once
// for the process, a configured set, a system of another schedule and a function that some
// registration of the program makes a system of are known targets, and the order passes across them.
TEST(Schedule, EdgesToUnknownTargetsAreSetUpErrors) {
    using namespace schedule_test;
    static const SetLabel Declared = declare_set("schedule_test::Declared");
    World w;
    Log errors;
    w.set_error_handler([&](const Error& e, const ErrorContext& ctx) { errors.push_back(ctx.describe(e)); });
    Schedule other(PostUpdate);
    other.add_systems(system("elsewhere", [] {}));
    Schedule s(Update);
    s.add_systems(system("b", [] {}).after(Declared));
    s.add_systems(system("a", [] {}).before(Declared).after(Label{"elsewhere"}));
    s.add_systems(system("typo", [] {}).after(Label{"schedule_test::NoSuchSet"}));
    s.add_systems(system("orphan", [] {}).before<&never_registered>());
    // Another registration of the program makes a system of gather_inputs: known, though absent here.
    s.add_systems(system("after_absent", [] {}).after<&gather_inputs>());
    s.configure_sets(sets({Label{"schedule_test::Lonely"}}).after(Label{"schedule_test::Nowhere"}));
    EXPECT_EQ(s.order(w), (Log{"a", "b", "typo", "orphan", "after_absent"}));
    EXPECT_EQ(errors, (Log{"set-up `Update`: `typo` is ordered after `schedule_test::NoSuchSet`, which no system or set "
                           "answers to",
                           "set-up `Update`: `orphan` is ordered before `schedule_test::never_registered`, which no "
                           "system is made from",
                           "set-up `Update`: the set `schedule_test::Lonely` is ordered after `schedule_test::Nowhere`, "
                           "which no system or set answers to"}));
}

// A bundle of parameters is fetched as one; a missing required member keeps the system from running
// and reaches the error handler, and its commands are applied like a plain parameter's.
TEST(Schedule, BundledParametersRunOnlyWithTheirRequiredMembers) {
    struct Gate {
        Res<Live> live;
        Option<Res<Marker>> marker;
        Commands& commands;
        using bundle = Bundle<Res<Live>, Option<Res<Marker>>, Commands&>;
    };
    World w;
    Log errors, log;
    w.set_error_handler([&](const Error& e, const ErrorContext& ctx) { errors.push_back(ctx.describe(e)); });
    Schedule s(Update);
    s.add_systems(system("gated", [&](Gate g, Query<const Marker&> markers) {
        log.push_back(fmt::format("live={} marker={} spawned={}", g.live->v, bool(g.marker), markers.count()));
        g.commands.spawn(Marker{});
    }));
    s.run(w);
    EXPECT_EQ(errors, (Log{"system `gated`: did not run: the resource `schedule_test::Live` does not exist"}));
    w.insert_resource(Live{true});
    s.run(w);
    s.run(w);
    EXPECT_EQ(log, (Log{"live=true marker=false spawned=0", "live=true marker=false spawned=1"}));
    static_assert(!read_only_system<void (*)(Gate)>);
}

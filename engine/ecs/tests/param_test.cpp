// System parameters: optional resources, change marks through ResMut, locals per instance, inputs.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <thread>
#include <vector>

#include "engine/core/env.hpp"
#include "engine/core/log.hpp"
#include "engine/ecs/function_system.hpp"

namespace {

using namespace engine;

struct Counter {
    int v = 0;
    bool operator==(const Counter&) const = default;
};

// Change marks are judged against the reader's own last run. It runs once before the insertion,
// then after each writer run: the insertion itself yields "0 changed", the write on call 2 "5
// changed", and the read on call 3 and the idle call 4 "5 same".
TEST(Params, OptionalResourcesAndChangeMarks) {
    World w;
    std::vector<std::string> seen;
    auto reader = make_system("reader", [&](Option<Res<Counter>> c) {
        if (!c) seen.push_back("absent");
        else seen.push_back(std::to_string(c->v) + ((*c).is_changed() ? " changed" : " same"));
    });
    // The local count survives between runs, so one body can act differently on each; it is raised
    // only when the resource was found.
    auto writer = make_system("writer", [](Option<ResMut<Counter>> c, Local<int> calls) {
        if (!c) return;
        ++*calls;
        if (*calls == 1) (*c).set_if_neq(Counter{0});  // equal: no mark
        if (*calls == 2) c->v = 5;                      // non-const access marks
        if (*calls == 3) (*c).get();                    // reading does not
    });
    reader->run(w, nullptr);
    w.insert_resource(Counter{});
    for (int i = 0; i < 4; ++i) {
        writer->run(w, nullptr);
        reader->run(w, nullptr);
    }
    EXPECT_EQ(seen, (std::vector<std::string>{"absent", "0 changed", "5 changed", "5 same", "5 same"}));
}

// An optional main-thread resource is there only on its thread; an absent one is none on every run.
TEST(Params, OptionalMainThreadResourcesFollowTheirThread) {
    World w;
    std::vector<std::string> seen;
    auto reader = make_system("reader", [&](Option<NonSend<Counter>> c, Option<NonSendMut<Counter>> m) {
        seen.push_back(std::string(c ? "ref" : "none") + "/" + (m ? "mut" : "none"));
    });
    reader->run(w, nullptr);
    w.insert_non_send_resource(Counter{3});
    reader->run(w, nullptr);
    // Joined in the same statement, so the reader never runs on two threads at once and its entry
    // is in place before the comparison.
    std::thread([&] { reader->run(w, nullptr); }).join();
    EXPECT_EQ(seen, (std::vector<std::string>{"none/none", "ref/mut", "none/none"}));
}

// The missing-resource trace: one line per absent type, naming it and the system that asked, through
// an optional parameter or a lookup through the world; nothing more on later frames, nothing while
// the switch is unset.
TEST(Params, MissingResourceTraceLogsEachAbsentTypeOnce) {
    struct Absent {};
    struct Looked {};
    const auto lines = [] {
        auto all = engine::log::recent();
        std::erase_if(all, [](const std::string& l) { return l.find("missing-resource: ") == std::string::npos; });
        return all;
    };
    for (const bool traced : {true, false}) {
        std::vector<std::pair<std::string, std::string>> vars;
        if (traced) vars.emplace_back("QUARNEL_MISSING_RESOURCE_TRACE", "");
        const engine::env::ScopedEnv env{vars};
        // Without this the untraced pass would still find the two lines logged by the traced one.
        engine::log::clear_recent();
        World w;
        w.insert_resource(Counter{});
        // Counter is present, so only Absent can give a line here; Looked from the other system
        // makes the second.
        auto optional = make_system("optional_reader", [](Option<Res<Absent>>, Option<Res<Counter>>) {});
        auto lookup = make_system("world_lookup", [](World& world) { (void)world.res<Looked>(); });
        (void)w.res<Looked>();  // outside any system: not a system's question
        for (int frame = 0; frame < 2; ++frame) {
            optional->run(w, nullptr);
            lookup->run(w, nullptr);
            // Checked after each frame: a report repeated per run would raise the count to 4 on
            // frame 1.
            EXPECT_EQ(lines().size(), traced ? 2u : 0u) << "frame " << frame;
        }
        if (!traced) continue;
        const auto got = lines();
        // Matching starts at the bare type name, so whatever scope is printed before it does not
        // matter.
        EXPECT_NE(got[0].find("Absent` asked for by `optional_reader`"), std::string::npos) << got[0];
        EXPECT_NE(got[1].find("Looked` asked for by `world_lookup`"), std::string::npos) << got[1];
    }
}

TEST(Params, LocalsBelongToTheInstance) {
    World w;
    auto body = [](Local<int> n, Local<std::string> s) {
        ++*n;
        *s += "x";
        return *n == int(s->size());
    };
    auto a = make_system("a", body);
    auto b = make_system("b", body);
    EXPECT_TRUE(a->run(w, nullptr).value);
    EXPECT_TRUE(a->run(w, nullptr).value);
    EXPECT_TRUE(b->run(w, nullptr).value);
    bool two = false;
    // The flag is overwritten on each run, so it ends true only if this system's count starts at 0
    // and lasts into its second run; a count shared with a and b would reach 5.
    auto probe = make_system("probe", [&](Local<int> n) { two = ++*n == 2; });
    probe->run(w, nullptr);
    probe->run(w, nullptr);
    EXPECT_TRUE(two);
}

TEST(Params, InputIsRequiredAndMissingMessageTypesAreNamed) {
    World w;
    auto takes = make_system("takes", [](In<int>) {});
    auto out = takes->run(w, nullptr);
    ASSERT_TRUE(out.error);
    EXPECT_EQ(out.error->to_string(), "the system takes an input and was run without one");
    struct Unregistered {};
    auto reads = make_system("reads", [](MessageReader<Unregistered>) {});
    auto why = reads->validate(w);
    ASSERT_TRUE(why);
    EXPECT_NE(why->find("is not registered"), std::string::npos) << *why;
    w.add_message<Unregistered>();
    // The same system is asked again: validation goes by the world as it is now, so registering
    // the type afterwards is enough.
    EXPECT_FALSE(reads->validate(w));
}

// These are compile-time checks on function signatures, so a wrong answer breaks the build and the
// run itself has nothing to test.
TEST(Params, ReadOnlyCheck) {
    static_assert(read_only_system<void (*)(Res<Counter>, Query<const Counter&>, Local<int>)>);
    static_assert(!read_only_system<void (*)(ResMut<Counter>)>);
    static_assert(!read_only_system<void (*)(Query<Mut<Counter>>)>);
    // Commands counts as writing even though its edits are queued and applied later.
    static_assert(!read_only_system<void (*)(Commands)>);
    static_assert(!read_only_system<void (*)(World&)>);
    SUCCEED();
}

}  // namespace

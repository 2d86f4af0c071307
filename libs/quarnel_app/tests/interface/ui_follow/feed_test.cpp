// The auto-follow notices over a real script host, frame by frame (a followee switched within a
// frame, an interface reload while following), and the follow requests handed on unchanged.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "engine/ecs/world.hpp"
#include "quarnel_app/game/player/follow.hpp"
#include "quarnel_app/game/target/by_name.hpp"
#include "quarnel_app/tests/game/named_systems.hpp"
#include "quarnel_app/tests/game/recording.hpp"
#include "quarnel_app/tests/game/tapped_events.hpp"
#include "quarnel_app/interface/ui_follow/feed.hpp"
#include "quarnel_app/session/ui_script/installed_host.hpp"
#include "quarnel_ui/script.hpp"
#include "tests/fixtures/log_lines.hpp"

namespace quarnel_app::ui_follow {
namespace {

using Lines = std::vector<std::string>;
// Two distinct ids, so that a change of followee shows in the id as well as in the name.
constexpr uint64_t kAnna = 0x11, kBert = 0x12;

// The event tap is switched on before the host is handed over, so even the first feed after an
// install is recorded.
quarnel_ui::script::UiScript new_vm() {
    auto vm = quarnel_ui::script::UiScript::create();
    EXPECT_TRUE(vm) << vm.error().message;
    vm->set_event_tap(true);
    return std::move(*vm);
}

// Holds the follow state, the feed's memory and the request messages, but installs no interpreter:
// each test does that itself, which lets it also check the time before one exists.
struct FollowWorld {
    engine::World w;
    quarnel_app::testing::NamedSystems systems{w};

    FollowWorld() {
        w.init_resource<player::follow::FollowState>();
        w.init_resource<FollowFeed>();
        w.add_message<player::follow::FollowRequest>();
    }
    // Needs an installed interpreter, since the pointer is dereferenced unchecked.
    quarnel_ui::script::UiScript& ui() { return *ui_script::installed_vm(w); }
    // Plays one frame of the feed and returns the events tapped since the last call. Without an
    // interpreter the system still runs and the result is empty, so ui() is not reached.
    Lines feed() {
        systems.run<&feed_follow>("feed_follow");
        return ui_script::installed_vm(w) ? app_test::tapped_lines(ui()) : Lines{};
    }
};

TEST(FollowFeed, NoticesFollowTheFollowStateFrameByFrame) {
    struct Frame {
        const char* name;
        std::optional<std::pair<uint64_t, const char*>> followee;
        bool reload = false;  // a new interpreter before the frame
        Lines told;
    };
    // The rows share one world and build on each other, so their order matters. Row four, for
    // example, expects an END before "AUTOFOLLOW_BEGIN Bert" only because Anna was told in row
    // two.
    const Frame frames[] = {
        {"not following", std::nullopt, false, {}},
        {"following starts", std::pair{kAnna, "Anna"}, false, {"AUTOFOLLOW_BEGIN Anna"}},
        {"the same followee", std::pair{kAnna, "Anna"}, false, {}},
        {"another followee within one frame", std::pair{kBert, "Bert"}, false, {"AUTOFOLLOW_END", "AUTOFOLLOW_BEGIN Bert"}},
        {"a reload while following: no end first", std::pair{kBert, "Bert"}, true, {"AUTOFOLLOW_BEGIN Bert"}},
        {"and nothing again after it", std::pair{kBert, "Bert"}, false, {}},
        {"following ends", std::nullopt, false, {"AUTOFOLLOW_END"}},
        {"and stays ended", std::nullopt, false, {}},
        {"a reload while not following", std::nullopt, true, {}},
        {"following starts on the new interface", std::pair{kAnna, "Anna"}, false, {"AUTOFOLLOW_BEGIN Anna"}},
    };
    FollowWorld t;
    ui_script::install_vm(t.w, new_vm());
    const quarnel_fixtures::DebugLines debug;
    for (const Frame& f : frames) {
        SCOPED_TRACE(f.name);
        // The reload comes before the state change and the feed. The new interpreter has heard of
        // no followee, so Bert gets a BEGIN without an END.
        if (f.reload) ui_script::install_vm(t.w, new_vm());
        auto& state = *t.w.res_mut<player::follow::FollowState>();
        // Rows without a followee call end() even when nothing is being followed, as the first one
        // does; that must produce no notice.
        if (f.followee) state.start(f.followee->first, f.followee->second);
        else state.end();
        EXPECT_EQ(t.feed(), f.told);
    }
    EXPECT_EQ(quarnel_fixtures::log_lines_with("ui_follow:"), 0u) << "the notices are told to the interface, not the log";
}

TEST(FollowFeed, NothingIsToldOrRememberedWithoutAnInterface) {
    FollowWorld t;
    t.w.res_mut<player::follow::FollowState>()->start(kAnna, "Anna");
    EXPECT_TRUE(t.feed().empty());
    // Had the feed remembered Anna here, it could take her as already told and stay quiet once an
    // interface is installed.
    EXPECT_FALSE(t.w.res<FollowFeed>()->told);
    ui_script::install_vm(t.w, new_vm());
    EXPECT_EQ(t.feed(), Lines{"AUTOFOLLOW_BEGIN Anna"}) << "the interface that appears is told";
}

TEST(FollowDrain, TheInterfacesRequestsGoOnInOrderAndUnchanged) {
    FollowWorld t;
    app_test::Recording<player::follow::FollowRequest> sent;
    t.systems.run<&drain_follow>("drain_follow");
    EXPECT_TRUE(sent.take(t.w).empty()) << "nothing without an interface";
    ui_script::install_vm(t.w, new_vm());
    // All four calls are queued by one script run and drained together, so the order of the
    // results is tested too.
    ASSERT_TRUE(t.ui().run("FollowUnit('party1') FollowByName('Bo', 1) FollowByName('Al') FollowUnit('target')"));
    t.systems.run<&drain_follow>("drain_follow");
    using Kind = player::follow::FollowRequest::Kind;
    using target::by_name::Match;
    struct Want {
        Kind kind;
        std::string text;
        Match match;
    };
    // The second argument 1 turns 'Bo' into ExactOnly; 'Al' without it stays PrefixOk, which the
    // unit tokens carry as well.
    const std::vector<Want> want = {{Kind::Token, "party1", Match::PrefixOk},
                                    {Kind::Name, "Bo", Match::ExactOnly},
                                    {Kind::Name, "Al", Match::PrefixOk},
                                    {Kind::Token, "target", Match::PrefixOk}};
    const auto got = sent.take(t.w);
    // Stops the test on a wrong count, because the loop indexes got by the size of want.
    ASSERT_EQ(got.size(), want.size());
    for (size_t i = 0; i < want.size(); ++i) {
        EXPECT_EQ(got[i].kind, want[i].kind) << i;
        EXPECT_EQ(got[i].text, want[i].text) << i;
        EXPECT_EQ(got[i].match, want[i].match) << i;
    }
    // No script ran since the last drain, so anything sent now would be a repeat.
    t.systems.run<&drain_follow>("drain_follow");
    EXPECT_TRUE(sent.take(t.w).empty()) << "each request goes once";
}

}  // namespace
}  // namespace quarnel_app::ui_follow

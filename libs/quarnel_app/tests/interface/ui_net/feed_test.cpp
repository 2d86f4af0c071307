// The latency the interface's network statistics read: the truncated mean of the round-trip
// samples the network threads record, or none without samples, recomputed every frame.
#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "engine/ecs/world.hpp"
#include "quarnel_app/session/net/io/ping_clock.hpp"
#include "quarnel_app/tests/game/named_systems.hpp"
#include "quarnel_app/tests/game/world_calls.hpp"
#include "quarnel_app/interface/ui_net/feed.hpp"
#include "quarnel_app/session/ui_script/installed_host.hpp"
#include "quarnel_ui/script.hpp"

namespace quarnel_app::ui_net {
namespace {

void set_samples(const net::PingShared& ping, std::vector<uint32_t> samples) {
    std::lock_guard lock(ping.clock->mutex);
    ping.clock->clock.samples.assign(samples.begin(), samples.end());
}

TEST(NetStats, TheLatencyIsTheTruncatedMeanOfTheSamples) {
    struct Case {
        std::vector<uint32_t> samples;
        std::optional<uint32_t> latency;
        const char* stats;  // what GetNetStats answers
    };
    const Case cases[] = {
        {{100, 101, 102}, 101, "0,0,101"},
        {{100, 101}, 100, "0,0,100"},
        {{}, std::nullopt, "0,0,0"},
        {{7}, 7, "0,0,7"},
        {{0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu}, 0xFFFFFFFFu, "0,0,4294967295"},
    };
    engine::World w;
    quarnel_app::testing::NamedSystems systems{w};
    w.init_resource<net::PingShared>();
    auto vm = quarnel_ui::script::UiScript::create();
    ASSERT_TRUE(vm) << vm.error().message;
    ui_script::install_vm(w, std::move(*vm));
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.samples));
        set_samples(*w.res<net::PingShared>(), c.samples);
        EXPECT_EQ(mean_latency_ms(*w.res<net::PingShared>()), c.latency);
        systems.run<&feed_net_stats>("feed_net_stats");
        EXPECT_EQ(::quarnel_app::testing::eval_text(*ui_script::installed_vm(w),
                                                    "local a, b, c = GetNetStats() return a .. ',' .. b .. ',' .. c"),
                  c.stats);
    }
}

// The network threads keep writing while the feed reads; every read sees a whole ring.
TEST(NetStats, TheRingIsReadUnderTheLockWhileAnotherThreadWritesIt) {
    net::PingShared ping;
    std::jthread writer([clock = ping.clock](std::stop_token stop) {
        uint32_t n = 0;
        while (!stop.stop_requested()) {
            std::lock_guard lock(clock->mutex);
            // Always three equal samples, so any whole ring has a mean of 50 or 60.
            clock->clock.samples.assign(3, (++n % 2) ? 50u : 60u);
        }
    });
    for (int i = 0; i < 2000; ++i) {
        const std::optional<uint32_t> mean = mean_latency_ms(ping);
        if (mean) {
            ASSERT_TRUE(*mean == 50 || *mean == 60) << *mean;
        }
    }
}

}  // namespace
}  // namespace quarnel_app::ui_net

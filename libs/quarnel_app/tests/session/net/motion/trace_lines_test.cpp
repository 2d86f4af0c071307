// The movement trace's lines carry their numbers with a fixed count of decimals, whatever the
// magnitude: a whole value keeps its zeros and a large one never turns to an exponent.
#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "quarnel_app/session/net/motion/remote.hpp"
#include "quarnel_app/session/net/motion/spline.hpp"
#include "quarnel_app/tests/session/trace_file.hpp"
#include "quarnel_protocol/messages/movement.hpp"

namespace quarnel_app::net::motion {
namespace {

TEST(MoveTraceLines, NumbersKeepTheirDecimals) {
    struct Case {
        float value;
        const char* snap;    // "mmv": a jump of (v, v, v) from the origin
        const char* spline;  // "csp": a path of length v
        const char* relay;   // "rly": pitch v, played v ms from now
    };
    const Case cases[] = {
        {1.0f, "0x7 xy=1.41 z=+1.00 start=[1.00,1.00,1.00] dur=900", "0x7 nodes=2 len=1.00 left=1.00 t=0/900 world",
         "guid=0x7 tr wire=5 flags=0x1 pitch=+1.000 out=queued lead=    1.0 q=2"},
        {0.5f, "0x7 xy=0.71 z=+0.50 start=[0.50,0.50,0.50] dur=900", "0x7 nodes=2 len=0.50 left=0.50 t=0/900 world",
         "guid=0x7 tr wire=5 flags=0x1 pitch=+0.500 out=queued lead=    0.5 q=2"},
        {1234.5f, "0x7 xy=1745.85 z=+1234.50 start=[1234.50,1234.50,1234.50] dur=900",
         "0x7 nodes=2 len=1234.50 left=1234.50 t=0/900 world",
         "guid=0x7 tr wire=5 flags=0x1 pitch=+1234.500 out=queued lead= 1234.5 q=2"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        const float v = c.value;
        const quarnel_app::testing::TraceFile trace;
        spline::trace_move_snap(0x7, spline::Point{0, 0, 0}, spline::Point{v, v, v}, false, 900);

        quarnel_protocol::messages::update_object::movement::SplinePath path;
        path.points = {{0, 0, 0}, {v, 0, 0}};
        path.duration_ms = 900;
        spline::trace_create_spline(0x7, &path);

        quarnel_protocol::messages::movement::MovementInfo block;
        block.time = 5;
        block.flags = 0x1;
        block.pitch = v;
        remote::trace_relay(0x7, block, remote::RelayKind::Move, 100.0 + v, 100.0, 2, "queued");
        using Line = quarnel_app::testing::TraceFile::Line;
        EXPECT_EQ(trace.lines(), (std::vector<Line>{{"mmv", c.snap}, {"csp", c.spline}, {"rly", c.relay}}))
            << trace.text();
    }
}

}  // namespace
}  // namespace quarnel_app::net::motion

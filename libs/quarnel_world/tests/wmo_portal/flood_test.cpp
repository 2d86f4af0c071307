// The portal walk over a small building: a room with a door into a second room and a window onto
// an exterior group, plus a pass-3 group; the side rule, the in-plane case, clipping, the limits
// and the one-window-per-portal rule.
#include <gtest/gtest.h>

#include <fmt/format.h>

#include "quarnel_world/wmo_portal/flood.hpp"

namespace wmo_portal_flood_test {
namespace {

using namespace quarnel_world::wmo_portal;

// Clip space with w = file x and screen (x, y) = (-file y, file z) / file x, so rectangles are easy
// to read off the portal outlines.
glm::mat4 simple_clip() {
    glm::mat4 m(0.0f);
    m[0][0] = 1, m[1][1] = 1, m[2][2] = 1, m[2][3] = -1;
    return m;
}

// A portal in the plane file x = `x` facing the origin, spanning y in [y0, y1] and z in [-1, 1].
void add_portal(WmoModel& m, float x, float y0, float y1) {
    const auto start = uint16_t(m.portal_vertices.size());
    m.portal_vertices.push_back({x, y0, -1});
    m.portal_vertices.push_back({x, y1, -1});
    m.portal_vertices.push_back({x, y1, 1});
    m.portal_vertices.push_back({x, y0, 1});
    const float s = x > 0 ? -1.0f : 1.0f;
    m.portals.push_back({start, 4, {s, 0, 0, std::abs(x)}});
}

// Group 0: the room; door portal 0 into room 1; window portal 1 onto exterior group 2; group 3
// carries 0x10000 and is reached by nothing.
WmoModel building() {
    WmoModel m;
    m.groups.resize(4);
    m.groups[2].flags = 0x8;
    m.groups[3].flags = 0x10000;
    add_portal(m, 5, -1, 1);
    add_portal(m, 5, 2, 3);
    m.portal_refs = {{0, 1, 1}, {1, 2, 1}, {0, 0, -1}, {1, 2, 1}};
    m.groups[0].portal_start = 0, m.groups[0].portal_count = 2;
    m.groups[1].portal_start = 2, m.groups[1].portal_count = 2;
    return m;
}

struct Log : FloodTrace {
    std::vector<std::string> lines;
    void entered(uint32_t g, uint32_t p, uint32_t o, const Rect& r, bool in_plane) override {
        lines.push_back(fmt::format("enter {} {} {} [{:.2f} {:.2f} {:.2f} {:.2f}]{}", g, p, o, r[0], r[1], r[2], r[3],
                                    in_plane ? " plane" : ""));
    }
    void side_fail(uint32_t g, uint32_t p, uint32_t o, float v) override {
        lines.push_back(fmt::format("side {} {} {} {:.2f}", g, p, o, v));
    }
    void rect_collapse(uint32_t g, uint32_t p, uint32_t o) override { lines.push_back(fmt::format("collapse {} {} {}", g, p, o)); }
    void rect_none(uint32_t g, uint32_t p, uint32_t o) override { lines.push_back(fmt::format("none {} {} {}", g, p, o)); }
};

struct Walk {
    WmoModel model;
    Flood flood;
    Log log;
    Walk(WmoModel m, glm::vec3 eye) : model(std::move(m)), flood(model, simple_clip(), {}, eye) {}
    void run(std::vector<FloodItem> stack, bool windows = true) { flood.walk(stack, windows, log); }
};

TEST(PortalWalk, FloodsDoorAndWindowFromTheRoom) {
    Walk w(building(), {0, 0, 0});
    w.run({{FULL_SCREEN, 0, NO_PARENT, 0, true}});
    EXPECT_EQ(w.flood.visible, (std::vector<bool>{true, true, true, false}));
    EXPECT_EQ(w.flood.interior_fog, (std::vector<bool>{true, true, false, false}));  // exterior breaks the carry
    // Room 1 ignores its way back to the parent and sees the window only outside its own door
    // rectangle.
    EXPECT_EQ(w.log.lines, (std::vector<std::string>{
                               "enter 0 0 1 [-0.20 -0.20 0.20 0.20]",
                               "enter 0 1 2 [-0.60 -0.20 -0.40 0.20]",
                               "collapse 1 1 2",
                           }));
    ASSERT_EQ(w.flood.windows.size(), 1u);
    EXPECT_NEAR(w.flood.windows[0][0], -0.6f, 1e-5f);
    EXPECT_EQ(w.flood.steps, 3u);

    Walk quiet(building(), {0, 0, 0});
    quiet.run({{FULL_SCREEN, 0, NO_PARENT, 0, false}}, false);
    EXPECT_TRUE(quiet.flood.windows.empty());
    EXPECT_EQ(quiet.flood.interior_fog, (std::vector<bool>(4, false)));
}

TEST(PortalWalk, SideRuleAndInPlaneEye) {
    struct Case {
        glm::vec3 eye;
        int16_t side;
        std::string first;
    } cases[] = {
        {{6, 0, 0}, 1, "side 0 0 1 -1.00"},                          // behind the door plane
        {{6, 0, 0}, -1, "enter 0 0 1 [-0.20 -0.20 0.20 0.20]"},      // a back-facing reference passes
        {{0, 0, 0}, -1, "side 0 0 1 -5.00"},
        {{5, 0, 0}, -1, "enter 0 0 1 [-1.00 -1.00 1.00 1.00] plane"},  // in the plane: both sides pass
        {{4.995f, 0.5f, 0}, 1, "enter 0 0 1 [-1.00 -1.00 1.00 1.00] plane"},
        {{5, 4, 0}, 1, "enter 0 0 1 [-0.20 -0.20 0.20 0.20]"},        // in the plane but outside the outline
    };
    for (const auto& c : cases) {
        auto m = building();
        m.portal_refs[0].side = c.side;
        m.groups[0].portal_count = 1;
        Walk w(std::move(m), c.eye);
        w.run({{{-2, -2, 3, 3}, 0, NO_PARENT, 0, false}});
        ASSERT_FALSE(w.log.lines.empty());
        EXPECT_EQ(w.log.lines[0], c.first) << c.eye.x << "," << c.eye.y << " side " << c.side;
    }
}

TEST(PortalWalk, ClippingAndCollapse) {
    auto behind = building();
    behind.portal_vertices.clear(), behind.portals.clear();
    add_portal(behind, -5, -1, 1);  // w < 0 everywhere
    add_portal(behind, 5, 2, 3);
    Walk b(std::move(behind), {0, 0, 0});
    b.run({{FULL_SCREEN, 0, NO_PARENT, 0, false}});
    EXPECT_EQ(b.log.lines.front(), "none 0 0 1");

    // A rectangle that misses the portal, a sliver portal, and a polygon the tables cannot hold.
    Walk miss(building(), {0, 0, 0});
    miss.run({{{0.5f, 0.5f, 1, 1}, 0, NO_PARENT, 0, false}});
    EXPECT_EQ(miss.log.lines, (std::vector<std::string>{"collapse 0 0 1", "collapse 0 1 2"}));

    auto thin = building();
    thin.portal_vertices.clear(), thin.portals.clear();
    add_portal(thin, 5, 0, 0.004f);  // 0.0008 wide on screen
    thin.portals.push_back({0, 40, {-1, 0, 0, 5}});
    Walk t(std::move(thin), {0, 0, 0});
    t.run({{FULL_SCREEN, 0, NO_PARENT, 0, false}});
    EXPECT_EQ(t.log.lines, (std::vector<std::string>{"collapse 0 0 1", "none 0 1 2"}));
}

TEST(PortalWalk, StepAndDepthLimits) {
    // A corridor of 14 groups, each with a door to the next.
    WmoModel chain;
    chain.groups.resize(14);
    add_portal(chain, 5, -1, 1);
    for (uint16_t g = 0; g + 1 < 14; ++g) {
        chain.portal_refs.push_back({0, uint16_t(g + 1), 1});
        chain.groups[g].portal_start = g, chain.groups[g].portal_count = 1;
    }
    Walk w(chain, {0, 0, 0});
    w.run({{FULL_SCREEN, 0, NO_PARENT, 0, false}});
    for (size_t g = 0; g < 14; ++g) EXPECT_EQ(w.flood.visible[g], g <= 10) << g;  // depth 10 marked, not expanded

    Walk bad(chain, {0, 0, 0});
    bad.run({{FULL_SCREEN, 99, NO_PARENT, 0, false}});
    EXPECT_EQ(bad.flood.steps, 1u);
    EXPECT_EQ(bad.flood.visible, std::vector<bool>(14, false));

    Walk spent(chain, {0, 0, 0});
    spent.run(std::vector<FloodItem>(MAX_FLOOD_STEPS, FloodItem{FULL_SCREEN, 99}));
    spent.run({{FULL_SCREEN, 3, NO_PARENT, 0, false}});  // the 65,537th pop, in a later walk
    EXPECT_EQ(spent.flood.steps, MAX_FLOOD_STEPS + 1);
    EXPECT_EQ(spent.flood.visible, std::vector<bool>(14, false));
}

TEST(PortalWalk, OneWindowPerPortal) {
    auto m = building();
    m.portal_refs = {{1, 2, 1}, {1, 2, 1}};
    Walk w(std::move(m), {0, 0, 0});
    w.run({{FULL_SCREEN, 0, NO_PARENT, 0, false}});
    EXPECT_EQ(w.log.lines.size(), 2u);  // both paths enter
    EXPECT_EQ(w.flood.windows.size(), 1u);
}

TEST(PointInPoly, EvenOdd) {
    const std::vector<glm::vec2> square = {{0, 0}, {2, 0}, {2, 2}, {0, 2}};
    EXPECT_TRUE(point_in_poly_2d(square, 1, 1));
    EXPECT_FALSE(point_in_poly_2d(square, 3, 1));
    EXPECT_FALSE(point_in_poly_2d({}, 0, 0));
    EXPECT_EQ(dominant_project({-1, 0, 0}, {1, 2, 3}), glm::vec2(2, 3));
    EXPECT_EQ(dominant_project({0, 0.2f, 1}, {1, 2, 3}), glm::vec2(1, 2));
    EXPECT_EQ(dominant_project({0, 1, 1}, {1, 2, 3}), glm::vec2(1, 3));  // a tie with y keeps (x, z)
}

}  // namespace
}  // namespace wmo_portal_flood_test

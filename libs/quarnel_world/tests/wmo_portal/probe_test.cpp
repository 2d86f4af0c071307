// The flood's dump: one frame's decisions as golden text, the one-shot request and QUARNEL_CULLDUMP,
// missing folders, the window worklist warning, and one warning per run for an unwritable path.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "engine/assets/assets.hpp"
#include "engine/core/env.hpp"
#include "engine/core/log.hpp"
#include "engine/ecs/world.hpp"
#include "quarnel_world/view.hpp"
#include "quarnel_world/wmo_portal/interior.hpp"
#include "quarnel_world/wmo_portal/probe.hpp"
#include "quarnel_world/wmo_portal/pvs.hpp"
#include "quarnel_world/tests/wmo_portal/building.hpp"

namespace {

using namespace quarnel_world::wmo_portal;
using namespace wmo_portal_test;
namespace fs = std::filesystem;

// Reads in binary so the bytes compare exactly with the golden text. A file that cannot be opened
// gives an empty string, so the comparison fails instead of throwing.
std::string read_file(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

struct Dump : ::testing::Test {
    // The process id in the name keeps test processes running side by side out of each other's
    // folder.
    fs::path dir = fs::temp_directory_path() / fmt::format("quarnel_cull_{}", ::getpid());
    engine::World w;
    engine::Entity building_entity;

    Dump() {
        auto& models = w.init_resource<engine::Assets<WmoModel>>();
        w.init_resource<WmoCullProbe>();
        w.init_resource<CameraWmoFog>();
        w.init_resource<CameraInteriorClaim>();
        w.init_resource<ExteriorWindows>();
        auto m = building();
        // The last argument is the group count, here g00 to g03.
        building_entity = w.spawn(WmoPortalInstance::spawned({}, models.add(std::move(m)), 4));
        auto plain = building();
        plain.portals.clear();
        w.spawn(WmoPortalInstance::spawned({}, models.add(std::move(plain)), 4));  // no block in the dump
        // The eye is at file (2, 0, 2) and looks along file +x, which is world -z, towards the
        // door and window in the plane x = 10.
        w.spawn(quarnel_world::view::WorldCamera{}, square_projection(), camera_at({2, 0, 2}));
        // The warning is given once per run, so without this reset an earlier failure in the same
        // process could use up the one counted below.
        probe::reset_dump_warning();
    }
    // Tests that write nothing never create the folder; remove_all then just returns 0.
    ~Dump() override { fs::remove_all(dir); }
    void request(const fs::path& p) { w.res_mut<WmoCullProbe>()->request = p; }
};

TEST_F(Dump, OneFrameAsText) {
    engine::env::ScopedEnv env({});
    // A terrain surface below the room's floor: known, but beaten by the floor.
    w.insert_resource(TerrainHeightSource{[](glm::vec3) { return std::optional<float>(-1.0f); }});
    const fs::path path = dir / "nested" / "cull.txt";  // folders created on the way
    request(path);
    run_once(w, &compute_wmo_pvs);
    // World is (-y, z, -x) of file, so the eye prints as (-0.0, 2.0, -2.0), the minus zero coming
    // from y = 0. Rectangles are min x, min y, max x, max y: the window, y 1..4 and z 0..3 at 8
    // yards, gives -4/8, (0-2)/8, -1/8 and (3-2)/8. Each refs pair is a start and a count. The
    // floor at z = 0 lies above the terrain at -1, so g00 becomes the seed.
    EXPECT_EQ(read_file(path), R"(eye world: [-0.0, 2.0, -2.0]
forward: [-0.0, -0.0, -1.0] fovy 1.5708 aspect 1.0000
placement @ world (0.0, 0.0, 0.0) — 1 deferred window(s) [[-0.5, -0.25, -0.125, 0.125]], 4 walk steps
wmo 7: eye local (2.00, 0.00, 2.00)
  terrain under: z=-1.00 (beats any WMO face below it ⇒ outside)
  g00 flags 0x00000 z[0.00,5.00] refs[0..+2]
  g01 flags 0x00000 z[0.00,5.00] refs[2..+1]
  g02 flags 0x00008 EXT z[0.00,5.00] refs[3..+1]
  g03 flags 0x10000 z[0.00,3.00] refs[0..+0]
  face under: g00 z=0.00
  seed: in Some(0) across None
  g00 ---> g01 p0 rect [0.125,-0.250,0.500,0.125]
  g00 ---> g02 p1 rect [-0.500,-0.250,-0.125,0.125]
  pass2 g02 EXT flags 0x00008 vs window w0: FLOOD ROOT
  g02 -x-> g00 p1 SIDE d=-8.000
  pass3 g03 CALLBACK flags 0x10000 vs the full frustum: DRAWN
visible: [true, true, true, true]

CAMERA CLAIM: Some(InteriorClaim { room: WmoRoom { instance: 0v0, group: 0 }, exterior_visible: true })
EXTERIOR WINDOWS: Windows([[-0.5, -0.25, -0.125, 0.125]])
)");
    // The request was used up: the next frame writes nothing.
    fs::remove(path);
    EXPECT_FALSE(w.res<WmoCullProbe>()->request);
    run_once(w, &compute_wmo_pvs);
    // The first dump was deleted above, so a file here could only come from the second frame.
    EXPECT_FALSE(fs::exists(path));
}

TEST_F(Dump, EnvironmentDumpsEveryFrameAndAFailingPathWarnsOnce) {
    const fs::path path = dir / "env.txt";
    {
        engine::env::ScopedEnv env({{"QUARNEL_CULLDUMP", path.string()}});
        run_once(w, &compute_wmo_pvs);
        ASSERT_TRUE(fs::exists(path));
        fs::remove(path);
        // The file must come back without a new request: unlike the request, the variable is not
        // used up by a frame.
        run_once(w, &compute_wmo_pvs);
        EXPECT_TRUE(fs::exists(path));
    }
    // A path below a regular file cannot be written, frame after frame: one warning.
    fs::create_directories(dir);
    // The temporary stream closes at the end of this statement, so the regular file is in place
    // before the frames run.
    std::ofstream(dir / "file") << "x";
    engine::log::clear_recent();
    {
        engine::env::ScopedEnv env({{"QUARNEL_CULLDUMP", (dir / "file" / "cull.txt").string()}});
        for (int i = 0; i < 3; ++i) run_once(w, &compute_wmo_pvs);
    }
    size_t warnings = 0;
    for (const auto& line : engine::log::recent())
        if (line.find("wmo cull trace: cannot write") != std::string::npos) ++warnings;
    // Zero would mean the failure went unreported, three that it was repeated every frame.
    EXPECT_EQ(warnings, 1u);
}

TEST(FloodTraceLog, HeaderAndFooterWithoutAPerspectiveOrAClaim) {
    engine::Projection flat;
    // An orthographic projection has no field of view or aspect, hence the NaN in both places.
    flat.p = engine::Ortho{};
    EXPECT_EQ(probe::dump_header({1, 0, 0}, {0, 0, -1}, flat),
              "eye world: [1.0, 0.0, 0.0]\nforward: [0.0, 0.0, -1.0] fovy NaN aspect NaN\n");
    // Default windows print as Unrestricted, which differs from an empty list, where nothing
    // outside shows.
    EXPECT_EQ(probe::dump_footer(std::nullopt, ExteriorWindows{}), "CAMERA CLAIM: None\nEXTERIOR WINDOWS: Unrestricted\n");
}

TEST(FloodTraceLog, SeventeenWindowsWarnAndAreAllKept) {
    WmoModel m;
    add_group(m, 0, {-30, -10, 0}, {10, 10, 5}, true);
    add_group(m, 0x8, {10, -10, 0}, {30, 10, 5}, false);
    for (int i = 0; i < 17; ++i) {
        // Openings 0.8 wide at a spacing of 1 run from y = -8.5 to 8.3, so they never touch and
        // stay within both groups' -10..10.
        const float y0 = -8.5f + float(i), y1 = y0 + 0.8f;
        const uint16_t p = add_wall_portal(m, 10, y0, y1);
        // A reference holds the portal index, then the neighbouring group, then the side.
        m.portal_refs.push_back({p, 1, -1});
    }
    // The references were pushed by hand, so the count has to be set to cover all 17.
    m.groups[0].portal_count = 17;
    finish(m);
    // From 30 yards back every window is on screen.
    probe::TraceLog log(m, {-20, 0, 2}, false, 0);
    // At 30 yards the outermost edge lands at 8.5 / 30, about 0.28 across the screen, well inside
    // the limit of 1.
    const auto clip = square_projection().clip_from_view() * glm::inverse(camera_at({-20, 0, 2}).m);
    const auto f = flood_placement(m, {}, clip, {-20, 0, 2}, std::nullopt, log);
    EXPECT_EQ(f.windows.size(), 17u);
    EXPECT_NE(log.text().find("  terrain under: none (off-tile, mid-decode, or an MCNK hole)\n"), std::string::npos);
    EXPECT_NE(log.text().find("  WARN: 17 deferred windows \u2014 over a worklist of 16."), std::string::npos);
}

TEST(FloodTraceLog, TerrainAboveTheEyeAndPortalLines) {
    WmoModel m = building();
    // A floor hatch under the eye (horizontal, z = 1) and the eye 0.05 from the door plane.
    m.portal_vertices.insert(m.portal_vertices.end(), {{0, -5, 1}, {10, -5, 1}, {10, 5, 1}, {0, 5, 1}});
    // The hatch starts at vertex 8, after the four corners each of the door and the window, and
    // becomes portal 2. Its plane is z - 1 = 0.
    m.portals.push_back({8, 4, {0, 0, 1, -1}});
    m.portal_refs.push_back({2, 1, 1});
    // Group 2 owns the last range of references, starting at 3, so the one appended at index 4
    // joins it by raising the count to 2. Any other group's range would not reach it.
    m.groups[2].portal_count = 2;
    probe::TraceLog log(m, {9.95f, -2, 2}, true, 3);
    // No flood is run here: these lines are all written when the log is constructed.
    const auto& t = log.text();
    EXPECT_NE(t.find("  terrain under: none (surface z=3.00 is ABOVE the eye \u2014 not on the down segment)\n"),
              std::string::npos);
    EXPECT_NE(t.find("  portal snap: p0 |d|=0.050 (g00 ref, nbr g01)\n"), std::string::npos) << t;
    // The door is referenced from both of its groups, so the same portal is reported once for each
    // side.
    EXPECT_NE(t.find("  portal snap: p0 |d|=0.050 (g01 ref, nbr g00)\n"), std::string::npos);
    EXPECT_NE(t.find("  portal crossing: p2 z=1.00 (g02 ref, nbr g01)\n"), std::string::npos) << t;
    EXPECT_EQ(t.find("face under: g02"), std::string::npos);  // no triangles below the eye there
}

}  // namespace

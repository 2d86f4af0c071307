/*
 * Checks the asset URLs built from game paths, and the change from game axes to engine axes for
 * vectors, rotations, placements and scales. The vector map (x, y, z) to (-y, z, -x) is the base,
 * and the rotation tests require turning a vector before or after the map to give the same result.
 * Game quaternions are stored x, y, z, w, while glm's constructor takes w first, so components are
 * reordered wherever the two meet.
 */
#include <gtest/gtest.h>

#include <glm/gtc/quaternion.hpp>

#include "quarnel_assets/coords.hpp"
#include "quarnel_assets/paths.hpp"

namespace {

using namespace quarnel_assets;

TEST(AssetPaths, BuildersNormaliseAndMark) {
    struct Case {
        std::string got, want;
    };
    // Lower case and forward slashes throughout, except that a backslash inside a skin's name is
    // kept. The wrap marker goes before the last dot, even one in a folder name, or at the end if
    // there is none. Of the model endings, .mdx, .mdl and .m2 become .m2; any other is kept and
    // .m2 added.
    const Case cases[] = {
        {texture_url("Creature\\Wolf\\Wolf.BLP", false, true), "mpq://creature/wolf/wolf@cr.blp"},
        {texture_url("Creature\\Wolf\\Wolf.BLP", true, false), "mpq://creature/wolf/wolf@rc.blp"},
        {texture_url("Creature\\Wolf\\Wolf.BLP", true, true), "mpq://creature/wolf/wolf.blp"},
        {texture_url("x", false, false), "mpq://x@cc"},
        {texture_url("A.B\\x", false, false), "mpq://a@cc.b/x"},
        {m2_url("Creature\\Wolf\\Wolf.mdx"), "mpq://creature/wolf/wolf.m2"},
        {m2_url("X.MDL"), "mpq://x.m2"},
        {m2_url("x.m2"), "mpq://x.m2"},
        {m2_url("x"), "mpq://x.m2"},
        {m2_url("x.wmo"), "mpq://x.wmo.m2"},
        {m2_url(".m2"), "mpq://.m2"},
        {wmo_url("World\\Wmo\\A.WMO"), "mpq://world/wmo/a.wmo"},
        {skin_url("Creature\\Wolf", "WolfSkin"), "mpq://creature/wolf/wolfskin.blp"},
        {skin_url("", "WolfSkin"), "mpq://wolfskin.blp"},
        {skin_url("A", "B\\C"), "mpq://a/b\\c.blp"},
    };
    for (const auto& c : cases) EXPECT_EQ(c.got, c.want);
}

void expect_vec(glm::vec3 got, glm::vec3 want) {
    for (int i = 0; i < 3; ++i) EXPECT_NEAR(got[i], want[i], 1e-5f) << i;
}
// q and -q are one rotation.
void expect_rotation(glm::quat got, glm::vec4 want) {
    // Flips the result when it lies in the opposite half of quaternion space, so either sign of
    // the same rotation passes.
    const float s = (got.x * want.x + got.y * want.y + got.z * want.z + got.w * want.w) < 0 ? -1.0f : 1.0f;
    EXPECT_NEAR(s * got.x, want.x, 1e-4f);
    EXPECT_NEAR(s * got.y, want.y, 1e-4f);
    EXPECT_NEAR(s * got.z, want.z, 1e-4f);
    EXPECT_NEAR(s * got.w, want.w, 1e-4f);
}

TEST(Coords, AxisMapKeepsLengthsAndCyclesInThree) {
    expect_vec(coords::game_to_engine(coords::GameVec3{1, 2, 3}), {-2, 3, -1});
    expect_vec(coords::game_to_engine(coords::GameVec3{0, 0, 1}), {0, 1, 0});
    glm::vec3 p{1, 0, 0};
    // The map permutes the axes and negates two of them, so applying it three times gives the
    // start back.
    const glm::vec3 steps[] = {{0, 0, -1}, {0, -1, 0}, {1, 0, 0}};
    for (const auto& want : steps) {
        p = coords::game_to_engine(p);
        expect_vec(p, want);
    }
    const coords::GameVec3 corners[] = {{1, 2, 3}, {4, 5, 6}};
    const auto mapped = coords::game_to_engine(corners);
    ASSERT_EQ(mapped.size(), 2u);
    expect_vec(mapped[1], {-5, 6, -4});
}

TEST(Coords, RotationTables) {
    struct Case {
        coords::GameQuat q;
        glm::vec4 want;
    };
    const Case rotations[] = {
        {{0, 0, 0, 1}, {0, 0, 0, 1}},
        {{1, 0, 0, 0}, {0, 0, -1, 0}},
        {{0, 1, 0, 0}, {-1, 0, 0, 0}},
        {{0, 0, 1, 0}, {0, 1, 0, 0}},
        {{0.1f, 0.2f, 0.3f, 0.9f}, {-0.2052f, 0.30779f, -0.1026f, 0.92338f}},
        {{0, 0, 2, 0}, {0, 1, 0, 0}},  // not unit: normalised
    };
    for (const auto& c : rotations) expect_rotation(coords::game_rotation_to_engine(c.q), c.want);

    // The first three numbers are angles in degrees; the fourth is unused. The middle one turns
    // about engine Y less a half turn: 180 gives the identity, and 90 gives -90 degrees.
    const Case placements[] = {
        {{0, 0, 0, 0}, {0, -1, 0, 0}},
        {{0, 180, 0, 0}, {0, 0, 0, 1}},
        {{0, 90, 0, 0}, {0, -0.70711f, 0, 0.70711f}},
        {{90, 0, 0, 0}, {0, -0.70711f, -0.70711f, 0}},
        {{0, 0, 90, 0}, {0.70711f, -0.70711f, 0, 0}},
        {{10, 20, 30, 0}, {0.2393f, -0.95155f, -0.12768f, 0.14488f}},
    };
    for (const auto& c : placements) expect_rotation(coords::placement_rotation({c.q[0], c.q[1], c.q[2]}), c.want);
}

TEST(Coords, BoneQuaternionIsTheConjugationByTheAxisChange) {
    const glm::quat c(coords::axis_change[3], coords::axis_change[0], coords::axis_change[1], coords::axis_change[2]);
    const coords::GameQuat qs[] = {{0.1f, 0.2f, 0.3f, 0.9f}, {0, 0, 2, 0}, {1, -2, 3, -4}};
    for (const auto& q : qs) {
        // Conjugation keeps the length, so (0, 0, 2, 0) must come back with length 2. This
        // conversion does not normalise, unlike game_rotation_to_engine, and the signs are
        // compared directly.
        const glm::quat want = c * glm::quat(q[3], q[0], q[1], q[2]) * glm::inverse(c);
        const glm::quat got = coords::game_quat_to_engine(q);
        EXPECT_NEAR(got.x, want.x, 1e-5f);
        EXPECT_NEAR(got.y, want.y, 1e-5f);
        EXPECT_NEAR(got.z, want.z, 1e-5f);
        EXPECT_NEAR(got.w, want.w, 1e-5f);
        // A unit rotation turns a mapped vector as the game rotation turns the game vector.
        const glm::quat unit = glm::normalize(glm::quat(q[3], q[0], q[1], q[2]));
        const glm::vec3 v = unit * glm::vec3(1, 2, 3);
        expect_vec(glm::normalize(got) * coords::game_to_engine(coords::GameVec3{1, 2, 3}), coords::game_to_engine(v));
    }
    const auto d = coords::wmo_doodad_local({1, 2, 3}, {0, 0, 0, 1}, 2);
    expect_vec(d.translation, {-2, 3, -1});
    expect_vec(d.scale, {2, 2, 2});
    // A scale has no direction, so its components change places without the sign changes of a
    // position.
    expect_vec(coords::game_scale_to_engine({1, 2, 3}), {2, 3, 1});
}

}  // namespace

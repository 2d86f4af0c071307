// Booth framing: the portrait projection's matrix and corners, the head and body framings with and
// without the model's own cameras, attachment points of the rest skeleton, and `aim` handing a
// placement to every camera of one booth.
#include "quarnel_app/game/portrait/framing.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "engine/ecs/mut.hpp"
#include "engine/ecs/query.hpp"
#include "engine/ecs/world.hpp"

namespace quarnel_app::portrait::framing {
namespace {

using quarnel_assets::model::ModelAttachment;
using quarnel_assets::model::ModelJoint;

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

void expect_near(glm::vec3 got, glm::vec3 want, float eps, const std::string& what) {
    EXPECT_NEAR(got.x, want.x, eps) << what;
    EXPECT_NEAR(got.y, want.y, eps) << what;
    EXPECT_NEAR(got.z, want.z, eps) << what;
}

CameraSample sample(glm::vec3 position, glm::vec3 target, float roll, float fov, float near_clip, float far_clip) {
    CameraSample s;
    s.position = position;
    s.target = target;
    s.roll = roll;
    s.fov = fov;
    s.near_clip = near_clip;
    s.far_clip = far_clip;
    return s;
}

// The forward direction does not change with roll, so the tests check the up direction as well.
glm::vec3 up_of(const engine::Transform& t) { return t.rotation * glm::vec3(0, 1, 0); }

TEST(PortraitProjection, MatrixMatchesHandComputedValues) {
    // f = 1 / tan(fov / 2 / sqrt(aspect² + 1)), computed by hand in double precision.
    struct Case {
        float fov, near_clip, aspect;
        double f;
    };
    // The angle is divided by the root and then the tangent is taken. First case: 0.35 / 1.41421 =
    // 0.24749, whose tangent is 0.25267. Second: 0.25 / sqrt(3.25) = 0.13868, whose tangent is
    // 0.13957.
    const Case cases[] = {
        {0.7f, 0.02f, 1.0f, 1.0 / 0.25266718307428015},  // t = tan(0.35 / sqrt 2)
        {0.5f, 0.027777778f, 1.5f, 1.0 / 0.13957088334302467},
    };
    for (const Case& c : cases) {
        const GamePortraitProjection p(c.fov, c.near_clip, 5000.0f, c.aspect);
        EXPECT_NEAR(p.half_tangent(), 1.0 / c.f, 1e-6);
        const glm::mat4 m = p.clip_from_view();
        glm::mat4 want(0.0f);
        // Only x is divided by the aspect, so a wider frame shows more to the sides for the same
        // f.
        want[0][0] = float(c.f / c.aspect);
        want[1][1] = float(c.f);
        // glm indexes by column and then row. This entry makes w = -z, and the next makes clip z
        // the near distance, so depth comes out as near / distance.
        want[2][3] = -1.0f;
        want[3][2] = c.near_clip;
        for (int col = 0; col < 4; ++col)
            for (int row = 0; row < 4; ++row)
                EXPECT_NEAR(m[col][row], want[col][row], 1e-4 * std::abs(c.f)) << "aspect " << c.aspect << " [" << col << "][" << row << "]";
    }
}

TEST(PortraitProjection, CornersLandOnTheFrameEdgesAndDepthIsReversed) {
    const GamePortraitProjection p(0.7f, 0.05f, 300.0f, 1.6f);
    const auto corners = p.frustum_corners(-0.05f, -300.0f);
    // The corner order the projection must keep: bottom right, top right, top left, bottom left,
    // first for the near plane and then again for the far one. That is why the loop uses i % 4.
    const glm::vec2 ndc[4] = {{1, -1}, {1, 1}, {-1, 1}, {-1, -1}};
    for (size_t i = 0; i < 8; ++i) {
        EXPECT_FLOAT_EQ(corners[i].z, i < 4 ? -0.05f : -300.0f) << i;
        const glm::vec4 clip = p.clip_from_view() * glm::vec4(corners[i], 1.0f);
        EXPECT_NEAR(clip.x / clip.w, ndc[i % 4].x, 1e-5) << i;
        EXPECT_NEAR(clip.y / clip.w, ndc[i % 4].y, 1e-5) << i;
    }
    // Depth 1 on the near plane, falling toward 0 with distance: no far plane in the matrix.
    const glm::vec4 at_near = p.clip_from_view() * glm::vec4(0, 0, -0.05f, 1);
    // A million units away the depth is 0.05 / 1e6 = 5e-8: above 0 and below the 1e-6 limit,
    // although the point is far past the far distance of 300.
    const glm::vec4 far_off = p.clip_from_view() * glm::vec4(0, 0, -1.0e6f, 1);
    EXPECT_FLOAT_EQ(at_near.z / at_near.w, 1.0f);
    EXPECT_GT(far_off.z / far_off.w, 0.0f);
    EXPECT_LT(far_off.z / far_off.w, 1.0e-6f);
    // The far distance is still kept and reported, even though the matrix does not use it.
    EXPECT_FLOAT_EQ(p.far(), 300.0f);
}

TEST(PortraitProjection, KeepsItsAspectWhenTheEngineResizesTheTarget) {
    engine::Projection proj = CameraPlacement{{}, GamePortraitProjection(0.5f, 0.02f, 100.0f, 1.0f)}.camera_projection();
    const glm::mat4 before = proj.clip_from_view();
    // 1920 by 1080 is an aspect of 1.78. A projection that followed the target would change its
    // matrix here, so the comparison can be exact.
    proj.update(1920.0f, 1080.0f);
    EXPECT_EQ(proj.clip_from_view(), before);
}

TEST(CameraSampleFraming, LooksAtTheTargetRolledAboutTheLineOfSight) {
    const float half_pi = 1.5707964f;
    struct Case {
        const char* what;
        CameraSample cam;
        glm::vec3 forward, up;
    };
    // Roll turns up and leaves forward alone, as the first two cases show with the same eye and
    // target. The last case has a roll too, but without a direction to turn about it must be
    // ignored and not produce NaN.
    const Case cases[] = {
        {"level", sample({0, 1, 5}, {0, 1, 0}, 0, 0.5f, 0.1f, 100), {0, 0, -1}, {0, 1, 0}},
        // A quarter turn about −Z takes +Y to +X.
        {"rolled", sample({0, 1, 5}, {0, 1, 0}, half_pi, 0.5f, 0.1f, 100), {0, 0, -1}, {1, 0, 0}},
        {"from the side", sample({3, 0, 0}, {0, 0, 0}, 0, 0.5f, 0.1f, 100), {-1, 0, 0}, {0, 1, 0}},
        // No line of sight: the roll has no axis, so the engine's look rule keeps the identity.
        {"target on the eye", sample({2, 2, 2}, {2, 2, 2}, half_pi, 0.5f, 0.1f, 100), {0, 0, -1}, {0, 1, 0}},
    };
    for (const Case& c : cases) {
        const engine::Transform t = sample_transform(c.cam);
        EXPECT_EQ(t.translation, c.cam.position) << c.what;
        EXPECT_EQ(t.scale, glm::vec3(1.0f)) << c.what;
        expect_near(t.forward(), c.forward, 1e-5f, c.what);
        expect_near(up_of(t), c.up, 1e-5f, c.what);
    }
}

TEST(HeadFraming, PortraitCameraProjectsSquareThroughThePortraitProjection) {
    DisplayAnchors a;
    // The display camera has no say over the aspect: the head framing is square, so the last
    // argument expected below is 1.
    a.portrait_camera = sample({0, 1.6f, -1.2f}, {0, 1.5f, 0}, 0, 0.7f, 0.1f, 27.0f);
    a.height = 2.0f;  // ignored with a camera
    const CameraPlacement p = frame(a);
    EXPECT_EQ(p.transform, sample_transform(*a.portrait_camera));
    // An assert, since std::get on the wrong alternative would throw before the test could report
    // it.
    ASSERT_TRUE(std::holds_alternative<GamePortraitProjection>(p.projection));
    EXPECT_EQ(std::get<GamePortraitProjection>(p.projection), GamePortraitProjection(0.7f, 0.1f, 27.0f, 1.0f));
}

TEST(HeadFraming, EstimatesAShotFromTheModelsSize) {
    // Eye = centre + (−sin 0.42, 0, −cos 0.42) × D, D = (m / 2) / tan 0.25, m = clamp(max(0.34 h, 0.9 w)),
    // the offsets computed by hand.
    struct Case {
        const char* what;
        float height, width;
        std::optional<glm::vec3> head;
        glm::vec3 centre, offset;
    };
    // Without a head point the centre sits at 1.05 times the height. An unusable height is
    // replaced by 1.8, which gives 1.89.
    const glm::vec3 tall{0, 1.05f * 1.8f, 0};
    // 0.34 × 1.8 = 0.612, and D = 0.306 / tan 0.25 = 1.1984. Times sin 0.42 = 0.40776 that is
    // 0.48866, and times cos 0.42 = 0.91309 it is 1.09424.
    const glm::vec3 fallback_offset{-0.48865732f, 0, -1.0942395f};  // m = 0.612
    // A height of 0.01 or less, or NaN, counts as no height, and a NaN width is left out of the
    // maximum. The head point moves the centre but not the distance: there 0.9 × 0.9 = 0.81 beats
    // 0.612 and sets m. In the last row 0.34 × 2.5 = 0.85 wins over 0.18.
    const Case cases[] = {
        {"no height", 0.0f, 0.0f, std::nullopt, tall, fallback_offset},
        {"height at the limit", 0.01f, 0.0f, std::nullopt, tall, fallback_offset},
        {"negative height", -3.0f, 0.0f, std::nullopt, tall, fallback_offset},
        {"height not a number", kNaN, 0.0f, std::nullopt, tall, fallback_offset},
        {"width not a number", 1.8f, kNaN, std::nullopt, tall, fallback_offset},
        {"head point", 1.8f, 0.9f, glm::vec3(0.2f, 1.7f, 0.1f), {0.2f, 1.7f, 0.1f}, {-0.64675233f, 0, -1.4482582f}},
        {"wide model clamps to 1.1", 1.8f, 2.0f, std::nullopt, tall, {-0.87830564f, 0, -1.9667703f}},
        {"tiny model clamps to 0.55", 0.5f, 0.0f, std::nullopt, {0, 0.525f, 0}, {-0.43915282f, 0, -0.98338517f}},
        {"height share", 2.5f, 0.2f, std::nullopt, {0, 2.625f, 0}, {-0.67869072f, 0, -1.5197771f}},
    };
    for (const Case& c : cases) {
        DisplayAnchors a;
        a.height = c.height;
        a.width = c.width;
        a.head = c.head;
        a.centre = glm::vec3(7, 7, 7);  // the head framing never reads it
        const CameraPlacement p = frame(a);
        expect_near(p.transform.translation, c.centre + c.offset, 1e-5f, c.what);
        // The offset runs from the centre to the eye, so its opposite is the direction the camera
        // must look.
        expect_near(p.transform.forward(), glm::normalize(-c.offset), 1e-5f, c.what);
        // The up vector does not lean to the side, so the estimated shot has no roll.
        EXPECT_NEAR(up_of(p.transform).x, 0.0f, 1e-6) << c.what;
        ASSERT_TRUE(std::holds_alternative<engine::Perspective>(p.projection)) << c.what;
        const auto& persp = std::get<engine::Perspective>(p.projection);
        EXPECT_EQ(persp.fov, 0.5f);
        EXPECT_EQ(persp.aspect, 1.0f);
        EXPECT_EQ(persp.near, 0.02f);
        EXPECT_EQ(persp.far, 100.0f);
    }
}

TEST(BodyFraming, UsesTheSheetCameraOrTheFixedFullLengthView) {
    const CameraSample sheet = sample({0, 1, -4}, {0, 1, 0}, 0.1f, 0.9f, 0.2f, 400.0f);
    DisplayAnchors with;
    with.body_camera = sheet;
    with.portrait_camera = sample({9, 9, 9}, {0, 0, 0}, 0, 0.3f, 1, 2);  // not the body's
    DisplayAnchors without;
    without.centre = glm::vec3(0, 0.9f, 0);
    // The expected view when there is no body camera. Its target is the model's centre, so only
    // the direction depends on the centre given here.
    const CameraSample fixed = sample({0, 2.4166667f, -5.5555553f}, without.centre, 0, 0.5f, 0.027777778f, 5000.0f);

    const float nan = kNaN, inf = std::numeric_limits<float>::infinity();
    // Holds pointers to the two anchor sets above, which outlive the table.
    struct Case {
        const char* what;
        const DisplayAnchors* anchors;
        float aspect;
        engine::Transform transform;
        GamePortraitProjection projection;
    };
    const Case cases[] = {
        {"sheet camera", &with, 0.75f, sample_transform(sheet), {0.9f, 0.2f, 400.0f, 0.75f}},
        {"fixed view", &without, 1.6f, sample_transform(fixed), {0.5f, 0.027777778f, 5000.0f, 1.6f}},
        // A target without a usable shape frames square instead of filling the matrix with
        // infinities or NaN.
        {"zero aspect", &without, 0.0f, sample_transform(fixed), {0.5f, 0.027777778f, 5000.0f, 1.0f}},
        {"negative aspect", &with, -2.0f, sample_transform(sheet), {0.9f, 0.2f, 400.0f, 1.0f}},
        {"aspect not a number", &with, nan, sample_transform(sheet), {0.9f, 0.2f, 400.0f, 1.0f}},
        {"infinite aspect", &without, inf, sample_transform(fixed), {0.5f, 0.027777778f, 5000.0f, 1.0f}},
    };
    for (const Case& c : cases) {
        // Position and lens come from the anchors and only the aspect from the caller. For a zero,
        // negative, NaN or infinite aspect the expected projection differs in nothing but an
        // aspect of 1.
        const CameraPlacement p = body_frame(*c.anchors, c.aspect);
        EXPECT_EQ(p.transform, c.transform) << c.what;
        ASSERT_TRUE(std::holds_alternative<GamePortraitProjection>(p.projection)) << c.what;
        EXPECT_EQ(std::get<GamePortraitProjection>(p.projection), c.projection) << c.what;
    }
    // The eye is at 2.4167 and the centre at 0.9, so the view tilts down. This checks the
    // direction on its own, without sample_transform.
    expect_near(body_frame(without, 1.0f).transform.forward(), glm::normalize(without.centre - fixed.position), 1e-6f,
                "the fixed view looks at the centre");
}

TEST(AttachmentPoint, SumsTheRestChainOfTheFirstAttachmentWithTheId) {
    // Joints 0 and 1 form a good chain; the others break in two ways, a parent index past the five
    // joints and two joints that are each other's parent. The walk has to notice the loop or it
    // would not end.
    std::vector<ModelJoint> joints(5);
    joints[0].rest_translation = {0, 1, 0};
    joints[1].rest_translation = {0, 0.5f, 0};
    joints[1].parent = 0;
    joints[2].rest_translation = {1, 0, 0};
    joints[2].parent = 9;  // past the list
    joints[3].parent = 4;  // 3 and 4 name each other
    joints[4].parent = 3;
    // Each entry is an offset, an id and a joint index. Id 0 appears twice and the first must win:
    // 0.25 on x from its offset, plus 1 and 0.5 on y from joints 0 and 1. The last entry hangs on
    // joint 7, which does not exist.
    const std::vector<ModelAttachment> attachments{
        {{0.25f, 0, 0}, 0, 1}, {{9, 9, 9}, 0, 0}, {{0, 0, 1}, 1, 2}, {{0, 0, 1}, 2, 3}, {{0, 0, 1}, 3, 7}};
    struct Case {
        const char* what;
        uint16_t id;
        // A broken chain gives nothing at all, not the sum of the joints reached so far.
        std::optional<glm::vec3> expect;
    };
    const Case cases[] = {
        {"first of two with the id", 0, glm::vec3(0.25f, 1.5f, 0)},
        {"parent past the list", 1, std::nullopt},
        {"a loop", 2, std::nullopt},
        {"joint past the list", 3, std::nullopt},
        {"no such attachment", 11, std::nullopt},
    };
    // Exact comparison works because 0.25, 0.5 and 1 and their sums have no rounding in binary.
    for (const Case& c : cases) EXPECT_EQ(attachment_point(joints, attachments, c.id), c.expect) << c.what;
}

}  // namespace
}  // namespace quarnel_app::portrait::framing

namespace quarnel_app::portrait {
namespace {

// A camera tag of the test's own; `aim` picks cameras by the name field of the component in the
// query it is given.
struct NamedCam {
    std::string name;
};

TEST(Aim, PlacesEveryCameraOfTheBoothAndNoOther) {
    engine::World w;
    const auto glue_a = w.spawn(NamedCam{"glue"}, engine::Transform{}, engine::Projection{});
    const auto glue_b = w.spawn(NamedCam{"glue"}, engine::Transform{}, engine::Projection{});
    // Starts with "glue", so a match on the beginning of the name would move this camera too.
    const auto other = w.spawn(NamedCam{"gluey"}, engine::Transform{}, engine::Projection{});
    const framing::CameraPlacement placement{engine::Transform::from_xyz(1, 2, 3),
                                             framing::GamePortraitProjection(0.6f, 0.1f, 50.0f, 1.25f)};
    auto cameras = w.query<const NamedCam&, engine::Mut<engine::Transform>, engine::Mut<engine::Projection>>();
    aim(cameras, "glue", placement);

    // Raw pointers on purpose: a shared_ptr kept here would hold the old projection alive and the
    // expiry check below would fail.
    std::vector<const engine::CustomProjection*> seen;
    for (const auto e : {glue_a, glue_b}) {
        EXPECT_EQ(*w.get<engine::Transform>(e), placement.transform);
        const auto* custom = std::get_if<std::shared_ptr<engine::CustomProjection>>(&w.get<engine::Projection>(e)->p);
        ASSERT_TRUE(custom && *custom);
        const auto* game = dynamic_cast<const framing::GamePortraitProjection*>(custom->get());
        ASSERT_TRUE(game);
        EXPECT_EQ(*game, std::get<framing::GamePortraitProjection>(placement.projection));
        seen.push_back(custom->get());
    }
    // Two cameras that shared one object would both change when one of them is altered.
    EXPECT_NE(seen[0], seen[1]) << "each camera owns its projection";
    EXPECT_EQ(*w.get<engine::Transform>(other), engine::Transform{});
    // A default Projection holds a Perspective, so this camera was not touched.
    EXPECT_TRUE(std::holds_alternative<engine::Perspective>(w.get<engine::Projection>(other)->p));

    // A perspective placement releases the custom projection it replaces.
    const std::weak_ptr<engine::CustomProjection> old = std::get<std::shared_ptr<engine::CustomProjection>>(
        w.get<engine::Projection>(glue_a)->p);
    auto again = w.query<const NamedCam&, engine::Mut<engine::Transform>, engine::Mut<engine::Projection>>();
    aim(again, "glue", framing::CameraPlacement{engine::Transform{}, engine::Perspective{0.4f, 1.0f, 0.5f, 900.0f}});
    // The weak_ptr expires when the last owner lets go, so no camera and no copy inside `aim` may
    // still hold the old projection.
    EXPECT_TRUE(old.expired());
    // Read from the second camera, to show that the new placement reached more than the first
    // match.
    EXPECT_EQ(std::get<engine::Perspective>(w.get<engine::Projection>(glue_b)->p).far, 900.0f);
}

}  // namespace
}  // namespace quarnel_app::portrait

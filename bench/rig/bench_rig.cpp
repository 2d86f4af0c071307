// Rig frame cost for 500 rigs of 60 bones: pose evaluation (one clip, and a blend of two), model-
// space composition, the world pass into the palette, publication and the upload of the dirty
// blocks; beside a baseline of the bare matrix products the world pass needs (500 × 60 × 2 mat4
// products), measured in the same run.
#include <benchmark/benchmark.h>

#include <glm/gtc/matrix_transform.hpp>

#include "quarnel_world/rig_anim/compose_scratch.hpp"
#include "quarnel_world/rig_anim/pose.hpp"
#include "quarnel_world/rig_palette.hpp"

namespace {

using namespace quarnel_world;
namespace qp = quarnel_assets::model::pose;
constexpr int kRigs = 500, kJoints = 60;

// Adds up the bytes handed over and drops the data, so the upload step is timed without a copy to
// a device.
struct NullBuffer final : rig_palette::PaletteBuffer {
    size_t bytes = 0;
    void write(size_t, std::span<const std::byte> b) override { bytes += b.size(); }
};

// Each bone gets eleven keys from 0 to 1 second. With phase 1, bone 3 has at 0.5 s the height 0.3,
// the depth sin(1.5) and a turn of 0.5 + 1 + 3 = 4.5 radians, so bones and clips all differ in
// their values.
qp::PoseClip make_clip(float phase) {
    qp::PoseClip c;
    for (uint16_t j = 0; j < kJoints; ++j) {
        std::vector<std::pair<float, glm::vec3>> t;
        std::vector<std::pair<float, glm::quat>> r;
        for (int k = 0; k <= 10; ++k) {
            const float at = k * 0.1f;
            t.emplace_back(at, glm::vec3(0, 0.1f * j, std::sin(at + phase)));
            r.emplace_back(at, glm::angleAxis(at + phase + j, glm::normalize(glm::vec3(1, 2, 3))));
        }
        qp::PoseBone b;
        b.bone = j;
        b.translation = qp::VecTrack::make(std::move(t));
        b.rotation = qp::RotTrack::make(std::move(r));
        c.push(std::move(b));
    }
    return c;
}

struct Scene {
    qp::PoseSource src;
    std::vector<rig_anim::RigPose> poses;
    std::vector<rig_palette::RigSkin> skins;
    std::vector<glm::mat4> hosts, ibp;
    rig_palette::RigPalettes pal;
    rig_palette::RigPaletteExtract ex;
    rig_palette::UploadedGenerations up;
    NullBuffer gpu;
    rig_anim::RigWorldScratch scratch;
    std::vector<rig_anim::Active> active;
    Scene() {
        src.clips = {make_clip(0), make_clip(1)};
        // Nodes 1 and 2 are the ids that BM_RigFrame plays, so the two places must agree.
        src.set_node(1, 0, 0);
        src.set_node(2, 1, 0);
        std::vector<quarnel_assets::model::ModelJoint> joints(kJoints);
        // Joint 0 gets -1 and every later joint the index before it, which makes the rig one
        // unbranched chain of 60.
        for (int j = 0; j < kJoints; ++j) joints[size_t(j)] = {{0, 0.1f, 0}, int16_t(j - 1), {}, {}};
        ibp.assign(kJoints, glm::mat4(1.0f));
        for (int i = 0; i < kRigs; ++i) {
            poses.push_back(rig_anim::RigPose::make(engine::Entity{}, joints));
            skins.push_back(*rig_palette::RigSkin::allocate_bones(pal, kJoints, {}));
            hosts.push_back(glm::translate(glm::mat4(1.0f), glm::vec3(1000.0f + i, 0, 3000)));
        }
    }
    void frame(const engine::AnimationPlayer& player) {
        for (int i = 0; i < kRigs; ++i) {
            auto& pose = poses[size_t(i)];
            rig_anim::evaluate_pose(player, src, pose, active);
            pose.compose();
            // The origin is the host matrix's own translation column, so it differs per rig: rig 7
            // uses (1007, 0, 3000). The rebase and the palette write must be given the same one.
            const glm::vec3 origin(hosts[size_t(i)][3]);
            scratch.compose(pose, rig_palette::rebase_global(hosts[size_t(i)], origin), std::nullopt);
            // The scratch is shared by all rigs, so its worlds have to be written out before the
            // next rig composes into it.
            pal.write_rig_worlds(skins[size_t(i)], scratch.worlds, ibp, origin);
        }
        // Publication and upload run once per frame, after all 500 rigs have written.
        rig_palette::publish(pal, ex);
        rig_palette::upload(ex, up, &gpu, nullptr);
    }
};

void BM_RigFrame(benchmark::State& state) {
    Scene s;
    engine::AnimationPlayer player;
    player.play(1).seek_to(0.35f);
    if (state.range(0) == 2) player.play(2).set_weight(0.5f).seek_to(0.6f);
    for (auto _ : state) {
        // Moving the clips on inside the timed loop gives each frame new times to evaluate.
        player.seek_all_by(0.016f);
        s.frame(player);
        benchmark::DoNotOptimize(s.gpu.bytes);
    }
    state.SetLabel(state.range(0) == 2 ? "two clips blended" : "one clip");
}
BENCHMARK(BM_RigFrame)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);

void BM_BaselineMatrixProducts(benchmark::State& state) {
    std::vector<glm::mat4> a(kRigs * kJoints, glm::mat4(1.01f)), out(a.size());
    const glm::mat4 b = glm::translate(glm::mat4(1.0f), glm::vec3(0, 1, 0));
    for (auto _ : state) {
        // Every product starts from the previous result, so the products form one dependent chain:
        // 30,000 elements at two products each, 60,000 in all.
        for (size_t i = 0; i < a.size(); ++i) out[i] = (i ? out[i - 1] : a[0]) * a[i] * b;
        benchmark::DoNotOptimize(out.data());
    }
}
BENCHMARK(BM_BaselineMatrixProducts)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();

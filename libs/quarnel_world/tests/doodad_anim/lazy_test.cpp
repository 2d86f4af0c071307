// Lazy rigs: promotion seeds rows and switches parts, the reaper demotes the longest sleepers when
// slots run short, and the mesh tag keeps every bit but the slot's.
#include <gtest/gtest.h>

#include "engine/assets/assets.hpp"
#include "engine/ecs/command_queue.hpp"
#include "engine/ecs/world.hpp"
#include "quarnel_world/doodad_anim/lazy.hpp"
#include "quarnel_world/doodad_anim/mod.hpp"
#include "quarnel_world/rig_anim/pose.hpp"
#include "quarnel_world/rig_palette.hpp"

namespace {

using namespace quarnel_world;
using namespace quarnel_world::doodad_anim;
using rig_palette::RigPalettes;
using rig_palette::RigSkin;

struct Props : ::testing::Test {
    engine::World w;
    engine::CommandQueue q;
    engine::Commands cmds{w, q};
    engine::Assets<engine::Mesh>& meshes = w.init_resource<engine::Assets<engine::Mesh>>();
    engine::Handle<engine::Mesh> rest = meshes.add({}), skinned = meshes.add({});
    void SetUp() override {
        w.init_resource<RigPalettes>();
        w.init_resource<engine::Assets<engine::SkinnedMeshInverseBindposes>>();
        rig_palette::install_free_rig_skin(w);
    }
    RigPalettes& pal() { return *w.res_mut_untracked<RigPalettes>(); }
    // A sleeping host with one part; promoted (skinned) when asked.
    engine::Entity host(float slept_at, bool promote, engine::Entity* part_out = nullptr) {
        engine::Entity part = w.spawn(engine::Mesh3d{rest}, engine::MeshTag{0xC000'0000u | 0x3Fu}, SkinnedTwin{skinned, rest});
        engine::Entity h = w.spawn(DoodadAnimHost{}, LazyRig{{part}, {}, 2});
        w.get_mut<DoodadAnimHost>(h)->slept_at = slept_at;
        if (promote) {
            EXPECT_TRUE(promote_lazy_rig(w, cmds, h));
            q.apply(w);
        }
        if (part_out) *part_out = part;
        return h;
    }
};

TEST_F(Props, PromotionSwitchesPartsAndKeepsTagBits) {
    engine::Entity part;
    auto h = host(0, true, &part);
    const auto* skin = w.get<RigSkin>(h);
    ASSERT_TRUE(skin);
    EXPECT_EQ(w.get<engine::Mesh3d>(part)->h.id(), skinned.id());
    EXPECT_EQ(w.get<engine::MeshTag>(part)->v, 0xC000'0000u | 0x3Fu | (uint32_t(skin->slot) << 19));
    // Asleep long enough, with slots short: demoted back to rest, the slot bits cleared.
    for (int i = 0; i < 1800; ++i) (void)RigSkin::allocate_bones(pal(), 1, {});
    reap_parked_rigs(w, cmds, 10.0);
    q.apply(w);
    EXPECT_FALSE(w.has<RigSkin>(h));
    EXPECT_EQ(w.get<engine::Mesh3d>(part)->h.id(), rest.id());
    EXPECT_EQ(w.get<engine::MeshTag>(part)->v, 0xC000'0000u | 0x3Fu);
}

TEST_F(Props, HostDespawnedBeforeTheCommandGivesItsRowsBack) {
    auto h = host(0, false);
    const auto before = pal().available_slots();
    EXPECT_TRUE(promote_lazy_rig(w, cmds, h));
    w.despawn(h);
    q.apply(w);
    EXPECT_EQ(pal().available_slots(), before);
}

TEST_F(Props, ReaperActsOnlyWhenSlotsRunShortOnTheLongestSleepers) {
    std::vector<engine::Entity> hosts;
    for (int i = 0; i < 100; ++i) hosts.push_back(host(float(97 - i), true));  // the last made slept first
    engine::Entity drowsy = host(98.1f, true);
    // 2047 - 101 live: plenty left.
    reap_parked_rigs(w, cmds, 100.0);
    q.apply(w);
    EXPECT_TRUE(std::all_of(hosts.begin(), hosts.end(), [&](auto h) { return w.has<RigSkin>(h); }));
    // 150 left: still short after 64 come back, so the next frame takes the rest.
    while (pal().available_slots() > 150) (void)RigSkin::allocate_bones(pal(), 1, {});
    reap_parked_rigs(w, cmds, 100.0);
    q.apply(w);
    for (int i = 0; i < 100; ++i) EXPECT_EQ(w.has<RigSkin>(hosts[size_t(i)]), i < 36) << i;  // the 64 earliest went
    EXPECT_TRUE(w.has<RigSkin>(drowsy));  // asleep 1.9 s
    reap_parked_rigs(w, cmds, 100.0);
    q.apply(w);
    for (auto h : hosts) EXPECT_FALSE(w.has<RigSkin>(h));
    EXPECT_TRUE(w.has<RigSkin>(drowsy));
    EXPECT_EQ(pal().available_slots(), 150u + 100u);
}

}  // namespace

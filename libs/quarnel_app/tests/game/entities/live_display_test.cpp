// Live display changes on a bare world: a changed display id rebuilds the unit at once (children,
// the attached-visual components and the WMO props' bookkeeping all go), a new scale eases over two
// seconds, collision heights follow, and the rig heal takes two starved units a frame while the
// palette has room.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <limits>

#include "engine/anim/player.hpp"
#include "engine/core/log.hpp"
#include "engine/core/time.hpp"
#include "engine/ecs/world.hpp"
#include "engine/scene/hierarchy.hpp"
#include "engine/scene/transform.hpp"
#include "quarnel_app/game/entities/attach.hpp"
#include "quarnel_app/game/entities/collision_height.hpp"
#include "quarnel_app/game/entities/live_display.hpp"
#include "quarnel_app/game/entities/messages.hpp"
#include "quarnel_app/game/entities/wmo_props.hpp"
#include "quarnel_app/session/net/objects.hpp"
#include "quarnel_app/session/net/types.hpp"
#include "quarnel_world/rig_palette.hpp"
#include "tests/fixtures/log_lines.hpp"

namespace game_entities_live_display_test_file {

namespace {

using quarnel_fixtures::log_lines_with;

namespace ent = quarnel_app::entities;
namespace live = quarnel_app::entities::live_display;
using quarnel_app::net::EntityKind;
using quarnel_app::net::Guid;
using quarnel_app::net::NetEntity;
using quarnel_app::net::ObjectStore;
using quarnel_protocol::messages::update_object::fields::ObjectFields;

// Object fields are 32-bit words, so a float scale has to be stored by its bit pattern; converting
// the value would turn 1.5 into the integer 1.
uint32_t bits(float f) { return std::bit_cast<uint32_t>(f); }

// A world with just what the live display steps touch. FrameTime is not added here, and frame()
// dereferences it, so each test calls init_resource for it before the first frame.
struct Live {
    engine::World w;
    engine::MessageCursor swaps;
    Live() {
        // The hooks go in before anything is spawned, so that the ChildOf links made by child()
        // are tracked from the first one and a rebuild can find the parts below a unit.
        engine::install_hierarchy_hooks(w);
        w.add_message<ent::DisplaySwapped>();
        // The recent log lines are shared by the whole process. Clearing them here makes the
        // counts in a test start at zero, and a second Live in the same test starts them again.
        engine::log::clear_recent();
    }
    // Spawns a unit that already looks attached. `applied` is the display its visual was built
    // from, `display` is what NetEntity holds, and `fields` are the received values; a test
    // provokes a change by letting the fields differ from the other two. The scale goes into both
    // NetEntity and Transform, so nothing is left to ease unless field 4 says otherwise.
    engine::Entity unit(EntityKind kind, std::optional<uint32_t> applied, std::optional<uint32_t> display,
                        std::vector<std::pair<uint16_t, uint32_t>> fields, float scale = 1.0f) {
        ObjectStore store;
        store.fields = ObjectFields::from_pairs(fields);
        ent::attach::AppliedDisplay a;
        a.display = applied;
        engine::Transform t;
        t.scale = glm::vec3(scale);
        // The entity count in the low bits gives units spawned one after another different guids.
        const engine::Entity e = w.spawn(Guid{0xF130000000000000ull | w.entity_count()}, NetEntity{kind, display, scale},
                                         std::move(store), a, ent::attach::VisualAttached{}, t, engine::GlobalTransform{});
        return e;
    }
    engine::Entity child(engine::Entity parent) {
        const engine::Entity c = w.spawn(engine::Transform{});
        w.insert(c, engine::ChildOf{parent});
        return c;
    }
    // Counts the swaps since the previous call, because the cursor moves past what it has read. A
    // second call without a new swap gives 0. Calling add_message again here is just the way to
    // reach the channel registered in the constructor.
    size_t swapped() { return w.add_message<ent::DisplaySwapped>().read(swaps).size(); }
    // Time moves first, then the refresh, the ease and the heal run in that order, so an ease
    // begun by the refresh is already visible to the ease step of the same frame. With dt 0 a test
    // can start an ease without using up any of its two seconds.
    void frame(float dt = 0.0f) {
        w.res_mut<engine::FrameTime>()->advance_by(std::chrono::duration_cast<engine::Duration>(std::chrono::duration<double>(dt)));
        live::refresh_live_display(w);
        live::tick_scale_ease(w);
        live::heal_rig_starved(w);
    }
};

TEST(LiveDisplaySwap, ChangedDisplayRebuildsTheUnitInOneFrame) {
    Live t;
    t.w.init_resource<engine::FrameTime>();
    // Field 131 says 2000 while the built visual and NetEntity both say 1000; that difference is
    // what sets off the swap.
    const engine::Entity e = t.unit(EntityKind::Unit, 1000, 1000, {{131, 2000}});
    const engine::Entity part = t.child(e);
    // A grandchild of the unit, to show that the rebuild removes the whole subtree and not only
    // the direct children.
    const engine::Entity under = t.child(part);
    t.w.insert(e, engine::AnimationPlayer{});
    t.w.insert(e, ent::wmo_props::WmoPropsResolved{});
    t.w.insert(e, ent::wmo_props::WmoProps{{ent::wmo_props::WmoProp{}}});
    t.frame();
    EXPECT_EQ(log_lines_with("display swap: guid"), 1u);
    EXPECT_EQ(log_lines_with("Unit Some(1000) -> 2000 (instant rebuild)"), 1u);
    EXPECT_EQ(t.swapped(), 1u);
    EXPECT_FALSE(t.w.alive(part));
    EXPECT_FALSE(t.w.alive(under));
    EXPECT_EQ(t.w.get<NetEntity>(e)->display, std::optional<uint32_t>(2000));
    for (bool gone : {t.w.has<ent::attach::VisualAttached>(e), t.w.has<ent::attach::AppliedDisplay>(e),
                      t.w.has<engine::AnimationPlayer>(e), t.w.has<ent::wmo_props::WmoPropsResolved>(e),
                      t.w.has<ent::wmo_props::WmoProps>(e)})
        EXPECT_FALSE(gone);
    EXPECT_TRUE(t.w.has<ent::attach::Reattached>(e));
    // Until the attach step runs again nothing more happens.
    t.frame();
    // The cursor has passed the first swap, so 0 means that no second one was written. The log
    // count is not reset between frames, so there the same result reads as a steady 1.
    EXPECT_EQ(t.swapped(), 0u);
    EXPECT_EQ(log_lines_with("display swap: guid"), 1u);
}

TEST(LiveDisplaySwap, OnlyAUsableNewIdOfADisplayKindSwaps) {
    struct Case {
        const char* name;
        EntityKind kind;
        std::vector<std::pair<uint16_t, uint32_t>> fields;
        bool swaps;
    };
    // The display id is read from field 131 for units and players, 8 for game objects and 12 for
    // corpses. 0x80000000 has the sign bit set and so is negative as a signed 32-bit number. The
    // dynamic object carries both 131 and 8, to show that its kind alone rules out a swap.
    const std::vector<Case> cases = {
        {"same id as applied", EntityKind::Unit, {{131, 1000}}, false},
        {"field not received", EntityKind::Unit, {}, false},
        {"unit id 0", EntityKind::Unit, {{131, 0}}, false},
        {"unit id negative", EntityKind::Unit, {{131, 0x80000000u}}, false},
        {"player new id", EntityKind::Player, {{131, 7}}, true},
        {"game object new id", EntityKind::GameObject, {{8, 7}}, true},
        {"game object id 0", EntityKind::GameObject, {{8, 0}}, false},
        {"corpse display 0", EntityKind::Corpse, {{12, 0}}, false},
        {"corpse new display", EntityKind::Corpse, {{12, 7}}, true},
        {"dynamic object", EntityKind::DynamicObject, {{131, 7}, {8, 7}}, false},
    };
    for (const Case& c : cases) {
        Live t;
        t.w.init_resource<engine::FrameTime>();
        const engine::Entity e = t.unit(c.kind, 1000, 1000, c.fields);
        // Three frames, so that a swap repeated in a later frame would raise the count above one.
        for (int i = 0; i < 3; ++i) t.frame();
        EXPECT_EQ(t.swapped(), c.swaps ? 1u : 0u) << c.name;
        // VisualAttached is taken off by a swap and by nothing else here, so it must remain
        // exactly in the cases that do not swap.
        EXPECT_EQ(t.w.has<ent::attach::VisualAttached>(e), !c.swaps) << c.name;
    }
}

TEST(LiveDisplaySwap, BonesCorpseIsRebuiltOnceForANewDisplay) {
    Live t;
    t.w.init_resource<engine::FrameTime>();
    const engine::Entity e = t.unit(EntityKind::Corpse, std::nullopt, 300, {{12, 300}});
    // Bones have no applied display id, only this pair. A comparison with the empty id alone would
    // see 300 as new and rebuild the corpse in every frame; it has to be held against NetEntity's
    // display, which is 300 too.
    t.w.get_mut<ent::attach::AppliedDisplay>(e)->bones = std::pair<uint8_t, uint8_t>{2, 0};
    t.frame();
    EXPECT_EQ(t.swapped(), 0u);
    t.w.get_mut<ObjectStore>(e)->fields.insert(12, 301);
    t.frame();
    EXPECT_EQ(t.swapped(), 1u);
    // Attached again as bones: it stays.
    ent::attach::AppliedDisplay again;
    again.bones = std::pair<uint8_t, uint8_t>{2, 0};
    // The new AppliedDisplay again has no display id, while field 12 and NetEntity now both hold
    // 301, so the two frames below find nothing to change.
    t.w.insert(e, again);
    t.w.insert(e, ent::attach::VisualAttached{});
    t.frame();
    t.frame();
    EXPECT_EQ(t.swapped(), 0u);
}

TEST(LiveDisplayScale, EasesOverTwoSecondsAndRestartsFromWhereItIs) {
    Live t;
    t.w.init_resource<engine::FrameTime>();
    const engine::Entity e = t.unit(EntityKind::Unit, 1000, 1000, {{4, bits(2.0f)}});
    t.frame(0.0f);
    ASSERT_TRUE(t.w.has<live::ScaleEase>(e));
    // NetEntity takes the target scale at once; only the Transform moves there gradually.
    EXPECT_EQ(t.w.get<NetEntity>(e)->scale, 2.0f);
    EXPECT_EQ(log_lines_with("scale change: guid"), 1u);
    EXPECT_EQ(log_lines_with(" 1 -> 2 (2 s cosine ease)"), 1u);
    t.frame(0.5f);
    t.frame(0.5f);
    // One second is half of the ease, where the cosine weight is 0.5, so the scale is 1 + (2 - 1)
    // * 0.5 = 1.5.
    EXPECT_NEAR(t.w.get<engine::Transform>(e)->scale.x, 1.5f, 1e-5f);
    t.frame(1.0f);
    // Compared exactly: when the two seconds are up the scale must be the target itself and not a
    // rounded mix, and the ease component is then removed.
    EXPECT_EQ(t.w.get<engine::Transform>(e)->scale, glm::vec3(2.0f));
    EXPECT_FALSE(t.w.has<live::ScaleEase>(e));

    // A second change one second into an ease starts from 1.5 and ends at 1.0 two seconds later.
    Live u;
    u.w.init_resource<engine::FrameTime>();
    const engine::Entity f = u.unit(EntityKind::Unit, 1000, 1000, {{4, bits(2.0f)}});
    u.frame(0.0f);
    u.frame(1.0f);
    u.w.get_mut<ObjectStore>(f)->fields.insert(4, bits(1.0f));
    u.frame(0.0f);
    ASSERT_TRUE(u.w.has<live::ScaleEase>(f));
    // The start is the scale the unit shows at that moment, 1.5, and not the 2.0 that NetEntity
    // already holds. Starting from 2.0 would make the unit jump.
    EXPECT_NEAR(u.w.get<live::ScaleEase>(f)->from, 1.5f, 1e-5f);
    u.frame(1.0f);
    // Halfway through the new ease, from 1.5 to 1.0: 1.5 - 0.5 * 0.5 = 1.25.
    EXPECT_NEAR(u.w.get<engine::Transform>(f)->scale.x, 1.25f, 1e-5f);
    u.frame(1.0f);
    EXPECT_EQ(u.w.get<engine::Transform>(f)->scale, glm::vec3(1.0f));
    EXPECT_FALSE(u.w.has<live::ScaleEase>(f));

    // The scales print in their display form, positional however small.
    Live tiny;
    tiny.w.init_resource<engine::FrameTime>();
    tiny.unit(EntityKind::Unit, 1000, 1000, {{4, bits(0.00001f)}});
    tiny.frame(0.0f);
    // The usual shortest formatting would turn this value into 1e-05.
    EXPECT_EQ(log_lines_with(" 1 -> 0.00001 (2 s cosine ease)"), 1u);
}

TEST(LiveDisplayScale, UnusableScalesAreIgnored) {
    const float nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();
    // The first five are refused as scales. The last is usable but equals the scale the unit
    // already has, so it must not start an ease either.
    for (float s : {0.0f, -1.0f, nan, inf, 1e6f, 1.0f}) {
        Live t;
        t.w.init_resource<engine::FrameTime>();
        const engine::Entity e = t.unit(EntityKind::Unit, 1000, 1000, {{4, bits(s)}});
        t.frame(0.1f);
        EXPECT_FALSE(t.w.has<live::ScaleEase>(e)) << s;
        EXPECT_EQ(t.w.get<NetEntity>(e)->scale, 1.0f) << s;
        // The height is stamped in the same frame even though the received scale is refused. It
        // has to be worked out from the scale kept in NetEntity, or a NaN in field 4 would spread
        // into it.
        EXPECT_TRUE(std::isfinite(t.w.get<ent::collision_height::CollisionHeight>(e)->yards)) << s;
    }
}

TEST(LiveDisplayScale, CollisionHeightFollowsTheNewScaleAndIsStampedOnlyWhenItChanges) {
    Live t;
    t.w.init_resource<engine::FrameTime>();
    // A dynamic object has no display or scale step, but its height is kept.
    const engine::Entity d = t.unit(EntityKind::DynamicObject, std::nullopt, std::nullopt, {{4, bits(3.0f)}}, 1.5f);
    // The refresh puts 2.0 into NetEntity in this frame, and the height follows that value at
    // once, although the Transform has not begun to grow.
    const engine::Entity u = t.unit(EntityKind::Unit, 500, 500, {{4, bits(2.0f)}, {132, 0}});
    t.w.insert(u, ent::collision_height::CollisionHeight{2.0f});  // a whole old height
    // The restamp lines counted below need the debug level. The filter is shared by the process,
    // so the old one is kept and put back at the end of the test.
    const auto level = engine::log::filter();
    engine::log::set_level(engine::log::Level::Debug);
    t.frame();
    // Field 4 says 3.0, but a dynamic object keeps the 1.5 it was spawned with, so the height is
    // 1.5 times the default.
    EXPECT_FLOAT_EQ(t.w.get<ent::collision_height::CollisionHeight>(d)->yards, 1.5f * ent::collision_height::kDefaultHeight);
    EXPECT_FLOAT_EQ(t.w.get<ent::collision_height::CollisionHeight>(u)->yards, 2.0f * ent::collision_height::kDefaultHeight);
    EXPECT_EQ(log_lines_with("collision height restamp"), 2u);
    // Heights and scales print with three decimals, not three significant digits; the old height in
    // its debug form, a whole one keeping its ".0".
    EXPECT_EQ(log_lines_with(" Some(2.0) -> 4.056 (native display Some(500), rendered Some(500), scale 2.000)"), 1u);
    EXPECT_EQ(log_lines_with(" None -> 3.042 (native display None, rendered None, scale 1.500)"), 1u);
    t.frame();
    // Still two after another frame: a height that comes out the same is neither stamped nor
    // logged again.
    EXPECT_EQ(log_lines_with("collision height restamp"), 2u);
    engine::log::set_filter(level);
}

TEST(LiveDisplayHeal, GateAndTwoRebuildsPerFrame) {
    // The pairs sit on both sides of the limit: with 1920 live rigs healing still runs, with 1921
    // it does not. Zero shows that an empty palette is no special case.
    for (auto [live_rigs, heals] : {std::pair{1920u, 2u}, {1921u, 0u}, {2048u, 0u}, {0u, 2u}}) {
        Live t;
        t.w.init_resource<engine::FrameTime>();
        auto& pal = t.w.init_resource<quarnel_world::rig_palette::RigPalettes>();
        // next_slot stands one above the number of live rigs, so the case with 1920 rigs sets it
        // to 1921.
        pal.next_slot = 1 + live_rigs;
        // Three starved units, one more than a frame may rebuild, so the cap of two shows in the
        // count.
        for (int i = 0; i < 3; ++i) t.w.insert(t.unit(EntityKind::Unit, 1, 1, {}), quarnel_world::rig_palette::RigStarved{});
        t.frame();
        size_t shown = 0;
        // Counts only units whose rebuild is complete in every mark: both new components are
        // present, and the starved mark and the old visual are gone.
        for (auto item : t.w.query<engine::Entity, engine::With<live::ShownRebuild, ent::attach::Reattached>,
                                   engine::Without<quarnel_world::rig_palette::RigStarved, ent::attach::VisualAttached>>()) {
            (void)item;
            shown += 1;
        }
        EXPECT_EQ(shown, heals) << live_rigs;
    }
    // Five starved units with room: two, two, then one.
    Live t;
    t.w.init_resource<engine::FrameTime>();
    t.w.init_resource<quarnel_world::rig_palette::RigPalettes>();
    std::vector<engine::Entity> units;
    for (int i = 0; i < 5; ++i) {
        units.push_back(t.unit(EntityKind::Unit, 1, 1, {}));
        t.w.insert(units.back(), quarnel_world::rig_palette::RigStarved{});
    }
    // The starved mark goes with the rebuild, so no unit is taken twice: five units leave three,
    // then one, then none, and the fourth frame logs nothing.
    for (size_t expected : {2u, 2u, 1u, 0u}) {
        // Cleared before each frame, so the count below belongs to that frame alone.
        engine::log::clear_recent();
        t.frame();
        EXPECT_EQ(log_lines_with("was denied a palette rig at attach"), expected);
    }
}

// The weight follows half a cosine wave over two seconds, (1 - cos(pi * t / 2)) / 2. At 0.5 s that
// is about 0.146 and at 1.5 s about 0.854, which add up to 1. Past the end it stays at exactly 1,
// so a long frame cannot overshoot the target scale.
TEST(LiveDisplayEase, WeightIsSymmetricAndEndsExactly) {
    EXPECT_EQ(live::ease_weight(0.0f), 0.0f);
    EXPECT_NEAR(live::ease_weight(1.0f), 0.5f, 1e-6f);
    EXPECT_EQ(live::ease_weight(2.0f), 1.0f);
    EXPECT_EQ(live::ease_weight(5.0f), 1.0f);
    EXPECT_NEAR(live::ease_weight(0.5f) + live::ease_weight(1.5f), 1.0f, 1e-6f);
}

}  // namespace
}  // namespace game_entities_live_display_test_file

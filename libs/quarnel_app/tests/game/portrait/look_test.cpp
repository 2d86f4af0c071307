// The look a booth copies off a unit: which records the walk collects (a mount's body left out,
// attachment points a portrait never shows), in which order, the two keys built from them, the
// hands that hold something and the textures a fresh booth waits for.
#include "quarnel_app/game/portrait/look.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <string>

#include "engine/ecs/observer.hpp"
#include "engine/ecs/world.hpp"
#include "engine/scene/hierarchy.hpp"

namespace quarnel_app::portrait {
namespace {

namespace mm = quarnel_world::model_mat;
using MeshHandle = engine::Handle<engine::Mesh>;

// A handle with a fixed id and no asset behind it. The helpers below give a record's mesh and
// material the same number, so the mesh index alone tells which record came through.
MeshHandle mesh(uint32_t n) { return MeshHandle::fixed(n); }
MaterialHandle mat(uint32_t n) { return MaterialHandle::fixed(n); }

PortraitPart part(uint32_t n) { return {mesh(n), mat(n), std::nullopt}; }
PortraitRider rider(uint32_t n, std::optional<uint16_t> at) { return {mesh(n), mat(n), glm::vec3(0.1f), 3, at}; }
// The second argument is the attachment point, none meaning the card hangs on no point. The offset
// decides below a mount: a card without one belongs to the mount's body and is dropped, one with
// an offset is kept.
PortraitBillboard card(uint32_t n, std::optional<uint16_t> at, std::optional<glm::vec3> offset) {
    return {offset, mesh(n), mat(n), at, 4, 0};
}
// An effect has no mesh, so the tests recognise it by its joint number.
PortraitEffects effects(uint16_t joint, std::optional<uint16_t> at, size_t count = 1) {
    return {std::vector<quarnel_assets::m2::ModelEmitter>(count), at, glm::vec3(0.5f), joint};
}

// A world with the hierarchy hooks; entities hang under their parents in the order they are made.
struct LookWorld {
    // The hooks have to be in place before the first ChildOf is inserted, since they keep the
    // Children lists that the walk goes down.
    LookWorld() { engine::install_hierarchy_hooks(w); }
    template <class... C>
    engine::Entity spawn(std::optional<engine::Entity> parent, C... records) {
        const engine::Entity e = w.spawn_empty();
        (w.insert(e, std::move(records)), ...);
        // The link to the parent goes in last, when the records are already there. Siblings
        // therefore stand in the order of the spawn calls, and the expected lists depend on that.
        if (parent) w.insert(e, engine::ChildOf{*parent});
        return e;
    }
    // Fills the parameter by hand, in the order of its members, so collect() can be called outside
    // a system. The queries are made anew on each call and see what has been spawned so far.
    DressedLook look() {
        return {w.query<const engine::Children&>(),       w.query<const PortraitPart&>(),
                w.query<const PortraitRider&>(),          w.query<const PortraitBillboard&>(),
                w.query<const PortraitEffects&>(),        w.query<engine::Entity, engine::With<entities::mount::MountBody>>(),
                w.query<const dressing::DressKey&>(),     w.query<const ModelRevision&>(),
                w.query<const PortraitStandIn&>()};
    }
    engine::World w;
};

std::vector<uint32_t> meshes_of(const auto& records) {
    std::vector<uint32_t> out;
    for (const auto* r : records) out.push_back(r->mesh.id().index);
    return out;
}

TEST(DressedLookCollect, AMountedPlayerKeepsItsOwnBodyAndWhatHangsOnTheMount) {
    LookWorld f;
    const auto unit = f.spawn(std::nullopt, part(1));
    f.spawn(unit, part(2));
    f.spawn(unit, rider(10, 1));
    // From here down, parts and cards without an offset are left out, while riders, effects and
    // cards with an offset still count.
    const auto mount = f.spawn(unit, entities::mount::MountBody{unit}, part(90));
    f.spawn(unit, part(3), card(20, std::nullopt, std::nullopt));  // the unit's own card
    f.spawn(mount, part(91), card(92, std::nullopt, std::nullopt));  // the mount's own card: left out
    f.spawn(mount, card(21, std::nullopt, glm::vec3(0)));  // a glow card with an offset: kept
    const auto saddle = f.spawn(mount, rider(11, std::nullopt), effects(6, 1));
    // Two levels below the mount the rule still holds: part 93 is dropped although its parent is a
    // rider, and card 22 stays because it has an offset.
    f.spawn(saddle, part(93), card(22, 7, glm::vec3(1)));
    // Attachment points a portrait never shows, under the unit and under the mount.
    f.spawn(unit, rider(80, 20), effects(81, 15));
    // Both records would pass the mount rule, since one is a rider and the other a card with an
    // offset, so only points 34 and 29 can keep them out.
    f.spawn(mount, rider(82, 34), card(83, 29, glm::vec3(0)));

    const auto got = f.look().collect(unit);
    // Depth first, the last child first: unit, [excluded], card holder 3, mount, [excluded],
    // saddle, its child, glow card, mount card, rider 10, part 2.
    EXPECT_EQ(meshes_of(got.parts), (std::vector<uint32_t>{1, 3, 2}));
    EXPECT_EQ(meshes_of(got.riders), (std::vector<uint32_t>{11, 10}));
    EXPECT_EQ(meshes_of(got.billboards), (std::vector<uint32_t>{20, 22, 21}));
    ASSERT_EQ(got.effects.size(), 1u);
    EXPECT_EQ(got.effects[0]->joint, 6);
}

TEST(DressedLookCollect, LeavesOutOnlyTheAttachmentsAPortraitNeverShows) {
    LookWorld f;
    const auto unit = f.spawn(std::nullopt, part(1));
    std::vector<uint32_t> kept_ids;
    // The sweep crosses both ends of the hidden range 15 to 25 and the single points 29, 34 and
    // 35. Of the 41 points 27 are kept, and each entity carries a rider, a card and an effect, so
    // the filter is checked for all three kinds.
    for (uint16_t at = 0; at <= 40; ++at) {
        f.spawn(unit, rider(100 + at, at), card(200 + at, at, std::nullopt), effects(at, at));
        const bool hidden = (at >= 15 && at <= 25) || at == 29 || at == 34 || at == 35;
        if (!hidden) kept_ids.insert(kept_ids.begin(), at);  // the walk takes the last child first
    }
    // Spawned last and so visited first, which is why 99, 199 and 999 head the expected lists.
    // Having no attachment point does not hide a record.
    f.spawn(unit, rider(99, std::nullopt), card(199, std::nullopt, std::nullopt), effects(999, std::nullopt));

    const auto got = f.look().collect(unit);
    std::vector<uint32_t> riders{99}, cards{199}, joints{999};
    for (uint32_t at : kept_ids) {
        riders.push_back(100 + at);
        cards.push_back(200 + at);
        joints.push_back(at);
    }
    EXPECT_EQ(meshes_of(got.riders), riders);
    EXPECT_EQ(meshes_of(got.billboards), cards);
    std::vector<uint32_t> got_joints;
    for (const auto* fx : got.effects) got_joints.push_back(fx->joint);
    EXPECT_EQ(got_joints, joints);
}

TEST(DressedLookCollect, AUnitWithoutRecordsGivesFourEmptyLists) {
    LookWorld f;
    const auto unit = f.spawn(std::nullopt);
    f.spawn(unit);
    const auto got = f.look().collect(unit);
    EXPECT_TRUE(got.parts.empty() && got.riders.empty() && got.billboards.empty() && got.effects.empty());
    EXPECT_EQ(hand_grip(got.riders, got.billboards, got.effects), 0);
    EXPECT_TRUE(f.look().collect(engine::Entity{12345, 0}).parts.empty()) << "an unknown root";
}

TEST(DressedLookCollect, IsASystemParameterAndTwoFramesGiveEqualKeys) {
    LookWorld f;
    const auto unit = f.spawn(std::nullopt, part(1));
    f.spawn(unit, rider(2, 5), effects(1, 5));
    std::vector<LookKey> keys;
    const auto sys = f.w.register_system("collect", [&](DressedLook look) {
        // The look only points to the records, so it is turned into a key inside the system; the
        // key can outlive the run.
        keys.push_back(LookKey::build(look.collect(unit)));
    });
    ASSERT_TRUE(f.w.run_system(sys));
    ASSERT_TRUE(f.w.run_system(sys));
    ASSERT_EQ(keys.size(), 2u);
    EXPECT_EQ(keys[0], keys[1]);
    EXPECT_EQ(keys[0].meshes.size(), 2u);
}

// Records owned by the test, collected in the order they are listed.
struct Records {
    std::vector<PortraitPart> parts{part(1), part(2)};
    // The points are picked for SnapKey: 1 is a hand and left out, 5 counts, and so does a rider
    // on no point.
    std::vector<PortraitRider> riders{rider(10, 1), rider(11, 5), rider(12, std::nullopt)};
    std::vector<PortraitBillboard> cards{card(20, 33, glm::vec3(0)), card(21, std::nullopt, std::nullopt)};
    // Joint 1 sits in the hand and is left out of SnapKey; joint 2 on point 7 counts.
    std::vector<PortraitEffects> fx{effects(1, 1), effects(2, 7)};
    std::optional<dressing::DressKey> dress;
    engine::Entity entity{7, 1};
    uint32_t revision = 3, epoch = 2;
    float aspect = 1.5f;

    // The result points into this object's vectors, so it is valid only while the object lives and
    // its lists are not resized.
    CollectedLook look() const {
        CollectedLook l;
        for (const auto& p : parts) l.parts.push_back(&p);
        for (const auto& r : riders) l.riders.push_back(&r);
        for (const auto& b : cards) l.billboards.push_back(&b);
        for (const auto& e : fx) l.effects.push_back(&e);
        return l;
    }
    SnapKey snap() const {
        const auto l = look();
        return SnapKey::build(l, dress ? &*dress : nullptr, entity, revision, epoch, aspect);
    }
};

// Copying the bits avoids any float arithmetic that might change them. The base pattern is a quiet
// NaN, so payload 1 gives 0x7FC00001 and payload 2 gives 0x7FC00002: both are NaN, yet with
// different bits.
float nan_with(uint32_t payload) {
    const uint32_t bits = 0x7FC00000u | payload;
    float f;
    std::memcpy(&f, &bits, sizeof f);
    return f;
}

TEST(LookKeys, EqualityFollowsWhatEachBoothDrawsFrom) {
    mm::MaterialStore store;
    const auto strong = store.add(mm::ModelMaterial{});
    struct Case {
        std::string what;
        // The first function prepares both copies, the second changes the second copy only.
        std::function<void(Records&)> base, edit;
        bool look_equal, snap_equal;
    };
    const auto none = [](Records&) {};
    // LookKey keeps the order and every record; SnapKey sorts, and skips hands and sheaths, but
    // adds dress, entity, revision, epoch and aspect. Floats are compared by their bits, so +0 and
    // -0 differ while a NaN equals itself. Swapping the meshes of a part and a rider shows in both
    // keys, because a mesh is stored paired with its material: (1, 1) and (11, 11) become (11, 1)
    // and (1, 11).
    const std::vector<Case> cases{
        {"the same records", none, none, true, true},
        {"a strong handle and an id-only handle of the same asset",
         [&](Records& r) { r.parts[0].material = strong; },
         [&](Records& r) { r.parts[0].material = MaterialHandle::weak(strong.id()); }, true, true},
        {"two parts swapped", none, [](Records& r) { std::swap(r.parts[0], r.parts[1]); }, false, true},
        {"a rider and a part swapped meshes", none,
         [](Records& r) { std::swap(r.parts[0].mesh, r.riders[1].mesh); }, false, false},
        {"another item in the right hand", none, [](Records& r) { r.riders[0].mesh = mesh(50); }, false, true},
        {"another item on a point that counts", none, [](Records& r) { r.riders[1].mesh = mesh(50); }, false, false},
        {"another item on no attachment point", none, [](Records& r) { r.riders[2].material = mat(50); }, false,
         false},
        {"another card on a sheath point", none, [](Records& r) { r.cards[0].material = mat(50); }, false, true},
        {"the hand's effect moved to a sheath point", none,
         [](Records& r) {
             // Point 26 is filtered like the hand, so neither the new joint nor the new offset
             // reaches SnapKey.
             r.fx[0].attachment = 26;
             r.fx[0].joint = 9;
             r.fx[0].offset = glm::vec3(0.25f);
         },
         false, true},
        {"an effect that counts moved to another joint", none, [](Records& r) { r.fx[1].joint = 9; }, false, false},
        {"an effect with one more emitter", none, [](Records& r) { r.fx[1].emitters.emplace_back(); }, false, false},
        {"two effects that count swapped", [](Records& r) { r.fx[0].attachment = 5; },
         [](Records& r) { std::swap(r.fx[0], r.fx[1]); }, false, true},
        {"+0 and -0 offsets", [](Records& r) { r.fx[1].offset.y = 0.0f; }, [](Records& r) { r.fx[1].offset.y = -0.0f; },
         false, false},
        {"two NaN payloads", [](Records& r) { r.fx[1].offset.x = nan_with(1); },
         [](Records& r) { r.fx[1].offset.x = nan_with(2); }, false, false},
        {"the same NaN", [](Records& r) { r.fx[1].offset.x = nan_with(1); }, none, true, true},
        {"dress absent and present", none, [](Records& r) { r.dress = dressing::DressKey{}; }, true, false},
        {"dress present and equal", [](Records& r) { r.dress = dressing::DressKey{.display = 4}; }, none, true, true},
        {"dress present and different", [](Records& r) { r.dress = dressing::DressKey{.display = 4}; },
         [](Records& r) { r.dress->display = 5; }, true, false},
        {"another unit", none, [](Records& r) { r.entity = engine::Entity{8, 1}; }, true, false},
        {"a new model revision", none, [](Records& r) { r.revision = 4; }, true, false},
        {"a new pane epoch", none, [](Records& r) { r.epoch = 3; }, true, false},
        {"another pane aspect", none, [](Records& r) { r.aspect = 1.25f; }, true, false},
        {"aspect +0 and -0", [](Records& r) { r.aspect = 0.0f; }, [](Records& r) { r.aspect = -0.0f; }, true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Records a;
        c.base(a);
        Records b = a;
        c.edit(b);
        EXPECT_EQ(LookKey::build(a.look()) == LookKey::build(b.look()), c.look_equal);
        EXPECT_EQ(a.snap() == b.snap(), c.snap_equal);
    }
}

TEST(LookKeys, LookKeyKeepsOrderSnapKeySortsAndFilters) {
    const Records r;
    const auto look = LookKey::build(r.look());
    using M = MeshKey;
    const auto key = [](uint32_t n) { return M{mesh(n).id(), mat(n).id()}; };
    // Parts come first, then riders, then billboards, each in collected order.
    EXPECT_EQ(look.meshes, (std::vector<M>{key(1), key(2), key(10), key(11), key(12), key(20), key(21)}));
    ASSERT_EQ(look.effects.size(), 2u);
    EXPECT_EQ(look.effects[0].joint, 1);
    // 0x3F000000 is 0.5 as float bits, the offset that effects() gives.
    EXPECT_EQ(look.effects[0].offset_bits, (std::array<uint32_t, 3>{0x3F000000u, 0x3F000000u, 0x3F000000u}));
    EXPECT_EQ(look.effects[0].count, 1u);

    const auto snap = r.snap();
    // Rider 10 on point 1 and card 20 on point 33 are gone; what is left is sorted.
    EXPECT_EQ(snap.meshes, (std::vector<M>{key(1), key(2), key(11), key(12), key(21)}));
    ASSERT_EQ(snap.effects.size(), 1u);
    EXPECT_EQ(snap.effects[0].joint, 2);
    EXPECT_EQ(snap.entity, r.entity);
    EXPECT_EQ(snap.revision, 3u);
    EXPECT_EQ(snap.pane_epoch, 2u);
    EXPECT_EQ(snap.aspect_bits, 0x3FC00000u);
    EXPECT_FALSE(snap.dress);

    // Which attachment ids count for the body booths' key.
    for (uint16_t at = 0; at <= 40; ++at) {
        SCOPED_TRACE(at);
        // Points that collect() would already drop, such as 20 or 29, count here: the key filters
        // only hands and sheaths and leaves the rest to the walk.
        const bool hands_or_sheaths = at <= 2 || (at >= 26 && at <= 28) || (at >= 30 && at <= 33);
        Records one;
        one.parts.clear();
        one.riders = {rider(5, at)};
        one.cards = {card(6, at, std::nullopt)};
        one.fx = {effects(7, at)};
        const auto s = one.snap();
        EXPECT_EQ(s.meshes.size(), hands_or_sheaths ? 0u : 2u);
        EXPECT_EQ(s.effects.size(), hands_or_sheaths ? 0u : 1u);
    }
}

TEST(HandGrip, TellsWhichHandsHoldSomething) {
    struct Case {
        std::string what;
        std::vector<std::optional<uint16_t>> riders, cards, fx;
        // The low byte stands for the right hand (point 1), the high byte for the left (point 2);
        // holding something in both gives 0x0001 | 0x0100 = 0x0101, whichever kind of record holds
        // it.
        uint16_t grips;
    };
    const std::vector<Case> cases{
        {"nothing", {}, {}, {}, 0x0000},
        {"a right-hand item", {1}, {}, {}, 0x0001},
        {"a left-hand card", {}, {2}, {}, 0x0100},
        {"a right-hand effect alone", {}, {}, {1}, 0x0001},
        {"both hands", {2, 1}, {}, {}, 0x0101},
        {"both hands, from different records", {1}, {}, {2}, 0x0101},
        {"no attachment and other points", {std::nullopt, 0, 26}, {std::nullopt, 3}, {std::nullopt, 32}, 0x0000},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<PortraitRider> rs;
        std::vector<PortraitBillboard> bs;
        std::vector<PortraitEffects> es;
        for (auto at : c.riders) rs.push_back(rider(1, at));
        for (auto at : c.cards) bs.push_back(card(1, at, std::nullopt));
        for (auto at : c.fx) es.push_back(effects(1, at));
        // Pointers are taken only after the three vectors are full, because a push_back may move
        // the elements and leave earlier pointers dangling.
        std::vector<const PortraitRider*> r;
        std::vector<const PortraitBillboard*> b;
        std::vector<const PortraitEffects*> e;
        for (const auto& x : rs) r.push_back(&x);
        for (const auto& x : bs) b.push_back(&x);
        for (const auto& x : es) e.push_back(&x);
        EXPECT_EQ(hand_grip(r, b, e), c.grips);
    }
}

TEST(WakeBooth, ListsTheBaseTexturesOfTheMaterialsInTheStore) {
    mm::MaterialStore store;
    const auto t1 = engine::Handle<engine::Image>::fixed(1), t2 = engine::Handle<engine::Image>::fixed(2);
    mm::ModelMaterial textured;
    textured.base.base_color_texture = t1;
    mm::ModelMaterial other = textured;
    other.base.base_color_texture = t2;
    const auto a = store.add(textured), b = store.add(other), plain = store.add(mm::ModelMaterial{});
    // No material was added under this id, so the list has to pass over it.
    const auto missing = MaterialHandle::fixed(777);

    const auto rider_on = [](MaterialHandle m) { return PortraitRider{mesh(4), std::move(m), glm::vec3(0), 0, 1}; };
    const std::vector<PortraitPart> parts{{mesh(1), a, std::nullopt}, {mesh(2), missing, std::nullopt},
                                          {mesh(3), plain, std::nullopt}};
    const std::vector<PortraitRider> riders{rider_on(b), rider_on(a)};
    const std::vector<PortraitBillboard> cards{{std::nullopt, mesh(6), a, std::nullopt, 0, 0}};
    std::vector<uint32_t> got;
    // Part a gives texture 1, the missing material and the untextured one give nothing, riders b
    // and a give 2 and 1, and card a gives 1.
    for (const auto& h : wake_booth(parts, riders, cards, store)) got.push_back(h.id().index);
    EXPECT_EQ(got, (std::vector<uint32_t>{1, 2, 1, 1})) << "parts, riders, cards in order, repeats kept";

    const std::vector<PortraitPart> absent{{mesh(1), missing, std::nullopt},
                                           {mesh(2), MaterialHandle::fixed(778), std::nullopt}};
    EXPECT_TRUE(wake_booth(absent, std::vector<PortraitRider>{}, std::vector<PortraitBillboard>{}, store).empty())
        << "materials not (yet) in the store";
}

}  // namespace
}  // namespace quarnel_app::portrait

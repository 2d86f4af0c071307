// The dressing's pure rules: item model paths, skin keys and URLs, merge keys, the guard, merged
// streams and the cache's bound, the glow choice, the enchantment hash, the twist split, the hand
// attachments, the sheathing plans, and the preview outfit and ghost tint.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/assets/assets.hpp"
#include "engine/render/mesh.hpp"
#include "quarnel_app/game/dressing/char_skin.hpp"
#include "quarnel_app/game/entities/skin_composite.hpp"
#include "quarnel_app/game/dressing/equipment.hpp"
#include "quarnel_app/game/dressing/glows.hpp"
#include "quarnel_app/game/dressing/item_models.hpp"
#include "quarnel_app/game/dressing/merged.hpp"
#include "quarnel_app/game/dressing/preview.hpp"
#include "quarnel_app/game/dressing/sheath.hpp"
#include "quarnel_app/game/dressing/twist.hpp"
#include "quarnel_app/session/net/types.hpp"
#include "quarnel_app/game/portrait/preview_bakes.hpp"
#include "quarnel_formats/items.hpp"
#include "quarnel_formats/spell_visual.hpp"
#include "quarnel_world/model_mat/material.hpp"
#include "quarnel_world/rig_anim/pose.hpp"

namespace dressing_rules_test {
namespace {

namespace dr = quarnel_app::dressing;
namespace glue = quarnel_app::portrait::glue_booth;
namespace ent = quarnel_app::entities;
namespace mm = quarnel_world::model_mat;
using dr::ItemModelKind;
using quarnel_formats::items::ItemDisplay;

// The rest translation is an offset from the parent joint and -1 marks a root. Tests below sum
// these offsets up the chain, so a joint's absolute place depends on its position in the list it
// is put in.
quarnel_assets::model::ModelJoint joint(glm::vec3 rest, int16_t parent) {
    quarnel_assets::model::ModelJoint j;
    j.rest_translation = rest;
    j.parent = parent;
    return j;
}

// The two texture names are fixed and differ from each other, so an expected path also shows which
// side of the display was chosen. Leaving out the right model gives a display with a left side
// alone.
ItemDisplay row(std::optional<std::string> left, std::optional<std::string> right = std::nullopt) {
    ItemDisplay r;
    r.left_model = std::move(left);
    r.right_model = std::move(right);
    r.left_texture = "lefttex";
    r.right_texture = "righttex";
    return r;
}

TEST(DressItemModels, PathsByKind) {
    struct Case {
        ItemDisplay row;
        ItemModelKind kind;
        std::optional<dr::ItemModelPath> want;
    };
    // The kind decides the folder and the side, and a head also rewrites the file name. For race 3
    // and female, helm_a.m2 loses its extension, gains _DwF and gets .m2 back. The other kinds
    // keep the name exactly as the row holds it.
    const Case cases[] = {
        {row("sword_a.m2"), ItemModelKind::of(ItemModelKind::Weapon),
         dr::ItemModelPath{"Item\\ObjectComponents\\Weapon", "sword_a.m2", "lefttex"}},
        {row("buckler.m2"), ItemModelKind::of(ItemModelKind::Shield),
         dr::ItemModelPath{"Item\\ObjectComponents\\Shield", "buckler.m2", "lefttex"}},
        {row("pad_l.m2", "pad_r.m2"), ItemModelKind::of(ItemModelKind::ShoulderRight),
         dr::ItemModelPath{"Item\\ObjectComponents\\Shoulder", "pad_r.m2", "righttex"}},
        // A right shoulder of a display with only a left model has no model.
        {row("pad_l.m2"), ItemModelKind::of(ItemModelKind::ShoulderRight), std::nullopt},
        {row("pad_l.m2"), ItemModelKind::of(ItemModelKind::ShoulderLeft),
         dr::ItemModelPath{"Item\\ObjectComponents\\Shoulder", "pad_l.m2", "lefttex"}},
        // Ammunition: a left model from the weapon folder, else the right one from the ammo folder.
        {row("arrow.m2", "bullet.m2"), ItemModelKind::of(ItemModelKind::Ammo),
         dr::ItemModelPath{"Item\\ObjectComponents\\Weapon", "arrow.m2", "lefttex"}},
        {row(std::nullopt, "bullet.m2"), ItemModelKind::of(ItemModelKind::Ammo),
         dr::ItemModelPath{"Item\\ObjectComponents\\Ammo", "bullet.m2", "righttex"}},
        {row("helm_a.m2"), ItemModelKind::head(3, true),
         dr::ItemModelPath{"Item\\ObjectComponents\\Head", "helm_a_DwF.m2", "lefttex"}},
        {row("helm_a.m2"), ItemModelKind::head(0, false),
         dr::ItemModelPath{"Item\\ObjectComponents\\Head", "helm_a_HuM.m2", "lefttex"}},
        {row("helm_a.m2"), ItemModelKind::head(10, false),
         dr::ItemModelPath{"Item\\ObjectComponents\\Head", "helm_a_TrM.m2", "lefttex"}},
        // A name without the extension keeps all of it in front of the suffix.
        {row("helm_b.mdx"), ItemModelKind::head(2, false),
         dr::ItemModelPath{"Item\\ObjectComponents\\Head", "helm_b.mdx_OrM.m2", "lefttex"}},
        {row("quiver.m2"), ItemModelKind::of(ItemModelKind::Quiver),
         dr::ItemModelPath{"Item\\ObjectComponents\\Quiver", "quiver.m2", "lefttex"}},
    };
    // The kind's number is printed on a failure, because the loop would otherwise not tell which
    // row of the table broke.
    for (const auto& c : cases) EXPECT_EQ(dr::item_model_path(&c.row, c.kind), c.want) << int(c.kind.variant);
    // A display id with no row reaches the rule as a null pointer, which must give no path, just
    // as a missing model name does.
    EXPECT_EQ(dr::item_model_path(nullptr, ItemModelKind::of(ItemModelKind::Weapon)), std::nullopt);
}

TEST(DressItemModels, KeysSeparateKindsAndHelmLooks) {
    // One display number can be asked for under several kinds, and each kind reads another folder.
    // A key built from the number alone would let a shield answer for a weapon.
    const auto w = dr::item_model_key(7, ItemModelKind::of(ItemModelKind::Weapon));
    EXPECT_NE(w, dr::item_model_key(7, ItemModelKind::of(ItemModelKind::Shield)));
    // Helm file names carry race and sex, so both must be part of the key. Here sex alone differs,
    // and in the next check race alone.
    EXPECT_NE(dr::item_model_key(7, ItemModelKind::head(1, false)), dr::item_model_key(7, ItemModelKind::head(1, true)));
    EXPECT_NE(dr::item_model_key(7, ItemModelKind::head(1, false)), dr::item_model_key(7, ItemModelKind::head(2, false)));
    // Packing and unpacking must be exact inverses. Race 4 with the female flag uses both extra
    // fields, so losing either one would show.
    EXPECT_EQ(ItemModelKind::from_packed(ItemModelKind::head(4, true).packed()), ItemModelKind::head(4, true));
    // Race bytes mean nothing for other kinds.
    EXPECT_EQ((ItemModelKind{ItemModelKind::Weapon, 5, true}), ItemModelKind::of(ItemModelKind::Weapon));
}

// The face sits inside the Composite alternative and the other numbers are positional. They are
// mostly distinct, so that a key built from the wrong field is noticed: the fourth plain number,
// 4, must come back as hair_style.
dr::CharLook composite(uint8_t face = 2) {
    return dr::CharLook{dr::CharLook::Composite{face}, 1, 0, 3, 4, 5, 6};
}

TEST(DressSkin, KeysAndUrls) {
    // The path is lower-cased, its backslashes become forward slashes, and it is put under the
    // baked texture folder. The sub-folder dwarf is kept.
    EXPECT_EQ(dr::baked_npc_url("Dwarf\\BakedNpc01.BLP"), "mpq://textures/bakednpctextures/dwarf/bakednpc01.blp");
    const dr::CharLook baked{dr::CharLook::Baked{"x.blp"}, 1, 0, 0, 0, 0, 0};
    // A baked look names a finished texture, so there is nothing to compose and no key is made.
    // Callers must therefore treat the key as optional.
    EXPECT_FALSE(dr::skin_key(baked, {}, std::nullopt, false));
    const std::array<uint32_t, 8> body{1, 2, 3, 4, 5, 6, 7, 8};
    const auto a = dr::skin_key(composite(), body, std::nullopt, false);
    ASSERT_TRUE(a);
    EXPECT_EQ(a->face, 2);
    EXPECT_EQ(a->hair_style, 4);
    EXPECT_EQ(a->equipment, body);
    // Every field counts, and so does it in the hash.
    const ent::skin_composite::SkinKeyHash hash;
    auto b = *a;
    // One of the eight slots changes, from 2 to 9, while all else stays equal. A key that skipped
    // this slot would reuse the atlas painted for other clothes.
    b.equipment[1] = 9;
    EXPECT_NE(*a, b);
    EXPECT_NE(hash(*a), hash(b));
    // The emblem's five numbers must arrive in the key in the order given, since the comparison
    // below is by position.
    const auto c = dr::skin_key(composite(), body, dr::GuildEmblem{1, 2, 3, 4, 5}, false);
    // Both optionals are tested before they are opened, and the assertion ends the test if either
    // is empty.
    ASSERT_TRUE(c && c->emblem);
    EXPECT_EQ(*c->emblem, (std::array<uint32_t, 5>{1, 2, 3, 4, 5}));
    EXPECT_NE(hash(*a), hash(*c));
    // The last argument is recorded on its own, even with no emblem given, so a flagged and an
    // unflagged look cannot share one entry.
    const auto d = dr::skin_key(composite(), body, std::nullopt, true);
    EXPECT_EQ(d->emblem_flag, 1);
    EXPECT_NE(hash(*a), hash(*d));
    // The key is built a second time from equal input. Equal keys must hash alike, or a hash table
    // would miss entries it already holds.
    EXPECT_EQ(hash(*a), hash(*dr::skin_key(composite(), body, std::nullopt, false)));
}

// ---- merge keys, the guard, merged forms ------------------------------------------------------

struct Parts {
    engine::Assets<engine::Mesh> meshes;
    mm::MaterialStore materials;
    // The handles come from the store declared just above. Members are initialised in declaration
    // order, so the store has to stay in front of this list.
    std::vector<mm::MaterialHandle> m{materials.add(mm::ModelMaterial{}), materials.add(mm::ModelMaterial{}),
                                      materials.add(mm::ModelMaterial{})};

    // Builds a single triangle whose normals and joint data can be left out, which lets the merge
    // tests mix members with and without those streams. Each call allocates a new object, so no
    // two parts share a submesh by accident.
    static std::shared_ptr<const quarnel_m2::models::types::RenderSubmesh> tri(bool normals = true, bool joints = false) {
        quarnel_m2::models::types::RenderSubmesh s;
        s.positions = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
        s.uvs = {{0, 0}, {1, 0}, {0, 1}};
        s.indices = {0, 1, 2};
        if (normals) s.normals = {{0, 0, 1}, {0, 0, 1}, {0, 0, 1}};
        if (joints) {
            s.joints = {{0, 0, 0, 0}, {0, 0, 0, 0}, {0, 0, 0, 0}};
            // Each vertex gives its full weight to joint 0, so the weights sum to one and run
            // parallel to the three positions.
            s.weights = {{1, 0, 0, 0}, {1, 0, 0, 0}, {1, 0, 0, 0}};
        }
        return std::make_shared<const quarnel_m2::models::types::RenderSubmesh>(std::move(s));
    }
    // The first argument indexes the three materials above, so it must be 0 to 2. The default slot
    // 255 stands for a part outside the skin slots. Mesh and submesh are new on each call, while
    // the material is shared between calls with the same index.
    dr::EntityPart part(size_t material, uint8_t slot = 255) {
        dr::EntityPart p;
        p.material = m[material];
        p.mesh = meshes.add(engine::Mesh{});
        p.batch.submesh = tri();
        p.texture_role = slot;
        return p;
    }
};

TEST(DressMerge, KeysKeepSpecialPartsAlone) {
    Parts f;
    const auto base = f.part(0);
    // The key is optional and two empty optionals compare equal. Without this check the equality
    // below could pass for parts that have no key at all.
    ASSERT_TRUE(dr::merge_key(base));
    // The second part has its own mesh and submesh, so equal keys show that geometry is no part of
    // the key.
    EXPECT_EQ(dr::merge_key(base), dr::merge_key(f.part(0)));
    EXPECT_NE(dr::merge_key(base), dr::merge_key(f.part(1)));
    auto bill = base;
    bill.billboard = quarnel_assets::model::BillboardInfo{};
    auto anim = base;
    anim.batch.alpha_track = std::make_shared<const quarnel_m2::models::mat_anim::AlphaAnim>();
    auto quad = base;
    quad.batch.ground_quad = quarnel_m2::models::types::GroundQuad{};
    auto weld = base;
    weld.weld_billboard = true;
    // Each copy differs from the mergeable base in one respect, so each of the four conditions has
    // to refuse a key by itself.
    for (const auto& p : {bill, anim, quad, weld}) EXPECT_FALSE(dr::merge_key(p));
    // A skinned and an unskinned part never share; two skin-slot parts share whatever their own
    // materials are.
    auto skinned = base;
    skinned.skinned_mesh = f.meshes.add(engine::Mesh{});
    EXPECT_NE(dr::merge_key(base), dr::merge_key(skinned));
    // These two parts have materials 0 and 1 but both sit in skin slot 0, where the look decides
    // what is drawn. Outside a skin slot the same two materials gave different keys above.
    EXPECT_EQ(dr::merge_key(f.part(0, 0)), dr::merge_key(f.part(1, 0)));
    auto variant = base;
    // The main material is unchanged here. One differing variant is enough to keep parts apart,
    // because a merged mesh is drawn with one set of variants.
    variant.variants[2] = f.m[2];
    EXPECT_NE(dr::merge_key(base), dr::merge_key(variant));
}

TEST(DressMerge, GroupsGuardAndGeosets) {
    Parts f;
    // Parts 0 and 2 share skin slot 0 but have different materials of their own. Parts 1 and 3
    // share material 1 with no slot, and differ in geoset alone. A null visibility set below means
    // that nothing is filtered out.
    std::vector<dr::EntityPart> parts{f.part(0, 0), f.part(1), f.part(1, 0), f.part(1)};
    parts[3].geoset = 5;
    auto groups = dr::form_groups(parts, nullptr);
    ASSERT_EQ(groups.size(), 2u);
    // Groups come in the order of their first member and hold indices into the part list, so the
    // list must not be reordered between forming a group and using it.
    EXPECT_EQ(groups[0].indices, (std::vector<uint32_t>{0, 2}));
    EXPECT_EQ(groups[1].indices, (std::vector<uint32_t>{1, 3}));
    // Hidden geosets take no part.
    quarnel_formats::characters::geosets::VisibleGeosets visible{{0}};
    // Part 3 has geoset 5, which the set does not contain, so the second group shrinks from {1, 3}
    // to {1}.
    EXPECT_EQ(dr::form_groups(parts, &visible)[1].indices, (std::vector<uint32_t>{1}));
    // Without a body set the two skin parts draw their own (different) materials: split.
    auto guarded = dr::guard_groups(groups, parts, nullptr);
    ASSERT_EQ(guarded.size(), 3u);
    // The first member stays in the group's place and the split-off part 2 goes to the end, so
    // groups that were not split keep their position.
    EXPECT_EQ(guarded[0].indices, (std::vector<uint32_t>{0}));
    EXPECT_EQ(guarded[1].indices, (std::vector<uint32_t>{1, 3}));
    EXPECT_EQ(guarded[2].indices, (std::vector<uint32_t>{2}));
    // With a body set both resolve to it: whole.
    dr::CharSkinMaterials skins;
    // Filling the first body set makes parts 0 and 2 both resolve to the third material, which
    // takes away the reason to split them.
    skins.sets[0] = dr::MaterialSet{f.m[2]};
    EXPECT_EQ(dr::guard_groups(groups, parts, &skins).size(), 2u);
    // Same own materials stay whole without a set.
    std::vector<dr::EntityPart> same{f.part(0, 0), f.part(0, 0)};
    EXPECT_EQ(dr::guard_groups(dr::form_groups(same, nullptr), same, nullptr).size(), 1u);
}

TEST(DressMerge, StreamsSurviveOnlyWhenEveryMemberHasThem) {
    // The dereference copies the shared, constant submesh into a value that can grow. The triangle
    // it came from stays untouched.
    auto merged = *Parts::tri(true, true);
    dr::concat_geometry(merged, *Parts::tri(true, true));
    EXPECT_EQ(merged.positions.size(), 6u);
    // The appended indices are raised by the number of vertices already there. The second
    // triangle's 0, 1, 2 become 3, 4, 5; unshifted, they would draw the first triangle twice.
    EXPECT_EQ(merged.indices, (std::vector<uint32_t>{0, 1, 2, 3, 4, 5}));
    EXPECT_EQ(merged.normals.size(), 6u);
    EXPECT_EQ(merged.joints.size(), 6u);
    dr::concat_geometry(merged, *Parts::tri(false, false));
    // There are now nine positions but data for only six normals. A stream shorter than the
    // positions would not line up with them, so it is dropped whole, and the joints and weights go
    // the same way.
    EXPECT_TRUE(merged.normals.empty());
    EXPECT_TRUE(merged.joints.empty());
    EXPECT_TRUE(merged.weights.empty());
    // Once gone, a stream stays gone.
    dr::concat_geometry(merged, *Parts::tri(true, true));
    EXPECT_TRUE(merged.normals.empty());
    // Four triangles of three vertices make 12. The last one does bring normals, but those would
    // cover just three of the 12 vertices.
    EXPECT_EQ(merged.positions.size(), 12u);
}

TEST(DressMerge, CacheSharesFormsAndEmptiesPastItsBound) {
    Parts f;
    std::vector<dr::EntityPart> parts{f.part(0), f.part(0)};
    dr::MergedFormsCache cache;
    // The first call builds and stores the merged form and the second finds it, so mesh and
    // submesh are the same objects and the hit counter stands at one.
    const auto a = cache.forms(parts, {0, 1}, f.meshes);
    const auto b = cache.forms(parts, {0, 1}, f.meshes);
    EXPECT_EQ(a.mesh, b.mesh);
    EXPECT_EQ(a.submesh, b.submesh);
    EXPECT_EQ(a.submesh->positions.size(), 6u);
    ASSERT_TRUE(a.bounds);
    EXPECT_EQ(cache.hits, 1u);
    // A group of one is never stored.
    const auto one = cache.forms(parts, {1}, f.meshes);
    // For a single member the part's own mesh comes back, so nothing has to be built and the entry
    // count stays at one.
    EXPECT_EQ(one.mesh, parts[1].mesh);
    EXPECT_EQ(cache.entries.size(), 1u);
    // 1,024 distinct groups fill it; the 1,025th empties it before it is stored.
    std::vector<std::vector<dr::EntityPart>> models;
    // The outer vector keeps each pair alive while the cache fills, so their submeshes have
    // distinct addresses. With the entry from above, 1 + 1023 gives the 1024 checked below.
    for (int i = 0; i < 1023; ++i) models.push_back({f.part(0), f.part(0)});
    for (auto& m : models) cache.forms(m, {0, 1}, f.meshes);
    EXPECT_EQ(cache.entries.size(), 1024u);
    std::vector<dr::EntityPart> last{f.part(0), f.part(0)};
    cache.forms(last, {0, 1}, f.meshes);
    // The whole cache is cleared, not just its oldest entry, so the group that crossed the bound
    // is the one left.
    EXPECT_EQ(cache.entries.size(), 1u);
}

TEST(DressMerge, AFreedSubmeshNeverHitsAnotherModel) {
    Parts f;
    dr::MergedFormsCache cache;
    {
        // The parts are destroyed at the end of this block while the cache lives on with the entry
        // made for them.
        std::vector<dr::EntityPart> gone{f.part(0), f.part(0)};
        cache.forms(gone, {0, 1}, f.meshes);
    }
    // Whatever address the next submesh gets, the dead key cannot answer for it.
    for (int i = 0; i < 8; ++i) {
        // These parts also die at the end of each round, so the allocator may hand the same
        // addresses out again and again, which is the case under test.
        std::vector<dr::EntityPart> fresh{f.part(0), f.part(0)};
        const auto before = cache.hits;
        cache.forms(fresh, {0, 1}, f.meshes);
        // A hit here would give a new model the merged geometry of one that is gone.
        EXPECT_EQ(cache.hits, before);
    }
}

// ---- glows, the enchantment hash ---------------------------------------------------------------

TEST(DressGlow, TheHashSkipsAbsentFieldsAndWraps) {
    EXPECT_EQ(dr::enchant_hash({}), 0);
    EXPECT_EQ(dr::enchant_hash({5}), 5);
    // Each present value does h = h * 31 + value, which gives 157 here. Had the absent field
    // counted as a zero step, the result would be 5 * 961 + 2 = 4807.
    EXPECT_EQ(dr::enchant_hash({5, std::nullopt, 2}), 5 * 31 + 2);
    EXPECT_EQ(dr::enchant_hash({std::nullopt, 7}), 7);
    std::array<std::optional<uint32_t>, 7> big{};
    big.fill(0xFFFFFFFFu);
    // The expected value is worked out in unsigned numbers, where overflow is defined to wrap, and
    // is turned into a signed one at the end. It starts from the first of seven values, so six
    // steps remain.
    uint32_t h = 0xFFFFFFFFu;
    for (int i = 1; i < 7; ++i) h = h * 31u + 0xFFFFFFFFu;
    EXPECT_EQ(dr::enchant_hash(big), int32_t(h));
}

TEST(DressGlow, AttachmentPointsWalkABoundedChain) {
    quarnel_app::entities::display::DisplayModel m;
    m.pivots = {joint(glm::vec3(1, 0, 0), -1), joint(glm::vec3(0, 2, 0), 0)};
    // Each entry holds an offset, an id and a joint. Id 0 on joint 1 gives (0, 0, 3) + (0, 2, 0) +
    // (1, 0, 0) = (1, 2, 3); taking the second entry with that id would give a height of 9.
    m.attachments = {{glm::vec3(0, 0, 3), 0, 1}, {glm::vec3(0, 0, 9), 0, 1}, {glm::vec3(0), 1, 7}};
    // The first of two attachments with one id, plus the rest offsets up its joint chain.
    EXPECT_EQ(dr::attachment_point(m, 0), glm::vec3(1, 2, 3));
    EXPECT_FALSE(dr::attachment_point(m, 1));  // joint past the skeleton
    // No attachment carries id 4, which gives no point, not the model's origin.
    EXPECT_FALSE(dr::attachment_point(m, 4));
    // A parent loop is cut after one visit more than there are joints.
    m.pivots[0].parent = 1;
    // The looped chain yields no point at all. A partial sum would look like a valid place.
    EXPECT_FALSE(dr::attachment_point(m, 0));
}

// ---- the twist ---------------------------------------------------------------------------------

TEST(DressTwist, SplitCases) {
    // The gap is halved between two joints and each half is limited to 0.7853982 either way. A gap
    // of 2.0 gives halves of 1.0, which are cut; 0.5 gives 0.25 each. Mounted, the first share is
    // dropped and the second does not take it over: 1.0 gives 0 and 0.5.
    struct Case {
        float gap;
        bool mounted;
        float first, second;
    };
    for (const Case& c : {Case{2.0f, false, 0.7853982f, 0.7853982f}, Case{0.5f, false, 0.25f, 0.25f},
                          Case{1.0f, true, 0.0f, 0.5f}, Case{-3.0f, false, -0.7853982f, -0.7853982f},
                          Case{0.0f, false, 0.0f, 0.0f}}) {
        const auto [a, b] = dr::twist_split(c.gap, c.mounted);
        EXPECT_FLOAT_EQ(a, c.first) << c.gap;
        EXPECT_FLOAT_EQ(b, c.second) << c.gap;
    }
}

// Three joints stand in a line, each one unit above its parent. The pose needs an entity, but
// nothing here looks it up, so a default one will do.
quarnel_world::rig_anim::RigPose chain_pose() {
    using quarnel_assets::model::ModelJoint;
    std::vector<ModelJoint> joints{joint(glm::vec3(0), -1), joint(glm::vec3(0, 1, 0), 0), joint(glm::vec3(0, 1, 0), 1)};
    return quarnel_world::rig_anim::RigPose::make(engine::Entity{}, joints);
}

TEST(DressTwist, OneTwistWhateverTheFrames) {
    auto pose = chain_pose();
    dr::BodyTwist t;
    // The last number is the joint to turn, here 1 and 2. With a gap of 1.0 and no mount, each
    // should receive 0.5.
    t.joints[0] = {true, {}, {}, 1};
    t.joints[1] = {true, {}, {}, 2};
    t.yaw_gap = 1.0f;
    // True means that rotations were written. The checks below depend on that first write, hence
    // the assertion.
    ASSERT_TRUE(dr::apply_twist(t, pose, glm::quat(1, 0, 0, 0), false));
    const glm::quat once = pose.locals[2].rotation;
    EXPECT_NEAR(glm::angle(once), 0.5f, 1e-4f);
    // The pose is not evaluated again: the next frames write nothing and keep one twist.
    for (int i = 0; i < 3; ++i) EXPECT_FALSE(dr::apply_twist(t, pose, glm::quat(1, 0, 0, 0), false));
    // If the twist were added on each frame, the three extra calls would bring the angle to 0.5 +
    // 3 * 0.5 = 2.0.
    EXPECT_NEAR(glm::angle(pose.locals[2].rotation), 0.5f, 1e-4f);
}

TEST(DressTwist, AParentLoopDoesNotHang) {
    auto pose = chain_pose();
    // A corrupt skeleton whose parents point at each other: the walk stops after the joint count.
    pose.parents = {1, 0, 1};
    const glm::quat q = glm::angleAxis(0.1f, glm::vec3(0, 1, 0));
    for (auto& l : pose.locals) l.rotation = q;
    // Starting at joint 2 the parents run 1, 0, 1, 0 without reaching a root. What matters is that
    // the call returns; the exact rotation means nothing on such a skeleton, so it is only tested
    // for being a finite number.
    const glm::quat w = dr::joint_chain_rotation(pose, 2, q);
    EXPECT_TRUE(std::isfinite(w.w));
}

// ---- hands, sheathing --------------------------------------------------------------------------

TEST(DressHands, AttachmentTable) {
    struct Case {
        uint8_t hand, state, sheath;
        uint32_t inv;
        std::optional<uint16_t> want;
    };
    // State 0 hangs the item by its sheath type, and types 0 and 5 have no place. State 1 puts the
    // main hand on 1 and the off hand on 2, or on 0 for inventory type 14. Slot 2 is shown in
    // state 2 alone, on 2 for type 15 and on 1 for type 26.
    const Case cases[] = {
        {0, 1, 3, 13, 1},  {0, 0, 1, 13, 26}, {0, 0, 2, 17, 30},          {0, 0, 3, 13, 32},
        {0, 0, 4, 13, 28}, {0, 0, 0, 13, std::nullopt}, {0, 0, 5, 13, std::nullopt},
        {1, 1, 4, 14, 0},  {1, 0, 4, 14, 28}, {1, 1, 3, 13, 2},           {1, 0, 1, 13, 27},
        {2, 2, 0, 15, 2},  {2, 2, 0, 26, 1},  {2, 1, 0, 15, std::nullopt}, {2, 0, 0, 15, std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(dr::hand_attachment(c.hand, c.state, c.sheath, c.inv), c.want)
            << int(c.hand) << " " << int(c.state) << " " << int(c.sheath);
}

TEST(DressSheath, Plans) {
    quarnel_app::creature_anim::Wielded w;
    // The pairs are item class and subclass. The sheath types then choose the animation: 3 gives
    // 90 and 4 gives 89 in the plans below.
    w.main = {{2, 7}};
    w.off = {{4, 6}};
    w.sheath_main = 3;
    w.sheath_off = 4;
    w.ranged = {{2, 3}};
    w.ranged_inventory_type = 26;  // a gun: right-held
    w.sheath_ranged = 7;
    using P = dr::SheathPiece;
    // The last two arguments are the state left and the state entered. The plan has one entry per
    // arm, right first, and each piece names its slot, its direction and its animation.
    auto plan = dr::plan_ceremony(w, 0, 1);
    EXPECT_EQ(plan[0], (P{0, dr::kDraw, 90}));
    EXPECT_EQ(plan[1], (P{1, dr::kDraw, 89}));
    // Going from melee to ranged plans just the two put-aways, since both arms are busy with them.
    // The gun is not part of this plan.
    plan = dr::plan_ceremony(w, 1, 2);
    EXPECT_EQ(plan[0], (P{0, dr::kPutAway, 90}));
    EXPECT_EQ(plan[1], (P{1, dr::kPutAway, 89}));
    plan = dr::plan_ceremony(w, 0, 2);
    // Slot 2 sits in entry 0 because the gun is held on the right. The entry's position is the
    // arm, the piece's first number is the slot.
    EXPECT_EQ(plan[0], (P{2, dr::kDraw, 90}));
    EXPECT_FALSE(plan[1]);
    // A bow is left-held and is always put away with 89.
    w.ranged_inventory_type = 15;
    plan = dr::plan_ceremony(w, 2, 0);
    EXPECT_FALSE(plan[0]);
    // With inventory type 15 the same slot moves to the left arm's entry, so entry 0 stays empty.
    EXPECT_EQ(plan[1], (P{2, dr::kPutAway, 89}));
    // Disarmed with a weapon in the main hand and a shield in the off hand: only the shield moves.
    w.disarmed = true;
    plan = dr::plan_ceremony(w, 1, 0);
    EXPECT_FALSE(plan[0]);
    EXPECT_EQ(plan[1], (P{1, dr::kPutAway, 89}));
}

// ---- previews ----------------------------------------------------------------------------------

TEST(DressPreview, OutfitSlotsAndGhostTint) {
    // Each pair is a display and its inventory type. Both 20 and 5 dress slot 4, where the later
    // pair wins: 11 replaces 10.
    const std::vector<std::pair<uint32_t, uint32_t>> outfit{{10, 20}, {11, 5}, {12, 11}, {13, 12}, {14, 17}, {15, 23},
                                                            {16, 24}, {17, 16}, {18, 27}};
    const auto e = dr::outfit_equipment(outfit);
    EXPECT_EQ(e[4].first, 11u);  // the chest after the robe
    EXPECT_EQ(e[15].first, 14u);
    EXPECT_EQ(e[16].first, 15u);
    EXPECT_EQ(e[14].first, 17u);
    // Types 11 and 12 are left out of the result, so the slots 10 to 13 keep a zero display.
    for (size_t s : {10u, 11u, 12u, 13u}) EXPECT_EQ(e[s].first, 0u);
    // Floats of this size are one apart, so the literal is stored as 8421505, which is 0x808081.
    // Its three bytes, highest first, are 128, 128 and 129.
    EXPECT_EQ(dr::ghost_tint(8421504.6f), (std::array<uint8_t, 3>{128, 128, 129}));
    EXPECT_EQ(dr::ghost_tint(-5.0f), (std::array<uint8_t, 3>{0, 0, 0}));
    // Values above 0xFFFFFF are clamped to white. Keeping just the low three bytes would give 154,
    // 202, 0 here.
    EXPECT_EQ(dr::ghost_tint(1e9f), (std::array<uint8_t, 3>{255, 255, 255}));
    quarnel_formats::spell_visual::VisualKit kit;
    EXPECT_FALSE(dr::ghost_look(kit));
    // Type 1 supplies the tint through its first value. With no entry for the opacity, that stays
    // at 1.
    kit.procs[0] = quarnel_formats::spell_visual::CharProc{{8421504.6f, 0, 0, 0}, 1};
    EXPECT_EQ(dr::ghost_look(kit), (glue::GhostLook{1.0f, {128, 128, 129}}));
    kit.procs[2] = quarnel_formats::spell_visual::CharProc{{0.4f, 0, 0, 0}, 14};
    kit.procs[3] = quarnel_formats::spell_visual::CharProc{{99, 0, 0, 0}, 11};
    // Type 14 sets the opacity to 0.4 and the tint of the first entry is kept. Type 11 changes
    // nothing, and the empty entry between them does not end the search.
    EXPECT_EQ(dr::ghost_look(kit), (glue::GhostLook{0.4f, {128, 128, 129}}));
}

}  // namespace
}  // namespace dressing_rules_test

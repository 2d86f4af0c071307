#include "quarnel_app/game/entities/catalogs.hpp"

#include "engine/core/log.hpp"
#include "engine/ecs/world.hpp"
#include "quarnel_assets/world_assets.hpp"
#include "quarnel_formats/chain.hpp"

namespace quarnel_app::entities {

namespace {
const engine::log::Target kLog{"quarnel_app::entities"};
}

// Empty only when the catalog has no model for the id; the two values are passed on as they stand,
// zeros included.
std::optional<std::pair<uint32_t, uint32_t>> Creatures::blood_candidates(uint32_t id) const {
    const auto m = catalog.model(id);
    if (!m) return std::nullopt;
    return std::pair{m->blood_level, m->blood_id};
}

// The result borrows from the cache: parts, joints and animations point into the cached entry, so
// a Rig must not be kept past a change to or removal of that entry.
std::optional<Creatures::Rig> Creatures::display_rig(uint32_t id) const {
    auto it = displays.find(id);
    if (it == displays.end() || !it->second.usable()) return std::nullopt;
    const DisplayModel& d = it->second;
    Rig r;
    // A handle that holds no M2 model leaves the model field empty, while the parts are still
    // returned.
    if (const auto* m = d.handle.m2()) r.model = *m;
    r.parts = &*d.parts;
    // A display without joints gets no skeleton, even if it has clips. One with joints but no
    // clips gets a skeleton whose animations pointer is null.
    if (!d.pivots.empty())
        r.skeleton = Skeleton{d.pivots, d.inverse_bindposes, d.animations ? &*d.animations : nullptr};
    return r;
}

std::optional<portrait::framing::DisplayAnchors> Creatures::display_anchors(uint32_t id) const {
    auto it = displays.find(id);
    if (it == displays.end() || !it->second.usable()) return std::nullopt;
    const DisplayModel& d = it->second;
    const auto sample = [](const quarnel_assets::m2::ModelCamera& c) {
        // The values are matched to CameraSample by position, so their order must follow that
        // struct's fields.
        return portrait::framing::CameraSample{c.position, c.target, c.roll, c.fov, c.near_clip, c.far_clip};
    };
    portrait::framing::DisplayAnchors a;
    // Each camera is optional on its own; a missing one leaves its anchor empty without affecting
    // the other anchors.
    if (d.portrait_camera) a.portrait_camera = sample(*d.portrait_camera);
    if (d.second_camera) a.body_camera = sample(*d.second_camera);
    a.head = portrait::framing::head_anchor(d.pivots, d.head_joint, d.attachments);
    a.centre = d.body_center;
    // The first element of camera_pivot is taken as the height and the second as the width.
    a.height = d.camera_pivot[0];
    a.width = d.camera_pivot[1];
    return a;
}

engine::Mesh box_mesh(glm::vec3 h) {
    // Six faces, four corners each, so every face has its own normal.
    struct Face {
        glm::vec3 n, u, v;
    };
    // In each row u × v equals n, which makes the triangles below run counter-clockwise seen from
    // outside. A changed row must keep this, or its face turns inward.
    const Face faces[6] = {{{1, 0, 0}, {0, 0, -1}, {0, 1, 0}}, {{-1, 0, 0}, {0, 0, 1}, {0, 1, 0}},
                           {{0, 1, 0}, {1, 0, 0}, {0, 0, -1}}, {{0, -1, 0}, {1, 0, 0}, {0, 0, 1}},
                           {{0, 0, 1}, {1, 0, 0}, {0, 1, 0}},  {{0, 0, -1}, {-1, 0, 0}, {0, 1, 0}}};
    std::vector<glm::vec3> positions, normals;
    std::vector<glm::vec2> uvs;
    std::vector<uint32_t> indices;
    for (const Face& f : faces) {
        // Taken before the four corners are added, so it is the index of this face's first corner:
        // 0, 4, 8 and so on.
        const auto base = uint32_t(positions.size());
        for (auto [a, b] : {std::pair{-1.0f, -1.0f}, {1.0f, -1.0f}, {1.0f, 1.0f}, {-1.0f, 1.0f}}) {
            // For the first face with a and b both -1, n - u - v is (1, -1, 1); half extents {0.4,
            // 1, 0.4} bring it to (0.4, -1, 0.4).
            positions.push_back((f.n + a * f.u + b * f.v) * h);
            normals.push_back(f.n);
            // The second coordinate is flipped, so the edge at b = 1 gets 0 and the edge at b = -1
            // gets 1.
            uvs.emplace_back((a + 1) / 2, (1 - b) / 2);
        }
        // Two triangles share the diagonal from the first to the third corner; the second face
        // yields 4, 5, 6 and 4, 6, 7.
        indices.insert(indices.end(), {base, base + 1, base + 2, base, base + 2, base + 3});
    }
    engine::Mesh m;
    m.set_positions(positions);
    m.set_normals(normals);
    m.set_uvs(uvs);
    m.set_indices(std::move(indices));
    return m;
}

namespace {

template <class R>
void loaded(engine::World& w, R resource) {
    w.insert_resource(std::move(resource));
}

// The line and the error are joined with nothing between them, which is why the failure texts end
// in a colon and a space.
void unavailable(std::string_view line, const engine::Error& e) {
    engine::log::warn(kLog, "{}{}", line, e.to_string());
}

// One loader row: the resource goes in on success, one warning ending in the error's chain on
// failure, and the sequence always goes on.
template <class T, class Make>
void row(engine::World& w, engine::Result<T> r, std::string_view failure, Make&& make) {
    if (!r) {
        unavailable(failure, r.error());
        return;
    }
    // The value is moved out of the result, so make receives ownership and can move it on into a
    // resource.
    make(w, std::move(*r));
}

// The pair rule: both loaders run; the resource needs both; one warning carries the first
// table's error when it failed, else the second's.
template <class A, class B, class Make>
void pair_row(engine::World& w, engine::Result<A> a, engine::Result<B> b, std::string_view failure, Make&& make) {
    // Both results were computed as arguments before this test, so the second loader has run even
    // when the first failed. If both failed, only the first error is logged.
    if (!a) return unavailable(failure, a.error());
    if (!b) return unavailable(failure, b.error());
    make(w, std::move(*a), std::move(*b));
}

}  // namespace

// A new table needs a row here and a resource type to hold it. Some rows, such as the geosets, log
// nothing on success, so a quiet log does not mean that they failed.
void load_catalogs(engine::World& w, std::shared_ptr<const quarnel_formats::chain::Chain> chain) {
    namespace qf = quarnel_formats;
    // The reference stays valid for the whole function because the chain parameter holds a share
    // of the object.
    const qf::chain::Chain& c = *chain;
    row(w, qf::creatures::load_creature_catalog(c), "creature catalog unavailable, NPCs stay cubes: ",
        [](engine::World& w, qf::creatures::CreatureCatalog cat) {
            // The sizes are logged before the catalog is moved into its resource; after the move
            // they could no longer be relied on. The other logging rows keep the same order.
            engine::log::info(kLog, "creature catalog: {} display entries, {} character-model NPC appearances",
                              cat.displays.size(), cat.appearances.size());
            // The empty braces are the display cache, which starts with no entries, so every
            // creature lookup waits until one is added.
            loaded(w, Creatures{std::move(cat), {}});
        });
    row(w, qf::gameobjects::load_gameobject_catalog(c), "gameobject catalog unavailable, GameObjects stay cubes: ",
        [](engine::World& w, qf::gameobjects::GameObjectCatalog cat) {
            engine::log::info(kLog, "gameobject catalog: {} display entries", cat.models.size());
            loaded(w, GameObjects{std::move(cat), {}});
        });
    row(w, qf::lock::load_lock_catalog(c), "lock catalog unavailable, GameObjects treated as lockless: ",
        [](engine::World& w, qf::lock::LockCatalog cat) {
            engine::log::info(kLog, "lock catalog: {} locks", cat.size());
            loaded(w, Locks{std::move(cat)});
        });
    row(w, qf::lock_type::load_lock_type_catalog(c), "lock-type catalog unavailable, GO cursors fall back to Interact: ",
        [](engine::World& w, qf::lock_type::LockTypeCatalog cat) {
            engine::log::info(kLog, "lock-type catalog: {} cursor-bearing lock kinds", cat.cursor_count());
            loaded(w, LockTypes{std::move(cat)});
        });
    // The resource holds both tables together, so a reader that finds it never has to cope with
    // just one of them.
    pair_row(w, qf::pet_stats::load_pet_personalities(c), qf::pet_stats::load_pet_loyalty_names(c),
             "pet stat tables unavailable, happiness/loyalty stay blank: ",
             [](engine::World& w, qf::pet_stats::PetPersonalities p, qf::pet_stats::PetLoyaltyNames l) {
                 engine::log::info(kLog, "pet stat tables: {} personalities, {} loyalty levels", p.personalities.size(),
                                   l.names.size());
                 loaded(w, PetStatTables{std::move(p), std::move(l)});
             });
    pair_row(w, qf::creature_families::load_creature_families(c), qf::creature_families::load_pet_food_names(c),
             "pet family tables unavailable, the pet's level line stays blank: ",
             [](engine::World& w, qf::creature_families::CreatureFamilies f, qf::creature_families::PetFoodNames n) {
                 engine::log::info(kLog, "pet family tables: {} families, {} food types", f.families.size(),
                                   n.names.size());
                 loaded(w, PetFamilyTables{std::move(f), std::move(n)});
             });
    row(w, qf::characters::geosets::CharacterGeosets::load(c),
        "character geosets unavailable, players show every geoset: ",
        [](engine::World& w, qf::characters::geosets::CharacterGeosets g) { loaded(w, Characters{std::move(g)}); });
    row(w, qf::characters::sections::CharSections::load(c), "char sections unavailable, player bodies stay untextured: ",
        [&chain](engine::World& w, qf::characters::sections::CharSections s) {
            // Copying the shared pointer keeps the chain alive as long as this resource. Capturing
            // it by reference works because row calls the lambda before it returns.
            loaded(w, SkinSections{std::move(s), chain});
        });
    row(w, qf::characters::customization::CharCreateCatalog::load(c),
        "char-create catalog unavailable, the create screen is disabled: ",
        [](engine::World& w, qf::characters::customization::CharCreateCatalog cat) {
            loaded(w, CharCreate{std::move(cat)});
        });
    row(w, qf::items::load_item_display_catalog(c), "item displays unavailable, units hold nothing: ",
        [](engine::World& w, qf::items::ItemDisplayCatalog cat) {
            engine::log::info(kLog, "item display catalog: {} entries", cat.size());
            // The second member is the cache of built item models, empty at first like the one in
            // ItemGlows below.
            loaded(w, ItemDisplays{std::move(cat), {}});
        });
    row(w, qf::item_visuals::load_item_visual_catalog(c), "item visuals unavailable, weapons never glow: ",
        [](engine::World& w, qf::item_visuals::ItemVisualCatalog cat) {
            engine::log::info(kLog, "item visual catalog: {} glow rows", cat.size());
            loaded(w, ItemGlows{std::move(cat), {}});
        });
    row(w, qf::item_visuals::load_enchant_catalog(c), "enchants unavailable: no enchant glow, no enchant line: ",
        [](engine::World& w, qf::item_visuals::EnchantCatalog cat) {
            // The two counts differ in meaning: one is of named enchants, the other of those that
            // carry a visual.
            engine::log::info(kLog, "enchant catalog: {} named, {} carrying a glow", cat.named_count(),
                              cat.iter_visuals().size());
            loaded(w, Enchants{std::move(cat)});
        });
    row(w, qf::item_random_properties::load_random_property_catalog(c),
        "random properties unavailable: no item name suffix, no suffix line: ",
        [](engine::World& w, qf::item_random_properties::RandomPropertyCatalog cat) {
            engine::log::info(kLog, "random-property catalog: {} suffix rows", cat.size());
            loaded(w, RandomProperties{std::move(cat)});
        });
    row(w, qf::durability::load_durability_tables(c), "durability tables unavailable, repair costs show 0: ",
        [](engine::World& w, qf::durability::DurabilityTables t) { loaded(w, RepairTables{std::move(t)}); });
    row(w, qf::bank_bag_slot_prices::load_bank_bag_slot_prices(c),
        "bank bag slot prices unavailable, the purchase row shows 0: ",
        [](engine::World& w, qf::bank_bag_slot_prices::BankBagSlotPrices p) { loaded(w, BankPrices{std::move(p)}); });
    row(w, qf::stable_slot_prices::load_stable_slot_prices(c),
        "stable slot prices unavailable, the purchase row shows 0: ",
        [](engine::World& w, qf::stable_slot_prices::StableSlotPrices p) {
            // The unqualified name is this namespace's resource struct, which wraps the loaded
            // table of the same name.
            loaded(w, StableSlotPrices{std::move(p)});
        });
    row(w, qf::stationery::load_stationery_catalog(c), "stationery catalog unavailable, mail uses the default backdrop: ",
        [](engine::World& w, qf::stationery::StationeryCatalog cat) { loaded(w, Stationery{std::move(cat)}); });
    row(w, qf::packages::load_packages(c), "mail packages unavailable, GetNumPackages answers 0: ",
        [](engine::World& w, std::vector<qf::packages::PackageRow> rows) { loaded(w, Packages{std::move(rows)}); });
    row(w, qf::page_text_material::load_page_text_material_catalog(c),
        "page text materials unavailable, books read on parchment: ",
        [](engine::World& w, qf::page_text_material::PageTextMaterialCatalog cat) {
            loaded(w, PageMaterials{std::move(cat)});
        });
}

// Start-up must run this before units can be shown, since attach_entity_visuals does nothing
// without CubeAssets.
void setup_entities(engine::World& world) {
    // A headless run without the render plug-in still gets the stores the boxes live in.
    auto* meshes = &world.init_resource<engine::Assets<engine::Mesh>>();
    auto* materials = &world.init_resource<engine::Assets<engine::StandardMaterial>>();
    engine::StandardMaterial cyan, red;
    cyan.base_color = glm::vec4(0.1f, 0.85f, 0.9f, 1.0f);
    red.base_color = glm::vec4(0.9f, 0.25f, 0.2f, 1.0f);
    // The fields are filled by position as tall, slim, cyan, red. The half extents are repeated in
    // attach_entity_visuals for bounds and placement, so a change here must be made there too.
    world.insert_resource(CubeAssets{meshes->add(box_mesh({1.0f, 2.0f, 1.0f})), meshes->add(box_mesh({0.4f, 1.0f, 0.4f})),
                                     materials->add(cyan), materials->add(red)});
    const auto* assets = world.res<quarnel_assets::WorldAssets>();
    // Without mounted data the boxes are already in place and no catalog resource is added, so
    // units looked up by display id fall back to the box instead of waiting.
    if (!assets || !assets->chain) return;
    // The chain's reads are independent positioned reads, so no lock is held across the loaders.
    load_catalogs(world, assets->chain);
}

}  // namespace quarnel_app::entities

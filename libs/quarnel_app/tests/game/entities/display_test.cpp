// The entity display's cores: the start-up catalogs and their lines, the visuals chain, collision
// heights, the display constructors and builder on fake models and forms, corpses and bones, and
// the display selection over a counting builder.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <set>

#include "engine/anim/player.hpp"
#include "engine/app/app.hpp"
#include "engine/app/main_schedule.hpp"
#include "engine/assets/asset_app.hpp"
#include "engine/assets/server.hpp"
#include "engine/core/log.hpp"
#include "engine/ecs/schedule.hpp"
#include "engine/ecs/world.hpp"
#include "engine/render/mesh.hpp"
#include "engine/scene/hierarchy.hpp"
#include "quarnel_app/game/creature_anim/playback.hpp"
#include "quarnel_app/game/entities/catalogs.hpp"
#include "quarnel_app/game/entities/collision_height.hpp"
#include "quarnel_app/game/entities/attach.hpp"
#include "quarnel_app/game/entities/corpse.hpp"
#include "quarnel_app/game/entities/dest_fx.hpp"
#include "quarnel_app/game/entities/messages.hpp"
#include "quarnel_app/game/entities/missile.hpp"
#include "quarnel_app/game/entities/plugin.hpp"
#include "quarnel_app/game/entities/selection.hpp"
#include "quarnel_app/game/entities/skin_composite.hpp"
#include "quarnel_app/game/entities/spell_fx.hpp"
#include "quarnel_app/game/portrait/booths.hpp"
#include "quarnel_app/game/portrait/framing.hpp"
#include "quarnel_app/game/portrait/glue_booth.hpp"
#include "quarnel_app/tests/game/entities/entities_tables.hpp"
#include "quarnel_assets/blp.hpp"
#include "quarnel_assets/model/anims/anims.hpp"
#include "quarnel_assets/world_assets.hpp"
#include "quarnel_world/mesh_tag.hpp"
#include "quarnel_world/model_mat/parked.hpp"
#include "quarnel_world/placements/forms.hpp"
#include "quarnel_world/rig_anim/pose.hpp"
#include "quarnel_world/rig_palette.hpp"
#include "quarnel_world/terrain/art_scope.hpp"
#include "quarnel_world/terrain/state.hpp"
#include "tests/fixtures/log_lines.hpp"
#include "tests/fixtures/memory_chain.hpp"
#include "tests/fixtures/table_rows.hpp"

namespace game_entities_display_test_file {

namespace {

using quarnel_fixtures::log_lines_with;

namespace ent = quarnel_app::entities;
namespace disp = quarnel_app::entities::display;
namespace mm = quarnel_world::model_mat;
namespace qpl = quarnel_world::placements;
using quarnel_app::net::EntityKind;

// A model's animations of one playable clip: the animation id, its length in seconds and its node.
quarnel_assets::model::anims::ModelAnimations one_clip(uint16_t animation_id, float duration,
                                                          engine::AnimationNodeIndex node) {
    quarnel_assets::model::anims::AnimClip clip;
    clip.animation_id = animation_id;
    clip.duration = duration;
    clip.node = node;
    quarnel_assets::model::anims::ModelAnimations anims;
    anims.clips = {clip};
    anims.playable = {{0, 0}};
    return anims;
}
using quarnel_app::net::NetEntity;
using quarnel_app::net::ObjectStore;
using quarnel_protocol::messages::update_object::fields::ObjectFields;

// The asset a display's model handle names (M2 or WMO).
engine::UntypedAssetId model_asset(const disp::ModelHandle& h) {
    // The handle must name a model. With neither an M2 nor a WMO in it, the last line would
    // dereference null, so callers check for an empty handle first.
    if (const auto* m = h.m2()) return m->id().untyped();
    return h.wmo()->id().untyped();
}

// Matches both spellings of the level, and returns copies in the order they were logged, so the
// result outlives a later clearing of the log.
std::vector<std::string> warnings() {
    std::vector<std::string> out;
    for (auto& l : engine::log::recent())
        if (l.find("WARN") != std::string::npos || l.find("warn") != std::string::npos) out.push_back(l);
    return out;
}
// The deleter does nothing: the fixture keeps ownership, and the chain passed in has to outlive
// whatever holds the returned pointer.
std::shared_ptr<const quarnel_formats::chain::Chain> borrowed(quarnel_fixtures::MemoryChain& c) {
    return std::shared_ptr<const quarnel_formats::chain::Chain>(&c.chain(), [](auto*) {});
}

// The mesh and material stores that the box shapes are added to. They have to be in the world
// before the set-up calls below.
void add_stores(engine::World& w) {
    w.insert_resource(engine::Assets<engine::Mesh>{});
    w.insert_resource(engine::Assets<engine::StandardMaterial>{});
}

// ---- start-up catalogs ------------------------------------------------------------------------

TEST(EntitiesCatalogs, WithoutAnInstallationOnlyTheBoxExists) {
    // The recent log is shared by the whole process. Without clearing it, lines from an earlier
    // test would be counted by the check for warnings.
    engine::log::clear_recent();
    engine::World w;
    add_stores(w);
    ent::setup_entities(w);
    ASSERT_TRUE(w.has_resource<ent::CubeAssets>());
    const auto* cubes = w.res<ent::CubeAssets>();
    const auto* tall = w.res<engine::Assets<engine::Mesh>>()->get(cubes->tall.id());
    ASSERT_TRUE(tall);
    // These are half extents, so the tall box measures 2 by 4 by 2 and the slim one 0.8 by 2 by
    // 0.8.
    EXPECT_EQ(tall->compute_aabb()->half, glm::vec3(1, 2, 1));
    EXPECT_EQ(w.res<engine::Assets<engine::Mesh>>()->get(cubes->slim.id())->compute_aabb()->half, glm::vec3(0.4f, 1, 0.4f));
    EXPECT_EQ(w.res<engine::Assets<engine::StandardMaterial>>()->get(cubes->red.id())->base_color,
              glm::vec4(0.9f, 0.25f, 0.2f, 1));
    // A missing catalog shows as a missing resource, not as an empty one. Running without an
    // installation is an ordinary case, hence no warning either.
    for (bool present : {w.has_resource<ent::Creatures>(), w.has_resource<ent::GameObjects>(),
                         w.has_resource<ent::Locks>(), w.has_resource<ent::CharCreate>(),
                         w.has_resource<ent::PageMaterials>()})
        EXPECT_FALSE(present);
    EXPECT_TRUE(warnings().empty());
}

// With no table at all, each of the nineteen rows logs its own line, in order, and inserts nothing.
TEST(EntitiesCatalogs, EveryLoaderLogsItsLineInOrder) {
    // The order of this list is the order in which the loaders run. Each text ends in a colon and
    // a space because the loader's error is appended to it.
    const std::vector<std::string_view> expected = {
        "creature catalog unavailable, NPCs stay cubes: ",
        "gameobject catalog unavailable, GameObjects stay cubes: ",
        "lock catalog unavailable, GameObjects treated as lockless: ",
        "lock-type catalog unavailable, GO cursors fall back to Interact: ",
        "pet stat tables unavailable, happiness/loyalty stay blank: ",
        "pet family tables unavailable, the pet's level line stays blank: ",
        "character geosets unavailable, players show every geoset: ",
        "char sections unavailable, player bodies stay untextured: ",
        "char-create catalog unavailable, the create screen is disabled: ",
        "item displays unavailable, units hold nothing: ",
        "item visuals unavailable, weapons never glow: ",
        "enchants unavailable: no enchant glow, no enchant line: ",
        "random properties unavailable: no item name suffix, no suffix line: ",
        "durability tables unavailable, repair costs show 0: ",
        "bank bag slot prices unavailable, the purchase row shows 0: ",
        "stable slot prices unavailable, the purchase row shows 0: ",
        "stationery catalog unavailable, mail uses the default backdrop: ",
        "mail packages unavailable, GetNumPackages answers 0: ",
        "page text materials unavailable, books read on parchment: ",
    };
    auto chain = quarnel_fixtures::chain_without_tables();
    engine::log::clear_recent();
    engine::World w;
    add_stores(w);
    ent::load_catalogs(w, borrowed(chain));
    const auto lines = warnings();
    // The count is asserted first, since the loop indexes lines by the position in expected.
    ASSERT_EQ(lines.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) {
        const auto at = lines[i].find(expected[i]);
        ASSERT_NE(at, std::string::npos) << lines[i];
        // The line must be longer than the place where the expected text ends, so at least one
        // character of the error follows.
        EXPECT_GT(lines[i].size(), at + expected[i].size()) << "the error follows the colon: " << lines[i];
    }
    EXPECT_FALSE(w.has_resource<ent::Creatures>());
    EXPECT_FALSE(w.has_resource<ent::PetStatTables>());
}

// The creature catalog loads alone; the pair rows need both tables and carry the first failure.
TEST(EntitiesCatalogs, LoadedLinesAndThePairRule) {
    quarnel_fixtures::DbcWriter personality(19);
    personality.row({1, "Default", 0, 0, 0, 0, 0, 0, 0, 0, 100, 200, 300, 0.75f, 1.0f, 1.25f, -1.0f, 0.0f, 1.0f});
    // The creature tables are complete, while of the pet stat pair PetPersonality alone is
    // present. One table of a pair must not be enough to insert the resource.
    quarnel_fixtures::MemoryChain chain(
        {{"DBFilesClient\\CreatureModelData.dbc", entities_tables::model_data({{1, "Creature\\Wolf\\Wolf.mdx"}})},
         {"DBFilesClient\\CreatureDisplayInfo.dbc", entities_tables::display_info({{10, 1}, {11, 1}})},
         {"DBFilesClient\\PetPersonality.dbc", personality.bytes()}});
    engine::log::clear_recent();
    engine::World w;
    add_stores(w);
    ent::load_catalogs(w, borrowed(chain));
    EXPECT_TRUE(w.has_resource<ent::Creatures>());
    // The two entries are displays 10 and 11, which share model 1: displays are counted here, not
    // models.
    EXPECT_EQ(log_lines_with("creature catalog: 2 display entries, 0 character-model NPC appearances"), 1u);
    EXPECT_FALSE(w.has_resource<ent::PetStatTables>());
    EXPECT_EQ(log_lines_with("pet stat tables unavailable"), 1u);
    for (auto& l : engine::log::recent()) {
        if (l.find("pet stat tables unavailable") != std::string::npos) {
            // The error must name the table that is missing, PetLoyalty, and not the one that was
            // found.
            EXPECT_NE(l.find("PetLoyalty"), std::string::npos) << l;
        }
    }
    // Both missing: the first table's error.
    for (auto& l : engine::log::recent()) {
        if (l.find("pet family tables unavailable") != std::string::npos) {
            EXPECT_NE(l.find("CreatureFamily"), std::string::npos) << l;
        }
    }
    EXPECT_TRUE(w.has_resource<ent::GameObjects>() == false);
}

// The chain is the Part's table, step for step.
TEST(EntitiesChain, TwentyStepsInOrder) {
    // The chain is flattened into one string: members end in a comma, steps in a bar, and a tilde
    // before the bar marks a step whose members are chained. Moving a system, splitting a step or
    // changing that flag therefore alters the string. The last step is the one that carries the
    // mark.
    std::string flat;
    for (const auto& step : ent::visuals_chain()) {
        for (const auto& s : step.systems) flat += std::string(s.name) + ",";
        flat += step.chained ? "~|" : "|";
    }
    EXPECT_EQ(flat,
              "resolve_equipment,resolve_corpse_equipment,|resolve_spell_fx,|move_missiles,|spawn_missiles,|"
              "arm_ground_effects,spawn_ground_bursts,tick_shard_emitters,|update_display_models,|build_glue_preview,|"
              "build_glue_pet,|build_dressup_preview,|attach_entity_visuals,|resolve_wmo_gameobject_props,|"
              "spawn_wmo_gameobject_props,|attach_held_items,|attach_item_glows,attach_spell_fx,|"
              "attach_missile_models,attach_ground_fx_models,tend_world_plants,|tick_fx_tint,|"
              "fire_fx_anim_events,advance_fx_anim,|redress_player_looks,pose_corpses,|reseat_mounts,|"
              "refresh_live_display,tick_scale_ease,heal_rig_starved,~|");
}

// The table's members are plain function pointers and can't capture a local list, so the systems
// write to this shared one. It outlives a test, which is why it is cleared before the schedule
// runs.
std::vector<std::string>& visuals_runs() {
    static std::vector<std::string> runs;
    return runs;
}
// The letter is a template parameter so that each instance is a function of its own, fit for the
// table, and leaves its own mark in the list.
template <char Id>
engine::SystemConfigs noting_member(std::string name) {
    return engine::system(std::move(name), [] { visuals_runs().push_back(std::string(1, Id)); });
}

// A member listed without its system is refused at set-up under its name, and the members around it
// still run in their order; the real chain sets up without a refusal.
TEST(EntitiesChain, AMemberWithoutItsSystemIsASetUpError) {
    // The faulty member shares a step with a good one and another step follows, so the test sees
    // that neither its neighbour nor the later step is lost with it.
    const std::vector<ent::VisualsStep> table = {
        {{{"first", &noting_member<'a'>}, {"lost", nullptr}}},
        {{{"second", &noting_member<'b'>}}},
    };
    engine::World w;
    std::vector<std::string> errors;
    // The handler is installed before the sequence is built, so that a refusal is caught whether
    // it is raised on building or on running.
    w.set_error_handler([&](const engine::Error& e, const engine::ErrorContext& c) { errors.push_back(c.describe(e)); });
    engine::Schedule s(engine::Update);
    s.add_systems(ent::visuals_sequence(w, table));
    visuals_runs().clear();
    s.run(w);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find("set-up `quarnel_app::entities::lost`"), std::string::npos) << errors[0];
    // The mark of the first step comes before that of the second, so the order between steps holds
    // across the refused member.
    EXPECT_EQ(visuals_runs(), (std::vector<std::string>{"a", "b"}));

    // The list is emptied so that the check speaks for the real chain alone. That chain is built
    // but not run, as its systems would need far more resources than this world has.
    errors.clear();
    engine::Schedule real(engine::Update);
    real.add_systems(ent::visuals_sequence(w, ent::visuals_chain()));
    EXPECT_TRUE(errors.empty()) << errors.front();
}

TEST(EntitiesPlugin, KeepsAnEffectCacheAlreadyThere) {
    engine::App app;
    // The cache is filled before the plugin is added. If the plugin inserted its resource without
    // looking, the entry would be gone and the count would be 0.
    ent::SpellFx fx;
    fx.models["x"] = disp::no_model();
    app.world().insert_resource(std::move(fx));
    app.add_plugin(ent::EntitiesPlugin{});
    EXPECT_EQ(app.world().res<ent::SpellFx>()->models.size(), 1u);
    // These are checked right after the plugin is added, without an update, so they have to come
    // from the set-up itself and not from a system's first run.
    EXPECT_TRUE(app.world().has_resource<ent::skin_composite::SkinComposites>());
    EXPECT_TRUE(app.world().has_resource<ent::corpse::BonesModels>());
    EXPECT_TRUE(app.world().has_resource<ent::spell_fx::FxTintAnims>());
    EXPECT_TRUE(app.world().has_resource<ent::missile::PendingMissiles>());
    EXPECT_TRUE(app.world().has_resource<engine::Messages<ent::missile::MissileSound>>());
    EXPECT_TRUE(app.world().has_resource<engine::Messages<ent::missile::MissileMiss>>());
    EXPECT_TRUE(app.world().has_resource<engine::Messages<ent::dest_fx::GroundBurst>>());
    EXPECT_TRUE(app.world().has_resource<engine::Messages<ent::DisplaySwapped>>());
}

// ---- collision heights ------------------------------------------------------------------------

TEST(EntitiesCollisionHeight, HeightsFromTheCatalog) {
    // The height is the model's collision height times the larger of the unit's scale and the
    // display's scale. Where no usable height is found, 2.0277777 takes its place, multiplied by
    // the unit's scale.
    quarnel_formats::creatures::CreatureCatalog cat;
    const float nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();
    auto model = [&](uint32_t id, float height) {
        quarnel_formats::creatures::ModelRow m;
        m.model_name = "m";
        m.collision_height = height;
        cat.models[id] = m;
    };
    auto display = [&](uint32_t id, uint32_t model_id, float scale) {
        quarnel_formats::creatures::DisplayRow d;
        d.model_id = model_id;
        d.creature_model_scale = scale;
        cat.displays[id] = d;
    };
    // Displays 10, 12, 15 and 16 share the good model 1 and differ in scale. Displays 11, 13 and
    // 14 point to models with a height of 0, NaN and infinity, so each bad input is tried on its
    // own.
    model(1, 3.0f), model(2, 0.0f), model(3, nan), model(4, inf);
    display(10, 1, 1.0f), display(11, 2, 0.25f), display(12, 1, 1.2f), display(13, 3, 1.0f), display(14, 4, 1.0f),
        display(15, 1, nan), display(16, 1, inf);
    struct Case {
        const char* what;
        bool with_catalog;
        std::optional<uint32_t> id;
        float scale, expect;
    };
    // Worked examples: display 12 has scale 1.2 against the unit's 0.5, so the height is 1.2 * 3 =
    // 3.6. Display 15 has a NaN scale, which drops out of the comparison, so 0.5 * 3 = 1.5 is
    // left.
    const Case cases[] = {
        {"no catalog", false, 10, 1.0f, 2.0277777f},
        {"unknown id", true, 99, 1.0f, 2.0277777f},
        {"no id", true, std::nullopt, 2.0f, 2 * 2.0277777f},
        {"model height", true, 10, 1.0f, 3.0f},
        {"height 0 falls back", true, 11, 0.5f, 0.5f * 2.0277777f},
        {"the larger scale", true, 12, 0.5f, 1.2f * 3.0f},
        {"NaN height ignored", true, 13, 1.0f, 2.0277777f},
        {"inf height ignored", true, 14, 1.0f, 2.0277777f},
        {"NaN display scale ignored", true, 15, 0.5f, 0.5f * 3.0f},
        {"inf display scale ignored", true, 16, 0.5f, 0.5f * 3.0f},
    };
    for (const Case& c : cases)
        EXPECT_FLOAT_EQ(ent::collision_height::collision_height_for(c.with_catalog ? &cat : nullptr, c.id, c.scale),
                        c.expect)
            << c.what;
    // A scale of 0 still gives a height above 0. The expected value is about 2.0277777 times the
    // smallest normal float, 1.18e-38, which makes roughly 2.4e-38.
    const float zero = ent::collision_height::collision_height_for(nullptr, std::nullopt, 0.0f);
    EXPECT_GT(zero, 0.0f);
    EXPECT_NEAR(zero, 2.4e-38f, 0.1e-38f);
    // The scale comes from the caller and may be anything. Whatever it is, the result must be a
    // finite height above 0.
    for (float s : {nan, inf, -inf, -5.0f}) {
        const float h = ent::collision_height::collision_height_for(&cat, 10, s);
        EXPECT_TRUE(std::isfinite(h) && h > 0) << s;
    }
}

// Field 132 is judged as a signed number: 0x7FFFFFFF is the largest value that counts, while
// 0x80000001 and 0xFFFFFFFF are negative and give way to the fallback, just like 0 and a field
// that was not sent.
TEST(EntitiesCollisionHeight, NativeDisplayOnlyAboveZeroAsASignedNumber) {
    struct Case {
        const char* what;
        std::optional<uint32_t> native;  // none: the field is not sent
        std::optional<uint32_t> fallback;
        std::optional<uint32_t> expect;
    };
    const std::vector<Case> cases = {
        {"a native display", 55u, 7u, 55u},
        {"the largest positive id", 0x7FFFFFFFu, 500u, 0x7FFFFFFFu},
        {"zero", 0u, 7u, 7u},
        {"the sign bit with a low id", 0x80000001u, 500u, 500u},
        {"minus one", 0xFFFFFFFFu, 500u, 500u},
        {"not sent", std::nullopt, 7u, 7u},
        {"no fallback either", 0x80000000u, std::nullopt, std::nullopt},
    };
    for (const Case& c : cases) {
        const ObjectFields f = c.native ? ObjectFields::from_pairs({{132, *c.native}}) : ObjectFields::from_pairs({});
        EXPECT_EQ(ent::collision_height::prism_display_id(&f, c.fallback), c.expect) << c.what;
    }
    // A unit without any fields is treated like one that did not send the display.
    EXPECT_EQ(ent::collision_height::prism_display_id(nullptr, 7u), std::optional<uint32_t>(7));
}

// ---- display constructors and builder ---------------------------------------------------------

struct Server {
    // The order of the members matters: they are initialised as declared, and init needs a
    // finished world. The reference then points into the world's own resource, so that resource
    // must not be replaced while the fixture lives.
    engine::World world;
    engine::AssetServer& server = init(world);
    static engine::AssetServer& init(engine::World& w) {
        w.insert_resource(engine::AssetServer{});
        engine::init_asset<disp::M2Model>(w);
        engine::init_asset<disp::WmoModel>(w);
        engine::init_asset<engine::Image>(w);
        return *w.res_mut<engine::AssetServer>();
    }
    Server() {
        server.register_loader(quarnel_assets::m2::M2ModelLoader{});
        server.register_loader(quarnel_assets::wmo::WmoModelLoader{});
        server.register_loader(quarnel_assets::blp::BlpImageLoader{});
    }
    // An asset the server has no path for gives an empty string. The display must hold a model
    // handle, as model_asset requires.
    std::string path(const disp::DisplayModel& d) { return server.path_of(model_asset(d.handle)).value_or(""); }
};

TEST(EntitiesDisplay, Constructors) {
    // The folder is everything before the last separator, and both kinds of slash count. A bare
    // file name has the empty folder.
    EXPECT_EQ(disp::model_folder("Creature\\Wolf\\Wolf.mdx"), "Creature\\Wolf");
    EXPECT_EQ(disp::model_folder("Creature/Wolf.mdx"), "Creature");
    EXPECT_EQ(disp::model_folder("Wolf.mdx"), "");
    // The first folder is compared without regard to case, but the separator has to be a
    // backslash; the forward slash is refused.
    for (auto [path, yes] : {std::pair{"Character\\Orc\\Male\\OrcMale.mdx", true}, {"CHARACTER\\x.mdx", true},
                             {"character\\x.mdx", true}, {"character/x.mdx", false}, {"Creature\\x.mdx", false}})
        EXPECT_EQ(disp::is_character_path(path), yes) << path;

    quarnel_formats::creatures::CreatureCatalog cat;
    quarnel_formats::creatures::ModelRow m;
    m.model_name = "Creature\\Wolf\\Wolf.mdx";
    cat.models[1] = m;
    m.model_name = "Creature\\Flat\\Flat.mdx";
    // The row is reused after being copied into the catalog, so model 2 differs in name and scale.
    // A model scale of 0 means that display 11 gets no model at all, as if it were unknown.
    m.model_scale = 0.0f;
    cat.models[2] = m;
    quarnel_formats::creatures::DisplayRow d;
    d.model_id = 1;
    d.textures[1] = "WolfGrey";
    cat.displays[10] = d;
    d.model_id = 2;
    cat.displays[11] = d;
    Server s;
    const auto wolf = disp::new_creature_display(cat, 10, s.server);
    ASSERT_TRUE(wolf.handle.m2());
    // The catalog's name is turned into an asset path: lower case, forward slashes, and the .mdx
    // ending becomes .m2. The folder below keeps the catalog's spelling.
    EXPECT_EQ(s.path(wolf), "mpq://creature/wolf/wolf.m2");
    EXPECT_EQ(wolf.folder, "Creature\\Wolf");
    EXPECT_EQ(wolf.skins[1], std::optional<std::string>("WolfGrey"));
    EXPECT_TRUE(wolf.pending());
    for (uint32_t id : {11u, 99u}) {
        const auto none = disp::new_creature_display(cat, id, s.server);
        EXPECT_TRUE(none.handle.none()) << id;
        // Set but empty parts tell the selection that there is nothing left to do. Left unset, the
        // display would be tried again every frame.
        EXPECT_TRUE(none.parts && none.parts->empty()) << "finished and empty, not unbuilt: " << id;
    }

    quarnel_formats::gameobjects::GameObjectCatalog go;
    // The last ending decides the kind of model, whatever its case: Boat.WMO is a building, while
    // Sail.wmo.m2 is an M2 in spite of the .wmo in the middle.
    go.models[1] = "World\\Boat\\Boat.WMO";
    go.models[2] = "World\\Boat\\Sail.wmo.m2";
    const auto boat = disp::new_gameobject_display(go, 1, s.server);
    ASSERT_TRUE(boat.handle.wmo());
    EXPECT_EQ(s.path(boat), "mpq://world/boat/boat.wmo");
    const auto sail = disp::new_gameobject_display(go, 2, s.server);
    ASSERT_TRUE(sail.handle.m2());
    EXPECT_TRUE(disp::new_gameobject_display(go, 3, s.server).parts->empty());
    EXPECT_FALSE(disp::empty_shell().welds_billboard());
}

// A single triangle with its normals and texture coordinates, enough for a mesh to be built. The
// pointer is to a mutable submesh, so a test can still change it after a batch has taken a share
// of it.
std::shared_ptr<quarnel_m2::models::types::RenderSubmesh> quad_submesh() {
    auto r = std::make_shared<quarnel_m2::models::types::RenderSubmesh>();
    r->positions = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
    r->normals = {{0, 0, 1}, {0, 0, 1}, {0, 0, 1}};
    r->uvs = {{0, 0}, {1, 0}, {0, 1}};
    r->indices = {0, 1, 2};
    return r;
}

// What build_parts needs, with forms that a test can fill in by hand. The order of the members
// matters: the asset references need the server's world, and the placeholder needs the mesh store.
struct Builder {
    Server s;
    engine::Assets<disp::M2Model>& m2s = *s.world.res_mut<engine::Assets<disp::M2Model>>();
    engine::Assets<disp::WmoModel>& wmos = *s.world.res_mut<engine::Assets<disp::WmoModel>>();
    engine::Assets<engine::Mesh> meshes;
    engine::Assets<engine::Image> images;
    quarnel_world::placements::ModelForms forms;
    mm::ModelMaterials cache;
    mm::MaterialStore store;
    engine::Handle<engine::Mesh> placeholder = meshes.add(engine::Mesh{});
    // The parked materials live outside the fixture. Resetting them at both ends keeps tests from
    // seeing what another one left behind.
    Builder() { mm::parked::reset_for_tests(); }
    ~Builder() { mm::parked::reset_for_tests(); }
    // The context works on the fixture's own stores, so it must not outlive it. With light false
    // the materials get no light binding, which is the state in which a build has to be refused.
    disp::BuildContext ctx(bool light = true) {
        return disp::BuildContext{m2s, wmos, forms, s.server,
                                  mm::M2BatchMaterials(cache, store, light ? std::optional(mm::LightBinding{1}) : std::nullopt),
                                  nullptr, placeholder};
    }
    // A model of `batches` batches whose forms cover `statics` and `skinned` of them.
    disp::DisplayModel model(size_t batches, size_t statics, size_t skinned, disp::M2Model m = {}) {
        // The batches are appended to those that m already has. A caller with batches of its own
        // passes 0 here and still states how many forms to make.
        for (size_t i = 0; i < batches; ++i) {
            quarnel_assets::model::ModelSubmesh b;
            b.submesh = quad_submesh();
            m.submeshes.push_back(b);
        }
        auto h = m2s.add(std::move(m));
        // The first part of the key tells the kinds of model apart: 0 for an M2, and 1 for a
        // building, as the building test below uses it.
        auto& e = forms.entries[{0, h.id().untyped()}];
        // Marked as built whatever the slices hold, so the build goes ahead even when there are
        // fewer forms than batches.
        e.wanted = e.built = qpl::kStaticForm | qpl::kSkinnedForm;
        for (size_t i = 0; i < statics; ++i)
            e.static_forms.push_back({meshes.add(engine::Mesh{}), engine::Aabb{glm::vec3(float(i)), glm::vec3(1)}});
        for (size_t i = 0; i < skinned; ++i) e.skinned_forms.push_back(meshes.add(engine::Mesh{}));
        disp::DisplayModel d;
        d.handle.h = h;
        return d;
    }
};

TEST(EntitiesDisplay, BuildWaitsForTheLightBufferAndCoversShortSlices) {
    Builder b;
    // Three batches, one static form, two skinned ones. Batch 0 therefore has both, batch 1 lacks
    // the static one and batch 2 lacks both.
    auto d = b.model(3, 1, 2);
    auto dark = b.ctx(false);
    EXPECT_FALSE(disp::build_parts(d, dark, false));
    EXPECT_TRUE(d.pending()) << "untouched without the light buffer";
    auto ctx = b.ctx();
    ASSERT_TRUE(disp::build_parts(d, ctx, false));
    ASSERT_EQ(d.parts->size(), 3u);
    const auto& p = *d.parts;
    EXPECT_TRUE(p[0].bounds);
    EXPECT_NE(p[0].mesh, b.placeholder);
    // A batch past the end of the static forms draws the placeholder and has no bounds. Its
    // skinned mesh is looked up separately and may still be there, as it is for batch 1.
    EXPECT_EQ(p[1].mesh, b.placeholder);
    EXPECT_FALSE(p[1].bounds);
    EXPECT_TRUE(p[1].skinned_mesh);
    EXPECT_FALSE(p[2].skinned_mesh);
    EXPECT_TRUE(d.usable());
    EXPECT_FALSE(d.welds_billboard());

    // Forms not built yet: the display waits (and the request stays registered).
    disp::DisplayModel waiting;
    // This model has no batches at all, yet it waits too: what counts is whether its forms were
    // made, not whether there is anything to draw.
    waiting.handle.h = b.m2s.add(disp::M2Model{});
    EXPECT_FALSE(disp::build_parts(waiting, ctx, false));
    EXPECT_TRUE(waiting.pending());
    // One entry was made by hand for the first model, the second by the refused build. The request
    // must survive the refusal, or nobody would build the forms.
    EXPECT_EQ(b.forms.entries.size(), 2u);
}

// Each part carries its batch's additive flag, blend mode and two-sidedness (the alternate skin set)
// from the model's own batch, so the merging and the character skin sets see them.
TEST(EntitiesDisplay, PartsCarryTheirBatchsKeyBytes) {
    Builder b;
    struct Case {
        uint8_t additive, blend, two_sided;
    } cases[] = {{0, 0, 0}, {0, 1, 1}, {1, 3, 0}, {1, 4, 1}};
    disp::M2Model m;
    for (const Case& c : cases) {
        quarnel_assets::model::ModelSubmesh s;
        s.submesh = quad_submesh();
        s.flags.additive = c.additive;
        s.flags.blend_mode = c.blend;
        s.flags.two_sided = c.two_sided;
        m.submeshes.push_back(s);
    }
    // No batches are added to the four in m, and no skinned forms are given: the key bytes have to
    // arrive without them.
    auto d = b.model(0, 4, 0, std::move(m));
    auto ctx = b.ctx();
    ASSERT_TRUE(disp::build_parts(d, ctx, false));
    ASSERT_EQ(d.parts->size(), std::size(cases));
    for (size_t i = 0; i < std::size(cases); ++i)
        EXPECT_EQ((*d.parts)[i].batch_attrs,
                  (std::array<uint8_t, 3>{cases[i].additive, cases[i].blend, cases[i].two_sided}))
            << "batch " << i;
}

// A building's batches: steady materials, no skinned meshes, role 255; its collider when asked.
TEST(EntitiesDisplay, BuildsABuilding) {
    Builder b;
    disp::WmoModel wmo;
    for (int i = 0; i < 2; ++i) {
        // The batches differ in two-sidedness alone. Both are flagged as additive, so the zero
        // expected further down shows that the flag is dropped for buildings and was not simply
        // unset.
        quarnel_assets::model::ModelSubmesh s;
        s.submesh = quad_submesh();
        s.flags.wmo_batch_class = 1;
        s.flags.additive = 1;
        s.flags.two_sided = uint8_t(i);
        s.slot_a = 9;
        wmo.submeshes.push_back(s);
    }
    wmo.collision = quarnel_formats::models::collision::CollisionMesh{{{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {0, 1, 2}};
    auto h = b.wmos.add(std::move(wmo));
    disp::DisplayModel d;
    d.handle.h = h;
    auto ctx = b.ctx();
    // The first attempt fails but leaves a request under the building's key. Reading it with at()
    // just below would throw if it had not been made.
    EXPECT_FALSE(disp::build_parts(d, ctx, true)) << "its forms are asked for first";
    auto& e = b.forms.entries.at({1, h.id().untyped()});
    EXPECT_EQ(e.wanted, qpl::kStaticForm) << "a building wants its static form only";
    // The forms are completed by hand. There is one static mesh for two batches, so the second
    // batch has to take the placeholder.
    e.built = qpl::kStaticForm;
    e.static_forms.push_back({b.meshes.add(engine::Mesh{}), std::nullopt});
    ASSERT_TRUE(disp::build_parts(d, ctx, true));
    ASSERT_EQ(d.parts->size(), 2u);
    for (const auto& p : *d.parts) {
        EXPECT_EQ(p.texture_role, 255);
        EXPECT_FALSE(p.skinned_mesh);
        EXPECT_EQ(p.batch_attrs[0], 0) << "a building's batch keys no additive byte";
        for (const auto& v : p.variants) EXPECT_FALSE(v);
    }
    EXPECT_EQ((*d.parts)[0].batch_attrs[2], 0);
    EXPECT_EQ((*d.parts)[1].batch_attrs[2], 1) << "the two-sided batch";
    EXPECT_EQ((*d.parts)[1].mesh, b.placeholder);
    EXPECT_TRUE(d.collider);
    EXPECT_EQ(d.tilt_flags, 0);
}

// A unit's display and a doodad of the same model draw the same meshes from the shared forms, built
// once; a batch whose mesh is refused draws the placeholder without holding the model back.
TEST(EntitiesDisplay, AUnitAndADoodadOfOneModelShareItsMeshes) {
    Builder b;
    // Meshes and forms live in the world here and not in the fixture, because the system that
    // builds the forms finds them there.
    auto& meshes = engine::init_asset<engine::Mesh>(b.s.world);
    auto& forms = b.s.world.init_resource<qpl::ModelForms>();
    disp::M2Model m;
    for (int i = 0; i < 3; ++i) {
        quarnel_assets::model::ModelSubmesh s;
        if (i != 1) s.submesh = quad_submesh();  // batch 1 has no mesh to build
        m.submeshes.push_back(s);
    }
    auto h = b.m2s.add(std::move(m));
    const qpl::ModelKey key{0, h.id().untyped()};
    disp::BuildContext ctx{b.m2s, b.wmos, forms, b.s.server,
                           mm::M2BatchMaterials(b.cache, b.store, std::optional(mm::LightBinding{1})), nullptr,
                           b.placeholder};
    // Two displays hold the same model handle, so they lead to the same key in the shared forms.
    disp::DisplayModel unit, other;
    unit.handle.h = h;
    other.handle.h = h;
    // The failed build registers what a unit wants, the static and the skinned form. The doodad's
    // request then joins the same entry instead of opening a second one.
    EXPECT_FALSE(disp::build_parts(unit, ctx, false));
    EXPECT_FALSE(forms.require(key, qpl::kStaticForm, 5)) << "the doodad asks for the same entry";
    qpl::furnish_model_forms(b.s.world);
    const size_t built = meshes.len();
    // Batches 0 and 2 can be built, in two forms each, which makes 2 * 2 = 4 meshes. Batch 1 adds
    // none.
    EXPECT_EQ(built, 4u) << "one static and one skinned mesh per buildable batch";

    ASSERT_TRUE(disp::build_parts(unit, ctx, false));
    ASSERT_TRUE(disp::build_parts(other, ctx, false));
    ASSERT_TRUE(forms.require(key, qpl::kStaticForm, 5));
    const auto* statics = forms.static_meshes(key);
    ASSERT_TRUE(statics);
    ASSERT_EQ(unit.parts->size(), 3u);
    // Batch 1 is left out here and checked on its own further down. For the others, equal handles
    // prove that the mesh itself is shared and not a copy of it.
    for (size_t i : {0u, 2u}) {
        EXPECT_EQ((*unit.parts)[i].mesh, (*statics)[i].mesh) << i;
        EXPECT_EQ((*other.parts)[i].mesh, (*statics)[i].mesh) << i;
        EXPECT_TRUE((*unit.parts)[i].bounds) << i;
    }
    const auto& refused = (*unit.parts)[1];
    EXPECT_EQ(refused.mesh, b.placeholder);
    // The refused batch also has the placeholder as its skinned mesh. Forms keep their batch's
    // position, so a failure in the middle does not shift batch 2.
    EXPECT_EQ(refused.skinned_mesh, std::optional(b.placeholder));
    EXPECT_FALSE(refused.bounds);
    EXPECT_EQ(meshes.len(), built) << "the second display built nothing";
}

// The search goes by the batch's role. An object-texture batch takes the given texture or none;
// otherwise the batch's own texture wins; after that creature_skin is the index into the display's
// three skins.
TEST(EntitiesDisplay, SkinsByTextureRoleAndSlot) {
    Server s;
    quarnel_assets::model::ModelSubmesh own;
    own.submesh = quad_submesh();
    own.texture = engine::Handle<engine::Image>{};
    own.texture = s.server.load<engine::Image>("mpq://own.blp");
    const std::array<std::optional<std::string>, 3> skins{std::nullopt, "WolfGrey", std::nullopt};
    auto object = own;
    object.flags.character_texture_slot = 2;
    EXPECT_FALSE(disp::resolve_skin(object, "Creature\\Wolf", skins, std::nullopt, s.server))
        << "an object-texture batch without an object texture has none, even with its own";
    // The texture is a bare name. It is joined to the model's folder and given the .blp ending
    // before it is loaded.
    EXPECT_EQ(s.server.path_of(disp::resolve_skin(object, "Creature\\Wolf", skins, "Cape", s.server)->id().untyped()),
              std::optional<std::string>("mpq://creature/wolf/cape.blp"));
    EXPECT_EQ(disp::resolve_skin(own, "F", skins, std::nullopt, s.server), own.texture);
    quarnel_assets::model::ModelSubmesh slot;
    auto r = quad_submesh();
    r->creature_skin = 1;
    slot.submesh = r;
    EXPECT_EQ(s.server.path_of(disp::resolve_skin(slot, "Creature\\Wolf", skins, std::nullopt, s.server)->id().untyped()),
              std::optional<std::string>("mpq://creature/wolf/wolfgrey.blp"));
    // The batch shares this submesh, so the change reaches it without building a new one. Index 0
    // names an empty skin, which gives no texture.
    r->creature_skin = 0;
    EXPECT_FALSE(disp::resolve_skin(slot, "F", skins, std::nullopt, s.server));
}

// A lane is the batch's index plus one, so lane 0 goes to no batch. From index 65534 on, batches
// share lane 65535; wrapping round in 16 bits would send the later ones back to the low lanes.
TEST(EntitiesDisplay, LanesStopAt65535) {
    EXPECT_EQ(disp::batch_lane(0), 1);
    EXPECT_EQ(disp::batch_lane(65533), 65534);
    EXPECT_EQ(disp::batch_lane(65534), 65535);
    EXPECT_EQ(disp::batch_lane(69999), 65535);
}

TEST(EntitiesDisplay, CollidersFromTheCollisionMesh) {
    // Two indices don't make a triangle, so there is no collider. An empty one would be something
    // to carry along without any use.
    quarnel_formats::models::collision::CollisionMesh two{{{1, 2, 3}, {4, 5, 6}}, {0, 1}};
    EXPECT_FALSE(disp::model_local_collider(two, "t"));
    // Seven indices hold two whole triangles; the odd one at the end is dropped.
    quarnel_formats::models::collision::CollisionMesh seven{{{1, 2, 3}, {4, 5, 6}, {7, 8, 9}}, {0, 1, 2, 2, 1, 0, 1}};
    auto c = disp::model_local_collider(seven, "t");
    ASSERT_TRUE(c);
    EXPECT_EQ(c->triangles.size(), 2u);
    // The axes are turned on the way into the world's frame: (x, y, z) becomes (-y, z, -x), so (1,
    // 2, 3) ends up as (-2, 3, -1).
    EXPECT_EQ(c->vertices[0], glm::vec3(-2, 3, -1));
    engine::log::clear_recent();
    // With three vertices the highest valid index is 2. One index beyond it rejects the whole
    // collider, and the log names the display and the index.
    quarnel_formats::models::collision::CollisionMesh bad{{{1, 2, 3}, {4, 5, 6}, {7, 8, 9}}, {0, 1, 2, 2, 1, 3}};
    EXPECT_FALSE(disp::model_local_collider(bad, "gameobject display 7"));
    EXPECT_EQ(log_lines_with("gameobject display 7 collision index 3"), 1u);

    // Built with the display only when asked for.
    Builder b;
    disp::M2Model m;
    m.collision = seven;
    auto d = b.model(1, 1, 1, m);
    auto ctx = b.ctx();
    ASSERT_TRUE(disp::build_parts(d, ctx, false));
    EXPECT_FALSE(d.collider);
    // Dropping the parts puts the display back to unbuilt, so the next call builds it anew, this
    // time with the collider.
    d.parts.reset();
    ASSERT_TRUE(disp::build_parts(d, ctx, true));
    EXPECT_TRUE(d.collider);
}

TEST(EntitiesDisplay, AnchorsFromBothBoundsKinds) {
    // The box is given in the model's own axes. Its centre is (1, 1, 1), which the turn to (-y, z,
    // -x) makes (-1, 1, -1). Its z range from 0 to 2 gives the fallback height of 2.
    quarnel_m2::models::bounds::M2Bounds b;
    b.bbox_min = {-1, -2, 0};
    b.bbox_max = {3, 4, 2};
    b.xy_radius = 0.7f;
    b.stand_height = 1.5f;
    b.vertex_radius = 0.25f;
    const auto kind0 = disp::anchors_of(b);
    EXPECT_FLOAT_EQ(kind0.camera_pivot[0], 1.8f);
    EXPECT_FLOAT_EQ(kind0.camera_pivot[1], 0.25f);
    EXPECT_FLOAT_EQ(kind0.overhead_fallback, 2.0f);
    EXPECT_FLOAT_EQ(kind0.selection_radius, 0.7f);
    EXPECT_FLOAT_EQ(kind0.stand_box_height, 1.5f);
    EXPECT_EQ(kind0.body_center, glm::vec3(-1, 1, -1));
    // Once the model has this attachment, the camera pivot follows it and not the box: the same
    // bounds now give 1.0972 where they gave 1.8.
    b.attachment17_z = 1.0f;
    EXPECT_FLOAT_EQ(disp::anchors_of(b).camera_pivot[0], 1.0972f);
    b.bbox_max[2] = -1;  // a box upside down has no height
    EXPECT_FLOAT_EQ(disp::anchors_of(b).overhead_fallback, 0.0f);
    // A model without bounds gets anchors as well, with a pivot of 0, so callers need no case of
    // their own for it.
    EXPECT_FLOAT_EQ(disp::anchors_of(std::nullopt).camera_pivot[0], 0.0f);
}

// A model whose file cannot be read never loads: its display stays unbuilt however often the build
// is tried, and the build says nothing about it.
TEST(EntitiesDisplay, AModelThatNeverLoadsKeepsItsDisplayUnbuilt) {
    Builder b;
    disp::DisplayModel d;
    d.handle.h = b.s.server.load<disp::M2Model>("mpq://creature/missing/missing.m2");
    // Waiting for the loader and then applying its results makes the failure certain before the
    // state is read. Otherwise the model could still count as loading.
    b.s.server.wait_idle();
    b.s.server.apply(b.s.world);
    ASSERT_EQ(b.s.server.load_state(model_asset(d.handle)), engine::LoadState::Failed);
    const quarnel_fixtures::DebugLines lines;
    auto ctx = b.ctx();
    // Several tries show that a failed build leaves no state behind that would change the next
    // one, and that a missing file doesn't fill the log frame after frame.
    for (int frame = 0; frame < 3; ++frame) {
        SCOPED_TRACE(frame);
        EXPECT_FALSE(disp::build_parts(d, ctx, false, "creature display 77"));
        EXPECT_TRUE(d.pending());
    }
    EXPECT_TRUE(engine::log::recent().empty()) << engine::log::recent().front();
}

// ---- corpses ----------------------------------------------------------------------------------

ObjectFields corpse_fields(bool bones, std::optional<std::pair<uint8_t, uint8_t>> look) {
    // Field 35 holds the bones flag. In field 32 the race is the second byte and the sex the
    // third, so race 2 and sex 1 give 0x00010200. Without a look, fields 32 and 33 are not sent at
    // all, which differs from sending race 0.
    std::vector<std::pair<uint16_t, uint32_t>> pairs{{35, bones ? 1u : 0u}};
    if (look) pairs.insert(pairs.end(), {{32, uint32_t(look->first) << 8 | uint32_t(look->second) << 16}, {33, 0}});
    return ObjectFields::from_pairs(pairs);
}

// A fresh corpse draws the display of its entity, and bones draw a skeleton chosen by race and
// sex. Bones without a look can't name a skeleton, and a corpse without a display id has no body
// to draw, so both give nothing. Entities of another kind are refused even when their fields would
// fit.
TEST(EntitiesCorpse, ModelOfACorpse) {
    const NetEntity corpse{EntityKind::Corpse, 300u, 1.0f};
    const NetEntity bare{EntityKind::Corpse, std::nullopt, 1.0f};
    const auto fresh = corpse_fields(false, std::pair<uint8_t, uint8_t>{2, 1});
    const auto bones = corpse_fields(true, std::pair<uint8_t, uint8_t>{2, 1});
    const auto lookless = corpse_fields(true, std::nullopt);
    namespace c = ent::corpse;
    EXPECT_EQ(c::corpse_model(corpse, &fresh), (c::CorpseModel{std::nullopt, 300u}));
    EXPECT_EQ(c::corpse_model(corpse, &bones), (c::CorpseModel{c::Bones{2, true}, std::nullopt}));
    EXPECT_FALSE(c::corpse_model(corpse, &lookless));
    EXPECT_FALSE(c::corpse_model(bare, &fresh));
    EXPECT_FALSE(c::corpse_model(corpse, nullptr));
    EXPECT_FALSE(c::corpse_model(NetEntity{EntityKind::Unit, 300u, 1.0f}, &fresh));
    // The look is used to dress a body. Bones carry the same field but have nothing to dress, so
    // they report none.
    EXPECT_TRUE(c::corpse_char_look(&fresh));
    EXPECT_FALSE(c::corpse_char_look(&bones));
}

TEST(EntitiesCorpse, OrcFemaleSkeletonOnceAndDeathPoses) {
    quarnel_formats::characters::customization::CharCreateCatalog create;
    create.race_files[2] = "Orc";
    Server s;
    ent::corpse::BonesModels bones;
    // The records are kept by race and sex, so corpses of the same look share one skeleton.
    ent::corpse::ensure_bones_display(bones, create, 2, 1, s.server);
    ASSERT_EQ(bones.models.size(), 1u);
    const auto& d = bones.models.at({2, 1});
    EXPECT_EQ(ent::corpse::death_skeleton_path("Orc", 1),
              "World\\Generic\\PassiveDoodads\\DeathSkeletons\\OrcFemaleDeathSkeleton.mdx");
    EXPECT_EQ(s.path(d), "mpq://world/generic/passivedoodads/deathskeletons/orcfemaledeathskeleton.m2");
    const auto id = model_asset(d.handle);
    ent::corpse::ensure_bones_display(bones, create, 2, 1, s.server);
    EXPECT_EQ(model_asset(bones.models.at({2, 1}).handle), id) << "the second call loads nothing";
    // Race 9 has no file prefix in this catalog. An empty record is stored for it all the same,
    // and a later call finds that and stops.
    ent::corpse::ensure_bones_display(bones, create, 9, 0, s.server);
    EXPECT_TRUE(bones.models.at({9, 0}).handle.none()) << "a race without prefix is not looked up again";

    using ent::corpse::death_pose;
    // The second height has to lie far enough above the first: 0.5 over it still gives the
    // ordinary pose, 1.0 over it the drowned one. With no second height the corpse counts as lying
    // on dry ground.
    EXPECT_EQ(death_pose(10.0f, 10.5f), ent::corpse::kDead);
    EXPECT_EQ(death_pose(10.0f, 11.0f), ent::corpse::kDrowned);
    EXPECT_EQ(death_pose(10.0f, std::nullopt), ent::corpse::kDead);
    EXPECT_EQ(ent::corpse::kDrowned.animation, 132);
    EXPECT_EQ(ent::corpse::kDead.animation, 6);
}

// The death clip is found through the AnimationData table the programs load: a model without clip 6
// plays the clip that the table's fallback names, held on its last frame; without the table the id
// stands and nothing plays.
TEST(EntitiesCorpse, DeathPoseFollowsTheAnimationDataFallback) {
    for (const bool table : {true, false}) {
        SCOPED_TRACE(table ? "with the table" : "without the table");
        engine::World w;
        if (table) {
            quarnel_app::creature_anim::AnimData data;
            // Clip 6, the death clip, points to 5, the one clip that the model below has.
            data.catalog.entries[6] = {0, 5};
            w.insert_resource(std::move(data));
        }
        // Everything that posing waits for is there from the start, the attached mark included, so
        // the table is the one difference between the two rounds.
        const auto corpse = w.spawn(NetEntity{EntityKind::Corpse, 300u, 1.0f}, ent::attach::VisualAttached{},
                                    engine::Transform{}, one_clip(5, 2.0f, 3), engine::AnimationPlayer{},
                                    engine::AnimationTransitions{});
        ent::corpse::pose_corpses(w);
        // The corpse is marked as posed even when no clip was found; it isn't searched again every
        // frame.
        EXPECT_TRUE(w.has<ent::corpse::CorpsePosed>(corpse));
        const auto* playing = w.get<engine::AnimationPlayer>(corpse)->animation(3);
        // The clip sits at node 3, not at its animation id 5, and the player is asked by node.
        ASSERT_EQ(playing != nullptr, table);
        if (playing) {
            // The clip is 2 seconds long, so its end is the pose to hold. At 0 the corpse would be
            // seen standing before it falls.
            EXPECT_FLOAT_EQ(playing->seek_time, 2.0f);
        }
    }
}

// A corpse whose model brought no animations is left unposed, so that the animated model of a later
// rebuild is still laid down in its death pose.
TEST(EntitiesCorpse, ACorpseWithoutAnimationsWaitsForThem) {
    engine::World w;
    const auto corpse =
        w.spawn(NetEntity{EntityKind::Corpse, 300u, 1.0f}, ent::attach::VisualAttached{}, engine::Transform{});
    ent::corpse::pose_corpses(w);
    EXPECT_FALSE(w.has<ent::corpse::CorpsePosed>(corpse));

    // The model has clip 6 itself this time, so no fallback table is needed.
    w.insert(corpse, one_clip(6, 1.5f, 2));
    w.insert(corpse, engine::AnimationPlayer{});
    ent::corpse::pose_corpses(w);
    EXPECT_FALSE(w.has<ent::corpse::CorpsePosed>(corpse)) << "no transitions to play it through yet";

    // With the last of the three components in place, the next run poses the corpse. Had one of
    // the earlier runs set the mark, this one would pass it over.
    w.insert(corpse, engine::AnimationTransitions{});
    ent::corpse::pose_corpses(w);
    EXPECT_TRUE(w.has<ent::corpse::CorpsePosed>(corpse));
    const auto* playing = w.get<engine::AnimationPlayer>(corpse)->animation(2);
    ASSERT_NE(playing, nullptr);
    // Again the end of the clip, 1.5 seconds in.
    EXPECT_FLOAT_EQ(playing->seek_time, 1.5f);
}

// ---- display selection ------------------------------------------------------------------------

struct CountingBuilder final : ent::selection::DisplayBuilder {
    // Stands in for the real builder and counts its calls, so the tests can tell how much work the
    // selection asks for without loading a model.
    bool light = true;
    bool fail = false;
    int created = 0, builds = 0, bones = 0;
    // The selection asks this before it does anything; while it is false no record may be created.
    bool ready() override { return light; }
    disp::DisplayModel new_creature(const quarnel_formats::creatures::CreatureCatalog&, uint32_t) override {
        ++created;
        disp::DisplayModel d;
        // The handle names a kind of model although nothing was loaded, and the parts stay unset.
        // The display is thus pending and not finished without a model.
        d.handle.h = engine::Handle<disp::M2Model>{};
        return d;
    }
    disp::DisplayModel new_gameobject(const quarnel_formats::gameobjects::GameObjectCatalog&, uint32_t id) override {
        // Objects and creatures share one counter, since the tests ask how many records were made
        // and not of which kind.
        return new_creature({}, id);
    }
    void ensure_bones(ent::corpse::BonesModels& b, const quarnel_formats::characters::customization::CharCreateCatalog&,
                      uint8_t race, uint8_t sex) override {
        // An existing skeleton returns before the counter, so bones counts the skeletons made and
        // not the requests.
        if (b.models.contains({race, sex})) return;
        ++bones;
        b.models[{race, sex}] = disp::DisplayModel{};
    }
    // A failing build leaves the display unbuilt, as a model that never loads does.
    void build(disp::DisplayModel& d, bool, std::string_view) override {
        ++builds;
        // Empty but set parts are what marks a display as finished.
        if (!fail) d.parts = std::vector<disp::EntityPart>{};
    }
};

// The smallest world the selection can work in: a cache for the displays and one for the
// skeletons. A call to frame is one run of the selection.
struct Selection {
    engine::World w;
    CountingBuilder builder;
    Selection() {
        w.insert_resource(ent::Creatures{});
        w.insert_resource(ent::corpse::BonesModels{});
    }
    void frame() { ent::selection::update_display_models_with(w, builder); }
};

// The records are kept by display id. The first frame with light creates and builds number 42
// once, and the 49 other units and the two later frames find it there.
TEST(EntitiesSelection, FiftyUnitsOfOneDisplayBuildOnce) {
    Selection s;
    for (int i = 0; i < 50; ++i) s.w.spawn(NetEntity{EntityKind::Unit, 42u, 1.0f});
    // The first frame runs without the light buffer. It must leave nothing half made that the
    // later frames would take for a finished display.
    s.builder.light = false;
    s.frame();
    EXPECT_EQ(s.builder.created, 0) << "no light buffer: nothing is created";
    s.builder.light = true;
    for (int f = 0; f < 3; ++f) s.frame();
    EXPECT_EQ(s.builder.created, 1);
    EXPECT_EQ(s.builder.builds, 1);
    EXPECT_EQ(s.w.res<ent::Creatures>()->displays.size(), 1u);
}

// Building and creating are separate steps: the pending record stays in the cache and goes through
// the build once a frame, so a model that loads late is picked up without a new request.
TEST(EntitiesSelection, AnUnbuiltDisplayIsTriedAgainEveryFrame) {
    Selection s;
    s.builder.fail = true;
    s.w.spawn(NetEntity{EntityKind::Unit, 7u, 1.0f});
    for (int f = 0; f < 3; ++f) s.frame();
    EXPECT_EQ(s.builder.builds, 3);
    EXPECT_EQ(s.builder.created, 1) << "the one record is kept";
    EXPECT_TRUE(s.w.res<ent::Creatures>()->displays.at(7).pending());
}

// Two corpses are bones of the same look, the third is bones whose look isn't known. The first two
// want a skeleton in place of their display 300; the third falls back to its own display 301.
TEST(EntitiesSelection, BonesWantTheSkeletonOnlyWithAKnownLook) {
    Selection s;
    s.w.insert_resource(ent::CharCreate{});
    s.w.spawn(NetEntity{EntityKind::Corpse, 300u, 1.0f}, ObjectStore{corpse_fields(true, std::pair<uint8_t, uint8_t>{2, 1})});
    s.w.spawn(NetEntity{EntityKind::Corpse, 300u, 1.0f}, ObjectStore{corpse_fields(true, std::pair<uint8_t, uint8_t>{2, 1})});
    s.w.spawn(NetEntity{EntityKind::Corpse, 301u, 1.0f}, ObjectStore{corpse_fields(true, std::nullopt)});
    const auto [wanted, bones] = ent::selection::wanted_displays(s.w);
    EXPECT_EQ(wanted, (std::vector<ent::selection::Wanted>{{EntityKind::Corpse, 301u}}));
    // The list has one entry per corpse, the same look twice. The cache is what keeps the second
    // from making another skeleton, as the count of 1 below shows.
    EXPECT_EQ(bones.size(), 2u);
    s.frame();
    s.frame();
    EXPECT_EQ(s.builder.bones, 1);
    EXPECT_EQ(s.w.res<ent::corpse::BonesModels>()->models.size(), 1u);
    EXPECT_EQ(s.w.res<ent::Creatures>()->displays.count(301), 1u);
    // The display of a body that has turned to bones is not loaded, as nothing would draw it.
    EXPECT_EQ(s.w.res<ent::Creatures>()->displays.count(300), 0u);
}

// A map change empties the display caches. Two messages waiting in the same frame must be answered
// by a single eviction.
TEST(EntitiesSelection, TwoMapChangesEvictOnce) {
    engine::App app;
    add_stores(app.world());
    app.add_plugin(ent::EntitiesPlugin{});
    engine::World& w = app.world();
    ent::Creatures creatures;
    creatures.displays[1] = disp::no_model();
    w.insert_resource(std::move(creatures));
    // The skeletons are emptied as well, although the log line has no number for them.
    w.res_mut<ent::corpse::BonesModels>()->models[{2, 1}] = disp::no_model();
    // Clearing comes after the plugin's set-up, so the counts below cover the two updates alone.
    engine::log::clear_recent();
    w.write(quarnel_world::terrain::MapChange{});
    w.write(quarnel_world::terrain::MapChange{});
    app.update();
    // The second update makes sure that messages already read don't bring about another eviction.
    app.update();
    EXPECT_EQ(log_lines_with("display caches evicted: 1 creature / 0 go / 0 item / 0 fx / 0 glow models, 0 skins"), 1u);
    EXPECT_EQ(log_lines_with("display caches evicted"), 1u);
    EXPECT_TRUE(w.res<ent::Creatures>()->displays.empty());
    EXPECT_TRUE(w.res<ent::corpse::BonesModels>()->models.empty());
}

// The pre-game character and pet and the stable's pet have their models made though no replicated
// object carries them; the character's body needs the creation tables.
TEST(EntitiesSelection, PreviewsAndTheStableBoothWantTheirModels) {
    namespace glue = quarnel_app::portrait::glue_booth;
    // No entity is spawned in this test, so whatever is created here was asked for by the
    // previews.
    Selection s;
    glue::SelectLook listed;
    listed.race = 2;
    listed.female = true;
    listed.pet_display = 77;
    s.w.insert_resource(glue::GluePreview{listed, 0.0f, glue::RaceScene{2}});
    quarnel_app::portrait::StableBooth booth;
    booth.display = 88;
    s.w.insert_resource(booth);
    s.frame();
    auto ids = [&] {
        std::set<uint32_t> out;
        for (const auto& [id, d] : s.w.res<ent::Creatures>()->displays) out.insert(id);
        return out;
    };
    EXPECT_EQ(ids(), (std::set<uint32_t>{77, 88})) << "no creation tables: no body";

    ent::CharCreate create;
    // The pair holds the male body first and the female one second. The listed character is
    // female, so 52 is expected and not 51.
    create.catalog.body_displays[2] = {51, 52};
    s.w.insert_resource(std::move(create));
    s.frame();
    EXPECT_EQ(ids(), (std::set<uint32_t>{52, 77, 88}));
    glue::CreateLook made;
    made.race = 2;
    // A change of look swaps the character: the new one has race 2 and is not marked female, so 51
    // is wanted now, and it brings no pet.
    s.w.res_mut<glue::GluePreview>()->look = made;
    s.w.res_mut<quarnel_app::portrait::StableBooth>()->display.reset();
    s.frame();
    // Displays that are no longer wanted stay in the cache. 52, 77 and 88 are still there, which
    // makes four in all.
    EXPECT_EQ(ids(), (std::set<uint32_t>{51, 52, 77, 88}));
    // One creation for each of the four ids over three frames: what was cached was not made again.
    EXPECT_EQ(s.builder.created, 4);
    EXPECT_EQ(glue::GluePreview{}.character(), std::nullopt);
    EXPECT_EQ((glue::GluePreview{glue::SelectLook{}, 0.0f, {}}.pet_display()), std::nullopt) << "pet display 0";
}

// ---- framing anchors and rigs of built displays -----------------------------------------------

TEST(EntitiesFraming, HeadAnchorWalksTheRestSkeleton) {
    namespace fr = quarnel_app::portrait::framing;
    using quarnel_assets::model::ModelAttachment;
    using quarnel_assets::model::ModelJoint;
    // A joint's rest position is the sum of the translations along its parents up to a joint whose
    // parent is -1. A parent past the list or a loop has no such end, so the walk must stop and
    // give no anchor.
    std::vector<ModelJoint> joints(6);
    auto joint = [&](size_t i, glm::vec3 rest, int16_t parent) {
        joints[i].rest_translation = rest;
        joints[i].parent = parent;
    };
    joint(0, glm::vec3(0, 1, 0), -1);
    joint(1, glm::vec3(0, 0.5f, 0), 0);
    joint(2, glm::vec3(1, 0, 0), 9);  // a parent past the list
    joint(3, glm::vec3(1, 0, 0), 4);  // 3 and 4 name each other
    joint(4, glm::vec3(1, 0, 0), 3);
    joint(5, glm::vec3(0, 0, 2), 1);
    // Each entry holds an offset, an id and a joint. Id 11 marks the head: the first entry has
    // another id and is skipped, and of the two that match, the earlier is taken.
    const std::vector<ModelAttachment> head{{glm::vec3(0.25f, 0, 0), 1, 5}, {glm::vec3(0.1f, 0, 0), 11, 1},
                                            {glm::vec3(9, 9, 9), 11, 0}};
    const std::vector<ModelAttachment> none{{glm::vec3(0.1f, 0, 0), 1, 1}};
    struct Case {
        const char* what;
        std::optional<uint16_t> head_joint;
        const std::vector<ModelAttachment>* attachments;
        std::optional<glm::vec3> expect;
    };
    // Joint 5 adds up (0, 0, 2), (0, 0.5, 0) and (0, 1, 0) to (0, 1.5, 2). The attachment adds its
    // offset 0.1 to joint 1 at (0, 1.5, 0). A head joint that leads nowhere gives no anchor, even
    // though the attachments at hand would have given one.
    const Case cases[] = {
        {"head joint", 5, &head, glm::vec3(0, 1.5f, 2)},
        {"first head attachment", std::nullopt, &head, glm::vec3(0.1f, 1.5f, 0)},
        {"neither", std::nullopt, &none, std::nullopt},
        {"parent past the list", 2, &head, std::nullopt},
        {"a loop", 3, &head, std::nullopt},
        {"joint past the list", 6, &head, std::nullopt},
    };
    for (const Case& c : cases) EXPECT_EQ(fr::head_anchor(joints, c.head_joint, *c.attachments), c.expect) << c.what;
}

// Four records and one unknown id cover the cases: complete, without a skeleton, still unbuilt,
// built without a model, and absent. The last three must give neither anchors nor a rig.
TEST(EntitiesFraming, AnchorsAndRigOnlyOfBuiltUsableDisplays) {
    ent::Creatures c;
    engine::Assets<engine::Mesh> meshes;
    disp::DisplayModel d = disp::no_model();
    // no_model is built with an empty list of parts. One part makes the display usable.
    d.parts->push_back(disp::EntityPart{});
    d.parts->back().mesh = meshes.add(engine::Mesh{});
    d.portrait_camera = quarnel_assets::m2::ModelCamera{glm::vec3(1, 2, 3), glm::vec3(0, 1, 0), 0.1f, 0.7f, 0.2f, 50.0f};
    d.camera_pivot = {1.9f, 0.6f};
    d.body_center = glm::vec3(0, 1, 0);
    d.pivots.resize(1);
    d.pivots[0].rest_translation = glm::vec3(0, 2, 0);
    d.head_joint = 0;
    d.animations.emplace();
    d.inverse_bindposes = engine::Handle<engine::SkinnedMeshInverseBindposes>{};
    c.displays[1] = d;
    // The copy loses its joints and its portrait camera but gets a second camera, so it shows that
    // the body camera is filled from that one and that the two don't stand in for each other.
    disp::DisplayModel flat = d;
    flat.pivots.clear();
    flat.head_joint.reset();
    flat.portrait_camera.reset();
    flat.second_camera = d.portrait_camera;
    c.displays[2] = flat;
    c.displays[3] = disp::empty_shell();
    c.displays[4] = disp::no_model();

    const auto a = c.display_anchors(1);
    ASSERT_TRUE(a);
    EXPECT_EQ(a->portrait_camera, (quarnel_assets::m2::CameraPose{glm::vec3(1, 2, 3), glm::vec3(0, 1, 0), 0.1f, 0.7f, 0.2f, 50.0f}));
    EXPECT_FALSE(a->body_camera);
    EXPECT_EQ(a->head, glm::vec3(0, 2, 0));
    EXPECT_EQ(a->centre, glm::vec3(0, 1, 0));
    // Height and width are the two numbers of the camera pivot, 1.9 and 0.6.
    EXPECT_FLOAT_EQ(a->height, 1.9f);
    EXPECT_FLOAT_EQ(a->width, 0.6f);
    const auto b = c.display_anchors(2);
    ASSERT_TRUE(b);
    EXPECT_FALSE(b->portrait_camera);
    EXPECT_TRUE(b->body_camera);
    EXPECT_FALSE(b->head);

    const auto rig = c.display_rig(1);
    ASSERT_TRUE(rig && rig->skeleton);
    // The rig points at the parts inside the cached record and doesn't copy them, so it is good
    // for as long as that record stays in place.
    EXPECT_EQ(rig->parts, &*c.displays.at(1).parts);
    EXPECT_EQ(rig->skeleton->joints.size(), 1u);
    EXPECT_TRUE(rig->skeleton->inverse_bindposes);
    EXPECT_EQ(rig->skeleton->animations, &*c.displays.at(1).animations);
    EXPECT_FALSE(rig->model) << "the display has no model asset";
    ASSERT_TRUE(c.display_rig(2));
    // Without joints there is no skeleton, but the parts can still be drawn at rest, so the rig
    // itself is there.
    EXPECT_FALSE(c.display_rig(2)->skeleton);
    for (uint32_t id : {3u, 4u, 99u}) {
        EXPECT_FALSE(c.display_anchors(id)) << id;
        EXPECT_FALSE(c.display_rig(id)) << id;
    }
}

// A display with a skeleton, clips and a skin draws its skinned forms through a palette slot; with
// the palette full it keeps its rest meshes and the unit waits, marked starved.
TEST(EntitiesAttach, ASkinnedDisplayDrawsThroughItsRig) {
    namespace rp = quarnel_world::rig_palette;
    engine::World w;
    // The hooks go in before the first spawn, since the tests below read the parts through the
    // unit's Children.
    engine::install_hierarchy_hooks(w);
    add_stores(w);
    w.insert_resource(ent::CubeAssets{});
    auto& meshes = *w.res_mut<engine::Assets<engine::Mesh>>();
    // Three different meshes, so that the handle found on a child tells which form was chosen.
    const auto rest = meshes.add(engine::Mesh{}), skinned = meshes.add(engine::Mesh{}), card = meshes.add(engine::Mesh{});
    disp::DisplayModel d = disp::no_model();
    d.parts->resize(2);
    (*d.parts)[0].mesh = rest;
    (*d.parts)[0].skinned_mesh = skinned;
    (*d.parts)[1].mesh = card;  // no skinned form: drawn rigid
    // Two joints, and so two bones are expected in the palette slot and two joints in the pose.
    d.pivots.resize(2);
    d.pivots[1].rest_translation = glm::vec3(0, 1, 0);
    d.pivots[1].parent = 0;
    d.animations.emplace();
    d.inverse_bindposes = engine::Handle<engine::SkinnedMeshInverseBindposes>{};
    ent::Creatures creatures;
    creatures.displays[5] = d;
    w.insert_resource(std::move(creatures));
    w.insert_resource(rp::RigPalettes{});
    auto unit = [&] {
        return w.spawn(NetEntity{EntityKind::Unit, 5u, 1.0f}, engine::Transform{}, engine::GlobalTransform{});
    };
    auto mesh_of = [&](engine::Entity u) {
        std::vector<engine::Handle<engine::Mesh>> out;
        // Children come back in the order of the display's parts, which lets the result be
        // compared as a list.
        for (engine::Entity p : *w.get<engine::Children>(u)) out.push_back(w.get<engine::Mesh3d>(p)->h);
        return out;
    };

    const engine::Entity a = unit();
    ent::attach::attach_entity_visuals(w);
    const auto* skin = w.get<rp::RigSkin>(a);
    ASSERT_TRUE(skin);
    EXPECT_EQ(skin->bones, 2u);
    ASSERT_TRUE(w.has<quarnel_world::rig_anim::RigPose>(a));
    EXPECT_EQ(w.get<quarnel_world::rig_anim::RigPose>(a)->joint_count(), 2u);
    EXPECT_TRUE(w.has<engine::AnimationPlayer>(a));
    // The first part switches to its skinned mesh. The second has no such form and keeps its rest
    // mesh beside it, so the choice is made part by part.
    EXPECT_EQ(mesh_of(a), (std::vector{skinned, card}));
    const engine::Entity first = *w.get<engine::Children>(a)->begin();
    // The slot is packed into the part's mesh tag, from which it is read back here. It has to
    // match the slot of the unit, or the part would be drawn with another unit's bones.
    EXPECT_EQ(quarnel_world::mesh_tag::rig_slot(w.get<engine::MeshTag>(first)->v), skin->slot);
    EXPECT_EQ(w.get<rp::RigPart>(first)->owner, a);

    // Moving the next free slot to the end makes the palette look full without filling it unit by
    // unit.
    w.res_mut<rp::RigPalettes>()->next_slot = rp::kSlots;
    const engine::Entity b = unit();
    ent::attach::attach_entity_visuals(w);
    EXPECT_FALSE(w.has<rp::RigSkin>(b));
    // The mark tells a unit that had to do without a slot from one that has no skeleton, so it can
    // be given its rig later.
    EXPECT_TRUE(w.has<rp::RigStarved>(b));
    EXPECT_EQ(mesh_of(b), (std::vector{rest, card}));
    // It counts as attached all the same and is drawn with its rest meshes, so the attaching
    // doesn't add its parts a second time.
    EXPECT_TRUE(w.has<ent::attach::VisualAttached>(b));
}

}  // namespace

namespace {

// The skin cache's art scope: off at radius 0 (the live count still follows the cache), and on, a
// far entry is dropped only once its spot is 30 seconds old.
TEST(EntitiesArtScope, SkinsFollowTheScope) {
    engine::World w;
    w.insert_resource(ent::skin_composite::SkinComposites{});
    w.insert_resource(quarnel_world::terrain::ArtCensus{});
    quarnel_world::terrain::ArtScopeState scope;
    scope.known = true;
    scope.tick = true;
    scope.radius = 0;
    w.insert_resource(scope);
    // These references point into the world's resources and are used up to the end, so the
    // resources are changed in place and not inserted again.
    auto& skins = *w.res_mut<ent::skin_composite::SkinComposites>();
    ent::skin_composite::SkinKey one, two;
    one.race = 1;
    two.race = 2;
    skins.images.insert(one, engine::Handle<engine::Image>{});
    // An entry without an image counts like one with an image: it takes up a place in the cache
    // and has to age out too.
    skins.images.insert(two, std::nullopt);
    ent::selection::scope_entity_art(w);
    EXPECT_EQ(w.res<quarnel_world::terrain::ArtCensus>()->live[2], 2u);

    auto& s = *w.res_mut<quarnel_world::terrain::ArtScopeState>();
    // The scope is switched on at time 0, with the focus still at its starting point, so both
    // entries get that point as their spot.
    s.radius = 100;
    s.now = 0;
    ent::selection::scope_entity_art(w);  // records the spots
    // The focus moves 500 away, far past the radius of 100. At time 10 the spots are 10 seconds
    // old and the entries stay; at 31 they have passed 30 and are dropped.
    s.focus = glm::vec3(500, 0, 0);
    s.now = 10;
    ent::selection::scope_entity_art(w);
    EXPECT_EQ(skins.images.size(), 2u) << "far but young";
    s.now = 31;
    ent::selection::scope_entity_art(w);
    EXPECT_EQ(skins.images.size(), 0u);
    // The count of dropped entries rises by two as the live count falls to 0, so an entry is
    // booked as it leaves.
    EXPECT_EQ(w.res<quarnel_world::terrain::ArtCensus>()->dropped[2], 2u);
    EXPECT_EQ(w.res<quarnel_world::terrain::ArtCensus>()->live[2], 0u);
}

// The time of arrival is written once. A stamp renewed every frame would keep the entity looking
// as if it had just arrived.
TEST(EntitiesArrival, StampedOnceWhenTheBodyArrives) {
    engine::App app;
    app.add_systems(engine::Update, engine::system("stamp", [](engine::World& w) { ent::selection::stamp_arrivals(w); }));
    const engine::Entity e = app.world().spawn(NetEntity{EntityKind::Unit, 1u, 1.0f});
    app.update();
    ASSERT_TRUE(app.world().has<ent::selection::Arrival>(e));
    // A made-up value stands in for the stamp: if the second update wrote it again, 42 would be
    // gone.
    app.world().get_mut<ent::selection::Arrival>(e)->seconds = 42;
    app.update();
    EXPECT_EQ(app.world().get<ent::selection::Arrival>(e)->seconds, 42);
}

}  // namespace
}  // namespace game_entities_display_test_file

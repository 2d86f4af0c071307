// The tile rig without a GPU: the light pool's exact matching and its full-pool fallback, the light
// records the pool makes, the cameras of the start-up, the warm-up twin and the trace switch.
#include "quarnel_app/interface/ui_models/rig.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <map>
#include <string>
#include <vector>

#include "engine/app/app.hpp"
#include "engine/assets/asset_app.hpp"
#include "engine/core/env.hpp"
#include "engine/ecs/observer.hpp"
#include "engine/ecs/world.hpp"
#include "engine/render/camera.hpp"
#include "engine/scene/transform.hpp"
#include "quarnel_app/game/pipe_warm.hpp"
#include "quarnel_world/glow/ffx_glow.hpp"
#include "quarnel_world/mat_anim_table.hpp"
#include "quarnel_world/rig_palette.hpp"
#include "tests/fixtures/log_lines.hpp"

namespace quarnel_app::ui_models {
namespace {

using quarnel_world::lighting::blob::LightBlob;

// Part of the warning's text, used to count how often it was logged.
constexpr const char* kPoolFull = "ui_models: the light pool is full";

// An enabled directional light. The vector is passed on as given, without normalising, and the
// channels differ from one another so that a swapped one would show.
TileLightKey directional(std::array<float, 3> vector) {
    TileLightKey k = default_tile_light_key();
    k.light.enabled = true;
    k.light.omni = false;
    k.light.vector = vector;
    k.light.ambient = {0.2f, 0.3f, 0.4f};
    k.light.diffuse = {0.9f, 0.8f, 0.7f};
    return k;
}

// The default key with fog added. The light stays as the default has it, so two of these differ in
// the far distance alone.
TileLightKey fogged(float far) {
    TileLightKey k = default_tile_light_key();
    k.fog = ModelFog{0xFF336699u, 1.0f, far, true};
    return k;
}

// Floats are compared by value: 0 equals -0, and a NaN equals nothing, not even itself. For the
// fog, its presence and its values count, but not its enabled flag.
TEST(TileLightKey, MatchesExactlyFieldByField) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case {
        const char* what;
        TileLightKey a, b;
        bool match;
    };
    TileLightKey neg_zero = directional({0, 0, -0.0f});
    TileLightKey with_nan = directional({nan, 0, 1});
    TileLightKey fog_off_flag = fogged(10);
    fog_off_flag.fog->enabled = false;
    TileLightKey other_colour = fogged(10);
    // Differs from the helper's colour in the last hex digit, so the word has to be compared
    // exactly.
    other_colour.fog->color = 0xFF336698u;
    TileLightKey other_near = fogged(10);
    other_near.fog->near = 2;
    TileLightKey other_intensity = directional({1, 0, 0});
    other_intensity.light.ambient_intensity = 5;  // not part of a stored light: the colours carry it
    TileLightKey not_omni = default_tile_light_key();
    not_omni.light.omni = false;
    TileLightKey other_diffuse = directional({1, 0, 0});
    other_diffuse.light.diffuse[2] = 0.71f;
    const Case cases[] = {
        {"the default key", default_tile_light_key(), default_tile_light_key(), true},
        {"0 and -0", directional({0, 0, 0}), neg_zero, true},
        {"a NaN never matches, itself included", with_nan, with_nan, false},
        {"fog against none", fogged(10), default_tile_light_key(), false},
        {"fog far distance", fogged(10), fogged(11), false},
        {"fog near distance", fogged(10), other_near, false},
        {"fog colour word", fogged(10), other_colour, false},
        {"the fog's own flag is not compared", fogged(10), fog_off_flag, true},
        {"the omni flag", default_tile_light_key(), not_omni, false},
        {"a diffuse channel", directional({1, 0, 0}), other_diffuse, false},
        {"the unused intensity fields", directional({1, 0, 0}), other_intensity, true},
    };
    for (const Case& c : cases) EXPECT_EQ(c.a.matches(c.b), c.match) << c.what;
}

TEST(TileLightPool, SlotsAreFoundMadeOnceAndFallBackToSlotZeroWhenFull) {
    TileRig rig;
    const TileLightTargets none;
    // The first call fills the empty pool, so the default description owns slot 0. The fallback
    // further down depends on that.
    ASSERT_EQ(rig.slot_for(default_tile_light_key(), none), 0u);
    EXPECT_EQ(rig.slot_for(default_tile_light_key(), none), 0u) << "the default key finds slot 0 and makes nothing";
    EXPECT_EQ(rig.lights.size(), 1u);
    EXPECT_EQ(rig.slot_for(fogged(10), none), 1u);
    EXPECT_EQ(rig.slot_for(fogged(11), none), 2u) << "a fog far distance alone makes another slot";
    EXPECT_EQ(rig.slot_for(fogged(10), none), 1u);
    // Slots 0 to 2 are taken by the default and the two fogs. Using i as the x component makes
    // each key new, and later lets vector 7 be looked up as slot 7.
    for (size_t i = 3; i < kMaxTileLights; ++i) EXPECT_EQ(rig.slot_for(directional({float(i), 0, 0}), none), i);
    ASSERT_EQ(rig.lights.size(), kMaxTileLights);
    EXPECT_FALSE(rig.lights[1].buffer) << "without a render device a slot has no buffer";

    // Starts the count afresh, so the lines counted below come from the calls that follow.
    engine::log::clear_recent();
    EXPECT_EQ(rig.slot_for(directional({0, 9, 0}), none), 0u) << "the ninth description is drawn with slot 0";
    EXPECT_EQ(rig.slot_for(directional({0, 9, 0}), none), 0u);
    EXPECT_EQ(quarnel_fixtures::log_lines_with(kPoolFull), 2u) << "told on every call that misses";
    // The search for a match comes before the check for room, so a full pool still serves what it
    // holds and logs nothing for it.
    EXPECT_EQ(rig.slot_for(directional({7, 0, 0}), none), 7u) << "a known description still finds its slot";
    EXPECT_EQ(quarnel_fixtures::log_lines_with(kPoolFull), 2u);
    EXPECT_EQ(rig.lights.size(), kMaxTileLights);
}

TEST(TileLightPool, ALightThatIsNotANumberTakesNoSlotOfItsOwn) {
    // Matched by value it would never find the slot made for it: one new slot a frame until the
    // pool is full, and the pane's tile rebuilt every frame for its changing slot.
    TileRig rig;
    const TileLightTargets none;
    (void)rig.slot_for(default_tile_light_key(), none);
    // The second way in: here the NaN sits in the fog, while the other key has it in the light's
    // vector.
    TileLightKey fog_nan = fogged(10);
    fog_nan.fog->far = std::nanf("");
    engine::log::clear_recent();
    // Two keys over three frames make six calls, all answered with slot 0, yet just one line is
    // logged.
    for (const TileLightKey& key : {directional({std::nanf(""), 0, 1}), fog_nan}) {
        for (int frame = 0; frame < 3; ++frame) EXPECT_EQ(rig.slot_for(key, none), 0u);
    }
    EXPECT_EQ(rig.lights.size(), 1u);
    EXPECT_EQ(quarnel_fixtures::log_lines_with("holds a value that is not a number"), 1u) << "told once";
    // Slot 1 is still free, which shows that the six calls used up no room.
    EXPECT_EQ(rig.slot_for(fogged(10), none), 1u) << "the pool keeps its room for real descriptions";
}

// The parts of a light record that the cases compare, pulled out of its rows.
struct BlobFacts {
    glm::vec3 ambient;  // row 0
    glm::vec3 probe_dc;
    size_t points;
};
BlobFacts facts(const LightBlob& b) {
    // Each point light takes two rows, hence the division.
    return {glm::vec3(b.rows[0]), LightBlob::probe_dc(b), b.points.size() / 2};
}

// The kind of light decides what is written: a directional one gives ambient, an omni one gives a
// point light and no ambient, and a disabled one gives neither.
TEST(TileLightBlob, AmbientDirectionalAndOmniFollowTheLightsKinds) {
    TileLightKey omni = directional({1, 2, 3});
    omni.light.omni = true;
    TileLightKey disabled = directional({1, 2, 3});
    // The colours stay in the key, so the zeros expected below must come from the flag.
    disabled.light.enabled = false;
    struct Case {
        const char* what;
        TileLightKey key;
        glm::vec3 ambient;
        size_t points;
    };
    const Case cases[] = {
        {"directional: its ambient", directional({0, 0, 1}), {0.2f, 0.3f, 0.4f}, 0},
        {"omni: no ambient, one point light", omni, {0, 0, 0}, 1},
        {"disabled: no ambient, no light", disabled, {0, 0, 0}, 0},
        {"the default: disabled", default_tile_light_key(), {0, 0, 0}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const LightBlob b = tile_light_blob(c.key);
        const BlobFacts f = facts(b);
        EXPECT_EQ(f.ambient, c.ambient);
        EXPECT_EQ(f.points, c.points);
        // Asserted because the probe rows are optional and are dereferenced further down.
        ASSERT_TRUE(b.probe_rows);
        EXPECT_EQ(glm::vec3(b.rows[1]), glm::vec3(0.0f)) << "no sun colour";
    }

    // A disabled light leaves the probe with nothing but its constant 1 in P6.w.
    const LightBlob off = tile_light_blob(disabled);
    for (size_t r = 0; r < 7; ++r)
        EXPECT_EQ((*off.probe_rows)[r], r == 6 ? glm::vec4(0, 0, 0, 1) : glm::vec4(0.0f)) << "probe row " << r;

    // The omni light sits at the vector turned into engine axes, with the diffuse colour.
    const LightBlob point = tile_light_blob(omni);
    ASSERT_EQ(point.points.size(), 2u);
    // The vector (1, 2, 3) becomes (-2, 3, -1), here as a position and therefore not normalised.
    EXPECT_EQ(point.points[0], glm::vec4(-2, 3, -1, 1'000'000.0f));
    EXPECT_EQ(glm::vec3(point.points[1]), glm::vec3(0.9f, 0.8f, 0.7f));
    EXPECT_EQ(LightBlob::probe_dc(point), glm::vec3(0.0f)) << "an omni light ignores the ambient colour";
}

TEST(TileLightBlob, DirectionIsNormalisedAndTurnedAndAZeroDirectionStaysZero) {
    // The directional light arrives along (y', -z', x') of the unit vector: a light along +z of the
    // served game lands on the probe's -y linear terms.
    const LightBlob up = tile_light_blob(directional({0, 0, 5}));
    const float k = 0.47058824f;
    for (int c = 0; c < 3; ++c) {
        const float colour = directional({0, 0, 1}).light.diffuse[size_t(c)];
        // For red this is -0.47058824 x 0.9, about -0.4235. An unnormalised vector would give a
        // different value.
        EXPECT_FLOAT_EQ((*up.probe_rows)[size_t(c)].y, -k * colour) << "channel " << c;
        EXPECT_FLOAT_EQ((*up.probe_rows)[size_t(c)].x, 0.0f);
        EXPECT_FLOAT_EQ((*up.probe_rows)[size_t(c)].z, 0.0f);
    }
    // The square of the largest float overflows to infinity, so dividing by the length gives no
    // usable direction. It is expected to end like the zero vector and the NaN.
    const float huge = std::numeric_limits<float>::max();
    for (std::array<float, 3> v : {std::array<float, 3>{0, 0, 0}, std::array<float, 3>{huge, huge, huge},
                                   std::array<float, 3>{std::nanf(""), 0, 1}}) {
        SCOPED_TRACE(::testing::Message() << v[0] << "," << v[1] << "," << v[2]);
        const LightBlob b = tile_light_blob(directional(v));
        for (const glm::vec4& row : *b.probe_rows) {
            // One NaN or infinity in a row would spread through whatever is computed from it, so
            // each component is checked.
            EXPECT_TRUE(std::isfinite(row.x) && std::isfinite(row.y) && std::isfinite(row.z) && std::isfinite(row.w));
            EXPECT_EQ(row.x, 0.0f) << "no direction, so no linear term";
        }
    }
}

TEST(TileLightBlob, FogRowsCarryTheFogOrSayNone) {
    const LightBlob with = tile_light_blob(fogged(40));
    // The colour word is read as red, green, blue below its top byte: 0x33 / 255 = 0.2, 0x66 / 255
    // = 0.4 and 0x99 / 255 = 0.6.
    EXPECT_EQ(with.rows[4], glm::vec4(0x33 / 255.0f, 0x66 / 255.0f, 0x99 / 255.0f, 1.0f));
    // Near and far come first, 1 and 40. The last component is 10000 with fog and without it.
    EXPECT_EQ(with.rows[5], glm::vec4(1.0f, 40.0f, 0.0f, 10000.0f));
    const LightBlob without = tile_light_blob(default_tile_light_key());
    EXPECT_EQ(without.rows[4], glm::vec4(0.0f));
    EXPECT_EQ(without.rows[5], glm::vec4(0.0f, 0.0f, 0.0f, 10000.0f));
}

// Values copied out of the query, so that the cameras can be looked up by name once the loop is
// over.
struct SeenCamera {
    int order;
    bool active;
    bool clears;
    uint64_t layers;
    bool ortho;
    glm::vec3 at;
};

TEST(SetupTiles, NineInactiveCamerasAndTheDefaultLightSlot) {
    engine::World w;
    // The mirrors are present, so their staying empty below is due to the missing render device
    // and not to a missing resource.
    w.insert_resource(quarnel_world::rig_palette::RigPaletteMirrors{});
    const engine::SystemId setup = w.register_system("setup_tiles", &setup_tiles);
    ASSERT_TRUE(w.run_system(setup));

    const TileRig* rig = w.res<TileRig>();
    ASSERT_NE(rig, nullptr);
    ASSERT_EQ(rig->lights.size(), 1u);
    EXPECT_TRUE(rig->lights[0].key.matches(default_tile_light_key()));
    EXPECT_EQ(rig->layers, engine::RenderLayers::only(25));
    EXPECT_TRUE(w.res<quarnel_world::rig_palette::RigPaletteMirrors>()->buffers.empty())
        << "without a render device nothing is registered";

    std::map<std::string, SeenCamera> seen;
    // The query yields just the entities that have all six components, so a camera lacking one
    // would show up as a wrong count.
    for (auto [name, cam, proj, at, layers, glow] :
         w.query<const engine::Name&, const engine::Camera&, const engine::Projection&, const engine::Transform&,
                 const engine::RenderLayers&, const quarnel_world::ffx_glow::FfxGlow&>()) {
        EXPECT_EQ(glow, (quarnel_world::ffx_glow::FfxGlow{0.0f, 2})) << name.v;
        EXPECT_TRUE(cam.hdr) << name.v;
        EXPECT_EQ(cam.msaa, 1u) << name.v;
        const auto* ortho = std::get_if<engine::Ortho>(&proj.p);
        if (ortho) {
            EXPECT_EQ(ortho->area, glm::vec2(512, 512));
            EXPECT_EQ(ortho->near, 0.1f);
            EXPECT_EQ(ortho->far, 2000.0f);
        }
        if (cam.clear) {
            EXPECT_EQ(*cam.clear, glm::vec4(0.0f)) << name.v;
        }
        // Keyed by name, so two cameras sharing a name would also lower the count.
        seen[name.v] = {cam.order, cam.active, cam.clear.has_value(), layers.mask, ortho != nullptr, at.translation};
    }
    // Asserted before the lookups, because operator[] on the map would add an empty entry for a
    // missing name.
    ASSERT_EQ(seen.size(), 9u);
    const SeenCamera& tile = seen["ui model tiles camera"];
    EXPECT_EQ(tile.order, -10);
    EXPECT_FALSE(tile.active);
    EXPECT_TRUE(tile.clears) << "the tile camera clears the atlas to transparent black";
    EXPECT_EQ(tile.layers, uint64_t(1) << 25);
    EXPECT_TRUE(tile.ortho);
    EXPECT_EQ(tile.at, glm::vec3(0, 0, 1000));
    // The panes run from order -9 to -2, after the tile camera at -10 whose clear they rely on.
    // Their layers run from 26 to 33, past 32 bits, so the shift needs a 64-bit one.
    for (int i = 0; i < 8; ++i) {
        const SeenCamera& pane = seen["ui model pane camera " + std::to_string(i)];
        SCOPED_TRACE(i);
        EXPECT_EQ(pane.order, i - 9);
        EXPECT_FALSE(pane.active);
        EXPECT_FALSE(pane.clears) << "a pane camera draws over what the tile camera cleared";
        EXPECT_EQ(pane.layers, uint64_t(1) << (26 + i));
        EXPECT_FALSE(pane.ortho);
    }
    size_t marked = 0;
    for (auto [m] : w.query<const TileCamera&>()) (void)m, ++marked;
    EXPECT_EQ(marked, 1u);
    std::vector<uint8_t> slots;
    for (auto [p] : w.query<const TilePerspectiveCamera&>()) slots.push_back(p.index);
    // Sorted because the test does not depend on the order in which the query visits entities.
    std::sort(slots.begin(), slots.end());
    EXPECT_EQ(slots, (std::vector<uint8_t>{0, 1, 2, 3, 4, 5, 6, 7}));
}

TEST(WarmTileCam, AnActiveTwinOnLayer23IntoItsOwnTransparentImage) {
    engine::World w;
    auto& images = w.init_resource<engine::Assets<engine::Image>>();
    engine::CommandQueue queue;
    engine::Commands commands(w, queue);
    const WarmTileCam twin = spawn_warm_tile_cam(commands, images);
    // The camera is only queued until this point, so its components can be read from the world
    // after the queue is applied.
    queue.apply(w);
    EXPECT_EQ(twin.layers, engine::RenderLayers::only(23));
    const auto* cam = w.get<engine::Camera>(twin.camera);
    ASSERT_NE(cam, nullptr);
    // One step ahead of the tile camera's -10, and on layer 23, which neither the tile camera nor
    // a pane camera uses.
    EXPECT_EQ(cam->order, -11);
    EXPECT_TRUE(cam->active);
    EXPECT_EQ(cam->clear, std::optional<glm::vec4>(glm::vec4(0.0f)));
    ASSERT_EQ(cam->target.kind, engine::RenderTarget::ToImage);
    const engine::Image* image = w.res<engine::Assets<engine::Image>>()->get(cam->target.image);
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->desc.fmt, engine::gpu::Format::RGBA16F);
    EXPECT_EQ(image->size(), glm::uvec2(512, 512));
    // Four channels of 16 bits make 8 bytes a pixel, so the image starts as 512 x 512 x 8 =
    // 2097152 zero bytes, which is transparent black.
    EXPECT_EQ(image->data, std::vector<uint8_t>(size_t(512) * 512 * 8, 0));
    EXPECT_EQ(*w.get<engine::RenderLayers>(twin.camera), engine::RenderLayers::only(23));
    const auto* proj = w.get<engine::Projection>(twin.camera);
    ASSERT_NE(proj, nullptr);
    ASSERT_TRUE(std::holds_alternative<engine::Ortho>(proj->p));
    EXPECT_EQ(std::get<engine::Ortho>(proj->p).area, glm::vec2(512, 512));
}

TEST(WarmTileCam, TheWarmUpPassGetsItsTileViewMaker) {
    engine::App app;
    // Set before the install, to show that the tile maker is added beside it and the resource is
    // not replaced.
    app.world().init_resource<pipe_warm::WarmViewMakers>().booth = [](engine::World&) { return pipe_warm::WarmView{}; };
    install_warm_tile_maker(app);
    const auto* makers = app.world().res<pipe_warm::WarmViewMakers>();
    ASSERT_TRUE(makers && makers->tile);
    EXPECT_TRUE(makers->booth) << "the booth's maker stays";
    // Called with just the world, so the maker has to apply its own commands before it returns.
    // The next checks look the camera up at once.
    const pipe_warm::WarmView view = makers->tile(app.world());
    EXPECT_EQ(view.layers, engine::RenderLayers::only(23));
    ASSERT_TRUE(app.world().alive(view.camera)) << "the camera is alive when the maker returns";
    const auto* name = app.world().get<engine::Name>(view.camera);
    ASSERT_NE(name, nullptr);
    EXPECT_EQ(name->v, "pipe_warm orthographic twin camera");
}

TEST(TileTrace, OnExactlyForOne) {
    struct Case {
        // An empty optional leaves the variable out of the list, which is a different case from
        // setting it to an empty string.
        std::optional<const char*> value;
        bool on;
    };
    const Case cases[] = {{"1", true}, {"11", false}, {"true", false}, {"01", false},
                          {"1 ", false}, {" 1", false}, {"", false}, {std::nullopt, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value.value_or("(unset)"));
        std::vector<std::pair<std::string, std::string>> vars;
        if (c.value) vars.emplace_back("QUARNEL_TILE_TRACE", *c.value);
        // Lives for one pass of the loop. The first row turns the trace on and the later ones
        // expect it off, so a value remembered from the first call would fail them.
        engine::env::ScopedEnv env(vars);
        EXPECT_EQ(trace_on(), c.on);
    }
}

}  // namespace
}  // namespace quarnel_app::ui_models

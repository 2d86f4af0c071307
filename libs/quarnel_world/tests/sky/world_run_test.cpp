// The sky layers in a headless world over the fixture installation: the dome, the cloud dome, the
// sun, the moons and the stars are spawned once, follow the world camera, take the lighting's
// colours, and hide for the sky-off switch, a covering skybox and an eye under water.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include <glm/geometric.hpp>

#include "engine/app/app.hpp"
#include "engine/app/default_plugins.hpp"
#include "engine/assets/asset_app.hpp"
#include "engine/core/env.hpp"
#include "engine/render/camera.hpp"
#include "engine/render/mesh.hpp"
#include "engine/scene/transform.hpp"
#include "engine/scene/visibility.hpp"
#include "quarnel_assets/world_assets.hpp"
#include "quarnel_world/clouds/layer.hpp"
#include "quarnel_world/dev_state.hpp"
#include "quarnel_world/lighting/time_of_day.hpp"
#include "quarnel_world/liquid/query.hpp"
#include "quarnel_world/sky/layers.hpp"
#include "quarnel_world/sky/plugin.hpp"
#include "quarnel_world/skybox/plugin.hpp"
#include "quarnel_world/sun/follow.hpp"
#include "quarnel_world/sun/plugin.hpp"
#include "quarnel_world/view.hpp"
#include "quarnel_world/world_plugins.hpp"
#include "tests/fixtures/installation/installation.hpp"
#include "tests/fixtures/memory_chain.hpp"

namespace {

using namespace quarnel_world;
using engine::Entity;

// Compares component by component with an absolute tolerance. Callers pass 1e-2 for points 850
// units from the eye, where rounding in a direction is multiplied by the distance, and 1e-5 for
// colours.
void expect_near(glm::vec3 got, glm::vec3 want, const std::string& what, float eps = 1e-3f) {
    EXPECT_NEAR(got.x, want.x, eps) << what;
    EXPECT_NEAR(got.y, want.y, eps) << what;
    EXPECT_NEAR(got.z, want.z, eps) << what;
}

// A complete headless world whose clock is fixed by an environment variable. The constructor runs
// a few frames, so a test can read settled state at once; afterwards time advances only when the
// test calls update or move_to.
struct SkyWorld {
    // The minute goes into the environment as text before the app is built; the tests use "720"
    // for noon and "0" for midnight. Files in the optional patch take the place of installation
    // files with the same name.
    explicit SkyWorld(std::string_view minute, std::vector<quarnel_fixtures::NamedBytes> patch = {})
        : env({{"QUARNEL_CLOCK", minute}}) {
        for (auto& a : quarnel_fixtures::installation::archives()) chain.archive_files(a.name, a.files);
        // Added after the installation's archives, because the broken star model case relies on
        // its file being found instead of the installation's.
        if (!patch.empty()) chain.archive("patch.MPQ", std::move(patch));
        app.insert_resource(quarnel_assets::WorldAssets::open(chain.shared()));
        app.add_plugins(engine::default_plugins());
        // This app adds no render plug-ins, so the image and mesh stores are set up by hand; the
        // tests read both.
        engine::init_asset<engine::Image>(app.world());
        engine::init_asset<engine::Mesh>(app.world());
        app.add_plugins(world_plugins::WorldPlugins());
        // The far plane of 1000 fixes the sizes expected below: the dome's radius is 0.9 x 1000 =
        // 900. The world transform is given the eye position too, so it is right before the first
        // update.
        camera = app.world().spawn(view::WorldCamera{}, engine::Projection{engine::Perspective{1.0f, 1.5f, 0.5f, 1000.0f}},
                                   engine::Transform{eye}, engine::GlobalTransform::from(engine::Transform{eye}));
        for (int i = 0; i < 3; ++i) app.update();
    }
    engine::World& w() { return app.world(); }
    // Moves the camera and runs exactly one frame, so a layer that trails the camera by a frame
    // fails the checks that follow.
    void move_to(glm::vec3 p) {
        eye = p;
        *w().get_mut<engine::Transform>(camera) = engine::Transform{p};
        app.update();
    }
    template <class C>
    std::vector<Entity> all() {
        return sky::entities_with<C>(w());
    }
    // A wrong count is recorded but does not stop the test: with several matches the first is
    // returned, with none an empty Entity.
    template <class C>
    Entity one() {
        auto e = all<C>();
        EXPECT_EQ(e.size(), 1u) << engine::type_name<C>();
        return e.empty() ? Entity{} : e[0];
    }
    // Finds a body by its kind. Suns have 0 for the disc and 1 for the glare; moons have 0 for the
    // white moon, 1 for its glare and 2 for the second moon.
    Entity sprite(bool sun, uint8_t kind) {
        if (sun) {
            for (auto [e, s] : w().query<Entity, const sun::SunSprite&>())
                if (s.kind == kind) return e;
        } else {
            for (auto [e, s] : w().query<Entity, const sun::MoonSprite&>())
                if (s.kind == kind) return e;
        }
        ADD_FAILURE() << "no sprite " << sun << " " << int(kind);
        return {};
    }
    // Returns a copy, so a position saved before an update stays the old one for comparison. The
    // entity must have a Transform.
    engine::Transform at(Entity e) { return *w().get<engine::Transform>(e); }
    engine::Visibility vis(Entity e) { return *w().get<engine::Visibility>(e); }
    const lighting::GameLighting& light() { return *w().res<lighting::GameLighting>(); }

    // Member order matters: the environment is set before the app is constructed and restored only
    // after the app and then the archive chain are destroyed.
    engine::env::ScopedEnv env;
    quarnel_fixtures::MemoryChain chain;
    engine::App app;
    // Initialised before the constructor body runs, which spawns the camera here.
    glm::vec3 eye{10.0f, 40.0f, -20.0f};
    Entity camera;
};

TEST(SkyWorld, LayersFollowTheCameraAndTakeTheLighting) {
    SkyWorld s("720");
    EXPECT_EQ(s.all<sun::SunSprite>().size(), 2u);
    EXPECT_EQ(s.all<sun::MoonSprite>().size(), 3u);
    // One star dome per batch of the fixture's star model; the first at full opacity.
    ASSERT_EQ(s.all<sun::StarDome>().size(), 2u);
    const Entity dome = s.one<sky::Sky>(), clouds = s.one<clouds::CloudDome>(), stars = s.all<sun::StarDome>()[0];
    // The star alpha check further down compares with no factor applied, which holds only for a
    // batch whose factor is 1.
    ASSERT_FLOAT_EQ(s.w().get<sun::StarDome>(stars)->factor, 1.0f);

    // The first point is where the camera was spawned; the second is far from it, so layers that
    // were placed once and never moved would fail there.
    for (glm::vec3 p : {glm::vec3(10, 40, -20), glm::vec3(-350, 75, 910)}) {
        s.move_to(p);
        const std::string where = "at " + std::to_string(p.x);
        expect_near(s.at(dome).translation, p, "dome " + where);
        expect_near(s.at(dome).scale, glm::vec3(900.0f), "dome radius");
        // The world transform has to match in the same update as the local one, or the dome would
        // be drawn a frame behind the camera.
        expect_near(s.w().get<engine::GlobalTransform>(dome)->translation(), p, "dome world transform " + where);
        expect_near(s.at(clouds).translation, p, "cloud dome " + where);
        expect_near(s.at(clouds).scale, glm::vec3(870.0f), "cloud radius");
        expect_near(s.at(stars).translation, p, "stars " + where);
        expect_near(s.at(stars).scale, glm::vec3(880.0f), "star distance");
        const auto& l = s.light();
        // Normalised here because the distances of 850 and 12 apply to a unit direction.
        const glm::vec3 sun_dir = glm::normalize(l.sun_sky_dir);
        expect_near(s.at(s.sprite(true, 0)).translation, p + 850.0f * sun_dir, "sun disc " + where, 1e-2f);
        expect_near(s.at(s.sprite(true, 1)).translation, p + 12.0f * sun_dir, "sun glare " + where);
        // The size is proportional to the distance, which keeps the apparent size fixed: a disc
        // scale of 1 gives 850 x 0.0833, about 70.8 units.
        EXPECT_NEAR(s.at(s.sprite(true, 0)).scale.x, 850.0f * l.sun_disc_scale * 0.0833f, 1e-2f);
        // The direction is optional; without one there is no expected position and the moon is not
        // checked.
        if (auto m = sun::follow::body_direction(l.moon_dir))
            expect_near(s.at(s.sprite(false, 0)).translation, p + 850.0f * *m, "white moon " + where, 1e-2f);
        if (auto m = sun::follow::body_direction(l.moon02_dir))
            expect_near(s.at(s.sprite(false, 2)).translation, p + 850.0f * *m, "second moon " + where, 1e-2f);
    }

    // The dome's block is the lighting's, quantised; the sun takes the sun colour.
    const auto& l = s.light();
    const auto* skies = s.w().res<engine::Assets<sky::SkyMaterial>>();
    const auto& colors = skies->get(s.w().get<engine::MeshMaterial3d<sky::SkyMaterial>>(dome)->h)->ext.colors;
    // Exact equality works because both sides pass through the same rounding; comparing with the
    // raw lighting values would not.
    EXPECT_EQ(colors, sky::quantised(l.sky, l.fog_color, l.sky_warp, l.sun_sky_dir));
    EXPECT_NE(colors, sky::SkyColors{}) << "the start-up colours were never replaced";
    const auto* bodies = s.w().res<engine::Assets<sun::CelestialMaterial>>();
    const auto& disc = *bodies->get(s.w().get<engine::MeshMaterial3d<sun::CelestialMaterial>>(s.sprite(true, 0))->h);
    // Each channel is stepped to a byte level first and converted from sRGB to linear afterwards,
    // so the expected value must keep that order.
    const glm::vec3 want = glm::vec3(sun::linear_of_srgb(glm::vec4(
        sun::follow::byte_step(l.sun_color.r), sun::follow::byte_step(l.sun_color.g), sun::follow::byte_step(l.sun_color.b), 1)));
    expect_near(glm::vec3(disc.base.base_color), want, "sun disc colour", 1e-5f);
    // The span is worked out from the height of the unit sun direction and the disc's size per
    // unit of distance, so the 850 cancels out. Both sides use the same function, hence the exact
    // comparison.
    auto [lo, hi] = sun::follow::disc_span(glm::normalize(l.sun_sky_dir).y, l.sun_disc_scale * 0.0833f);
    EXPECT_EQ(disc.ext.span.x, lo);
    EXPECT_EQ(disc.ext.span.y, hi);
    const auto* star_mats = s.w().res<engine::Assets<sun::StarMaterial>>();
    EXPECT_FLOAT_EQ(star_mats->get(s.w().get<engine::MeshMaterial3d<sun::StarMaterial>>(stars)->h)->base.base_color.a,
                    sun::follow::star_alpha(l.star_alpha, false));

    // The cloud image on the layer holds the kernel's pixels.
    const auto* layer = s.w().res<clouds::CloudLayer>();
    ASSERT_NE(layer, nullptr);
    // Equal bytes show that the image was refreshed after the kernel last changed its pixels.
    EXPECT_EQ(s.w().res<engine::Assets<engine::Image>>()->get(layer->image)->data, s.w().res<clouds::CloudCoverage>()->kernel.rgba);
    EXPECT_TRUE(s.w().res<clouds::CloudCoverage>()->initialized);

    // An unchanged sky writes no material: the next frame leaves the dome's material untouched.
    const auto before = colors;
    // The saved colours are a copy; the reference they came from points into the material store
    // and would change along with it.
    s.app.update();
    EXPECT_EQ(skies->get(s.w().get<engine::MeshMaterial3d<sky::SkyMaterial>>(dome)->h)->ext.colors, before);
}

TEST(SkyWorld, NightMovesTheBodiesAndColours) {
    // Noon finishes its updates before night sets the clock variable, and neither world is updated
    // again, so each keeps its own time while both are alive.
    SkyWorld noon("720"), night("0");
    EXPECT_NE(noon.light().sky[0], night.light().sky[0]);
    const auto colour_of = [](SkyWorld& s) {
        const Entity dome = s.one<sky::Sky>();
        return s.w().res<engine::Assets<sky::SkyMaterial>>()->get(s.w().get<engine::MeshMaterial3d<sky::SkyMaterial>>(dome)->h)->ext.colors;
    };
    EXPECT_NE(colour_of(noon), colour_of(night));
    EXPECT_NE(noon.at(noon.sprite(true, 0)).translation, night.at(night.sprite(true, 0)).translation);
}

// The star model's batches become domes on the unit sphere with their own textures and the
// batches' opacity as their factor; at midnight the stars shine at that factor. A star model that
// cannot be read leaves the procedural field of 350 stars.
TEST(SkyWorld, StarDomesComeFromTheStarModel) {
    SkyWorld night("0");
    auto& w = night.w();
    const auto domes = night.all<sun::StarDome>();
    ASSERT_EQ(domes.size(), 2u);
    const auto* meshes = w.res<engine::Assets<engine::Mesh>>();
    const auto* mats = w.res<engine::Assets<sun::StarMaterial>>();
    std::vector<float> factors;
    std::vector<std::optional<engine::AssetId<engine::Image>>> textures;
    // Factors and textures are gathered in entity order, and the checks after the loop rely on
    // that being the order of the model's batches.
    for (Entity e : domes) {
        const float factor = w.get<sun::StarDome>(e)->factor;
        factors.push_back(factor);
        const auto* mesh = meshes->get(w.get<engine::Mesh3d>(e)->h);
        ASSERT_NE(mesh, nullptr);
        EXPECT_EQ(mesh->vertex_count(), 4u);
        // The length of the farthest vertex, which must be 1 if the batch was scaled by its own
        // extent.
        float reach = 0;
        const auto* bytes = mesh->bytes_of(engine::mesh_attr::POSITION);
        ASSERT_NE(bytes, nullptr);
        // Positions are read as tightly packed vectors of 12 bytes: four vertices give 48 bytes,
        // read at 0, 12, 24 and 36. The condition stops before a partial vector.
        for (size_t at = 0; at + sizeof(glm::vec3) <= bytes->size(); at += sizeof(glm::vec3)) {
            glm::vec3 p;
            std::memcpy(&p, bytes->data() + at, sizeof p);
            reach = std::max(reach, glm::length(p));
        }
        EXPECT_NEAR(reach, 1.0f, 1e-3f) << "scaled onto the unit sphere";
        const auto& base = mats->get(w.get<engine::MeshMaterial3d<sun::StarMaterial>>(e)->h)->base;
        // The alpha is rounded to a byte level: a factor of 0.5 gives round(127.5) = 128, and 128
        // / 255 is about 0.50196, too far from 0.5 for this tolerance.
        EXPECT_NEAR(base.base_color.a, std::round(255.0f * factor) / 255.0f, 1e-6f) << "midnight: the full star alpha";
        ASSERT_TRUE(base.base_color_texture);
        textures.push_back(base.base_color_texture->id());
    }
    EXPECT_NEAR(factors[0], 1.0f, 1e-3f);
    EXPECT_NEAR(factors[1], 0.5f, 1e-3f);
    EXPECT_NE(textures[0], textures[1]) << "Stars.blp and Stars2.blp";

    // Five bytes, a four-letter tag and a 1, are too few for a model, so loading fails and the
    // fallback is used.
    SkyWorld broken("0", {{std::string(quarnel_fixtures::installation::kStarModel), {'M', 'D', '2', '0', 1}}});
    const auto field = broken.all<sun::StarDome>();
    ASSERT_EQ(field.size(), 1u);
    EXPECT_EQ(broken.w().get<sun::StarDome>(field[0])->factor, 1.0f);
    // The fallback is a single dome with four vertices per star: 350 x 4 = 1400.
    EXPECT_EQ(broken.w().res<engine::Assets<engine::Mesh>>()->get(broken.w().get<engine::Mesh3d>(field[0])->h)->vertex_count(),
              1400u);
}

// The visibility rules on bare systems: the frame's own writers of the weight and the verdict
// would overwrite what the cases set.
TEST(SkyWorld, SkyOffSkyboxAndWaterHideTheLayers) {
    SkyWorld s("720");
    auto& w = s.w();
    const Entity dome = s.one<sky::Sky>(), clouds = s.one<clouds::CloudDome>(), stars = s.all<sun::StarDome>()[0];
    const Entity disc = s.sprite(true, 0), glare = s.sprite(true, 1), moon = s.sprite(false, 0), moon2 = s.sprite(false, 2),
                 moon_glare = s.sprite(false, 1);
    // One setting of the three inputs and the result for two groups: the sky and cloud domes, and
    // the disc, moons and stars. They differ only for sky off, where the bodies are not hidden but
    // shrunk.
    struct Case {
        const char* what;
        bool sky_off;
        float weight;
        liquid::Submersion under;
        bool domes_hidden, bodies_hidden;
    };
    // The two skybox rows bracket the threshold: a weight of 0.99 still shows the layers and 0.995
    // hides them.
    const Case cases[] = {
        {"clear", false, 0.0f, liquid::Submersion::Dry, false, false},
        {"skybox at 0.99", false, 0.99f, liquid::Submersion::Dry, false, false},
        {"skybox at 0.995", false, 0.995f, liquid::Submersion::Dry, true, true},
        {"under water", false, 0.0f, liquid::Submersion::Water, true, true},
        {"in magma", false, 0.0f, liquid::Submersion::Magma, true, true},
        {"sky off", true, 0.0f, liquid::Submersion::Dry, true, false},
    };
    // Each case writes all three inputs, so nothing carries over from the one before.
    for (const auto& c : cases) {
        w.res_mut<dev_state::DebugState>()->lighting.sky_off = c.sky_off;
        w.res_mut<skybox::SkyboxWeight>()->value = c.weight;
        w.res_mut<liquid::Underwater>()->value = c.under;
        sky::apply_sky_visibility(w);
        clouds::apply_cloud_visibility(w);
        sun::apply_celestial_visibility(w);
        const auto hidden = [&](Entity e) { return s.vis(e) == engine::Visibility::Hidden; };
        EXPECT_EQ(hidden(dome), c.domes_hidden) << c.what;
        EXPECT_EQ(hidden(clouds), c.domes_hidden) << c.what;
        for (Entity e : {disc, moon, moon2, stars}) EXPECT_EQ(hidden(e), c.bodies_hidden) << c.what;
        // The glares stay visible in each case, including under water and behind a skybox; these
        // rules do not hide them.
        EXPECT_FALSE(hidden(glare)) << c.what;
        EXPECT_FALSE(hidden(moon_glare)) << c.what;
    }
    // Sky off: the bodies stay in place at scale 0 and the stars lose their alpha.
    w.res_mut<dev_state::DebugState>()->lighting.sky_off = true;
    const glm::vec3 disc_at = s.at(disc).translation;
    sun::follow_sun(w);
    sun::follow_moons(w);
    sun::follow_stars(w);
    expect_near(s.at(disc).translation, disc_at, "the disc stays");
    // The glares are included: visibility leaves them shown, so with the sky off it is the zero
    // scale that removes them.
    for (Entity e : {disc, glare, moon, moon2, moon_glare}) EXPECT_EQ(s.at(e).scale, glm::vec3(0.0f));
    EXPECT_EQ(w.res<engine::Assets<sun::StarMaterial>>()->get(w.get<engine::MeshMaterial3d<sun::StarMaterial>>(stars)->h)->base.base_color.a,
              0.0f);
}

// A second dome stops every dome update until only one remains; without a world camera the
// followers leave everything where it was.
TEST(SkyWorld, TwoDomesOrNoCameraFreezeTheDome) {
    SkyWorld s("720");
    auto& w = s.w();
    const Entity dome = s.one<sky::Sky>();
    // Has the dome marker and a transform but no mesh or material, which is enough to be counted
    // as a second dome.
    const Entity extra = w.spawn(sky::Sky{}, engine::Transform{}, engine::Visibility::Inherited);
    const glm::vec3 before = s.at(dome).translation;
    s.move_to({500, 60, 500});
    expect_near(s.at(dome).translation, before, "two domes");
    w.despawn(extra);
    // The camera has not moved since, so this one frame shows the dome catching up by itself once
    // it is alone again.
    s.app.update();
    expect_near(s.at(dome).translation, glm::vec3(500, 60, 500), "one dome again");
    // The camera entity is gone from here on, so move_to can no longer be used and the frame is
    // run directly.
    w.despawn(s.camera);
    const Entity disc = s.sprite(true, 0);
    const glm::vec3 disc_at = s.at(disc).translation;
    s.app.update();
    expect_near(s.at(dome).translation, glm::vec3(500, 60, 500), "no camera");
    expect_near(s.at(disc).translation, disc_at, "no camera, sun");
}

}  // namespace

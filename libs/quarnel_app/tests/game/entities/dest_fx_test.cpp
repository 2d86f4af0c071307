// Ground effects: the shard model a procedure picks, the seeded shard rain with its per-frame cap
// and a radius that is not a number, the arming of a dynamic object's area model, shards and
// sound, and the life of ground models (attached once loaded, expiring from then, looping when
// persistent).
#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <limits>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "engine/anim/player.hpp"
#include "engine/assets/assets.hpp"
#include "engine/core/time.hpp"
#include "engine/assets/server.hpp"
#include "engine/ecs/function_system.hpp"
#include "engine/ecs/messages.hpp"
#include "engine/ecs/observer.hpp"
#include "engine/ecs/query.hpp"
#include "engine/ecs/world.hpp"
#include "engine/render/mesh.hpp"
#include "engine/scene/hierarchy.hpp"
#include "engine/scene/transform.hpp"
#include "quarnel_app/session/creature_anim/messages.hpp"
#include "quarnel_app/game/creature_anim/spell_visual.hpp"
#include "quarnel_app/game/entities/catalogs.hpp"
#include "quarnel_app/game/entities/dest_fx.hpp"
#include "quarnel_app/game/entities/spell_fx.hpp"
#include "quarnel_app/session/ui_action/spells.hpp"
#include "quarnel_formats/data_names.hpp"
#include "quarnel_world/doodad_anim/lanes.hpp"
#include "quarnel_world/mat_anim_table.hpp"
#include "quarnel_world/model_mat/fade.hpp"
#include "quarnel_world/rig_palette.hpp"
#include "tests/fixtures/log_lines.hpp"

namespace entities_dest_fx_test {
namespace {

namespace ent = quarnel_app::entities;
namespace gfx = quarnel_app::entities::dest_fx;
namespace sv = quarnel_formats::spell_visual;
namespace mm = quarnel_world::model_mat;
namespace net = quarnel_app::net;
using quarnel_protocol::messages::update_object::fields::ObjectFields;

// The whole part of the parameter chooses the model: 0.99 still gives the stock one and 2.9 gives
// the entry for 2, where rounding would have given 1 and 3. Negative numbers, values past the
// table and NaN share one fallback. NaN needs its own care, because converting it to an integer is
// undefined in C++.
TEST(GroundFxShards, ModelByTheProceduresFirstParameter) {
    const std::string stock = "Spells\\" + quarnel_formats::data_names::stock_prefix() + "_Impact_Base.mdx";
    struct Case {
        float param;
        std::string want;
    };
    const Case cases[] = {
        {0.0f, stock},
        {0.99f, stock},
        {2.9f, "Spells\\CallLightning_Impact.mdx"},
        {5.0f, "Spells\\ArcaneShot_Area.mdx"},
        {6.0f, "Spells\\StarShards_Impact_Base.mdx"},
        {7.0f, "Spells\\StarShards_Impact_Base.mdx"},
        {-1.0f, "Spells\\StarShards_Impact_Base.mdx"},
        {std::numeric_limits<float>::quiet_NaN(), "Spells\\StarShards_Impact_Base.mdx"},
    };
    for (const Case& c : cases) EXPECT_EQ(gfx::shard_model(c.param), c.want) << c.param;
}

TEST(GroundFxShards, DueShardsCarryTheFractionAndAreCappedPerFrame) {
    // Rate 3 at detail level 0: 0.99 a second; frames of 0.1 s give the first shard in frame 11.
    gfx::SpellEffectLevel low{0};
    // The density at level 0 is 0.33, so the rate is 3 * 0.33 = 0.99. Ten frames of 0.1 s add up
    // to 0.99, still short of a whole shard, and the eleventh brings 1.089.
    gfx::ShardEmitter slow{"m", 1, 5, 3.0f * gfx::shard_density(&low)};
    EXPECT_FLOAT_EQ(slow.rate, 0.99f);
    int first = 0;
    // The bound of 20 frames ends the loop if no shard ever falls due; first then stays 0 and the
    // check below reports it.
    for (int frame = 1; frame <= 20 && first == 0; ++frame)
        if (gfx::take_due_shards(slow, 0.1f) > 0) first = frame;
    EXPECT_EQ(first, 11);

    struct Case {
        const char* what;
        float rate, dt, accum;
        uint32_t shards;
        float kept;
    };
    const float inf = std::numeric_limits<float>::infinity(), nan = std::numeric_limits<float>::quiet_NaN();
    // The emitter adds rate * dt to accum, hands out the whole part and keeps the fraction. At the
    // cap, 1000 * 2 + 0.25 = 2000.25 are due: the cap is returned, 0.25 is kept and the other
    // whole shards are lost. A product that is negative or not finite must leave accum untouched,
    // since one NaN in it would stay there for good.
    const Case cases[] = {
        {"2.5 due: two, half kept", 2.5f, 1.0f, 0.0f, 2, 0.5f},
        {"a long hitch is capped, its whole shards dropped", 1000.0f, 2.0f, 0.25f, gfx::kMaxShardsPerFrame, 0.25f},
        {"an infinite rate adds nothing", inf, 0.1f, 0.5f, 0, 0.5f},
        {"a rate that is not a number adds nothing", nan, 0.1f, 0.5f, 0, 0.5f},
        {"a negative rate adds nothing", -4.0f, 1.0f, 0.5f, 0, 0.5f},
    };
    for (const Case& c : cases) {
        gfx::ShardEmitter e{"m", 1, 5, c.rate, c.accum};
        EXPECT_EQ(gfx::take_due_shards(e, c.dt), c.shards) << c.what;
        EXPECT_FLOAT_EQ(e.accum, c.kept) << c.what;
    }
}

TEST(GroundFxShards, SeededOffsetsRepeatAndStayInsideTheArea) {
    // From a state of 1, the shifts by 12, 25 and 27 change one thing: 1 ^ (1 << 25) = 0x2000001
    // is left in the state. The returned word is that state times the generator's multiplier, so
    // output and state are checked separately.
    uint64_t state = 1;
    EXPECT_EQ(gfx::xorshift64_star(state), 0x47E4CE4B896CDD1Dull);
    EXPECT_EQ(state, 0x2000001ull);

    // The seed is taken by value, so the state advances in the lambda's own copy and a second call
    // with the same seed starts from the beginning again.
    auto rain = [](uint64_t seed, float radius) {
        std::vector<glm::vec2> out;
        for (int i = 0; i < 64; ++i) out.push_back(gfx::next_shard_offset(seed, radius));
        return out;
    };
    const auto a = rain(0x1234, 8.0f);
    EXPECT_EQ(a, rain(0x1234, 8.0f)) << "the same seed rains the same way";
    EXPECT_NE(a, rain(0x1235, 8.0f)) << "two areas rain differently";
    // The small allowance covers float rounding for a point that lands right on the rim.
    for (const glm::vec2& p : a) EXPECT_LE(glm::length(p), 8.0f + 1e-4f);
    // With such a radius the shards must still fall at a usable position, namely the centre of the
    // area. A NaN offset would otherwise carry into the shard's transform.
    for (const float r : {std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity()})
        for (const glm::vec2& p : rain(0x1234, r)) EXPECT_EQ(p, glm::vec2(0)) << "a radius that is not finite counts as 0";
}

// ---- the systems --------------------------------------------------------------------------------

constexpr uint32_t kSpell = 190, kVisual = 55, kAreaEffect = 300, kAreaKit = 400, kKitSound = 1234;
constexpr const char* kAreaPath = "Spells\\Frostfall_Area.mdx";

// A world in which one spell leads to every ground effect: spell 190 names visual 55, whose stages
// name effect 300 (the area model's path) and kit 400 (the sound and the shard procedure). Tests
// switch single links off through the constructor and run the systems one at a time.
struct GroundWorld {
    engine::World w;
    // Each system is registered by itself and run by its id, so a test decides which steps happen
    // and in which order, for example attaching several times without spawning again.
    engine::SystemId arm, bursts, tick, attach;

    // A gate of 0 turns off the area model alone; the kit's shards and sound don't depend on it.
    // With shard_procedure false the kit keeps its sound and its unrelated procedure.
    explicit GroundWorld(uint32_t area_gate = 1, bool shard_procedure = true) {
        w.insert_resource(engine::Assets<engine::Mesh>{});
        w.insert_resource(mm::MaterialStore{});
        w.insert_resource(ent::spell_fx::FxTintAnims{});
        w.insert_resource(quarnel_world::doodad_anim::UvAnimMaterials{});
        w.insert_resource(quarnel_world::mat_anim_table::MatAnimTable{});
        w.insert_resource(quarnel_world::rig_palette::RigPalettes{});
        w.insert_resource(engine::FrameTime{});
        w.insert_resource(ent::SpellFx{});
        w.add_message<quarnel_app::creature_anim::SpellKitSound>();
        w.add_message<gfx::GroundBurst>();

        sv::SpellVisualCatalog::Stages stages;
        sv::VisualStages st;
        st.ground_effect_switch = area_gate;
        st.ground_effect = kAreaEffect;
        st.ground_impact_kit = kAreaKit;
        stages.insert(kVisual, st);
        sv::SpellVisualCatalog::Kits kits;
        sv::VisualKit kit;
        kit.sound = kKitSound;
        // The shard procedure sits behind another one, so it has to be found by its procedure
        // number and not by its position. Its first parameter, 2.9, picks the CallLightning model
        // and its second, 3.0, is the rate at full detail.
        kit.procs[1] = sv::CharProc{{1.0f, 3.0f, 0, 0}, 2};  // another procedure first
        if (shard_procedure) kit.procs[2] = sv::CharProc{{2.9f, 3.0f, 0, 0}, gfx::kShardProc};
        kits.insert(kAreaKit, kit);
        sv::SpellVisualCatalog::Paths paths;
        paths.insert(kAreaEffect, kAreaPath);
        w.insert_resource(quarnel_app::creature_anim::spell_visual::SpellVisuals{
            sv::SpellVisualCatalog::from_tables_with_paths(std::move(stages), std::move(kits), std::move(paths))});
        quarnel_formats::spells::SpellDisplay spell;
        spell.id = kSpell;
        spell.visual = kVisual;
        quarnel_formats::spells::Displays displays;
        displays.insert(kSpell, spell);
        w.insert_resource(quarnel_app::ui_action::Spells{quarnel_formats::spells::SpellCatalog::from_displays(std::move(displays)), {}});

        arm = w.register_system("arm", &gfx::arm_ground_effects);
        bursts = w.register_system("bursts", &gfx::spawn_ground_bursts);
        tick = w.register_system("tick", &gfx::tick_shard_emitters);
        attach = w.register_system("attach", &gfx::attach_ground_fx_models);
    }

    // Floats travel in the fields as their raw bits, hence the bit_cast. Without a radius, field
    // 10 is left out altogether, which is a different case from a radius of 0. The position fields
    // are 0 while the transform stands at (10, 0, 20), so what lands near that point has taken its
    // place from the transform.
    engine::Entity dynamic_object(std::optional<float> radius, float facing = 0.0f) {
        std::vector<std::pair<uint16_t, uint32_t>> pairs = {{9, kSpell}, {11, 0}, {12, 0}, {13, 0}, {14, std::bit_cast<uint32_t>(facing)}};
        if (radius) pairs.push_back({10, std::bit_cast<uint32_t>(*radius)});
        return w.spawn(net::NetEntity{net::EntityKind::DynamicObject, std::nullopt, 1.0f}, net::ObjectStore{ObjectFields::from_pairs(pairs)},
                       engine::Transform::from_translation(glm::vec3(10, 0, 20)),
                       engine::GlobalTransform::from(engine::Transform::from_translation(glm::vec3(10, 0, 20))));
    }
    // ASSERT_TRUE returns from this method alone. If a system fails to run, the failure is
    // recorded but the calling test goes on.
    void run(engine::SystemId id) { ASSERT_TRUE(w.run_system(id).has_value()); }
    // Sets the clock to an absolute time and gives the frame's length separately, so a test can
    // jump ahead without a long frame.
    void at(double seconds, double delta = 0) {
        w.res_mut<engine::FrameTime>()->advance_to(engine::duration_from_secs(seconds), engine::duration_from_secs(delta));
    }
    // Entities come back in the order of the query. The burst test relies on this to tell its two
    // models apart.
    std::vector<engine::Entity> ground_models() {
        std::vector<engine::Entity> out;
        for (auto [e, g] : w.query<engine::Entity, const gfx::GroundFx&>()) (void)g, out.push_back(e);
        return out;
    }
    // A built effect model of one plain part, with the given lifetime.
    void build_model(const std::string& path, std::optional<float> lifetime) {
        ent::display::DisplayModel d;
        ent::display::EntityPart p;
        p.mesh = w.res_mut<engine::Assets<engine::Mesh>>()->add(engine::Mesh{});
        mm::ModelMaterial m;
        m.base.base_color_texture = engine::Handle<engine::Image>::fixed(7);
        p.material = w.res_mut<mm::MaterialStore>()->add(std::move(m));
        p.batch.submesh = std::make_shared<const quarnel_m2::models::types::RenderSubmesh>();
        d.parts = std::vector<ent::display::EntityPart>{p};
        // Without a lifetime the flag and the value keep their defaults, and the attach step then
        // falls back to one second.
        if (lifetime) {
            d.scalar_flag = 1;
            d.scalar_value = *lifetime;
        }
        // Plain assignment also replaces an entry that an earlier request has left under this
        // path, which is how a model finishes loading halfway through a test.
        w.res_mut<ent::SpellFx>()->models[path] = std::move(d);
    }
    std::vector<quarnel_app::creature_anim::SpellKitSound> sounds() {
        std::vector<quarnel_app::creature_anim::SpellKitSound> out;
        // The cursor is new on each call, so reading the sounds here does not use them up for a
        // later call.
        engine::MessageCursor cursor;
        for (const auto* m : w.res<engine::Messages<quarnel_app::creature_anim::SpellKitSound>>()->read(cursor)) out.push_back(*m);
        return out;
    }
    // The kit sound played, as (sound, entity), when it is the only kit sound written.
    std::optional<std::pair<uint32_t, engine::Entity>> only_play() {
        const auto all = sounds();
        // No sound, two or more sounds, and a single message that is not a Play all give nullopt,
        // so a comparison with the expected pair also proves that exactly one was written.
        if (all.size() != 1) return std::nullopt;
        const auto* play = std::get_if<quarnel_app::creature_anim::SpellKitSound::Play>(&all[0].v);
        if (!play) return std::nullopt;
        return std::pair{play->sound, play->unit};
    }
};

TEST(GroundFxArm, AreaModelShardsAndSoundOfADynamicObject) {
    GroundWorld t;
    // Level 0 scales the kit's rate of 3 by 0.33, which gives the 0.99 expected below.
    t.w.insert_resource(gfx::SpellEffectLevel{0});
    const engine::Entity area = t.dynamic_object(6.0f, 1.5f);
    // The unit has the same number in field 9 as the area has for its spell. The kind of the
    // entity is what must keep it from being armed.
    t.w.spawn(net::NetEntity{net::EntityKind::Unit, std::nullopt, 1.0f}, net::ObjectStore{ObjectFields::from_pairs({{9, kSpell}})});
    t.run(t.arm);

    const auto models = t.ground_models();
    ASSERT_EQ(models.size(), 1u) << "the area model only, none for the unit";
    const auto* g = t.w.get<gfx::GroundFx>(models[0]);
    EXPECT_EQ(g->path, kAreaPath);
    EXPECT_TRUE(g->persistent);
    EXPECT_FALSE(g->expire_at);
    EXPECT_EQ(t.w.get<engine::ChildOf>(models[0])->parent, area);
    // A facing of 1.5 radians turns about the vertical axis, and a quaternion holds half the
    // angle: y = sin(0.75), w = cos(0.75).
    const glm::quat r = t.w.get<engine::Transform>(models[0])->rotation;
    EXPECT_NEAR(r.y, std::sin(0.75f), 1e-6f);
    EXPECT_NEAR(r.w, std::cos(0.75f), 1e-6f);

    const auto* shards = t.w.get<gfx::ShardEmitter>(area);
    ASSERT_TRUE(shards);
    EXPECT_EQ(shards->model, "Spells\\CallLightning_Impact.mdx");
    // The seed comes from the entity's own bits, so two areas alive together rain differently and
    // one area repeats its pattern when replayed.
    EXPECT_EQ(shards->seed, area.bits() ^ 0x9E3779B97F4A7C15ull);
    EXPECT_EQ(shards->radius, 6.0f);
    EXPECT_FLOAT_EQ(shards->rate, 0.99f);
    // Both models get their cache entry on arming, before the first shard falls, so loading can
    // start early.
    EXPECT_TRUE(t.w.res<ent::SpellFx>()->models.contains(kAreaPath)) << "both models asked for";
    EXPECT_TRUE(t.w.res<ent::SpellFx>()->models.contains(shards->model));
    EXPECT_EQ(t.only_play(), std::pair(kKitSound, area));

    // Armed once: a later run sees no new object.
    t.run(t.arm);
    EXPECT_EQ(t.ground_models().size(), 1u);
}

// The gate in the visual's stages governs the area model. Shards and sound come from the kit and
// must appear without it.
TEST(GroundFxArm, WithoutTheAreaGateShardsButNoAreaModel) {
    GroundWorld t(0);
    const engine::Entity area = t.dynamic_object(std::nullopt);
    t.run(t.arm);
    EXPECT_TRUE(t.ground_models().empty());
    const auto* shards = t.w.get<gfx::ShardEmitter>(area);
    ASSERT_TRUE(shards);
    EXPECT_EQ(shards->radius, 0.0f) << "no radius field";
    EXPECT_FLOAT_EQ(shards->rate, 3.0f) << "full detail without the setting";
    EXPECT_EQ(t.sounds().size(), 1u);
}

// The sound must not hang on finding a shard procedure: the kit is played even when the search for
// one comes up empty.
TEST(GroundFxArm, AKitWithoutTheShardProcedureStillSounds) {
    GroundWorld t(1, false);
    const engine::Entity area = t.dynamic_object(6.0f);
    t.run(t.arm);
    EXPECT_FALSE(t.w.get<gfx::ShardEmitter>(area));
    EXPECT_EQ(t.only_play(), std::pair(kKitSound, area));
}

// The arming line writes the radius field as an optional float in its debug form.
TEST(GroundFxArm, TheArmingLineWritesTheRadiusInItsDebugForm) {
    const struct {
        std::optional<float> radius;
        const char* text;
    } cases[] = {{6.0f, "Some(6.0)"}, {2.5f, "Some(2.5)"}, {std::nullopt, "None"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        // A fresh world for each radius, with one object, leads to one arming line to look at. The
        // debug fixture is created before the system runs so that the line is there to be found.
        GroundWorld t;
        const quarnel_fixtures::DebugLines debug;
        t.dynamic_object(c.radius);
        t.run(t.arm);
        const std::vector<std::string> lines = engine::log::recent();
        const auto armed =
            std::ranges::find_if(lines, [](const std::string& l) { return l.find("dynobj armed") != std::string::npos; });
        ASSERT_NE(armed, lines.end());
        // The radius closes the line, so ends_with also catches anything written after it. A whole
        // number keeps its decimal: 6.0, not 6.
        EXPECT_TRUE(armed->ends_with(std::string(" radius ") + c.text)) << *armed;
    }
}

// The radius is cleaned when the emitter is made, so later readers of the component see 0 and not
// a NaN.
TEST(GroundFxArm, ARadiusThatIsNotANumberIsZero) {
    GroundWorld t;
    const engine::Entity area = t.dynamic_object(std::numeric_limits<float>::quiet_NaN());
    t.run(t.arm);
    ASSERT_TRUE(t.w.get<gfx::ShardEmitter>(area));
    EXPECT_EQ(t.w.get<gfx::ShardEmitter>(area)->radius, 0.0f);
}

TEST(GroundFxRain, ShardsLandInsideTheAreaAtMostTheCapAFrame) {
    GroundWorld t;
    const engine::Entity area = t.dynamic_object(4.0f);
    // The emitter is inserted by hand, without arming. A rate of a million over one second puts
    // far more shards due than a frame may spawn.
    t.w.insert(area, gfx::ShardEmitter{"Spells\\CallLightning_Impact.mdx", 77, 4.0f, 1.0e6f});
    t.at(1.0, 1.0);
    t.run(t.tick);
    const auto shards = t.ground_models();
    ASSERT_EQ(shards.size(), gfx::kMaxShardsPerFrame);
    for (engine::Entity s : shards) {
        const auto* g = t.w.get<gfx::GroundFx>(s);
        EXPECT_FALSE(g->persistent);
        EXPECT_FALSE(g->attached);
        const glm::vec3 p = t.w.get<engine::Transform>(s)->translation;
        EXPECT_EQ(p.y, 0.0f);
        // Distance is measured in the ground plane from the object's place at x = 10, z = 20.
        EXPECT_LE(glm::length(glm::vec2(p.x - 10, p.z - 20)), 4.0f + 1e-4f);
    }
    // The surplus is dropped and not saved up. Were it carried over, the area would rain at the
    // cap for many frames after one slow one.
    EXPECT_LT(t.w.get<gfx::ShardEmitter>(area)->accum, 1.0f);
}

TEST(GroundFxLife, BurstsExpireFromTheirAttachmentNotTheirSpawn) {
    GroundWorld t;
    t.w.write(gfx::GroundBurst{"Spells\\Slow.mdx", glm::vec3(1, 2, 3)});
    t.w.write(gfx::GroundBurst{"Spells\\Fast.mdx", glm::vec3(4, 5, 6)});
    t.run(t.bursts);
    auto models = t.ground_models();
    ASSERT_EQ(models.size(), 2u);
    // Fixes which entity is which for the rest of the test: models[0] is the slow burst, models[1]
    // the fast one.
    EXPECT_EQ(t.w.get<engine::Transform>(models[0])->translation, glm::vec3(1, 2, 3));

    // Still loading: nothing is attached and nothing expires, however long it takes.
    for (double now : {1.0, 50.0}) {
        t.at(now);
        t.run(t.attach);
    }
    EXPECT_EQ(t.ground_models().size(), 2u);
    for (engine::Entity e : t.ground_models()) EXPECT_FALSE(t.w.get<gfx::GroundFx>(e)->attached);

    t.build_model("Spells\\Slow.mdx", 3.0f);
    t.build_model("Spells\\Fast.mdx", std::nullopt);
    // Expiry counts from this attachment: 60 + 3 = 63 for the model with a lifetime, 60 + 1 = 61
    // for the one without.
    t.at(60.0);
    t.run(t.attach);
    EXPECT_EQ(t.w.get<gfx::GroundFx>(models[0])->expire_at, std::optional<float>(63.0f));
    EXPECT_EQ(t.w.get<gfx::GroundFx>(models[1])->expire_at, std::optional<float>(61.0f)) << "no lifetime: one second";
    // A model goes in the run whose time equals its expire_at, so at 61 the fast one is already
    // gone while the slow one has two seconds left.
    t.at(61.0);
    t.run(t.attach);
    ASSERT_EQ(t.ground_models(), std::vector<engine::Entity>{models[0]});
    t.at(63.0);
    t.run(t.attach);
    EXPECT_TRUE(t.ground_models().empty());
}

TEST(GroundFxLife, APersistentModelLoopsOnceAndNeverExpires) {
    GroundWorld t;
    t.build_model(kAreaPath, 2.0f);
    const engine::Entity idle = t.w.spawn(gfx::GroundFx{kAreaPath, std::nullopt, true}, engine::Transform{}, engine::GlobalTransform{});
    const engine::Entity playing = t.w.spawn(gfx::GroundFx{kAreaPath, std::nullopt, true}, engine::Transform{}, engine::GlobalTransform{});
    // The first run attaches the models. The players are inserted after it, so the looping has to
    // be done by a later run.
    t.run(t.attach);
    engine::AnimationPlayer player;
    player.play(3);
    t.w.insert(playing, std::move(player));
    t.w.insert(idle, engine::AnimationPlayer{});
    t.run(t.attach);
    // The mark is set once a player is found, whatever it plays, and so the looping is handled a
    // single time for each model.
    EXPECT_TRUE(t.w.get<gfx::GroundFx>(idle)->looped) << "marked even with nothing playing";
    EXPECT_TRUE(t.w.get<gfx::GroundFx>(playing)->looped);
    EXPECT_EQ(t.w.get<engine::AnimationPlayer>(playing)->playing_animations().at(3).repeat, engine::RepeatAnimation::forever());
    // The model's own lifetime of 2 seconds would have ended long before this time; persistent
    // models ignore it.
    t.at(1000.0);
    t.run(t.attach);
    EXPECT_EQ(t.ground_models().size(), 2u);
    EXPECT_FALSE(t.w.get<gfx::GroundFx>(idle)->expire_at);
}

}  // namespace
}  // namespace entities_dest_fx_test

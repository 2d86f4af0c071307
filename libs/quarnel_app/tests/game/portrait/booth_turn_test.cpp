// A booth's model after it is built, on a fake clock: turn requests held and dropped back to Stand,
// crossfades cut or restarted, cards facing the right camera, and track alpha into tags and
// visibility.
#include "quarnel_app/game/portrait/booth/turn.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <vector>

#include <glm/gtc/quaternion.hpp>

#include "engine/app/app.hpp"
#include "engine/app/main_schedule.hpp"
#include "engine/ecs/observer.hpp"
#include "engine/ecs/world.hpp"
#include "quarnel_app/game/portrait/plugin.hpp"
#include "quarnel_app/tests/game/named_systems.hpp"
#include "quarnel_world/billboard.hpp"
#include "quarnel_world/mesh_tag.hpp"

namespace quarnel_app::portrait::booth {
namespace {

using quarnel_assets::model::anims::AnimClip;
using quarnel_assets::model::anims::ModelAnimations;

constexpr uint32_t kStand = 1, kLeft = 2, kRight = 3, kSnap = 4;

// Stand and the two shuffles crossfade over 0.2 s; id 13 cuts at once; id 14 falls back to Stand,
// id 15 has no clip and id 16 is past the model's table.
ModelAnimations turning_model() {
    ModelAnimations a;
    auto clip = [](uint16_t id, uint32_t node, float blend, bool loops) {
        AnimClip c;
        c.animation_id = id;
        c.node = node;
        c.blend_time = blend;
        c.flag = loops ? 1 : 0;
        return c;
    };
    a.clips = {clip(0, kStand, 0.2f, true), clip(11, kLeft, 0.2f, true), clip(12, kRight, 0.2f, true),
               clip(13, kSnap, 0.0f, false)};
    a.playable.resize(16);
    for (size_t i = 0; i < a.playable.size(); ++i) a.playable[i].fallback_id = int16_t(i);
    a.playable[14].fallback_id = 0;
    return a;
}

class BoothTurning : public ::testing::Test {
protected:
    void SetUp() override {
        w.insert_resource(engine::RealTime{});
        w.init_resource<creature_anim::AnimData>();
        w.init_resource<quarnel_assets::anim_rng::AnimRng>();
        w.init_resource<Booths>();
        engine::AnimationPlayer player;
        player.start(kStand).repeat_forever();
        stage = w.spawn(std::move(player), turning_model());
        Booth b;
        b.stage = stage;
        b.is_pane = true;
        w.res_mut<Booths>()->map.emplace("paperdoll", std::move(b));
    }
    BoothTurn& turn() { return w.res_mut<Booths>()->find("paperdoll")->turn; }
    const engine::AnimationPlayer& player() { return *w.get<engine::AnimationPlayer>(stage); }
    std::optional<float> weight(uint32_t node) {
        const auto* a = player().animation(node);
        return a ? std::optional(a->weight) : std::nullopt;
    }
    void frame(double secs, std::optional<uint16_t> request = std::nullopt) {
        w.res_mut<engine::RealTime>()->advance_to(
            std::chrono::duration_cast<engine::Duration>(std::chrono::duration<double>(secs)));
        if (request) turn().request = request;
        systems.run<&drive_booth_turn>("drive_booth_turn");
    }

    engine::World w;
    testing::NamedSystems systems{w};
    engine::Entity stage;
};

// Posting the same id every frame holds it; a gap of more than 0.1 s brings Stand back.
TEST_F(BoothTurning, RequestsHoldTheTurnAndAGapReturnsToStand) {
    frame(1.0, 11);
    EXPECT_TRUE(turn().held);
    EXPECT_EQ(turn().current, kLeft);
    EXPECT_TRUE(turn().fading);
    EXPECT_EQ(turn().fade_from, kStand);
    EXPECT_EQ(weight(kStand), 1.0f);
    EXPECT_EQ(weight(kLeft), 0.0f);
    frame(1.1, 11);  // halfway through the fade
    EXPECT_NEAR(*weight(kStand), 0.5f, 1e-4f);
    EXPECT_NEAR(*weight(kLeft), 0.5f, 1e-4f);
    EXPECT_NEAR(turn().hold_until, 1.2, 1e-6);
    frame(1.19);
    EXPECT_TRUE(turn().held);
    frame(1.21, 11);  // the fade has ended: Stand stops
    EXPECT_FALSE(turn().fading);
    EXPECT_FALSE(weight(kStand));
    EXPECT_EQ(weight(kLeft), 1.0f);
    frame(1.29);
    EXPECT_TRUE(turn().held);
    frame(1.32);  // more than 0.1 s since the last request
    EXPECT_FALSE(turn().held);
    EXPECT_EQ(turn().current, kStand);
    EXPECT_EQ(turn().fade_from, kLeft);
    EXPECT_TRUE(turn().fading);
    frame(1.6);
    EXPECT_FALSE(weight(kLeft));
    EXPECT_EQ(weight(kStand), 1.0f);
    // A Stand request while nothing is held changes nothing.
    frame(1.7, 0);
    EXPECT_FALSE(turn().fading);
    EXPECT_EQ(player().playing_animations().size(), 1u);
}

// Another turn during the first half of a crossfade cuts the target and keeps the fade from the
// same node; during the second half it crossfades anew from the node fading in.
TEST_F(BoothTurning, ASecondRequestCutsOrRestartsTheCrossfade) {
    struct Case {
        double start, at;
        bool first_half;
    };
    for (const Case c : {Case{1.0, 1.02, true}, Case{11.0, 11.15, false}}) {
        SCOPED_TRACE(c.at);
        w.get_mut<engine::AnimationPlayer>(stage)->stop_all();
        w.get_mut<engine::AnimationPlayer>(stage)->start(kStand).repeat_forever();
        turn() = BoothTurn{};
        frame(c.start, 11);
        frame(c.at, 12);
        EXPECT_EQ(turn().current, kRight);
        EXPECT_TRUE(turn().fading);
        EXPECT_TRUE(turn().held);
        EXPECT_EQ(turn().held_anim, 12);
        if (c.first_half) {
            EXPECT_EQ(turn().fade_from, kStand);
            EXPECT_NEAR(turn().fade_end, c.start + 0.2, 1e-6);
            EXPECT_FALSE(weight(kLeft));
            EXPECT_TRUE(weight(kStand));
        } else {
            EXPECT_EQ(turn().fade_from, kLeft);
            EXPECT_NEAR(turn().fade_end, c.at + 0.2, 1e-6);
            EXPECT_FALSE(weight(kStand));
            EXPECT_TRUE(weight(kLeft));
        }
        EXPECT_TRUE(weight(kRight));
        // Back at a later frame: the first half's fade has ended, the second half's still runs.
        frame(c.start + 0.21, 12);
        EXPECT_EQ(turn().fading, !c.first_half);
        EXPECT_EQ(weight(kRight).value_or(-1) == 1.0f, c.first_half);
    }
}

// Stand asked for again while its own fade-out is in its first half: the fade runs on from Stand to
// Stand, and when it ends Stand is still playing.
TEST_F(BoothTurning, ACutBackToTheFadingNodeKeepsItPlaying) {
    frame(1.0, 11);
    frame(1.02, 0);
    EXPECT_FALSE(turn().held);
    EXPECT_EQ(turn().current, kStand);
    EXPECT_EQ(turn().fade_from, kStand);
    EXPECT_FALSE(weight(kLeft));
    frame(1.25);
    EXPECT_FALSE(turn().fading);
    EXPECT_EQ(weight(kStand), 1.0f);
}

TEST_F(BoothTurning, ABlendOfZeroSwitchesAtOnce) {
    frame(1.0, 13);
    EXPECT_FALSE(turn().fading);
    EXPECT_FALSE(weight(kStand));
    EXPECT_EQ(weight(kSnap), 1.0f);
    EXPECT_EQ(player().animation(kSnap)->repeat, engine::RepeatAnimation::never());
    EXPECT_EQ(turn().current, kSnap);
}

// A turn the model lacks (or would play by fallback) is ignored; the generator moves only once a
// variation is sought.
TEST_F(BoothTurning, AnimationsTheModelLacksAreIgnored) {
    struct Case {
        uint16_t id;
        bool rolled;
    };
    for (const Case c : {Case{14, false}, Case{15, true}, Case{16, false}}) {
        SCOPED_TRACE(c.id);
        const uint32_t state = w.res<quarnel_assets::anim_rng::AnimRng>()->state;
        frame(1.0, c.id);
        EXPECT_FALSE(turn().request);
        EXPECT_FALSE(turn().held);
        EXPECT_FALSE(turn().current);
        EXPECT_EQ(weight(kStand), 1.0f);
        EXPECT_EQ(player().playing_animations().size(), 1u);
        EXPECT_EQ(w.res<quarnel_assets::anim_rng::AnimRng>()->state,
                  c.rolled ? state * 214013u + 2531011u : state);
    }
}

// Only model panes with a player and clips are driven; a pane without them forgets its turn, and
// without the animation table nothing moves at all.
TEST_F(BoothTurning, OnlyPanesWithARigAreDriven) {
    Booth portrait;
    portrait.stage = w.spawn(engine::AnimationPlayer{}, turning_model());
    portrait.turn.request = 11;
    w.res_mut<Booths>()->map.emplace("player", std::move(portrait));
    Booth bare;
    bare.is_pane = true;
    bare.stage = w.spawn(engine::Transform{});
    bare.turn = {11, true, 11, 5.0, true, 5.0, 1, 0.2f, 2};
    w.res_mut<Booths>()->map.emplace("inspect", std::move(bare));

    w.remove_resource<creature_anim::AnimData>();
    frame(1.0, 11);
    EXPECT_EQ(turn().request, 11);
    EXPECT_TRUE(w.res<Booths>()->find("inspect")->turn.held);

    w.init_resource<creature_anim::AnimData>();
    frame(1.0);
    EXPECT_EQ(turn().current, kLeft);
    EXPECT_EQ(w.res<Booths>()->find("player")->turn.request, 11);
    const BoothTurn& reset = w.res<Booths>()->find("inspect")->turn;
    EXPECT_FALSE(reset.request);
    EXPECT_FALSE(reset.held);
    EXPECT_FALSE(reset.fading);
    EXPECT_FALSE(reset.current);
}

class BoothCards : public ::testing::Test {
protected:
    engine::Entity camera(glm::quat rotation, engine::RenderLayers layers, bool active = true) {
        engine::Camera c;
        c.active = active;
        const engine::Transform t{{0, 0, 5}, rotation};
        return w.spawn(c, BoothCam{"player"}, engine::GlobalTransform::from(t), layers);
    }
    engine::Entity card(engine::Entity parent, engine::RenderLayers layers, uint8_t kind = 0) {
        engine::Transform local{{1, 2, 3}};
        local.scale = glm::vec3(2.0f);
        return w.spawn(BoothBillboard{kind}, engine::ChildOf{parent}, layers, local);
    }
    static glm::quat facing(const engine::GlobalTransform& eye, uint8_t kind) {
        const auto basis = quarnel_world::billboard::CameraBasis::from(eye.m);
        return quarnel_world::billboard::billboard_basis(quarnel_world::billboard::BillboardKind(kind),
                                                         glm::quat(1, 0, 0, 0), basis.forward, basis.right, basis.up);
    }
    void frame() { systems.run<&face_booth_billboards>("face_booth_billboards"); }
    void expect_near(glm::quat a, glm::quat b) {
        EXPECT_NEAR(std::abs(glm::dot(a, b)), 1.0f, 1e-5f) << a.w << " " << a.x << " " << a.y << " " << a.z;
    }

    engine::World w;
    testing::NamedSystems systems{w};
};

// The first active camera sharing a layer wins; the card's local rotation undoes its parent's.
TEST_F(BoothCards, CardsFaceTheFirstMatchingActiveCamera) {
    const auto layer = engine::RenderLayers::only(4);
    const glm::quat turned = glm::angleAxis(0.7f, glm::vec3(0, 1, 0));
    const glm::quat tilted = glm::angleAxis(-0.4f, glm::vec3(1, 0, 0));
    camera(glm::quat(1, 0, 0, 0), engine::RenderLayers::only(9));
    camera(glm::angleAxis(1.2f, glm::vec3(0, 0, 1)), layer, false);
    const engine::Entity first = camera(turned, layer.with(9));
    camera(tilted, layer);
    const glm::quat parent_rotation = glm::angleAxis(0.3f, glm::vec3(0, 0, 1));
    engine::Transform parent_local{{4, 0, 0}, parent_rotation};
    parent_local.scale = glm::vec3(3.0f);
    const engine::Entity parent = w.spawn(engine::GlobalTransform::from(parent_local));
    const engine::Entity spherical = card(parent, layer);
    const engine::Entity locked = card(parent, layer, 2);
    frame();
    const auto& eye = *w.get<engine::GlobalTransform>(first);
    for (const auto& [e, kind] : {std::pair{spherical, uint8_t(0)}, std::pair{locked, uint8_t(2)}}) {
        const auto& local = *w.get<engine::Transform>(e);
        expect_near(local.rotation, glm::inverse(parent_rotation) * facing(eye, kind));
        EXPECT_EQ(local.translation, glm::vec3(1, 2, 3));
        EXPECT_EQ(local.scale, glm::vec3(2.0f));
    }
}

TEST_F(BoothCards, CardsWithoutCameraOrParentKeepTheirRotation) {
    camera(glm::angleAxis(0.7f, glm::vec3(0, 1, 0)), engine::RenderLayers::only(4));
    camera(glm::angleAxis(0.9f, glm::vec3(0, 1, 0)), engine::RenderLayers::only(6), false);
    const engine::Entity parent = w.spawn(engine::GlobalTransform{});
    const engine::Entity lost = w.spawn(engine::Transform{});
    const engine::Entity unseen = card(parent, engine::RenderLayers::only(6));
    const engine::Entity orphan = card(lost, engine::RenderLayers::only(4));
    frame();
    for (const engine::Entity e : {unseen, orphan})
        EXPECT_EQ(w.get<engine::Transform>(e)->rotation, glm::quat(1, 0, 0, 0));
}

// Track alpha 0 hides the part; any positive alpha shows it with tag alpha at least 1, the rest of
// the tag kept.
TEST(BoothMatAlphaPush, TrackAlphaDrivesTagAndVisibility) {
    using quarnel_world::mesh_tag::kAlphaMask;
    struct Case {
        float alpha;
        engine::Visibility visibility;
        uint32_t bits;
    };
    for (const Case c : {Case{0.0f, engine::Visibility::Hidden, 1}, Case{-0.5f, engine::Visibility::Hidden, 1},
                         Case{0.001f, engine::Visibility::Inherited, 1}, Case{0.5f, engine::Visibility::Inherited, 32},
                         Case{1.0f, engine::Visibility::Inherited, 63}}) {
        SCOPED_TRACE(c.alpha);
        engine::World w;
        testing::NamedSystems systems{w};
        quarnel_world::doodad_anim::MatAnim anim;
        anim.value = c.alpha;
        const uint32_t start = quarnel_world::mesh_tag::spawn_tag(7, 1.0f);
        const engine::Entity part =
            w.spawn(anim, engine::MeshTag{start}, engine::Visibility::Visible, BoothMatAlpha{});
        const engine::Entity other = w.spawn(anim, engine::MeshTag{start}, engine::Visibility::Visible);
        systems.run<&push_booth_mat_alpha>("push_booth_mat_alpha");
        EXPECT_EQ(*w.get<engine::Visibility>(part), c.visibility);
        const uint32_t tag = w.get<engine::MeshTag>(part)->v;
        EXPECT_EQ(tag & kAlphaMask, c.bits);
        EXPECT_EQ(tag & ~kAlphaMask, start & ~kAlphaMask);
        EXPECT_EQ(w.get<engine::MeshTag>(other)->v, start);
        EXPECT_EQ(*w.get<engine::Visibility>(other), engine::Visibility::Visible);
    }
}

// The turn driver runs in the booth chain before the gating; the alpha push after the world's
// material-track sampling, the cards anywhere.
TEST(BoothTurnPlugin, TurnsBeforeGatingAndAlphaAfterSampling) {
    engine::App app;
    app.init_resource<engine::Assets<engine::Image>>();
    app.insert_resource(PaneRate{false});
    app.add_plugin(PortraitPlugin{});
    app.add_systems(engine::Update, engine::system("sample_mat_anim", [] {}));
    const std::vector<std::string> order = app.world().schedules().entry(engine::Update).order(app.world());
    auto at = [&order](std::string_view name) {
        const auto it = std::find(order.begin(), order.end(), name);
        EXPECT_NE(it, order.end()) << name;
        return it - order.begin();
    };
    EXPECT_LT(at("quarnel_app::portrait::bump_model_revision"), at("quarnel_app::portrait::booth::drive_booth_turn"));
    EXPECT_LT(at("quarnel_app::portrait::booth::drive_booth_turn"), at("quarnel_app::portrait::gate_booth_cameras"));
    EXPECT_LT(at("sample_mat_anim"), at("quarnel_app::portrait::booth::push_booth_mat_alpha"));
    at("quarnel_app::portrait::booth::face_booth_billboards");
}

}  // namespace
}  // namespace quarnel_app::portrait::booth

// The name labels in a small world: who gets a label under the four switches, the selection, the
// health plates and the bubbles; what it reads and in which paint; the shared mesh cache, its
// eviction on a map change and the reset of a re-packed glyph sheet; and the placement over the
// head, its scale, the riders' smoothing, the untouched transform of a still label and the trace.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include <glm/gtc/quaternion.hpp>

#include "engine/assets/assets.hpp"
#include "engine/core/log.hpp"
#include "engine/core/time.hpp"
#include "engine/ecs/system_param.hpp"
#include "engine/ecs/world.hpp"
#include "engine/render/image.hpp"
#include "engine/render/material.hpp"
#include "engine/render/mesh.hpp"
#include "engine/scene/transform.hpp"
#include "quarnel_app/game/chat_bubble/bubbles.hpp"
#include "quarnel_app/game/entities/equipment/attach_types.hpp"
#include "quarnel_app/game/entities/mount.hpp"
#include "quarnel_app/session/names/names.hpp"
#include "quarnel_app/game/nameplates/drive.hpp"
#include "quarnel_app/game/nameplates/labels.hpp"
#include "quarnel_app/game/nameplates/place.hpp"
#include "quarnel_app/session/net/types.hpp"
#include "quarnel_app/game/player/camera.hpp"
#include "quarnel_app/game/target/flash.hpp"
#include "quarnel_app/game/target/state.hpp"
#include "quarnel_app/interface/ui_chat/away.hpp"
#include "quarnel_app/session/ui_party/group_state.hpp"
#include "quarnel_app/render2d/ui_text/engine/gpu.hpp"
#include "quarnel_app/game/vplates.hpp"
#include "quarnel_assets/world_assets.hpp"
#include "quarnel_world/terrain/state.hpp"
#include "quarnel_world/view.hpp"
#include "tests/fixtures/installation/interface_fonts.hpp"
#include "tests/fixtures/memory_chain.hpp"

namespace interface_nameplates_drive_test_file {

namespace {

namespace np = quarnel_app::nameplates;
namespace qnet = quarnel_app::net;
namespace te = quarnel_app::ui_text::engine;
using np::NamePaint;
using np::RingVariant;

// Builds a bare world with fonts from an in-memory archive, spawns units with chosen update
// fields, and runs the evict, drive and place systems by hand, in that order, through frame().
// Between frames the tests change resources or components, then read the label registry and the
// components of the label entities it points to. The first group checks who is labelled, with
// which lines, paint and mesh; the placement group reads the transforms that the last system
// wrote. No world is shared between tests or table rows, so caches start empty.
constexpr uint64_t kOgre = 0xF130000001000001ull, kOgreTwin = 0xF130000001000002ull;
// The ogres are spawned without an entry field, yet their name record is filed under this entry,
// so it has to match the one their guids carry. Both guids share it and therefore the same name
// record.
constexpr uint32_t kOgreEntry = 1;
constexpr uint64_t kAyla = 0x10, kBren = 0x11, kSelf = 0x01;

// Field indices of the update fields the labels read.
constexpr uint16_t kHealth = 22, kMaxHealth = 28, kUnitFlags = 46, kPlayerFlags = 190;

// The archive chain and the images are declared before the world, so they are destroyed after it
// and outlive the glyph atlas stored there as a resource.
struct LabelWorld {
    quarnel_fixtures::MemoryChain chain;
    engine::Assets<engine::Image> images;
    engine::World w;
    engine::SystemId drive, place, evict, changed;
    // Kept as a member because the placement test compares a label's rotation with it exactly.
    glm::quat camera = glm::angleAxis(0.4f, glm::vec3(0, 1, 0));
    engine::Entity eye;

    LabelWorld() {
        chain.archive("fonts.MPQ", quarnel_fixtures::installation::interface_font_files());
        auto atlas = te::gpu::start_engine(quarnel_assets::WorldAssets(chain.shared()), 1.0f, images);
        // A constructor cannot use the fatal ASSERT macros, so a failed start is only recorded
        // here, and the condition below keeps the empty result from being read.
        EXPECT_TRUE(atlas);
        if (atlas) w.insert_resource(std::move(*atlas));
        w.insert_resource(engine::Assets<engine::Mesh>{});
        w.insert_resource(engine::Assets<engine::StandardMaterial>{});
        w.insert_resource(np::Nameplates{});
        w.insert_resource(np::NameConfig{});
        w.insert_resource(np::RiderAnchors{});
        w.insert_resource(np::NameAnchorTrace{});
        w.insert_resource(quarnel_app::names::NameCache{});
        w.insert_resource(quarnel_app::target::Selection{});
        w.insert_resource(engine::FrameTime{});
        // No plug-in runs in this world, so the message type that the eviction reads has to be
        // added by hand.
        w.add_message<quarnel_world::terrain::MapChange>();
        engine::Transform at;
        at.rotation = camera;
        at.translation = {0, 2, 10};
        // The one world camera. Its position reappears as "cam=" in the trace test, and the
        // systems do no work when there are two cameras or none.
        eye = w.spawn(at, quarnel_world::view::WorldCamera{});
        drive = w.register_system("drive", &np::drive_nameplates);
        place = w.register_system("place", &np::place_nameplates);
        evict = w.register_system("evict", &np::evict_name_meshes);
    }

    // The default fallback of 2 puts the label's anchor 2 × 1.25 = 2.5 yards above the unit. With
    // no fields the unit gets no ObjectStore at all, which is how the chest is made.
    engine::Entity spawn(uint64_t guid, qnet::EntityKind kind, const std::vector<std::pair<uint16_t, uint32_t>>& fields,
                         glm::vec3 at = {0, 0, 0}, float fallback = 2.0f) {
        engine::Transform t;
        t.translation = at;
        const auto e = w.spawn(t, qnet::Guid{guid}, qnet::NetEntity{kind, std::nullopt, 1.0f}, quarnel_app::entities::equipment::OverheadFallback{fallback});
        if (!fields.empty()) w.insert(e, qnet::ObjectStore{qnet::ObjectFields::from_pairs(fields)});
        return e;
    }
    // The record is stored per entry, not per guid, so two ogres in one world should be given the
    // same title.
    engine::Entity ogre(uint64_t guid = kOgre, std::optional<std::string> title = std::nullopt) {
        w.res_mut<quarnel_app::names::NameCache>()->insert_creature(kOgreEntry, quarnel_app::names::CreatureRecord{"Ogre", title});
        return spawn(guid, qnet::EntityKind::Unit, {{kHealth, 10}, {kMaxHealth, 10}});
    }
    // Caches the name before spawning, so the label can appear in the first frame. A unit whose
    // name is still unknown has to come from spawn() instead.
    engine::Entity player(uint64_t guid, const char* name, uint32_t flags = 0, uint32_t unit_flags = 0) {
        w.res_mut<quarnel_app::names::NameCache>()->insert_player(guid, name, std::nullopt);
        return spawn(guid, qnet::EntityKind::Player,
                     {{kHealth, 10}, {kMaxHealth, 10}, {kUnitFlags, unit_flags}, {kPlayerFlags, flags}});
    }
    // The order matters. Eviction comes first so that a map change empties the mesh cache before
    // new labels are built, and placement comes last so that a new label is positioned in the
    // frame that creates it. The flush applies what the systems deferred, so tests see the
    // finished state.
    void frame(float dt = 0.1f) {
        w.res_mut<engine::FrameTime>()->advance_by(std::chrono::duration_cast<engine::Duration>(std::chrono::duration<float>(dt)));
        ASSERT_TRUE(w.run_system(evict));
        ASSERT_TRUE(w.run_system(drive));
        ASSERT_TRUE(w.run_system(place));
        w.flush();
    }
    const np::Nameplates& registry() { return *w.res<np::Nameplates>(); }
    // Null when the unit has no label. The pointer leads into the registry, so take it again after
    // a frame.
    const np::LivePlate* label(engine::Entity unit) { return registry().label(unit); }
    // Counts entities in the world and not registry entries, so a label that was dropped from the
    // registry but left alive would show up.
    size_t label_entities() { return w.query<engine::Entity, engine::With<np::NamePlate>>().count(); }
    np::NameConfig& config() { return *w.res_mut<np::NameConfig>(); }
};

TEST(NameLabels, WhoIsLabelledFollowsTheSwitchesSelectionPlatesAndBubbles) {
    enum class Who : uint8_t { Player, LiveOgre, DeadOgre, LyingOgre, Self, Chest };
    enum class Cover : uint8_t { None, Plate, Bubble };
    struct Case {
        const char* what;
        Who who;
        np::NameConfig config;
        bool selected;
        Cover cover;
        // None means that no CameraControl resource exists, which is a different case from a
        // distance of 0, the first person view.
        std::optional<float> camera_distance;
        std::optional<RingVariant> paint;  // none: no label
    };
    // The first three flags are players, creatures and the own character, in that order:
    // players_off clears the first, npc_on sets the second and own_on the third. The defaults
    // label players only.
    const np::NameConfig d{};
    const np::NameConfig npc_on{true, true, false, true}, players_off{false, false, false, true},
        own_on{true, false, true, true};
    // Together the rows fix an order of precedence. A health plate or bubble beats everything,
    // selection beats a switch that is off, and the own character in first person stays unlabelled
    // even when selected.
    const Case cases[] = {
        {"players are labelled by default", Who::Player, d, false, Cover::None, std::nullopt, RingVariant::Player},
        {"players off", Who::Player, players_off, false, Cover::None, std::nullopt, std::nullopt},
        {"a selected player with players off", Who::Player, players_off, true, Cover::None, std::nullopt, RingVariant::Player},
        {"creatures are not labelled by default", Who::LiveOgre, d, false, Cover::None, std::nullopt, std::nullopt},
        {"creatures on", Who::LiveOgre, npc_on, false, Cover::None, std::nullopt, RingVariant::Neutral},
        {"a selected creature", Who::LiveOgre, d, true, Cover::None, std::nullopt, RingVariant::Neutral},
        {"a dead creature never, even with creatures on", Who::DeadOgre, npc_on, false, Cover::None, std::nullopt, std::nullopt},
        {"a selected dead creature", Who::DeadOgre, d, true, Cover::None, std::nullopt, RingVariant::Dead},
        // Lying as a corpse with health left is not dead: labelled, and in its reaction's paint.
        {"a living creature that reads dead", Who::LyingOgre, npc_on, false, Cover::None, std::nullopt, RingVariant::Neutral},
        {"a selected living creature that reads dead", Who::LyingOgre, d, true, Cover::None, std::nullopt, RingVariant::Neutral},
        {"a health plate wins", Who::Player, d, true, Cover::Plate, std::nullopt, std::nullopt},
        {"a bubble wins", Who::LiveOgre, npc_on, false, Cover::Bubble, std::nullopt, std::nullopt},
        {"the own character is off by default", Who::Self, d, false, Cover::None, 5.0f, std::nullopt},
        {"own on, first person", Who::Self, own_on, false, Cover::None, 0.0f, std::nullopt},
        {"own on, camera pulled back", Who::Self, own_on, false, Cover::None, 0.5f, RingVariant::Player},
        {"own on, no camera control", Who::Self, own_on, false, Cover::None, std::nullopt, RingVariant::Player},
        {"own on and selected, first person", Who::Self, own_on, true, Cover::None, 0.0f, std::nullopt},
        {"a chest only when selected", Who::Chest, npc_on, true, Cover::None, std::nullopt, RingVariant::Neutral},
        {"an unselected chest never", Who::Chest, npc_on, false, Cover::None, std::nullopt, std::nullopt},
    };
    for (const Case& c : cases) {
        LabelWorld t;
        engine::Entity unit;
        switch (c.who) {
            case Who::Player: unit = t.player(kAyla, "Ayla"); break;
            case Who::LiveOgre: unit = t.ogre(); break;
            case Who::DeadOgre:
                unit = t.ogre();
                // Replaced before the first frame, so the unit is already dead when the drive
                // system first sees it and no earlier label has to be removed.
                t.w.get_mut<qnet::ObjectStore>(unit)->fields = qnet::ObjectFields::from_pairs({{kHealth, 0}, {kMaxHealth, 10}});
                break;
            case Who::LyingOgre:
                unit = t.ogre();
                // Stand state 7 and the dynamic "dead" flag, with health left.
                t.w.get_mut<qnet::ObjectStore>(unit)->fields =
                    qnet::ObjectFields::from_pairs({{kHealth, 5}, {kMaxHealth, 10}, {138, 7}, {143, 0x20}});
                break;
            case Who::Self:
                unit = t.player(kSelf, "Me");
                t.w.insert(unit, qnet::SelfPlayer{});
                break;
            case Who::Chest:
                // The chest reuses the ogre's guid, so its name is found through a creature
                // record. What sets it apart is the GameObject kind and the lack of an
                // ObjectStore.
                t.w.res_mut<quarnel_app::names::NameCache>()->insert_creature(kOgreEntry, quarnel_app::names::CreatureRecord{"Chest", std::nullopt});
                unit = t.spawn(kOgre, qnet::EntityKind::GameObject, {});
                break;
        }
        t.config() = c.config;
        // The guid is the ogre's in all rows, even where a player is selected, and those rows
        // still expect a label. The selection therefore has to be matched by its entity, not its
        // guid.
        if (c.selected) *t.w.res_mut<quarnel_app::target::Selection>() = {kOgre, std::nullopt, unit};
        // The plate and bubble resources exist only in the rows that use them, so the remaining
        // rows also show that the drive system runs without them.
        if (c.cover == Cover::Plate) t.w.insert_resource(quarnel_app::vplates::VPlates{{unit}});
        if (c.cover == Cover::Bubble) t.w.insert_resource(quarnel_app::chat_bubble::BubblesActive{{unit}});
        if (c.camera_distance) {
            quarnel_app::player::camera::CameraControl control;
            control.zoom = *c.camera_distance;
            t.w.insert_resource(std::move(control));
        }
        t.frame();
        const auto* plate = t.label(unit);
        // Compares presence only. Past this line the plate is null exactly when the row expects no
        // paint, so the optional can be read inside the condition below.
        ASSERT_EQ(plate != nullptr, c.paint.has_value()) << c.what;
        EXPECT_EQ(t.label_entities(), c.paint ? 1u : 0u) << c.what;
        if (plate) {
            EXPECT_EQ(plate->paint, NamePaint::variant(*c.paint)) << c.what << ": " << np::paint_debug(plate->paint);
            EXPECT_TRUE(t.w.has<engine::Mesh3d>(plate->label)) << c.what;
            EXPECT_TRUE(t.w.has<engine::MeshMaterial3d<engine::StandardMaterial>>(plate->label)) << c.what;
        }
    }
}

TEST(NameLabels, LinesCarryTagsTitlesAndNothingForABlankTitle) {
    struct Case {
        const char* what;
        std::optional<std::string> title;
        uint32_t flags;
        bool away_mirror;
        std::vector<std::string> lines;
    };
    // The expected lines fix the order of the tags, away first. In the last row the flags hold
    // only 0x04, which gives <DND>, so its <AFK> can come only from the mirror resource.
    const Case cases[] = {
        {"a titled creature", "Bridge Keeper", 0, false, {"Ogre", "<Bridge Keeper>"}},
        {"an untrimmed title is kept as it is", " Keeper", 0, false, {"Ogre", "< Keeper>"}},
        {"a title of white space", "  \t ", 0, false, {"Ogre"}},
        {"an away game master", std::nullopt, 0x02 | 0x08, false, {"<AFK><GM>Ayla"}},
        {"no tags", std::nullopt, 0, false, {"Ayla"}},
        {"the own character away by the mirror", std::nullopt, 0x04, true, {"<AFK><DND>Me"}},
    };
    for (const Case& c : cases) {
        LabelWorld t;
        // Creatures and the own character are off by default, and both occur in the table.
        t.config().npc = true;
        t.config().own = true;
        engine::Entity unit;
        // The expected first line picks which unit to spawn: an ogre, the own character or another
        // player. There is no camera control here, so the own label is not hidden as in first
        // person.
        if (c.lines[0].ends_with("Ogre")) {
            unit = t.ogre(kOgre, c.title);
        } else if (c.away_mirror) {
            unit = t.player(kSelf, "Me", c.flags);
            t.w.insert(unit, qnet::SelfPlayer{});
            t.w.insert_resource(quarnel_app::ui_chat::away::AfkMirror{1});
        } else {
            unit = t.player(kAyla, "Ayla", c.flags);
        }
        t.frame();
        ASSERT_TRUE(t.label(unit)) << c.what;
        EXPECT_EQ(t.label(unit)->lines, c.lines) << c.what;
    }
}

TEST(NameLabels, PvpGroupAndFlashChangeThePaintAndRebuildTheLabel) {
    LabelWorld t;
    // Ayla differs from Bren only in the unit flag 0x1000, and only Bren is in the roster, so each
    // paint below has a single cause.
    const auto ayla = t.player(kAyla, "Ayla", 0, 0x1000);
    const auto bren = t.player(kBren, "Bren");
    quarnel_app::ui_party::GroupState group;
    group.roster.push_back({"Bren", kBren, 1, 0});
    t.w.insert_resource(std::move(group));
    t.frame();
    ASSERT_TRUE(t.label(ayla) && t.label(bren));
    EXPECT_EQ(t.label(ayla)->paint, NamePaint::variant(RingVariant::Friendly));
    EXPECT_EQ(t.label(bren)->paint, NamePaint::variant(RingVariant::Party));
    // Remembered to show below that the entity is replaced and not repainted in place.
    const auto first = t.label(bren)->label;

    // Bren is still in the group, so the flash paint has to win over the party paint.
    quarnel_app::target::CombatFlash flash;
    flash.entity = bren;
    flash.colour = {0.5f, 0.0f, 0.0f, 1.0f};
    t.w.insert_resource(flash);
    t.frame();
    EXPECT_EQ(t.label(bren)->paint, NamePaint::flash());
    EXPECT_FALSE(t.w.alive(first)) << "a new paint spawns a new label entity";
    // Follows the label's own material handle to the stored asset, so the checks below read what
    // would be drawn and not the registry's record of it.
    const auto* material = t.w.res<engine::Assets<engine::StandardMaterial>>()->get(
        t.w.get<engine::MeshMaterial3d<engine::StandardMaterial>>(t.label(bren)->label)->h.id());
    ASSERT_TRUE(material);
    EXPECT_EQ(material->base_color, flash.colour) << "the flash material follows the pulse";
    EXPECT_EQ(material->depth_bias, 40000.0f);
    EXPECT_EQ(material->alpha, engine::AlphaMode::Blend);
    EXPECT_TRUE(material->unlit);
    // Counted after two frames, so a set built again in the second frame would give more than
    // nine.
    EXPECT_EQ(t.w.res<engine::Assets<engine::StandardMaterial>>()->len(), 9u) << "nine paints, built once";
}

TEST(NameLabels, AHealthPlateTakesTheLabelAwayInTheSameFrameAndGivesItBack) {
    LabelWorld t;
    const auto ayla = t.player(kAyla, "Ayla");
    t.frame();
    ASSERT_TRUE(t.label(ayla));
    const auto label = t.label(ayla)->label;
    t.w.insert_resource(quarnel_app::vplates::VPlates{{ayla}});
    t.frame();
    EXPECT_FALSE(t.label(ayla));
    EXPECT_FALSE(t.w.alive(label));
    EXPECT_FALSE(t.registry().shows(ayla));
    // Empties the list but leaves the resource in place, so the label returns because the unit is
    // no longer listed, not because the resource is missing.
    t.w.res_mut<quarnel_app::vplates::VPlates>()->plates.clear();
    t.frame();
    EXPECT_TRUE(t.label(ayla));
    // Exactly one entity: the first label must not linger beside the new one.
    EXPECT_EQ(t.label_entities(), 1u);
}

TEST(NameLabels, SameLinesShareAMeshUntilAMapChangeDropsTheCache) {
    LabelWorld t;
    t.config().npc = true;
    // Both ogres have the same name and title, so their lines are equal, and the shared mesh is
    // found by its lines and not by the unit.
    const auto one = t.ogre(kOgre, "Keeper");
    const auto two = t.ogre(kOgreTwin, "Keeper");
    t.frame();
    ASSERT_TRUE(t.label(one) && t.label(two));
    // Looks the label up again on each call, because a frame may have replaced its entity.
    const auto mesh_of = [&](engine::Entity unit) { return t.w.get<engine::Mesh3d>(t.label(unit)->label)->h; };
    EXPECT_EQ(mesh_of(one), mesh_of(two));
    EXPECT_EQ(t.registry().name_meshes.size(), 1u);
    const auto shared = mesh_of(one);

    // Eviction runs first in the next frame and empties the cache, then the third ogre's label
    // fills it again. The two older labels have unchanged lines and paint, so they are not rebuilt
    // and keep the handle they hold.
    t.w.write(quarnel_world::terrain::MapChange{});
    const auto three = t.ogre(0xF130000001000003ull, "Keeper");
    t.frame();
    ASSERT_TRUE(t.label(three));
    EXPECT_NE(mesh_of(three), shared) << "the first label after a map change builds a fresh mesh";
    EXPECT_EQ(mesh_of(one), shared) << "live labels keep theirs";
    EXPECT_EQ(mesh_of(two), shared);
    // No new message is written before this frame. If the old one were read again, the cache would
    // be emptied, and with no new label to build its size would be 0, not 1.
    t.frame();
    EXPECT_EQ(t.registry().name_meshes.size(), 1u) << "a message is read once";
}

TEST(NameLabels, ARepackedGlyphSheetDropsEveryLabelAndTheNextFrameRebuildsThem) {
    LabelWorld t;
    const auto ayla = t.player(kAyla, "Ayla");
    t.frame();
    ASSERT_TRUE(t.label(ayla));
    const auto before = t.label(ayla)->label;
    const auto mesh = t.w.get<engine::Mesh3d>(before)->h;
    // Stands in for a re-packed sheet. Finished meshes hold texture corners for the old layout, so
    // a changed generation has to replace the label's mesh even though its lines and paint are the
    // same.
    t.w.res_mut<te::gpu::UiFontAtlas>()->generation += 1;
    t.frame();
    ASSERT_TRUE(t.label(ayla));
    EXPECT_FALSE(t.w.alive(before));
    EXPECT_NE(t.w.get<engine::Mesh3d>(t.label(ayla)->label)->h, mesh);
    EXPECT_EQ(t.label_entities(), 1u);
}

TEST(NameLabels, NothingHappensWithoutOneWorldCameraOrAGlyphSheet) {
    struct Case {
        const char* what;
        // Counted relative to the one camera LabelWorld spawns: 1 makes two, -1 leaves none.
        int extra_cameras;
        bool sheet;
    };
    const Case cases[] = {{"two cameras", 1, true}, {"no camera", -1, true}, {"no glyph sheet", 0, false}};
    for (const Case& c : cases) {
        LabelWorld t;
        const auto ayla = t.player(kAyla, "Ayla");
        if (c.extra_cameras > 0) t.w.spawn(engine::Transform{}, quarnel_world::view::WorldCamera{});
        if (c.extra_cameras < 0) t.w.despawn(t.eye);
        if (!c.sheet) t.w.remove_resource<te::gpu::UiFontAtlas>();
        t.frame();
        EXPECT_FALSE(t.label(ayla)) << c.what;
        // The materials are normally built in the first frame, so an empty list shows that the
        // system stopped before doing any work.
        EXPECT_TRUE(t.registry().materials.empty()) << c.what;
    }
}

TEST(NameLabels, AnUnknownNameWaitsAndAGoneUnitLosesItsLabel) {
    LabelWorld t;
    // Spawned without a name in the cache, unlike the units that player() makes.
    const auto stranger = t.spawn(kBren, qnet::EntityKind::Player, {{kHealth, 1}, {kMaxHealth, 1}});
    const auto ayla = t.player(kAyla, "Ayla");
    t.frame();
    EXPECT_FALSE(t.label(stranger));
    ASSERT_TRUE(t.label(ayla));
    const auto label = t.label(ayla)->label;
    // The unit disappears from the world before the next frame, so its label has to be found from
    // the registry's side and removed there.
    t.w.despawn(ayla);
    t.frame();
    EXPECT_FALSE(t.w.alive(label));
    EXPECT_TRUE(t.registry().plates.empty());
    // Only the name arrives; nothing on the unit changes. The label must therefore be tried again
    // in later frames, not just when the unit appears.
    t.w.res_mut<quarnel_app::names::NameCache>()->insert_player(kBren, "Bren", std::nullopt);
    t.frame();
    ASSERT_TRUE(t.label(stranger));
    EXPECT_EQ(t.label(stranger)->lines, std::vector<std::string>{"Bren"});
}

TEST(NameLabelPlacement, LabelStandsOnTheAnchorFacesTheCameraAndScalesByHeight) {
    struct Case {
        float anchor_height;
        float scale;
    };
    // An anchor 6 yards up gives a scale of 0.45, while 4 and 2.5 yards both give 0.2, so the
    // scale stops shrinking at a lower limit.
    const Case cases[] = {{6.0f, 0.45f}, {4.0f, 0.2f}, {2.5f, 0.2f}};
    for (const Case& c : cases) {
        LabelWorld t;
        // The fallback height stands 1.25 times itself above the unit.
        const auto ayla = t.spawn(kAyla, qnet::EntityKind::Player, {{kHealth, 1}, {kMaxHealth, 1}}, {3, 1, -2},
                                  c.anchor_height / 1.25f);
        t.w.res_mut<quarnel_app::names::NameCache>()->insert_player(kAyla, "Ayla", std::nullopt);
        t.frame();
        ASSERT_TRUE(t.label(ayla));
        const auto& at = *t.w.get<engine::Transform>(t.label(ayla)->label);
        // For the first row the fallback is 6 / 1.25 = 4.8, which gives back 6 yards above a unit
        // standing at height 1, so the label is at 7.
        EXPECT_NEAR(at.translation.y, 1.0f + c.anchor_height, 1e-4f);
        EXPECT_EQ(glm::vec2(at.translation.x, at.translation.z), glm::vec2(3, -2));
        // The label takes over the camera's rotation as it is and is not turned towards the
        // camera's position, so the comparison can be exact.
        EXPECT_EQ(at.rotation, t.camera);
        EXPECT_NEAR(at.scale.x, c.scale, 1e-5f);
        EXPECT_EQ(at.scale.x, at.scale.y);
        // No transform propagation runs in this world, so the placement system has to write the
        // global transform itself, in step with the local one.
        EXPECT_EQ(*t.w.get<engine::GlobalTransform>(t.label(ayla)->label), engine::GlobalTransform::from(at));
    }
}

// Counts labels whose transform changed since it last ran.
void count_moved(engine::Query<engine::Entity, engine::With<np::NamePlate>, engine::Changed<engine::Transform>> moved,
                 engine::ResMut<size_t> count) {
    // Overwrites the earlier count, so the resource holds the result of the latest run and not a
    // sum.
    count.edit() = moved.count();
}

TEST(NameLabelPlacement, AStillLabelIsLeftUnmarkedAndAMovedCameraMarksIt) {
    LabelWorld t;
    const auto ayla = t.player(kAyla, "Ayla");
    t.w.insert_resource(size_t{0});
    const auto moved = t.w.register_system("moved", &count_moved);
    t.frame();
    ASSERT_TRUE(t.label(ayla));
    // The first run uses up the change that comes from spawning the label. Its count is not
    // checked, and the still frames are measured from here.
    ASSERT_TRUE(t.w.run_system(moved));
    // Time goes on in these frames while unit and camera stay put, so writing an equal transform
    // again would already count as a change.
    for (int i = 0; i < 3; ++i) {
        t.frame();
        ASSERT_TRUE(t.w.run_system(moved));
        EXPECT_EQ(*t.w.res<size_t>(), 0u) << "frame " << i;
    }
    // Only the camera turns. The label copies its rotation, so its transform has to be written
    // once more.
    t.w.get_mut<engine::Transform>(t.eye)->rotation = glm::angleAxis(1.0f, glm::vec3(0, 1, 0));
    t.frame();
    ASSERT_TRUE(t.w.run_system(moved));
    EXPECT_EQ(*t.w.res<size_t>(), 1u);
}

TEST(NameLabelPlacement, ARidersAnchorJumpsBeyondAYardAndEasesWithin) {
    // The share for a frame is 1 - exp(-1.5 × dt), about 0.139 for a tenth of a second, so the
    // easing depends on elapsed time and not on the number of frames.
    const float a = np::rider_smoothing(0.1f);
    EXPECT_FLOAT_EQ(a, 1.0f - std::exp(-0.15f));
    const glm::vec3 root{1, 0, 1};
    struct Case {
        const char* what;
        glm::vec3 remembered, raw_offset;
        glm::vec3 anchor_offset, kept;
    };
    const glm::vec3 s{0, 2, 0};
    // In the last row the remembered height moves from 2 to about 2.070. The anchor adds 0.7 of
    // the remaining 0.430 and stands at about 2.371. Only the slower value is kept for the next
    // frame, so the quick part does not build up.
    const Case cases[] = {
        {"first frame: the raw offset", s, s, s, s},
        {"a jump of 1.5 yards follows at once", s, {0, 3.5f, 0}, {0, 3.5f, 0}, {0, 3.5f, 0}},
        {"half a yard: 0.7 of it at once plus the share", s, {0, 2.5f, 0},
         {0, 2.0f + 0.5f * a + 0.7f * (0.5f - 0.5f * a), 0}, {0, 2.0f + 0.5f * a, 0}},
    };
    for (const Case& c : cases) {
        // What is remembered is an offset from the root and not a world position, so a rider's own
        // travel is not eased, only changes in the height above it.
        const auto got = np::smooth_rider_anchor(root, root + c.raw_offset, c.remembered, a);
        EXPECT_NEAR(glm::distance(got.anchor, root + c.anchor_offset), 0.0f, 1e-5f) << c.what;
        EXPECT_NEAR(glm::distance(got.remembered, c.kept), 0.0f, 1e-5f) << c.what;
    }
    // The remaining part follows at the rate 1.5 per second.
    glm::vec3 kept = s;
    // Feeds the remembered offset back 20 times at 0.1 seconds, 2 seconds in all, which leaves 0.5
    // × exp(-3), about 0.025 yards of the gap.
    for (int i = 0; i < 20; ++i) kept = np::smooth_rider_anchor(root, root + glm::vec3(0, 2.5f, 0), kept, a).remembered;
    EXPECT_NEAR(2.5f - kept.y, 0.5f * std::exp(-1.5f * 2.0f), 1e-4f);
}

TEST(NameLabelPlacement, AMountedUnitsLabelIsSmoothedAndForgottenWhenItDismounts) {
    LabelWorld t;
    const auto ayla = t.player(kAyla, "Ayla");
    // The child is an empty entity: having the component is enough to count as mounted.
    t.w.insert(ayla, quarnel_app::entities::mount::MountChild{t.w.spawn_empty()});
    // Nothing is remembered for this rider yet, so the first frame takes the raw height of 2.5
    // without easing.
    t.frame();
    ASSERT_TRUE(t.label(ayla));
    const float before = t.w.get<engine::Transform>(t.label(ayla)->label)->translation.y;
    EXPECT_NEAR(before, 2.5f, 1e-4f);
    // Half a yard higher: 0.35 at once plus this frame's share.
    t.w.get_mut<quarnel_app::entities::equipment::OverheadFallback>(ayla)->value = 3.0f / 1.25f;
    t.frame(0.1f);
    const float a = np::rider_smoothing(0.1f);
    const float after = t.w.get<engine::Transform>(t.label(ayla)->label)->translation.y;
    // With a share of about 0.139 the label stands at about 2.871, still short of the new height
    // of 3.
    EXPECT_NEAR(after, 2.5f + 0.5f * a + 0.7f * (0.5f - 0.5f * a), 1e-4f);
    EXPECT_EQ(t.w.res<np::RiderAnchors>()->offsets.size(), 1u);
    t.w.remove<quarnel_app::entities::mount::MountChild>(ayla);
    t.frame();
    // Once dismounted the label goes straight to the raw height. The remembered offset is dropped
    // as well, so a later mount would start afresh and not ease from an old height.
    EXPECT_NEAR(t.w.get<engine::Transform>(t.label(ayla)->label)->translation.y, 3.0f, 1e-4f);
    EXPECT_TRUE(t.w.res<np::RiderAnchors>()->offsets.empty());
}

TEST(NameLabelPlacement, TheAnchorTraceNamesOnlyTheOwnCharacter) {
    LabelWorld t;
    t.w.insert_resource(np::NameAnchorTrace{true});
    t.config().own = true;
    const auto me = t.player(kSelf, "Me");
    t.w.insert(me, qnet::SelfPlayer{});
    // Ayla gets a label too, as players are labelled by default, so there is a second label that
    // must leave no trace line.
    t.player(kAyla, "Ayla");
    // The recent lines belong to the log and not to this world, so leftovers from earlier tests
    // have to go before counting.
    engine::log::clear_recent();
    t.frame();
    t.frame();
    const auto lines = engine::log::recent();
    const auto traces = std::ranges::count_if(lines, [](const std::string& l) { return l.find("NAME_TRACE t=") != std::string::npos; });
    EXPECT_EQ(traces, 2) << "one line a frame, for the own label alone";
    const auto first = std::ranges::find_if(lines, [](const std::string& l) { return l.find("NAME_TRACE") != std::string::npos; });
    ASSERT_NE(first, lines.end());
    // Without a mount nothing is smoothed, so the anchor and the raw position are equal, both 2.5
    // yards above the root.
    EXPECT_NE(first->find("root=(0.0000,0.0000,0.0000) anchor=(0.0000,2.5000,0.0000) cam=(0.000,2.000,10.000) "
                          "raw=(0.0000,2.5000,0.0000)"),
              std::string::npos)
        << *first;
}

}  // namespace
}  // namespace interface_nameplates_drive_test_file

// The minimap's blips at a fixed pose: landmark icons and rim arrows, party and corpse arrows, and
// the tracking, quest and party dots, each checked as the quads it appends and the hover it leaves.
#include <gtest/gtest.h>

#include <cmath>
#include <algorithm>
#include <array>
#include <map>
#include <memory>
#include <numbers>
#include <optional>
#include <string>
#include <vector>

#include "engine/ecs/entity.hpp"
#include "quarnel_app/session/go_templates/go_templates.hpp"
#include "quarnel_app/interface/minimap/blips.hpp"
#include "quarnel_app/session/names/names.hpp"
#include "quarnel_app/session/net/objects.hpp"
#include "quarnel_app/session/net/types.hpp"
#include "quarnel_app/session/ui_party/group_state.hpp"
#include "quarnel_formats/lock.hpp"
#include "quarnel_formats/world_state.hpp"
#include "tests/fixtures/memory_chain.hpp"
#include "tests/fixtures/table_rows.hpp"

namespace interface_minimap_blips_test_file {

namespace {

using namespace quarnel_app::minimap;
using namespace quarnel_app::minimap::blips;
using quarnel_app::ui_pass::UiQuad;
using quarnel_app::ui_pass::UiQuads;
using quarnel_formats::area_poi::AreaPoi;
using quarnel_formats::area_poi::AreaPoiCatalog;
using quarnel_protocol::events::EntityKind;
namespace qnet = quarnel_app::net;
constexpr float kPi = std::numbers::pi_v<float>;

// A 160-pixel map at one pixel per yard (radius 80 yards, "inside" up to 64), centred at
// (200, 200), the player at the served origin.
BlipView view_at() {
    BlipView v;
    v.centre = {200, 200};
    v.z = 7;
    v.diameter = 160;
    v.px_per_yd = 1;
    v.radius_yd = 80;
    v.alpha = 0.5f;
    return v;
}

const ImageHandle kPoiIcons = ImageHandle::fixed(1), kDots = ImageHandle::fixed(2);
RimArrowArt all_arrows() {
    RimArrowArt art;
    for (uint32_t k = 0; k < kRimArrowKinds; ++k) art.set(RimArrow(k), ImageHandle::fixed(10 + k));
    return art;
}

AreaPoi landmark(std::string name, float x, float y, uint32_t flags, uint32_t icon = 0, uint32_t importance = 0,
                 uint32_t map = 1) {
    AreaPoi p;
    p.name = std::move(name);
    p.x = x;
    p.y = y;
    p.flags = flags;
    p.icon = icon;
    p.importance = importance;
    p.continent_id = map;
    return p;
}

// What a test pins of a quad.
struct Seen {
    ImageHandle texture;
    glm::vec2 centre;
    float size;
    float rotation;
    glm::vec4 uv;  // left, top, right, bottom
    float shade;
};

void expect_quads(const UiQuads& quads, const std::vector<Seen>& want) {
    ASSERT_EQ(quads.overlay.size(), want.size());
    for (size_t i = 0; i < want.size(); ++i) {
        const UiQuad& q = quads.overlay[i];
        const Seen& w = want[i];
        SCOPED_TRACE("quad " + std::to_string(i));
        EXPECT_EQ(q.texture, w.texture);
        EXPECT_NEAR(0.5f * (q.rect.min_x + q.rect.max_x), w.centre.x, 1e-3f);
        EXPECT_NEAR(0.5f * (q.rect.min_y + q.rect.max_y), w.centre.y, 1e-3f);
        EXPECT_NEAR(q.rect.width(), w.size, 1e-3f);
        EXPECT_NEAR(q.rect.height(), w.size, 1e-3f);
        EXPECT_NEAR(q.rotation, w.rotation, 1e-5f);
        EXPECT_EQ(q.uvs[0], glm::vec2(w.uv.x, w.uv.y));
        EXPECT_EQ(q.uvs[1], glm::vec2(w.uv.z, w.uv.y));
        EXPECT_EQ(q.uvs[2], glm::vec2(w.uv.z, w.uv.w));
        EXPECT_EQ(q.uvs[3], glm::vec2(w.uv.x, w.uv.w));
        EXPECT_EQ(q.color, glm::vec4(w.shade, w.shade, w.shade, 0.5f));
        EXPECT_EQ(q.z, 7u);
        EXPECT_FALSE(q.mask);
    }
}

constexpr float kIcon = 0.11363636f * 160, kArrow = 0.27272728f * 160, kDot = 0.05681818f * 160,
                kPartyDot = 0.07386363f * 160;
const glm::vec4 kWhole{0, 0, 1, 1};

TEST(MinimapLandmarks, IconsInsideTheMapAndArrowsTowardFartherOnes) {
    AreaPoiCatalog pois;
    pois.add(1, landmark("Near", 10, -20, 0x3, 10));
    pois.add(2, landmark("Quiet", 0, 30, 0x1));                // inside, but not drawn as an icon
    pois.add(3, landmark("Boundary", 64, 0, 0x3, 0));          // exactly at 0.8 × the radius: inside
    pois.add(4, landmark("Beyond", 0, -64.01f, 0x3, 0, 2));    // just outside: an arrow east
    pois.add(5, landmark("Far", 700, 0, 0x1));                 // past every arrow's reach
    pois.add(6, landmark("Elsewhere", 5, 0, 0x3, 0, 0, 2));    // another map
    pois.add(7, landmark("Hidden", 5, 5, 0x2));                // not a landmark of its map
    pois.add(8, landmark("Unknown icon", -5, 0, 0x3, 64));
    const AreaPoi marker = landmark("Guide", -100, 0, 0, 0, 5);  // the gossip point, south

    UiQuads quads;
    MinimapBlipHover hover;
    emit_landmarks(view_at(), &pois, &marker, 1, all_arrows(), kPoiIcons, quads, hover);
    expect_quads(quads, {
                            {kPoiIcons, {220, 190}, kIcon, 0, {0.25f, 0.125f, 0.375f, 0.25f}, 1},
                            {kPoiIcons, {200, 136}, kIcon, 0, {0, 0, 0.125f, 0.125f}, 1},
                            {ImageHandle::fixed(10), {264, 200}, kArrow, kPi / 2, kWhole, 1},
                            {ImageHandle::fixed(13), {200, 264}, kArrow, kPi, kWhole, 1},
                        });
    EXPECT_TRUE(hover.empty());

    // Without the icon sheet only the arrows are drawn; without the guide's art its arrow goes.
    RimArrowArt landmarks_only;
    landmarks_only.set(RimArrow::Landmark, ImageHandle::fixed(10));
    UiQuads arrows;
    emit_landmarks(view_at(), &pois, &marker, 1, landmarks_only, std::nullopt, arrows, hover);
    ASSERT_EQ(arrows.overlay.size(), 1u);
    EXPECT_EQ(arrows.overlay[0].texture, ImageHandle::fixed(10));
}

TEST(MinimapLandmarks, TheThreeLeastImportantFarLandmarksGetArrowsNearestFirst) {
    AreaPoiCatalog pois;
    pois.add(1, landmark("A", 100, 0, 0x1, 0, 2));     // north
    pois.add(2, landmark("B", 0, -300, 0x1, 0, 1));    // east
    pois.add(3, landmark("C", -200, 0, 0x1, 0, 1));    // south
    pois.add(4, landmark("D", 0, 400, 0x1, 0, 0));     // west
    pois.add(5, landmark("E", 150, -150, 0x1, 0, 3));  // north-east
    BlipView v = view_at();
    v.cursor = glm::vec2{264, 200};  // on B's arrow
    v.cursor_ui = glm::vec2{3, 4};
    UiQuads quads;
    MinimapBlipHover hover;
    emit_landmarks(v, &pois, nullptr, 1, all_arrows(), kPoiIcons, quads, hover);
    ASSERT_EQ(quads.overlay.size(), 3u);
    EXPECT_NEAR(quads.overlay[0].rotation, -kPi / 2, 1e-5f);  // D
    EXPECT_NEAR(quads.overlay[1].rotation, kPi, 1e-5f);       // C, nearer than B
    EXPECT_NEAR(quads.overlay[2].rotation, kPi / 2, 1e-5f);   // B
    EXPECT_EQ(hover.blip, (MinimapBlipHover{HoverLandmark{"B", {3, 4}}}.blip));
}

TEST(MinimapLandmarks, AnUnusableSizeSkipsTheQuadsAndNothingElse) {
    AreaPoiCatalog pois;
    pois.add(1, landmark("Near", 10, 0, 0x3));
    pois.add(2, landmark("Far", 300, 0, 0x1));
    for (const float diameter : {-160.0f, std::nanf(""), INFINITY}) {
        BlipView v = view_at();
        v.diameter = diameter;
        UiQuads quads;
        MinimapBlipHover hover;
        emit_landmarks(v, &pois, nullptr, 1, all_arrows(), kPoiIcons, quads, hover);
        EXPECT_TRUE(quads.overlay.empty()) << diameter;
    }
}

// A raid: the player in sub-group 1 (with the assistant bit); members of sub-groups 1 and 2.
struct Party {
    quarnel_app::ui_party::GroupState group;
    qnet::GuidIndex index;
    std::map<engine::Entity, glm::vec3> translations;
    EntityTranslation translation = [this](engine::Entity e) -> std::optional<glm::vec3> {
        const auto it = translations.find(e);
        return it == translations.end() ? std::nullopt : std::optional(it->second);
    };

    void member(uint64_t guid, uint8_t flags, std::optional<glm::vec2> streamed_at) {
        group.roster.push_back({"m" + std::to_string(guid), guid, 1, flags});
        if (!streamed_at) return;
        const engine::Entity e{uint32_t(guid), 0};
        index.map[guid] = e;
        translations[e] = glm::vec3{-streamed_at->y, 0, -streamed_at->x};
    }
    Party() {
        group.group_type = 1;
        group.own_flags = 0x81;
        member(1, 0x01, glm::vec2{200, 0});   // north, outside
        member(2, 0x02, glm::vec2{0, -200});  // another sub-group
        member(3, 0x81, std::nullopt);        // not streamed in: its last reported position, south
        group.member_stats[3].position = std::pair<uint16_t, uint16_t>{uint16_t(int16_t(-300)), 0};
        member(4, 0x01, glm::vec2{10, 0});    // inside the map
        member(5, 0x01, glm::vec2{0, -90});   // east, outside
        member(6, 0x01, glm::vec2{0, 90});    // a fifth of the sub-group: never considered
    }
};

TEST(MinimapPartyBlips, ArrowsAndDotsForTheFirstFourOfTheOwnSubgroup) {
    Party p;
    UiQuads quads;
    emit_party_arrows(view_at(), p.group, p.index, p.translation, glm::vec2{0, 500}, all_arrows(), quads);
    const ImageHandle party = ImageHandle::fixed(11), corpse = ImageHandle::fixed(12);
    expect_quads(quads, {
                            {party, {200, 136}, kArrow, 0, kWhole, 1},
                            {party, {200, 264}, kArrow, kPi, kWhole, 1},
                            {party, {264, 200}, kArrow, kPi / 2, kWhole, 1},
                            {corpse, {136, 200}, kArrow, -kPi / 2, kWhole, 1},
                        });

    // A corpse inside the map gets the corpse icon instead; the member inside gets a dot.
    UiQuads inside;
    emit_party_arrows(view_at(), p.group, p.index, p.translation, glm::vec2{0, 10}, all_arrows(), inside);
    EXPECT_EQ(inside.overlay.size(), 3u);
    UiQuads dots;
    emit_party_dots(view_at(), p.group, p.index, p.translation, kDots, dots);
    expect_quads(dots, {{kDots, {200, 190}, kPartyDot, 0, {0, 0.25f, 0.25f, 0.5f}, 1}});

    EXPECT_EQ(party_member_pos(3, p.index, p.translation, p.group), glm::vec2(-300, 0));
    EXPECT_EQ(party_member_pos(3, p.index, p.translation, quarnel_app::ui_party::GroupState{}), std::nullopt)
        << "no statistics, no position";
}

// Tracked objects around the player: game objects by their lock, units by type, stealth and flag.
struct Tracked {
    static constexpr uint32_t kHerbLock = 57, kKeyLock = 58;
    static constexpr uint64_t kMe = 0x77;
    quarnel_formats::lock::LockCatalog locks;
    quarnel_app::go_templates::GameObjectTemplates templates;
    quarnel_app::names::NameCache names;
    quarnel_formats::spells::forms::ShapeshiftForms forms;
    QuestStatuses quests;
    std::vector<std::unique_ptr<qnet::ObjectStore>> stores;
    std::vector<MirroredObject> objects;
    std::vector<glm::vec3> upstairs;  // engine points on another floor than the player's
    IndoorsAt indoors_at = [this](glm::vec3 p) { return std::find(upstairs.begin(), upstairs.end(), p) != upstairs.end(); };

    Tracked() {
        quarnel_fixtures::DbcWriter lock(33);
        lock.row(quarnel_fixtures::sparse_row(33, {{0, kHerbLock}, {1, 2u}, {9, 2u}}));   // lock type 2
        lock.row(quarnel_fixtures::sparse_row(33, {{0, kKeyLock}, {1, 1u}, {9, 2u}}));    // an item key
        quarnel_fixtures::MemoryChain chain({{quarnel_fixtures::dbc_path("Lock.dbc"), lock.bytes()}});
        locks = *quarnel_formats::lock::load_lock_catalog(chain.chain());
        std::array<int32_t, 24> data{};
        data[0] = int32_t(kHerbLock);
        templates.insert(500, 3, "Peacebloom", data);
        data[0] = int32_t(kKeyLock);
        templates.insert(501, 3, "Locked chest", data);
        quarnel_app::names::CreatureRecord boar, imp;
        boar.creature_type = 1;
        imp.creature_type = 2;
        names.insert_creature(1, boar);
        names.insert_creature(2, imp);
        quarnel_formats::spells::forms::ShapeshiftForm beast;
        beast.creature_type = 1;
        forms.insert(5, beast);
    }
    static uint64_t object_guid(uint32_t entry, uint32_t low) { return 0xF110000000000000ull | (uint64_t(entry) << 24) | low; }
    // A unit of the creature entry at served (X, Y, Z), with extra fields.
    void add(uint64_t guid, EntityKind kind, glm::vec3 at, std::vector<std::pair<uint16_t, uint32_t>> fields) {
        stores.push_back(std::make_unique<qnet::ObjectStore>(qnet::ObjectStore{qnet::ObjectFields::from_pairs(fields)}));
        objects.push_back({engine::Entity{uint32_t(objects.size()), 0}, guid, kind, glm::vec3{-at.y, at.z, -at.x},
                           stores.back().get()});
    }
    // A living creature of the entry; `extra` overrides or adds fields.
    void unit(uint64_t guid, glm::vec3 at, uint32_t entry, std::map<uint16_t, uint32_t> extra = {}) {
        extra.try_emplace(3, entry);
        extra.try_emplace(22, 100);
        extra.try_emplace(28, 100);
        add(guid, EntityKind::Unit, at, {extra.begin(), extra.end()});
    }
};

TEST(MinimapDots, ResourcesCreaturesAndQuestGiversByWhatThePlayerTracks) {
    Tracked t;
    t.add(Tracked::object_guid(500, 1), EntityKind::GameObject, {10, 0, 0}, {});   // herb: shown
    t.add(Tracked::object_guid(501, 2), EntityKind::GameObject, {0, 10, 0}, {});   // key lock: never
    t.add(Tracked::object_guid(502, 3), EntityKind::GameObject, {0, -10, 0}, {});  // unanswered template
    t.unit(0xF130000001000001, {-10, 0, 0}, 1);                                    // boar: shown
    t.unit(0xF130000002000002, {-20, 0, 0}, 2);                                    // imp: not tracked
    t.unit(0xF130000002000003, {-30, 0, 0}, 2, {{143, 0x02}});                     // marked as tracked
    t.unit(0xF130000001000004, {-40, 0, 0}, 1, {{22, 0}});                         // dead
    t.unit(0xF130000001000005, {-50, 0, 0}, 1, {{12, uint32_t(Tracked::kMe)}});    // the player's summon
    t.unit(0xF130000001000006, {-60, 0, 0}, 1, {{138, 0x04000000}});               // untrackable
    t.unit(0xF130000001000007, {20, 0, 0}, 1);                                     // quest giver, status 7
    t.quests[0xF130000001000007] = 7;
    t.unit(0xF130000002000008, {30, 0, 0}, 2);                                     // status 6: no quest dot
    t.quests[0xF130000002000008] = 6;
    t.unit(0xF130000002000009, {0, 20, 0}, 2, {{138, 0x00050000}});                // in form 5: a beast
    t.unit(0xF130000001000010, {10, 0, -100}, 1);                                  // 100 yards below
    t.unit(0xF130000001000011, {0, -20, 0}, 1);                                    // another floor
    t.upstairs.push_back(t.objects.back().translation);

    TrackingState tracking{.creatures = 0x1, .resources = 0x2, .stealthed = false, .player_guid = Tracked::kMe};
    BlipView v = view_at();
    v.cursor = glm::vec2{200, 190};  // on the herb
    v.cursor_ui = glm::vec2{1, 2};
    UiQuads quads;
    MinimapBlipHover hover;
    emit_tracking_dots(v, tracking, t.objects, t.quests, true, Tracked::kMe, t.names, t.templates, &t.locks, &t.forms,
                       kDots, false, t.indoors_at, quads, hover);
    emit_quest_dots(v, t.quests, t.objects, true, Tracked::kMe, kDots, false, t.indoors_at, quads, hover);
    const glm::vec4 resource{0, 0, 0.25f, 0.25f}, creature{0.25f, 0, 0.5f, 0.25f}, quest{0.75f, 0, 1, 0.25f};
    expect_quads(quads, {
                            {kDots, {200, 190}, kDot, 0, resource, 1},
                            {kDots, {200, 210}, kDot, 0, creature, 1},
                            {kDots, {200, 230}, kDot, 0, creature, 1},
                            {kDots, {180, 200}, kDot, 0, creature, 1},
                            {kDots, {220, 200}, kDot, 0, creature, 0.6901961f},
                            {kDots, {200, 180}, kDot, 0, quest, 1},
                        });
    EXPECT_EQ(hover.blip, (MinimapBlipHover{HoverLabel{"Peacebloom", {1, 2}, false}}.blip));

    // Nothing tracked: only the flagged unit and, with stealth tracked, a stealthed one; no lock
    // catalog, no resources. The cursor on a unit leaves its GUID, with its floor.
    t.unit(0xF130000002000012, {0, 30, 0}, 2, {{138, 0x02000000}});
    t.upstairs.push_back(t.objects.back().translation);
    v.cursor = glm::vec2{170, 200};
    UiQuads few;
    hover.clear();
    const TrackingState stealth{.creatures = 0, .resources = 0, .stealthed = true, .player_guid = std::nullopt};
    emit_tracking_dots(v, stealth, t.objects, t.quests, false, std::nullopt, t.names,
                       t.templates, nullptr, nullptr, kDots, false, t.indoors_at, few, hover);
    expect_quads(few, {{kDots, {200, 230}, kDot, 0, creature, 1}, {kDots, {170, 200}, kDot, 0, creature, 0.6901961f}});
    EXPECT_EQ(hover.blip, (MinimapBlipHover{HoverUnit{0xF130000002000012, {1, 2}, true}}.blip));
}

TEST(MinimapDots, TheVerticalDistanceCountsAtTheSmallestRadius) {
    Tracked t;
    t.unit(0xF130000001000001, {10, 0, -60}, 1);  // 10 yards away, 60 below
    t.unit(0xF130000001000002, {10, 0, -5}, 1);
    BlipView v = view_at();
    v.radius_yd = 25;
    v.px_per_yd = 3.2f;
    UiQuads quads;
    MinimapBlipHover hover;
    const TrackingState beasts{.creatures = 0x1, .resources = 0, .stealthed = false, .player_guid = std::nullopt};
    emit_tracking_dots(v, beasts, t.objects, t.quests, false, std::nullopt, t.names,
                       t.templates, nullptr, nullptr, kDots, false, t.indoors_at, quads, hover);
    expect_quads(quads, {{kDots, {200, 168}, kDot, 0, {0.25f, 0, 0.5f, 0.25f}, 1}});
}

}  // namespace
}  // namespace interface_minimap_blips_test_file

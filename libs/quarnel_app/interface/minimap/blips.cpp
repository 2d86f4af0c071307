/*
 * Places the minimap's markers: landmark icons, rim arrows, and the dots for tracked objects,
 * quest units and party members. Each emit function measures how far a world point is from the
 * player, projects it through the BlipView and appends a quad to the overlay list. Landmarks,
 * tracking dots and quest dots also test the cursor against their rectangle and write the shared
 * hover, where a later hit replaces an earlier one, so call order decides which of two overlapping
 * blips is named. Nothing here clears the hover or the quads.
 */
#include "quarnel_app/interface/minimap/blips.hpp"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <string>
#include <vector>

#include <glm/geometric.hpp>

#include "engine/core/log.hpp"
#include "quarnel_app/game/entities/creature_types.hpp"
#include "quarnel_app/session/go_templates/go_templates.hpp"
#include "quarnel_app/session/names/names.hpp"
#include "quarnel_app/session/net/objects.hpp"
#include "quarnel_app/session/net/types.hpp"
#include "quarnel_app/session/ui_party/group_state.hpp"
#include "quarnel_formats/lock.hpp"
#include "quarnel_formats/world_state.hpp"

namespace quarnel_app::minimap::blips {

namespace {

using quarnel_formats::area_poi::AreaPoi;
using quarnel_protocol::events::EntityKind;
using ui_pass::UiCorners;
using ui_pass::UiQuad;
using ui_pass::UiRect;

const engine::log::Target kBlipsLog{"quarnel_app::minimap::blips"};

// Sizes as fractions of the map's diameter.
constexpr float kIconSize = 0.11363636f;
constexpr float kRimArrowSize = 0.27272728f;
constexpr float kDotSize = 0.05681818f;
constexpr float kPartyDotSize = 0.07386363f;
// Inside the map means within this fraction of the view radius; rim arrows sit on that circle.
constexpr float kInsideFraction = 0.8f;
// Landmarks farther than this get no arrow either.
constexpr float kRimReach = 694.444f;
// Landmarks and the guide marker share this limit; party and corpse arrows are not counted in it.
constexpr size_t kMaxRimArrows = 3;
constexpr unsigned kMaxPartyMembers = 4;
// The dimmed grey of a blip on another floor than the player's.
constexpr float kOtherFloorShade = 0.6901961f;

constexpr uint32_t kLandmarkShown = 0x1;  // the AreaPOI row is a landmark of its map
constexpr uint32_t kLandmarkIcon = 0x2;   // drawn as an icon when near
constexpr uint32_t kTrackedUnit = 0x02;   // unit dynamic flag: tracked for the player
constexpr uint32_t kLockTypeSlot = 2;
// A unit with this status gets the quest dot, and the tracking pass leaves it out.
constexpr uint32_t kQuestGiverDotStatus = 7;

// The texture cells of the 4 × 4 dot grid.
struct DotCell {
    unsigned column, row;
};
constexpr DotCell kResourceCell{0, 0}, kCreatureCell{1, 0}, kQuestCell{3, 0}, kPartyCell{0, 1};

UiCorners grid_cell(unsigned column, unsigned row, float cell) {
    const float l = float(column) * cell, t = float(row) * cell, r = l + cell, b = t + cell;
    return {glm::vec2{l, t}, glm::vec2{r, t}, glm::vec2{r, b}, glm::vec2{l, b}};
}

// A world point (served X, Y) on the screen: north up, west left.
glm::vec2 screen_of(const BlipView& view, glm::vec2 at) {
    // World X grows northward and Y westward while screen y grows downward, so the axes swap and
    // both differences are taken from the player. At 2 pixels per yard, a point 10 yards north
    // lands 20 pixels above the centre.
    return view.centre + glm::vec2{(view.player.y - at.y) * view.px_per_yd, (view.player.x - at.x) * view.px_per_yd};
}
float horizontal_distance(const BlipView& view, glm::vec2 at) {
    return std::hypot(at.x - view.player.x, at.y - view.player.y);
}
// With a view radius of 100 yards, a point at 70 is inside and one at 90 is not. A NaN ratio
// compares false and so counts as outside.
bool inside_map(const BlipView& view, float distance) { return distance / view.radius_yd <= kInsideFraction; }

UiRect square_at(glm::vec2 centre, float size) {
    const float h = 0.5f * size;
    return UiRect{centre.x - h, centre.y - h, centre.x + h, centre.y + h};
}

// A size worked out from the view: a negative or non-finite one (a broken view) skips its quad,
// with one warning for the run.
bool usable_size(float size) {
    // Zero passes. The finite test comes first because an infinite size would pass the sign test
    // alone.
    if (std::isfinite(size) && size >= 0) return true;
    static std::atomic<bool> warned{false};
    if (!warned.exchange(true)) engine::log::warn(kBlipsLog, "minimap: blip size {} is unusable; the blip is skipped", size);
    return false;
}

// The cursor in interface units when it lies on the rectangle (edges included).
std::optional<glm::vec2> cursor_on(const BlipView& view, const UiRect& r) {
    // The hit test runs in the view's own pixel space, but the answer is the same cursor in
    // interface units, so both forms must be present.
    if (!view.cursor || !view.cursor_ui) return std::nullopt;
    const glm::vec2 c = *view.cursor;
    if (c.x < r.min_x || c.x > r.max_x || c.y < r.min_y || c.y > r.max_y) return std::nullopt;
    return view.cursor_ui;
}

UiQuad blip_quad(const ImageHandle& texture, const UiRect& rect, const UiCorners& uvs, glm::vec4 color,
                 const BlipView& view) {
    UiQuad q;
    q.texture = texture;
    q.rect = rect;
    q.uvs = uvs;
    q.color = color;
    q.z = uint64_t(view.z);  // as the map's own quads take the widget's depth
    return q;
}

// Toward a world point on the rim, turned to point at it; the arrow's rectangle.
UiRect push_rim_arrow(const BlipView& view, glm::vec2 at, const ImageHandle& texture, ui_pass::UiQuads& quads) {
    // The same projection as screen_of without the centre: x to the right, y down.
    const glm::vec2 offset{(view.player.y - at.y) * view.px_per_yd, (view.player.x - at.x) * view.px_per_yd};
    const float inverse = 1.0f / std::hypot(offset.x, offset.y);
    // A zero, infinite or NaN length gives the zero direction, which puts the arrow at the map's
    // centre instead of letting NaN into its rectangle.
    const glm::vec2 dir = std::isfinite(inverse) && inverse > 0 ? offset * inverse : glm::vec2{0.0f};
    const float size = kRimArrowSize * view.diameter;
    // The arrow sits at 0.4 of the diameter from the centre: 80 pixels on a map 200 wide.
    const glm::vec2 position = view.centre + dir * (0.5f * view.diameter * kInsideFraction);
    const UiRect rect = square_at(position, size);
    if (!usable_size(size)) return rect;
    UiQuad q = blip_quad(texture, rect, ui_pass::kUnitUvs, glm::vec4{1, 1, 1, view.alpha}, view);
    // Due north is the direction (0, -1) and gives 0; due east is (1, 0) and gives a quarter turn
    // clockwise.
    q.rotation = std::atan2(dir.x, -dir.y);  // clockwise from screen up
    quads.overlay.push_back(q);
    return rect;
}

// Points into the catalogue's rows or at the caller's marker, so it must not outlive the
// emit_landmarks call that builds it.
struct RimCandidate {
    const AreaPoi* landmark;
    float distance;
    RimArrow kind;
};

// The members of the player's own sub-group the arrows and dots consider: at most four, in roster
// order, whether or not they have a position.
template <class F>
void for_own_subgroup(const ui_party::GroupState& group, F&& each) {
    // The top bit is masked off on both sides, so a member who differs in that bit alone still
    // belongs to the sub-group.
    const uint8_t own = group.own_flags & 0x7F;
    unsigned considered = 0;
    for (const auto& member : group.roster) {
        if ((member.flags & 0x7F) != own) continue;
        // The count rises before `each` runs, so the fifth match ends the walk without being
        // passed on.
        if (considered++ == kMaxPartyMembers) return;
        each(member.guid);
    }
}

// The served position (X, Y, Z) of a mirrored object.
glm::vec3 served(glm::vec3 t) { return {-t.z, -t.x, t.y}; }

// The shared skip rules of creature and quest dots.
bool trackable_unit(const MirroredObject& o, bool has_player, std::optional<uint64_t> player_guid) {
    if (!o.store) return false;
    const auto& f = o.store->fields;
    const auto health = f.unit_health();
    // Missing health is treated like zero: a unit gets no dot until its health is known.
    if (!health || *health == 0) return false;
    std::optional<uint64_t> owner = f.unit_charmed_by();
    // The summoner is looked at when there is no charmer. A unit the player summoned but someone
    // else has charmed is therefore not skipped as the player's own.
    if (!owner) owner = f.unit_summoned_by();
    if (has_player && player_guid && owner == player_guid) return false;  // the player's own pet or summon
    return !f.unit_is_untrackable();
}

bool is_unit(EntityKind k) { return k == EntityKind::Player || k == EntityKind::Unit; }

uint32_t quest_status(const QuestStatuses& statuses, uint64_t guid) {
    const auto it = statuses.find(guid);
    // No entry reads as 0, which differs from the quest dot's status.
    return it == statuses.end() ? 0 : it->second;
}

// What stays the same for all dots of one pass. It holds references to the emit function's
// arguments, so it must stay local to that call.
struct DotContext {
    const BlipView& view;
    const ImageHandle& icons;
    bool player_inside;
    const IndoorsAt& indoors_at;
    ui_pass::UiQuads& quads;
    MinimapBlipHover& hover;
};

// `name` decides what the hover carries: a given name is copied into it as a label, while null
// leaves the guid for hover_line to resolve when the tooltip is built.
void place_dot(DotContext& c, const MirroredObject& o, DotCell cell, const std::string* name) {
    const glm::vec3 at = served(o.translation);
    const glm::vec3 from{c.view.player, c.view.player_height};
    // Height counts here and the limit is the full view radius, unlike inside_map's flat test.
    // With a radius of 100, a unit 60 yards away and 90 above is at about 108 and gets no dot.
    if (glm::length(at - from) > c.view.radius_yd) return;
    // The lookup takes the untouched engine translation, not the served point. An unset lookup
    // counts the object as outdoors, so its dot is dimmed when the player is inside.
    const bool other_floor = (c.indoors_at && c.indoors_at(o.translation)) != c.player_inside;
    const float shade = other_floor ? kOtherFloorShade : 1.0f;
    const float size = kDotSize * c.view.diameter;
    if (!usable_size(size)) return;
    const UiRect rect = square_at(screen_of(c.view, {at.x, at.y}), size);
    c.quads.overlay.push_back(
        blip_quad(c.icons, rect, grid_cell(cell.column, cell.row, 0.25f), {shade, shade, shade, c.view.alpha}, c.view));
    if (const auto ui = cursor_on(c.view, rect)) {
        if (name) c.hover.blip = HoverLabel{*name, *ui, other_floor};
        else c.hover.blip = HoverUnit{o.guid, *ui, other_floor};
    }
}

// A game object is a tracked resource when a lock-type slot of its lock names a tracked type.
bool tracked_lock(const quarnel_formats::lock::LockSlots& slots, uint32_t resources) {
    return std::any_of(slots.begin(), slots.end(), [&](const auto& s) {
        // Type n is bit n - 1 of the mask: index 3 needs 0x4. The range test must precede the
        // shift, since index 0 or anything above 32 would shift by an invalid amount.
        return s.kind == kLockTypeSlot && s.index >= 1 && s.index <= 32 && (resources >> (s.index - 1) & 1u);
    });
}

}  // namespace

bool select_landmark(const AreaPoi& row, uint32_t map_id) {
    return row.continent_id == map_id && (row.flags & kLandmarkShown) != 0;
}

std::optional<glm::vec2> party_member_pos(uint64_t member, const net::GuidIndex& index,
                                          const EntityTranslation& translation, const ui_party::GroupState& group) {
    // The live entity is preferred. When it is missing or has no translation, the lookup falls
    // through to the position in the group's member stats.
    if (const auto e = index.find(member))
        if (const auto t = translation(*e)) return glm::vec2{-t->z, -t->x};
    const auto it = group.member_stats.find(member);
    // The reported coordinates are 16-bit signed values, so the cast restores the sign: 65036
    // becomes -500. Without it, members at negative coordinates would land far off the map.
    if (it != group.member_stats.end() && it->second.position)
        return glm::vec2{float(int16_t(it->second.position->first)), float(int16_t(it->second.position->second))};
    return std::nullopt;
}

void emit_landmarks(const BlipView& view, const quarnel_formats::area_poi::AreaPoiCatalog* pois,
                    const AreaPoi* marker, uint32_t map_id, const RimArrowArt& rim_art,
                    const std::optional<ImageHandle>& poi_icons, ui_pass::UiQuads& quads, MinimapBlipHover& hover) {
    std::vector<const AreaPoi*> icons;
    std::vector<RimCandidate> rim;
    // Sorts one landmark into icon, arrow or nothing. Inside the map, a row without the icon flag
    // draws nothing; outside, a distance beyond the reach drops it.
    const auto consider = [&](const AreaPoi& landmark, RimArrow kind) {
        const float distance = horizontal_distance(view, {landmark.x, landmark.y});
        if (inside_map(view, distance)) {
            if (landmark.flags & kLandmarkIcon) icons.push_back(&landmark);
        } else if (distance <= kRimReach) {
            rim.push_back({&landmark, distance, kind});
        }
    };
    if (pois)
        for (const auto& [id, row] : pois->rows())
            if (select_landmark(row, map_id)) consider(row, RimArrow::Landmark);
    // The marker skips select_landmark, so neither its map nor its shown flag is tested, but it
    // competes with the landmarks for an arrow.
    if (marker) consider(*marker, RimArrow::Guide);

    // A lower importance value ranks first and distance breaks ties: value 1 at 600 yards beats
    // value 2 at 300. Full ties keep the order in which they were considered.
    std::stable_sort(rim.begin(), rim.end(), [](const RimCandidate& a, const RimCandidate& b) {
        if (a.landmark->importance != b.landmark->importance) return a.landmark->importance < b.landmark->importance;
        return a.distance < b.distance;  // never NaN: such a landmark is neither inside nor in reach
    });
    // Must follow the sort, or the arrows kept would depend on the catalogue's order.
    if (rim.size() > kMaxRimArrows) rim.resize(kMaxRimArrows);

    // Without the icon texture, landmarks inside the map give no hover either.
    if (poi_icons) {
        const float size = kIconSize * view.diameter;
        for (const AreaPoi* landmark : icons) {
            // The sheet has 64 cells, so 63 is the last valid icon. Icon 19 is column 3, row 2.
            if (landmark->icon > 63 || !usable_size(size)) continue;
            const UiRect rect = square_at(screen_of(view, {landmark->x, landmark->y}), size);
            quads.overlay.push_back(blip_quad(*poi_icons, rect, grid_cell(landmark->icon % 8, landmark->icon / 8, 0.125f),
                                              {1, 1, 1, view.alpha}, view));
            if (const auto ui = cursor_on(view, rect)) hover.blip = HoverLandmark{landmark->name, *ui};
        }
    }
    // Arrows come after the icons, so where both lie under the cursor the arrow's landmark takes
    // the hover.
    for (const RimCandidate& c : rim) {
        const auto& art = rim_art.get(c.kind);
        // Missing art is noticed after the cut to three, so such a candidate still uses up a place
        // and no other moves up.
        if (!art) continue;
        const UiRect rect = push_rim_arrow(view, {c.landmark->x, c.landmark->y}, *art, quads);
        if (const auto ui = cursor_on(view, rect)) hover.blip = HoverLandmark{c.landmark->name, *ui};
    }
}

void emit_party_arrows(const BlipView& view, const ui_party::GroupState& group, const net::GuidIndex& index,
                       const EntityTranslation& translation, std::optional<glm::vec2> corpse,
                       const RimArrowArt& rim_art, ui_pass::UiQuads& quads) {
    const auto outside = [&](glm::vec2 at) { return !inside_map(view, horizontal_distance(view, at)); };
    // Without party art the roster is not walked at all; the corpse arrow below is decided on its
    // own.
    if (const auto& art = rim_art.get(RimArrow::Party))
        for_own_subgroup(group, [&](uint64_t guid) {
            const auto at = party_member_pos(guid, index, translation, group);
            // The exact opposite of the test in emit_party_dots, so for the same view and position
            // a member gets an arrow or a dot, not both.
            if (at && outside(*at)) push_rim_arrow(view, *at, *art, quads);
        });
    if (const auto& art = rim_art.get(RimArrow::Corpse); art && corpse && outside(*corpse))
        push_rim_arrow(view, *corpse, *art, quads);
}

void emit_tracking_dots(const BlipView& view, const TrackingState& tracking, std::span<const MirroredObject> objects,
                        const QuestStatuses& quest_statuses, bool has_player, std::optional<uint64_t> player_guid,
                        const names::NameCache& names, const go_templates::GameObjectTemplates& templates,
                        const quarnel_formats::lock::LockCatalog* locks,
                        const quarnel_formats::spells::forms::ShapeshiftForms* forms, const ImageHandle& object_icons,
                        bool player_inside, const IndoorsAt& indoors_at, ui_pass::UiQuads& quads,
                        MinimapBlipHover& hover) {
    DotContext c{view, object_icons, player_inside, indoors_at, quads, hover};
    // Resource dots need both the lock table and at least one tracked type; otherwise the object
    // list is not searched for them.
    if (locks && tracking.resources != 0)
        for (const MirroredObject& o : objects) {
            if (o.kind != EntityKind::GameObject) continue;
            // Only an answered template counts; this never asks the server.
            const auto* tmpl = templates.get(o.guid);
            // Lock id 0 means the object has no lock, so there is no lock type to match.
            if (!tmpl || tmpl->lock_id == 0) continue;
            const auto* slots = locks->slots(tmpl->lock_id);
            if (slots && tracked_lock(*slots, tracking.resources)) place_dot(c, o, kResourceCell, &tmpl->name);
        }

    const auto types = entities::creature_types::CreatureTypeSources::over(&names.creatures, forms);
    // This pass runs even with no creature type tracked, because the unit's own flag or stealth
    // can still earn it a dot.
    for (const MirroredObject& o : objects) {
        if (!is_unit(o.kind) || !trackable_unit(o, has_player, player_guid)) continue;
        if (quest_status(quest_statuses, o.guid) == kQuestGiverDotStatus) continue;  // it has a quest dot
        const auto& f = o.store->fields;
        const uint32_t type = types.of(f);
        // Creature types use the same numbering from 1 as the lock types: type 7 needs bit 6,
        // 0x40. The range test keeps type 0 and types above 32 away from the shift.
        const bool by_type = tracking.creatures != 0 && type >= 1 && type <= 32 && (tracking.creatures >> (type - 1) & 1u);
        if ((f.unit_dynamic_flags() & kTrackedUnit) || (f.unit_is_stealthed() && tracking.stealthed) || by_type)
            place_dot(c, o, kCreatureCell, nullptr);
    }
}

void emit_quest_dots(const BlipView& view, const QuestStatuses& quest_statuses, std::span<const MirroredObject> objects,
                     bool has_player, std::optional<uint64_t> player_guid, const ImageHandle& object_icons,
                     bool player_inside, const IndoorsAt& indoors_at, ui_pass::UiQuads& quads,
                     MinimapBlipHover& hover) {
    DotContext c{view, object_icons, player_inside, indoors_at, quads, hover};
    // Applies the same skip rules as tracking, so a quest unit that is dead, untrackable or the
    // player's own pet shows no dot.
    for (const MirroredObject& o : objects)
        if (is_unit(o.kind) && quest_status(quest_statuses, o.guid) == kQuestGiverDotStatus &&
            trackable_unit(o, has_player, player_guid))
            place_dot(c, o, kQuestCell, nullptr);
}

void emit_party_dots(const BlipView& view, const ui_party::GroupState& group, const net::GuidIndex& index,
                     const EntityTranslation& translation, const ImageHandle& object_icons, ui_pass::UiQuads& quads) {
    const float size = kPartyDotSize * view.diameter;
    // The size is the same for all members, so one test before the walk covers them.
    if (!usable_size(size)) return;
    for_own_subgroup(group, [&](uint64_t guid) {
        const auto at = party_member_pos(guid, index, translation, group);
        // Flat distance and the inner 0.8 circle apply here, not place_dot's test with height.
        // These dots are also never dimmed for another floor and set no hover.
        if (!at || !inside_map(view, horizontal_distance(view, *at))) return;
        quads.overlay.push_back(blip_quad(object_icons, square_at(screen_of(view, *at), size),
                                          grid_cell(kPartyCell.column, kPartyCell.row, 0.25f), {1, 1, 1, view.alpha},
                                          view));
    });
}

}  // namespace quarnel_app::minimap::blips

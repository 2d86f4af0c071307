/*
 * Runs the health plates for a frame. Switch writes from the interface are folded into the display
 * mode; the drive then filters the units around the player, orders them by their distance from a
 * focus point on the screen, places them one after another against the rectangles already claimed,
 * and hands the finished states to the interpreter. Hover and clicks travel the other way, from
 * the interpreter's plates back to entities. The size, colour and level rules are small functions
 * that take plain values and do not touch the world.
 */
#include "quarnel_app/game/vplates/drive.hpp"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdio>
#include <string_view>
#include <utility>

#include <fmt/format.h>

#include "engine/assets/assets.hpp"
#include "engine/core/log.hpp"
#include "engine/ecs/query.hpp"
#include "engine/ecs/world.hpp"
#include "engine/platform/window.hpp"
#include "engine/platform/window_plugin.hpp"
#include "engine/render/camera.hpp"
#include "engine/render/image.hpp"
#include "engine/scene/transform.hpp"
#include "quarnel_app/game/entities/world_units.hpp"
#include "quarnel_app/session/names/names.hpp"
#include "quarnel_app/session/net/io/writer.hpp"
#include "quarnel_app/session/net/session_world.hpp"
#include "quarnel_app/session/net/types.hpp"
#include "quarnel_app/game/player/camera.hpp"
#include "quarnel_app/render2d/smart_rect.hpp"
#include "quarnel_app/game/spell/targeting.hpp"
#include "quarnel_app/game/target/relations.hpp"
#include "quarnel_app/game/target/state.hpp"
#include "quarnel_app/session/switches.hpp"
#include "quarnel_app/session/ui_party/group_state.hpp"
#include "quarnel_app/render2d/ui_pass/camera.hpp"
#include "quarnel_bytes/debug_float.hpp"
#include "quarnel_app/session/ui_script/installed_host.hpp"
#include "quarnel_app/game/ui_script/resources.hpp"
#include "quarnel_app/game/ui_script/vm_memo.hpp"
#include "quarnel_app/game/world_touch/view.hpp"
#include "quarnel_assets/trace.hpp"
#include "quarnel_ui/script.hpp"

namespace quarnel_app::vplates {

namespace drive_detail {

using net::EntityKind;
using net::ObjectFields;

// The two switches as bits of the interpreter's set and clear masks.
constexpr uint8_t kEnemyBit = 0x01;
constexpr uint8_t kFriendlyBit = 0x08;
constexpr uint32_t kNotSelectable = 0x02000000;
constexpr uint32_t kCreatedUnitFlag = 0x200;
// Accepted-target bits of a spell that wants a point on the ground: plates must not catch its click.
constexpr uint16_t kGroundPickBits = 0x20 | 0x40;
constexpr uint32_t kBossRank = 3;
// Height of the interface's own coordinate space; the window's logical height over this gives the
// interface scale.
constexpr float kInterfaceUnitsHigh = 768.0f;

// Indexed by player level / 5, so twenty entries cover levels 0 to 99. Each entry is how many
// levels a unit may be below the player before its level text turns grey.
constexpr uint32_t kGreyLevels[20] = {4, 4, 5, 5, 6, 6, 7, 7, 8, 9, 10, 11, 12, 12, 12, 12, 12, 12, 12, 12};

constexpr Rgb kWhite{1.0f, 1.0f, 1.0f};
constexpr Rgb kRed{1.0f, 0.0980392f, 0.0980392f};
constexpr Rgb kOrange{1.0f, 0.4980392f, 0.2470588f};
constexpr Rgb kYellow{1.0f, 1.0f, 0.0f};
constexpr Rgb kGrey{0.4980392f, 0.4980392f, 0.4980392f};
constexpr Rgb kGreen{0.2470588f, 0.6980392f, 0.2470588f};

// What the pass keeps between frames: the rectangles placed this frame and the pointer switch last
// handed to each interpreter.
struct PlateLocals {
    smart_rect::SmartBucket bucket;
    ui_script::VmMemo<std::optional<bool>> pointer;
};

// The world camera's screen as the plates need it.
struct PlateView {
    // Both pointers borrow the camera's components, so a view must not outlive the pass that made
    // it.
    const engine::Projection* projection = nullptr;
    const engine::GlobalTransform* transform = nullptr;
    float width = 0, height = 0;  // screen units
};

// Gives nothing when there is no single world camera or its screen has no usable size; the drive
// then retires the plates.
std::optional<PlateView> plate_view(engine::World& w, const engine::platform::Window* window) {
    const auto camera = world_touch::single_world_camera_view(w);
    if (!camera) return std::nullopt;
    const engine::Camera* cam = camera->camera;
    const engine::Projection* projection = camera->projection;
    const engine::GlobalTransform* transform = camera->transform;
    // The viewport's physical size when one is set, else the render target's, over the target's scale.
    std::optional<glm::vec2> physical;
    float factor = 1.0f;
    if (cam->target.kind == engine::RenderTarget::ToWindow) {
        if (window) {
            factor = window->scale();
            physical = glm::vec2(window->physical);
        }
    } else {
        factor = cam->target.scale;
        if (const auto* images = w.res<engine::Assets<engine::Image>>())
            if (const engine::Image* image = images->get(cam->target.image)) physical = glm::vec2(image->size());
    }
    // A viewport replaces the target's size but keeps its scale: 1920 by 1080 pixels at scale 2
    // become 960 by 540 screen units.
    if (cam->viewport) physical = glm::vec2(cam->viewport->size);
    // Written as !(x > 0) so that NaN is refused together with zero and negative values.
    if (!physical || !(factor > 0.0f) || !std::isfinite(factor)) return std::nullopt;
    const glm::vec2 size = *physical / factor;
    if (!(size.x > 0.0f) || !(size.y > 0.0f) || !std::isfinite(size.x) || !std::isfinite(size.y)) return std::nullopt;
    return PlateView{projection, transform, size.x, size.y};
}

const engine::platform::Window* primary_window(engine::World& w) {
    auto windows = w.query<const engine::platform::Window&, engine::With<engine::platform::PrimaryWindow>>();
    if (auto one = windows.single()) return &std::get<0>(*one);
    return nullptr;
}

bool vplate_trace_on() {
    // Read once on the first call; a later change of the switch has no effect in this run.
    static const bool on = quarnel_app::switches::vplate_trace.equals("1");
    return on;
}

// One unit that passed the plate rules, before placement.
struct Candidate {
    engine::Entity entity;
    uint64_t guid = 0;
    // Points into the entity's ObjectStore, so that component must stay in place until the plate
    // states are built.
    const ObjectFields* fields = nullptr;
    bool is_player = false;
    // Reaction step: up to 1 draws a red bar, 2 and 3 a yellow one, higher a green one; players
    // above 1 get blue instead.
    uint8_t rung = 3;
    glm::vec3 anchor{0.0f};
    glm::vec2 screen{0.0f};
};

// Maps a float to an integer whose signed order is a total order over floats, NaN included.
// Positive values keep their bits; for negative ones the xor flips everything below the sign, so
// -2.0 (0xC0000000) becomes 0xBFFFFFFF and sorts below -1.0, which becomes 0xC07FFFFF.
int32_t total_order_bits(float f) {
    const auto b = std::bit_cast<int32_t>(f);
    return b ^ int32_t(uint32_t(b >> 31) >> 1);
}

}  // namespace drive_detail

// The screen diagonal, growing at half speed past 1280 so that plates do not swell on large
// screens: 1920 by 1080 has a diagonal of about 2203 and gives about 1741.
float plate_basis(float width, float height) {
    const float d = std::sqrt(width * width + height * height);
    return d <= 1280.0f ? d : 1280.0f + (d - 1280.0f) * 0.5f;
}

// Each share of the basis is rounded to whole screen units first and divided by the scale
// afterwards, so sizes are whole again once the interface scales them up. A basis of 1280 gives a
// plate 128 wide, which is 64 interface units at scale 2. The scale must not be 0.
PlateMetrics plate_metrics(float basis, float ui_scale) {
    const float s = ui_scale;
    const auto r = [basis](float share) { return std::round(share * basis); };
    PlateMetrics m;
    m.plate_width = r(0.1f) / s;
    m.plate_height = r(0.025f) / s;
    m.bar_x = r(0.0031f) / s;
    m.bar_y = r(0.003125f) / s;
    m.bar_width = r(0.0804f) / s;
    m.bar_height = r(0.007025f) / s;
    m.corner_inset_x = r(0.0092f) / s;
    m.corner_offset_y = r(0.0071f) / s;
    m.skull_size = r(0.01f) / s;
    m.raid_icon_size = r(0.02f) / s;
    // The two text heights are capped at 32 screen units, before the scale is applied.
    m.name_height = std::min(r(0.01f), 32.0f) / s;
    m.level_height = std::min(r(0.0086f), 32.0f) / s;
    m.shadow_offset = 1.0f / s;
    return m;
}

uint32_t grey_level(uint32_t player_level) {
    // Keeps the index inside the table. Level 43 reads entry 8 and gives 8.
    if (player_level >= 100) return 12;
    return drive_detail::kGreyLevels[player_level / 5];
}

// For a player of level 40, whose grey limit is 8: 45 and up is red, 43 and 44 orange, 38 to 42
// yellow, 32 to 37 green, and 31 or below grey.
Rgb level_colour(std::optional<uint32_t> level, uint32_t player_level) {
    namespace d = drive_detail;
    if (!level) return d::kWhite;
    // Signed 64-bit, so a unit below the player gives a negative difference instead of wrapping.
    const int64_t delta = int64_t(*level) - int64_t(player_level);
    if (delta >= 5) return d::kRed;
    if (delta >= 3) return d::kOrange;
    if (delta >= -2) return d::kYellow;
    if (*level < player_level && player_level - *level > grey_level(player_level)) return d::kGrey;
    return d::kGreen;
}

Rgb bar_colour(uint8_t rung, bool is_player) {
    // Tested before the player case, so a hostile player gets a red bar rather than a blue one.
    if (rung <= 1) return {1.0f, 0.0f, 0.0f};
    if (is_player) return {0.0f, 0.0f, 1.0f};
    if (rung <= 3) return {1.0f, 1.0f, 0.0f};
    return {0.0f, 1.0f, 0.0f};
}

bool shows_skull(bool boss_rank, uint8_t rung, uint32_t level, uint32_t player_level) {
    if (boss_rank) return true;
    // The sum is taken in 64 bits so that it cannot wrap. Against a player of level 50, a hostile
    // unit shows the skull from level 60.
    return rung <= 1 && uint64_t(level) >= uint64_t(player_level) + 10;
}

VPlateMode mode_after_writes(VPlateMode mode, uint8_t set_mask, uint8_t clear_mask) {
    namespace d = drive_detail;
    // Clearing wins over setting: a bit present in both masks ends up off, and one in neither
    // keeps its old value.
    const auto after = [&](bool old, uint8_t bit) { return (old || (set_mask & bit) != 0) && (clear_mask & bit) == 0; };
    return VPlateMode{after(mode.enemy, d::kEnemyBit), after(mode.friendly, d::kFriendlyBit)};
}

// Squared distance from a focus point 0.4 diagonals across and 0.3 diagonals short of the full
// height; the root is not needed for ordering. At 1200 by 900 the diagonal is 1500 and the focus
// is (600, 450), the exact centre.
float crowd_key(float x, float y, float width, float height) {
    const float diagonal = std::sqrt(width * width + height * height);
    const float dx = x - 0.4f * diagonal, dy = y - (height - 0.3f * diagonal);
    return dx * dx + dy * dy;
}

// Equal keys keep their incoming order, so ties do not depend on the sort. Comparing integer
// images gives a valid ordering even for a NaN key, which a plain float comparison would not.
void order_by_key(std::vector<Keyed<size_t>>& items) {
    std::ranges::stable_sort(items, [](const Keyed<size_t>& a, const Keyed<size_t>& b) {
        return drive_detail::total_order_bits(a.key) < drive_detail::total_order_bits(b.key);
    });
}

// Must run before `drive_vplates` for a switch to take effect in the same frame. The resource is
// first needed when a write arrives; until then the drive takes its absence as both switches off.
void apply_plate_verbs(engine::World& world) {
    quarnel_ui::script::UiScript* vm = ui_script::installed_vm(world);
    if (!vm) return;
    const auto [set_mask, clear_mask] = vm->take_nameplate_bit_writes();
    if (set_mask == 0 && clear_mask == 0) return;
    auto& mode = world.init_resource<VPlateMode>();
    const VPlateMode next = mode_after_writes(mode, set_mask, clear_mask);
    if (next == mode) return;
    engine::log::info("nameplates: enemy {}, friendly {}", next.enemy ? "ON" : "OFF", next.friendly ? "ON" : "OFF");
    mode = next;
}

void drive_vplates(engine::World& world) {
    namespace d = drive_detail;
    auto& locals = world.init_resource<d::PlateLocals>();
    auto& plates = world.init_resource<VPlates>();
    // Cleared ahead of every exit below, so a frame that stops early leaves no unit or hover from
    // the last one. PlateClicks is left alone, since targeting drains it.
    plates.plates.clear();
    if (auto* hover = world.res_mut<PlateHover>()) hover->unit.reset();
    locals.bucket.clear();

    quarnel_ui::script::UiScript* vm = ui_script::installed_vm(world);
    // The exits that end the display go through here, so the interpreter's plates go away together
    // with the cleared resources.
    const auto retire = [&] {
        if (vm) vm->retire_nameplates();
    };
    const VPlateMode mode = world.res<VPlateMode>() ? *world.res<VPlateMode>() : VPlateMode{};
    if (!mode.enemy && !mode.friendly) return retire();

    const engine::Transform* self_at = nullptr;
    const net::ObjectStore* self_store = nullptr;
    {
        auto self = world.query<const engine::Transform&, engine::Opt<const net::ObjectStore>, engine::With<net::SelfPlayer>>();
        if (auto one = self.single()) {
            self_at = &std::get<0>(*one);
            self_store = std::get<1>(*one);
        }
    }
    const engine::platform::Window* window = d::primary_window(world);
    const auto view = d::plate_view(world, window);
    // Without the player's position there is no reach to test, and without a view nothing to
    // project onto.
    if (!self_at || !view) return retire();
    if (!vm) return;

    // Screen and interface units.
    const float w = view->width, h = view->height;
    const float basis = plate_basis(w, h);
    // The same shares and rounding as in `plate_metrics`, left in screen units. The two must
    // change together, or the claimed rectangles no longer match the plates drawn.
    const float plate_w = std::round(0.1f * basis), plate_h = std::round(0.025f * basis);
    // s is screen units per interface unit and f is physical pixels per screen unit. A window 1536
    // pixels high at scale 1, with an interface scale of 1, gives s = 1536 / 768 = 2.
    float s = 1.0f, f = 1.0f;
    if (window) {
        f = window->scale();
        const float logical_h = float(window->physical.y) / f;
        const auto* ui_scale = world.res<ui_script::UiScaleCvar>();
        if (logical_h > 0.0f && std::isfinite(logical_h))
            s = logical_h / d::kInterfaceUnitsHigh * (ui_scale ? ui_scale->scale : 1.0f);
        // Positions and sizes are divided by s later on, so an unusable scale falls back to 1.
        if (!(s > 0.0f) || !std::isfinite(s)) s = 1.0f;
    }

    // The plates take the pointer while no mouse button holds mouse-look.
    const auto* control = world.res<player::camera::CameraControl>();
    const bool pointer = !control || control->look == player::camera::LookButton::None;
    // Sent only on a change. A memo without a value differs from both true and false, so the first
    // pass for an interpreter sends the switch in any case.
    if (auto memo = locals.pointer.get_reset_for(vm); memo.value != pointer) {
        memo.value = pointer;
        vm->set_nameplate_mouse(pointer);
    }
    const auto* targeting = world.res<spell::targeting::SpellTargeting>();
    vm->set_nameplate_hit_test_veto(targeting && targeting->waiting() && (targeting->mask & d::kGroundPickBits) != 0);
    // Hover and clicks concern the plates of an earlier sync, since this frame's are sent at the
    // very end. They are matched by GUID below, so a click on a unit that has since lost its plate
    // is dropped.
    const std::optional<uint64_t> hovered = vm->hovered_nameplate();
    const auto clicks = vm->take_nameplate_clicks();

    const d::ObjectFields* self_fields = self_store ? &self_store->fields : nullptr;
    const uint32_t player_level = self_fields ? self_fields->unit_level().value_or(1) : 1;
    const auto* factions = world.res<target::relations::Factions>();
    // Static, so the reference below has an object to bind to when no standings exist.
    static const net::Reputations kNoStandings{};
    const auto* standings = world.res<net::Reputations>();
    const net::Reputations& reputations = standings ? *standings : kNoStandings;

    // Candidates, in query order.
    const glm::vec3 self_pos = self_at->translation;
    std::vector<d::Candidate> candidates;
    for (auto [e, kind, id, at, store] :
         world.query<engine::Entity, const net::NetEntity&, const net::Guid&, const engine::Transform&,
                     engine::Opt<const net::ObjectStore>, engine::Without<net::SelfPlayer>>()) {
        if (kind.kind != d::EntityKind::Player && kind.kind != d::EntityKind::Unit) continue;
        if (!store) continue;
        const d::ObjectFields& fields = store->fields;
        const uint32_t flags = fields.unit_flags();
        if ((flags & d::kNotSelectable) != 0) continue;
        if (fields.unit_health().value_or(0) == 0 || fields.unit_is_ghost_visual()) continue;
        const glm::vec3 off = at.translation - self_pos;
        // Squared on both sides to save the root; the negated form also drops a unit whose
        // distance is NaN.
        if (!(glm::dot(off, off) <= kPlateReachSquared)) continue;
        // Drops a unit that has a creator but no summoner and carries the created-unit flag; a
        // summoner is enough to keep it.
        if (fields.unit_created_by().value_or(0) != 0 && fields.unit_summoned_by().value_or(0) == 0 &&
            (flags & d::kCreatedUnitFlag) != 0)
            continue;
        const bool is_player = kind.kind == d::EntityKind::Player;
        const uint8_t rung = target::relations::ring_reaction(factions, reputations, &fields, self_fields);
        const bool attackable =
            target::relations::can_attack_from_player(factions, reputations, &fields, self_fields, is_player);
        // A player is friendly only when able to cooperate and not attackable, while for other
        // units not being attackable is enough. A player who is neither falls under the enemy
        // switch.
        const bool friendly =
            is_player ? target::relations::can_cooperate_with_player(factions, &fields, self_fields) && !attackable
                      : !attackable;
        // A unit that reads as dead loses its plate only on the enemy side; a friendly one keeps
        // it.
        if (friendly ? !mode.friendly : (!mode.enemy || fields.unit_reads_dead())) continue;
        d::Candidate c;
        c.entity = e;
        c.guid = id.value;
        c.fields = &fields;
        c.is_player = is_player;
        c.rung = rung;
        c.anchor = entities::world_units::overhead_anchor(world, e, at) + glm::vec3(0.0f, kPlateLift, 0.0f);
        // The overlay projection gives nothing for a point behind the camera and for one that lands
        // outside the viewport, so a unit whose raised point is off the screen gets no plate (and
        // keeps its name label).
        const auto point = ui_pass::project_overlay(*view->projection, *view->transform, c.anchor, w, h);
        if (!point) continue;
        c.screen = *point;
        candidates.push_back(c);
    }
    // Keys are sorted with indices into `candidates`. The order matters because earlier plates
    // claim their place first: the units nearest the focus point get the first choice, and later
    // ones are resolved around them.
    std::vector<Keyed<size_t>> order;
    order.reserve(candidates.size());
    for (size_t i = 0; i < candidates.size(); ++i)
        order.push_back({crowd_key(candidates[i].screen.x, candidates[i].screen.y, w, h), i});
    order_by_key(order);

    const auto* selection = world.res<target::Selection>();
    const auto* mouse_over = world.res<target::Hovered>();
    const auto* group = world.res<ui_party::GroupState>();
    const auto* names = world.res<names::NameCache>();
    auto* net_commands = world.res_mut<net::NetCommands>();
    auto* hover = world.res_mut<PlateHover>();
    auto* plate_clicks = world.res_mut<PlateClicks>();
    const bool trace_vpl = quarnel_assets::trace::enabled_for("vpl");
    const glm::vec3 cam_at = view->transform->translation();
    const glm::vec3 cam_fwd = -glm::normalize(glm::vec3(view->transform->m[2]));

    std::vector<PlateState> states;
    states.reserve(order.size());
    for (const auto& keyed : order) {
        const d::Candidate& c = candidates[keyed.item];
        const d::ObjectFields& fields = *c.fields;
        plates.plates.insert(c.entity);
        PlateState p;
        p.guid = c.guid;
        // Dimming needs a selected entity: with none, each plate is fully opaque, otherwise only
        // the selected unit's is.
        p.alpha = selection && selection->entity && *selection->entity != c.entity ? kDimmedAlpha : 1.0f;
        p.bar_color = bar_colour(c.rung, c.is_player);

        const smart_rect::Rect wanted{c.screen.x - plate_w / 2.0f, c.screen.y, c.screen.x + plate_w / 2.0f,
                                      c.screen.y + plate_h};
        const smart_rect::Rect solved = locals.bucket.resolve(wanted, w, h);
        // Snaps the corner to a whole physical pixel: at f = 1.5, 100.3 becomes round(150.45) /
        // 1.5 = 100.
        const float x0 = std::round(solved.min_x * f) / f, y0 = std::round(solved.min_y * f) / f;
        // Claims the snapped rectangle rather than the solved one, so later plates are resolved
        // against what is really drawn.
        locals.bucket.claim({x0, y0, x0 + plate_w, y0 + plate_h});
        // In interface units, x is the plate's middle and y is turned round to count from the
        // other end of the screen height.
        p.x = (x0 + x0 + plate_w) / 2.0f / s;
        p.y = (h - y0) / s;
        if (trace_vpl)
            quarnel_assets::trace::line(
                "vpl", fmt::format("e={} vp=({:.0f},{:.0f}) anchor=[{:.4f},{:.4f},{:.4f}] cam=[{:.4f},{:.4f},{:.4f}] "
                                   "fwd=[{:.4f},{:.4f},{:.4f}] scr=({:.3f},{:.3f}) solved=({:.3f},{:.3f}) plate=({:.1f},{:.1f})",
                                   c.entity.index, w, h, c.anchor.x, c.anchor.y, c.anchor.z, cam_at.x, cam_at.y,
                                   cam_at.z, cam_fwd.x, cam_fwd.y, cam_fwd.z, c.screen.x, c.screen.y, solved.min_x,
                                   solved.min_y, x0, y0));

        // The plate under the pointer lights up on its own account; the others light up for the
        // unit the mouse is over in the world or for the selected target.
        if (hovered == c.guid) {
            p.highlight = true;
            p.hovered = true;
            if (hover) hover->unit = c.entity;
        } else {
            p.hovered = false;
            p.highlight = (mouse_over && mouse_over->unit == c.guid) || (selection && selection->target == c.guid);
        }
        if (d::vplate_trace_on())
            std::fprintf(stderr, "%s\n",
                         fmt::format("vplate-trace: viewport=({}, {}) screen=({:.2f},{:.2f}) plate=({:.1f},{:.1f})..({:.1f},{:.1f}) lit={}",
                                     quarnel_bytes::debug_float(w), quarnel_bytes::debug_float(h), c.screen.x, c.screen.y, x0, y0, x0 + plate_w,
                                     y0 + plate_h, p.highlight)
                             .c_str());

        // A GUID of 0 is kept out so that it cannot match a mark slot holding 0; the first
        // matching slot wins.
        if (group && c.guid != 0)
            for (uint8_t i = 0; i < group->raid_targets.size(); ++i)
                if (group->raid_targets[i] == c.guid) {
                    p.show_raid_icon = true;
                    p.raid_icon_index = i;
                    break;
                }
        // Several clicks on one plate are all passed on, in the order they came.
        for (const auto& click : clicks) {
            if (click.guid != c.guid || !plate_clicks) continue;
            (click.button == "RightButton" ? plate_clicks->right : plate_clicks->left).push_back(c.entity);
        }

        p.health = float(fields.unit_health().value_or(0));
        const uint32_t max_health = fields.unit_max_health().value_or(0);
        // An unknown or zero maximum becomes 1, which keeps the bar's range from being empty.
        p.health_max = max_health == 0 ? 1.0f : float(max_health);
        if (names) p.name = names->resolve_unit(c.guid, &fields, net_commands).value_or("");
        p.level = fields.unit_level();
        p.level_color = level_colour(p.level, player_level);
        // Without a known level there is no skull, not even for a boss.
        if (p.level) {
            const auto entry = fields.object_entry();
            const names::CreatureRecord* record = names && entry ? names->creature_record(*entry) : nullptr;
            // A pet or charmed unit does not count as a boss, whatever rank its creature record
            // has.
            const bool boss = record && !fields.unit_is_pet_or_charm() && record->rank == d::kBossRank;
            p.show_skull = shows_skull(boss, c.rung, *p.level, player_level);
        }
        states.push_back(std::move(p));
    }
    // Sent even when no unit qualified. The metrics use the same basis and s as the positions
    // above, so sizes and positions share one unit.
    vm->sync_nameplates(plate_metrics(basis, s), states);
}

}  // namespace quarnel_app::vplates

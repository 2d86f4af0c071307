/*
 * Builds a fresh list of plates from the units around the camera on each run and hands it whole to
 * the interpreter's plate pool. feed_nameplates first passes the pool's hovered plate and clicks
 * on to targeting as entities, then filters the units by life, distance and projection.
 * plate_metrics supplies the sizes, level_colour and shows_skull the level display. Positions and
 * sizes reach the pool in interface units, where 768 units at scale 1 span the view's height.
 */
#include "quarnel_app/ui_unit/plates.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <utility>
#include <vector>

#include "engine/ecs/world.hpp"
#include "engine/scene/transform.hpp"
#include "quarnel_app/names/names.hpp"
#include "quarnel_app/net/types.hpp"
#include "quarnel_app/target/hover.hpp"
#include "quarnel_app/target/relations.hpp"
#include "quarnel_app/target/state.hpp"
#include "quarnel_app/ui_party/group_state.hpp"
#include "quarnel_app/ui_script/installed_host.hpp"
#include "quarnel_app/ui_script/resources.hpp"
#include "quarnel_app/ui_script/vm_memo.hpp"
#include "quarnel_app/ui_unit/plugin.hpp"
#include "quarnel_app/ui_unit/held/held_units.hpp"
#include "quarnel_app/vplates.hpp"
#include "quarnel_ui/script.hpp"

namespace quarnel_app::ui_unit {

namespace plate_detail {

// Plates stand over units within this distance of the camera (yards).
constexpr float kPlateReach = 40.0f;
// The plate's top stands this far above the unit's feet.
constexpr float kPlateHeight = 2.6f;

constexpr std::array<float, 3> kHostileBar{1.0f, 0.0f, 0.0f};
constexpr std::array<float, 3> kNeutralBar{1.0f, 1.0f, 0.0f};
constexpr std::array<float, 3> kFriendlyBar{0.0f, 1.0f, 0.0f};
constexpr std::array<float, 3> kPlayerBar{0.0f, 0.0f, 1.0f};

// What the plate driver remembers per interpreter: the mouse setting it last gave the pool.
struct PlateFeedMemo {
    // Empty until the setting has been given once in a session.
    ui_script::VmMemo<std::optional<bool>> mouse;
};

}  // namespace plate_detail

// Without a view the diagonal stays 0, so every size is 0 and only the shadow offset, 1 / s, is
// not.
PlateMetrics plate_metrics(std::optional<glm::vec2> logical_view, float ui_scale) {
    float diagonal = 0.0f, s = 1.0f;
    if (logical_view) {
        diagonal = std::sqrt(logical_view->x * logical_view->x + logical_view->y * logical_view->y);
        // A 1600 by 1200 view has a diagonal of 2000, which becomes 1280 + 720 / 2 = 1640. At
        // scale 1, s is 1200 / 768 = 1.5625, so the plate is 164 pixels or 104.96 units wide.
        if (diagonal > 1280.0f) diagonal = 1280.0f + (diagonal - 1280.0f) / 2.0f;
        s = logical_view->y / 768.0f * ui_scale;
        // Written as a negated test so that not-a-number is caught too; s is a divisor below and
        // must be positive and finite.
        if (!(s > 0.0f) || !std::isfinite(s)) s = 1.0f;
    }
    // Rounds in pixels before dividing, so each size covers whole pixels on the screen.
    const auto size = [&](float c) { return std::roundf(c * diagonal) / s; };
    PlateMetrics m;
    m.plate_width = size(0.1f);
    m.plate_height = size(0.025f);
    m.bar_x = size(0.0031f);
    m.bar_y = size(0.003125f);
    m.bar_width = size(0.0804f);
    m.bar_height = size(0.007025f);
    m.corner_inset_x = size(0.0092f);
    m.corner_offset_y = size(0.0071f);
    m.skull_size = size(0.01f);
    m.raid_icon_size = size(0.02f);
    // The cap of 32 is in pixels and so comes before the division.
    m.name_height = std::min(std::roundf(0.01f * diagonal), 32.0f) / s;
    m.level_height = std::min(std::roundf(0.0086f * diagonal), 32.0f) / s;
    m.shadow_offset = 1.0f / s;
    return m;
}

// own is 0 while the player's level is unknown; without that test every unit of level 10 or more
// would show a skull.
bool shows_skull(uint32_t level, uint32_t own) { return own > 0 && level >= own + 10; }

std::array<float, 3> level_colour(uint32_t level, uint32_t own) {
    // Signed, because an unsigned difference would wrap for units below the player and colour them
    // red.
    const int64_t diff = int64_t(level) - int64_t(own);
    if (diff >= 5) return {1.0f, 0.1f, 0.1f};
    if (diff >= 3) return {1.0f, 0.5f, 0.25f};
    if (diff >= -2) return {1.0f, 0.82f, 0.0f};
    // The grey range begins this many levels below the player.
    const int64_t grey = own <= 5 ? 5 : own <= 39 ? int64_t(own) / 10 + 5 : own <= 59 ? int64_t(own) / 5 + 1 : 9;
    // For a player of level 40, grey is 40 / 5 + 1 = 9: a unit of level 32, eight below, is green
    // and one of level 31 is grey.
    if (-diff < grey) return {0.25f, 0.75f, 0.25f};
    return {0.5f, 0.5f, 0.5f};
}

void feed_nameplates(engine::World& world) {
    using namespace plate_detail;
    quarnel_ui::script::UiScript* vm = ui_script::installed_vm(world);
    auto& memo = world.init_resource<PlateFeedMemo>();
    if (!vm) {
        (void)memo.mouse.get_reset_for(nullptr);
        return;
    }
    const auto* self = world.res<net::SelfGuid>();
    const auto view = target::hover::cursor_view(world);
    // Without a player or a camera view no plate can be placed, so the plates are retired and the
    // hover is emptied; otherwise targeting would keep the last hovered unit.
    if (!self || !self->guid || !view) {
        vm->retire_nameplates();
        if (auto* hover = world.res_mut<vplates::PlateHover>()) hover->unit.reset();
        return;
    }
    auto& mouse = memo.mouse.get_reset_for_session(vm->session()).value;
    // True for an empty memo as well as for false, so a new session gets the setting once.
    if (mouse != true) {
        vm->set_nameplate_mouse(true);
        mouse = true;
    }
    const auto* index = world.res<net::GuidIndex>();
    // Hover and clicks belong to the plates already in the pool, so they are read before
    // sync_nameplates brings in the new list.
    const std::optional<uint64_t> hovered = vm->hovered_nameplate();
    if (auto* hover = world.res_mut<vplates::PlateHover>()) {
        // Reset first, so a hovered GUID that has no entity leaves no unit behind.
        hover->unit.reset();
        if (hovered && index) hover->unit = index->find(*hovered);
    }
    // The clicks are taken from the interpreter in both branches, so they are dropped when there
    // is no PlateClicks to receive them.
    if (auto* clicks = world.res_mut<vplates::PlateClicks>()) {
        for (const auto& click : vm->take_nameplate_clicks()) {
            const auto entity = index ? index->find(click.guid) : std::nullopt;
            // The clicked unit may have left since its plate was shown. Every button other than
            // "RightButton" counts as a left click.
            if (!entity) continue;
            (click.button == "RightButton" ? clicks->right : clicks->left).push_back(*entity);
        }
    } else {
        (void)vm->take_nameplate_clicks();
    }

    const held::WorldHeldUnits units(world);
    const uint32_t own_level = units.player() ? units.player()->unit_level().value_or(0) : 0;
    const auto* selection = world.res<target::Selection>();
    const float scale = world.res<ui_script::UiScaleCvar>() ? world.res<ui_script::UiScaleCvar>()->scale : 1.0f;
    const PlateMetrics metrics = plate_metrics(view->logical_size, scale);
    // Logical pixels (top-left origin) to interface units from the bottom-left corner.
    const float pixels_per_unit = view->logical_size.y / 768.0f * (scale > 0.0f ? scale : 1.0f);
    const glm::vec3 eye = view->camera.translation();

    std::vector<PlateState> plates;
    for (auto [id, store, at] : world.query<const net::Guid&, const net::ObjectStore&, const engine::GlobalTransform&>()) {
        if (!store.is_unit()) continue;
        const net::ObjectFields& f = store.fields;
        const uint64_t guid = id.value;
        if (guid == 0 || guid == *self->guid || f.unit_is_dead()) continue;
        const glm::vec3 feet = at.translation();
        // Measured from the camera, not from the player, to the unit's feet.
        if (glm::length(feet - eye) > kPlateReach) continue;
        const auto point = view->project(feet + glm::vec3(0.0f, kPlateHeight, 0.0f));
        if (!point) continue;
        const auto seen = units.view(guid);
        if (!seen) continue;
        const UnitState& u = *seen;
        PlateState p;
        p.guid = guid;
        p.name = u.name.value_or("");
        p.level = u.level;
        p.x = point->x / pixels_per_unit;
        // The projection counts down from the top, the interface up from the bottom: in a view
        // 1200 high at scale 1, a point 100 pixels down lies at 1100 / 1.5625 = 704 units.
        p.y = (view->logical_size.y - point->y) / pixels_per_unit;
        p.health = float(u.health);
        // At least 1, so a unit whose maximum is not known yet gives no empty range.
        p.health_max = float(std::max<uint32_t>(u.max_health, 1));
        // Reaction 5 and up is friendly, blue for players and green for others; 4 is neutral;
        // anything lower is hostile, players included.
        p.bar_color = u.reaction >= 5 ? (u.is_player ? kPlayerBar : kFriendlyBar)
                      : u.reaction == 4 ? kNeutralBar
                                        : kHostileBar;
        p.level_color = level_colour(u.level, own_level);
        p.show_skull = shows_skull(u.level, own_level);
        // raid_target counts from 1 with 0 for no mark, while the icon index counts from 0.
        if (u.raid_target > 0) {
            p.show_raid_icon = true;
            p.raid_icon_index = uint8_t(u.raid_target - 1);
        }
        // An empty hovered compares unequal to every GUID.
        p.hovered = hovered == guid;
        p.highlight = p.hovered || (selection && selection->target == guid);
        plates.push_back(std::move(p));
    }
    // In GUID order, so that the pool's matching sees the same list for the same units.
    std::sort(plates.begin(), plates.end(), [](const PlateState& a, const PlateState& b) { return a.guid < b.guid; });
    vm->sync_nameplates(metrics, plates);
}

}  // namespace quarnel_app::ui_unit

#include "quarnel_app/game/area/zone_events.hpp"

#include <memory>
#include <utility>

#include "engine/core/log.hpp"
#include "engine/ecs/world.hpp"
#include "quarnel_app/game/area/area_table.hpp"
#include "quarnel_app/session/net/types.hpp"
#include "quarnel_app/game/target/relations.hpp"
#include "quarnel_app/session/ui_script/installed_host.hpp"
#include "quarnel_assets/world_assets.hpp"
#include "quarnel_formats/factions.hpp"
#include "quarnel_formats/world_tables.hpp"
#include "quarnel_world/terrain/state.hpp"
#include "quarnel_world/wmo_portal/tracking.hpp"

namespace quarnel_app::area {

namespace {

const engine::log::Target kLog{"quarnel_app::area"};
using quarnel_formats::area_table::AreaTableCatalog;
using quarnel_formats::area_table::AreaTableRow;

constexpr uint32_t kFreeForAllFlag = 0x80;

// Where the player is, in the texts the interface shows.
struct Place {
    uint32_t zone_id = 0;
    const AreaTableRow* zone_row = nullptr;
    std::string zone_text, real_zone_text, subzone_text;
};

// The area's zone (its parent, else itself) and the terrain's texts: an area that is its own zone
// has no sub-zone text.
Place terrain_place(const AreaTableCatalog& areas, uint32_t area_id, const AreaTableRow& area) {
    Place p;
    p.zone_id = area.parent_id != 0 ? area.parent_id : area_id;
    p.zone_row = areas.get(p.zone_id);
    p.zone_text = std::string(areas.name(p.zone_id).value_or(""));
    p.real_zone_text = p.zone_text;
    if (p.zone_id != area_id) p.subzone_text = area.name;
    return p;
}

// A building names the place: its default row (by its own name, else by its area's, else by the
// current area's) becomes the zone text unless it repeats the sub-zone; a named group row becomes
// the sub-zone text.
void apply_interior(const AreaTableCatalog& areas, uint32_t area_id, const quarnel_world::terrain::AreaInteriorRows& rows,
                    Place& p) {
    if (const auto& d = rows.default_row) {
        std::string name = d->name;
        if (name.empty())
            name = std::string(d->area_table_id != 0 ? areas.name(d->area_table_id).value_or("")
                                                      : areas.name(area_id).value_or(""));
        if (!name.empty() && name != p.subzone_text) {
            p.zone_text = std::move(name);
            p.subzone_text.clear();
        }
    }
    if (rows.group_row && !rows.group_row->name.empty()) p.subzone_text = rows.group_row->name;
}

// How the zone's faction groups stand toward the player's faction template, and the first of those
// groups by name; both empty without the faction tables, the player's fields or a known template.
std::pair<std::string, std::string> pvp_of(const ZoneInputs& in, uint32_t zone_mask) {
    if (!in.factions || !in.player) return {};
    const auto id = in.player->unit_faction_template();
    const auto* t = id ? in.factions->get_template(*id) : nullptr;
    if (!t) return {};
    std::string type = (t->friend_group & zone_mask) != 0  ? "friendly"
                       : (t->enemy_group & zone_mask) != 0 ? "hostile"
                                                           : "contested";
    return {std::move(type), std::string(in.factions->faction_group_name(zone_mask).value_or(""))};
}

// Another zone (or the first one this VM sees) is a new area; within the zone a changed text is a
// move between sub-zones.
std::optional<std::string_view> zone_event_for(const ZoneCache& cache, const Place& p, bool indoors) {
    if (!cache.zone_known || cache.zone_id != p.zone_id) return kZoneChangedNewArea;
    if (cache.zone_text == p.zone_text && cache.subzone_text == p.subzone_text) return std::nullopt;
    return indoors ? kZoneChangedIndoors : kZoneChanged;
}

ZoneTexts texts_of(const ZoneInfo& info) {
    ZoneTexts t{info.zone_text, info.real_zone_text, info.subzone_text, info.minimap_zone_text, {}, {}, info.free_for_all};
    if (!info.pvp_type.empty()) t.pvp_type = info.pvp_type;
    if (!info.faction_name.empty()) t.faction = info.faction_name;
    return t;
}

}  // namespace

std::optional<ZoneStep> zone_step(const ZoneInputs& in, ZoneCache& cache) {
    if (!in.areas || !in.area) return std::nullopt;
    const AreaTableRow* area = in.areas->get(*in.area);
    if (!area) return std::nullopt;

    Place p = terrain_place(*in.areas, *in.area, *area);
    const bool indoors = in.interior.has_value();
    if (in.interior) {
        const auto& key = in.interior->key;
        // Standing on in the same group of the same building feeds nothing.
        if (key.group_id != 0 && cache.indoors && cache.interior_wmo_id == key.root_id &&
            cache.interior_group_id == key.group_id)
            return std::nullopt;
        cache.interior_wmo_id = key.root_id;
        apply_interior(*in.areas, *in.area, *in.interior, p);
    }
    const std::string minimap = p.subzone_text.empty() ? p.zone_text : p.subzone_text;

    ZoneStep step;
    step.zone_event = zone_event_for(cache, p, indoors);
    step.minimap_changed = minimap != cache.minimap_text;
    // The state and the texts move with the zone events: a frame without one, whose minimap text
    // stands, writes nothing else.
    if (!step.zone_event && !step.minimap_changed) return std::nullopt;
    auto [pvp, faction] = pvp_of(in, p.zone_row ? p.zone_row->faction_group_mask : 0);
    step.info = ZoneInfo{p.zone_text,       p.real_zone_text, p.subzone_text, minimap,
                         std::move(faction), std::move(pvp),  p.zone_id,      indoors,
                         (area->flags & kFreeForAllFlag) != 0};
    if (ZoneTexts texts = texts_of(step.info); cache.pushed != texts) {
        step.push = texts;
        cache.pushed = std::move(texts);
    }

    cache.zone_known = true;
    cache.zone_id = p.zone_id;
    cache.zone_text = p.zone_text;
    cache.subzone_text = p.subzone_text;
    cache.minimap_text = minimap;
    cache.indoors = indoors;
    cache.interior_group_id = in.interior ? in.interior->key.group_id : 0;
    return step;
}

void load_area_table(engine::Commands commands, engine::Option<engine::Res<quarnel_assets::WorldAssets>> assets) {
    if (!assets || !(*assets)->chain) return;
    auto catalog = quarnel_formats::area_table::load_area_table_catalog(*(*assets)->chain);
    if (!catalog) {
        engine::log::warn(kLog, "area: AreaTable catalog failed to load: {}", catalog.error());
        return;
    }
    engine::log::info(kLog, "area: {} rows in the shared AreaTable catalog", catalog->order.size());
    commands.insert_resource(AreaTableRes{std::move(*catalog)});
}

void feed_zone_events(engine::World& w) {
    auto* slot = w.non_send_mut<ui_script::InstalledHost>();
    const auto* areas = w.res<AreaTableRes>();
    auto* memo = w.res_mut_untracked<ZoneMemo>();
    if (!slot || !areas || !memo) return;
    // The seam may go away while the host runs a handler; hold one for the frame.
    ui_script::InstalledHost held = slot->share();
    UiScript* host = &held.seam();

    ZoneInputs in;
    in.areas = &areas->catalog;
    if (const auto* current = w.res<quarnel_world::terrain::CurrentArea>()) in.area = current->id;
    in.interior = quarnel_world::terrain::WorldPoint(w).area_interior_rows();
    // Indoors is the interior state itself: without the WMO area table the player is still inside,
    // only without rows to name the room.
    if (!in.interior)
        if (const auto* inside = w.res<quarnel_world::wmo_portal::interior::CurrentAreaInterior>(); inside && inside->keys)
            in.interior = quarnel_world::terrain::AreaInteriorRows{nullptr, *inside->keys, nullptr};
    if (const auto* factions = w.res<target::relations::Factions>()) in.factions = &factions->catalog;
    size_t players = 0;
    for (auto [store] : w.query<const net::ObjectStore&, engine::With<net::SelfPlayer>>()) {
        in.player = &store.fields;
        ++players;
    }
    if (players != 1) in.player = nullptr;

    auto step = zone_step(in, memo->memo.get(*slot));
    if (!step) return;
    // Replaced only on a real change, so that its readers' change detection means one.
    if (const auto* info = w.res<ZoneInfo>(); !info) w.insert_resource(step->info);
    else if (*info != step->info) *w.res_mut<ZoneInfo>() = step->info;
    if (step->push) host->set_zone_texts(*step->push);
    if (step->zone_event) {
        host->fire_event(*step->zone_event);
        engine::log::debug(kLog, "area: {} → zone {:?} / sub {:?} ({})", *step->zone_event, step->info.zone_text,
                           step->info.subzone_text, step->info.pvp_type);
    }
    if (step->minimap_changed) {
        host->fire_event(kMinimapZoneChanged);
        engine::log::debug(kLog, "area: minimap zone text → {:?}", step->info.minimap_zone_text);
    }
}

}  // namespace quarnel_app::area

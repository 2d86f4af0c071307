// The frame snapshot's records. Keys are written in a fixed order, so two builds of the same state
// give equal values and a harness can read records positionally.
#include "quarnel_app/tools/webbridge/snapshot.hpp"

#include <fmt/core.h>

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/scene/transform.hpp"
#include "quarnel_app/game/area/zone_events.hpp"
#include "quarnel_app/game/creature_anim/types.hpp"
#include "quarnel_app/session/names/names.hpp"
#include "quarnel_app/session/net/session_world.hpp"
#include "quarnel_app/session/net/types.hpp"
#include "quarnel_app/game/player/stream.hpp"
#include "quarnel_app/game/target/relations.hpp"
#include "quarnel_app/interface/ui_unit/snapshot.hpp"
#include "quarnel_assets/coords.hpp"
#include "quarnel_ui/script/unit/state.hpp"

namespace quarnel_app::webbridge::snapshot {

namespace snapshot_parts {
namespace {

// Only a missing text becomes Null; an empty string stays a string.
PlainValue text_or_null(const std::optional<std::string>& text) {
    return text ? PlainValue(*text) : PlainValue();
}

// Zero counts as no object, so a reader has to test for Null only and never meets "0x0" here.
PlainValue guid_or_null(std::optional<uint64_t> guid) {
    return guid && *guid != 0 ? PlainValue(guid_text(*guid)) : PlainValue();
}

// Adds the closing entries shared by full and short rows. The distance is taken as given, not
// worked out from the transform, and a missing display id is written as Null so that its key is
// still there.
void append_place(PlainValue::Map& record, const net::NetEntity& entity, const engine::Transform& transform,
                  float distance) {
    record.emplace_back("pos", served_position(transform.translation));
    record.emplace_back("dist", double(distance));
    record.emplace_back("displayId", entity.display ? PlainValue(double(*entity.display)) : PlainValue());
}

}  // namespace
}  // namespace snapshot_parts

using namespace snapshot_parts;

// Written as text because numbers in a record are doubles, which hold whole numbers exactly only
// up to 2^53, while a guid uses 64 bits. There is no padding: 255 gives "0xff".
std::string guid_text(uint64_t guid) { return fmt::format("0x{:x}", guid); }

// The switch has no default, which lets a compiler warn about a newly added kind; a value outside
// the enumerators still ends at "other".
std::string_view kind_name(EntityKind kind) {
    switch (kind) {
        case EntityKind::Player: return "player";
        case EntityKind::Unit: return "unit";
        case EntityKind::GameObject: return "go";
        case EntityKind::DynamicObject: return "dyn";
        case EntityKind::Corpse: return "corpse";
        case EntityKind::Other: break;
    }
    return "other";
}

// Engine coordinates are converted to the game's before they leave, so a harness never sees the
// engine's axes. The result is a bare list of three numbers, without keys.
PlainValue::List served_position(const glm::vec3& p) {
    const auto g = quarnel_assets::coords::engine_to_game(p);
    return PlainValue::List{PlainValue(double(g[0])), PlainValue(double(g[1])), PlainValue(double(g[2]))};
}

// Without a movement state the flags count as 0, so the movement entries are written as false or 0
// instead of being left out. A harness can't tell such a unit from one standing still.
PlainValue::Map unit_fields(uint64_t guid, EntityKind kind, const quarnel_ui::script::unit::UnitState& view,
                            const creature_anim::MovementState* movement, std::optional<uint64_t> target) {
    const uint32_t flags = movement ? movement->flags : 0;
    const unsigned reaction = view.reaction;
    PlainValue::Map m;
    // Room for the 27 entries written every time and the optional subtitle. unit_row appends three
    // more, for which the record may grow.
    m.reserve(28);
    m.emplace_back("guid", guid_text(guid));
    m.emplace_back("kind", std::string(kind_name(kind)));
    m.emplace_back("name", text_or_null(view.name));
    m.emplace_back("health", double(view.health));
    m.emplace_back("maxHealth", double(view.max_health));
    m.emplace_back("power", double(view.power));
    m.emplace_back("maxPower", double(view.max_power));
    m.emplace_back("powerType", double(view.power_type));
    m.emplace_back("level", double(view.level));
    m.emplace_back("dead", view.dead);
    m.emplace_back("ghost", view.ghost);
    m.emplace_back("inCombat", view.in_combat);
    m.emplace_back("reaction", double(reaction));
    // Reaction 0 means that none was worked out, so the lower bound keeps it from counting as
    // hostile. 1 to 3 are hostile, 4 is neither, and 5 upwards is friendly.
    m.emplace_back("hostile", reaction >= 1 && reaction <= 3);
    m.emplace_back("friendly", reaction >= 5);
    m.emplace_back("isPlayer", view.is_player);
    m.emplace_back("pvp", view.pvp);
    m.emplace_back("class", text_or_null(view.klass));
    m.emplace_back("race", text_or_null(view.race));
    m.emplace_back("targetGuid", guid_or_null(target));
    m.emplace_back("moveFlags", double(flags));
    namespace mf = player::move_flags;
    m.emplace_back("moving", (flags & (mf::Forward | mf::Backward | mf::StrafeLeft | mf::StrafeRight)) != 0);
    m.emplace_back("swimming", (flags & mf::Swimming) != 0);
    m.emplace_back("falling", (flags & mf::Falling) != 0);
    m.emplace_back("speed", movement ? double(movement->speed) : 0.0);
    m.emplace_back("standState", movement ? double(movement->stand_state) : 0.0);
    m.emplace_back("stealthed", movement ? movement->stealthed : false);
    // The one key left out when it has no value. It comes last here, so the entries above keep
    // their places either way, while those unit_row appends move by one.
    if (view.subname) m.emplace_back("subtitle", *view.subname);
    return m;
}

quarnel_ui::script::unit::UnitState unit_view(const RowTables& tables, uint64_t guid, const net::ObjectStore& store,
                                              uint8_t reaction) {
    // An empty cache stands in when the tables carry none, so the calls below always have one to
    // refer to. It is static, so it is built once and outlives every call.
    static const names::NameCache kNoNames{};
    const names::NameCache& names = tables.names ? *tables.names : kNoNames;
    // The base view has to exist first, since enrich_unit then amends it in place.
    auto view = ui_unit::snapshot(store.fields, guid, names.peek(guid), reaction, tables.classes,
                                  ui_unit::creature_type_sources(names, nullptr));
    // The player flag and the creature's title line come with the cached creature record.
    ui_unit::enrich_unit(view, guid, names, store.fields, ui_unit::catalog_of(tables.factions), nullptr);
    return view;
}

uint8_t row_reaction(const RowTables& tables, EntityKind kind, const net::ObjectStore& store,
                     const net::ObjectStore* own) {
    // Only players and units are rated, and only once reputations are known; anything else gets 0,
    // which unit_fields reports as neither hostile nor friendly.
    if (!tables.reputations || (kind != EntityKind::Player && kind != EntityKind::Unit)) return 0;
    const uint8_t rung = target::relations::ring_reaction(tables.factions, *tables.reputations, &store.fields,
                                                          own ? &own->fields : nullptr);
    // Shifts the rung from a scale starting at 0 to one starting at 1, so that 0 stays free for
    // "none": rung 2 becomes 3 (hostile), 3 becomes 4 (neither), 4 becomes 5 (friendly). Rungs
    // above 6 are held at 7.
    return uint8_t(1 + std::min<uint8_t>(rung, 6));
}

// An entity with an object store gets the full set of unit fields, whatever its kind. One without
// gets a short record, and both end with the same place entries.
PlainValue unit_row(const RowTables& tables, uint64_t guid, const net::NetEntity& entity,
                    const engine::Transform& transform, const net::ObjectStore* store,
                    const creature_anim::MovementState* movement, const net::ObjectStore* own, float distance) {
    PlainValue::Map record;
    if (store) {
        const auto view = unit_view(tables, guid, *store, row_reaction(tables, entity.kind, *store, own));
        record = unit_fields(guid, entity.kind, view, movement, store->fields.unit_target());
    } else {
        // Three entries here and three from append_place. The name can still be known without a
        // store, because it comes from the name cache by guid.
        record.reserve(6);
        record.emplace_back("guid", guid_text(guid));
        record.emplace_back("kind", std::string(kind_name(entity.kind)));
        record.emplace_back("name", tables.names ? text_or_null(tables.names->peek(guid)) : PlainValue());
    }
    append_place(record, entity, transform, distance);
    return PlainValue(std::move(record));
}

// All nine keys are written for every zone, so a reader need not test whether one is present.
PlainValue zone_payload(const area::ZoneInfo& zone) {
    return PlainValue(PlainValue::Map{
        {"id", double(zone.zone_id)},
        {"name", zone.zone_text},
        {"realZone", zone.real_zone_text},
        {"subzone", zone.subzone_text},
        {"minimapText", zone.minimap_zone_text},
        {"indoor", zone.indoors},
        {"pvpType", zone.pvp_type},
        {"pvpFaction", zone.faction_name},
        {"arena", zone.free_for_all},
    });
}

// Tests whether there is a spell, not its number: an id of 0 still gives a record, unlike a zero
// guid in guid_or_null.
PlainValue spell_payload(std::optional<uint32_t> spell) {
    if (!spell) return PlainValue();
    return PlainValue(PlainValue::Map{{"spellId", double(*spell)}});
}

}  // namespace quarnel_app::webbridge::snapshot

namespace quarnel_app::webbridge::snapshot::nearby {

// Gives two independent answers: the nearest candidates within the radius, and the selected one
// wherever it is. Indices refer to the caller's span, so they hold only while that span is
// unchanged. The radius must come already squared, which spares a root per candidate.
Choice select(std::span<const Candidate> candidates, std::optional<glm::vec3> player, float radius_sq, size_t limit,
              std::optional<uint64_t> selected) {
    Choice out;
    for (size_t i = 0; i < candidates.size(); ++i) {
        const Candidate& c = candidates[i];
        // Without a player the distance stays infinite: a finite radius then lists nothing, but
        // the selected candidate is still reported, with that infinite distance.
        float d2 = std::numeric_limits<float>::infinity();
        if (player) {
            const glm::vec3 d = c.position - *player;
            d2 = d.x * d.x + d.y * d.y + d.z * d.z;
        }
        // Stands before the radius and limit test, so neither can hide the selection. If a guid
        // occurs twice, the later candidate is the one kept.
        if (selected && c.guid == *selected) out.selected = Pick{d2, i};
        // `radius_sq >= d2` is false for a NaN on either side, so those are never listed.
        if (limit > 0 && radius_sq >= d2) out.chosen.push_back(Pick{d2, i});
    }
    // Squared distances are never negative and never NaN here, so `<` is a total order on them;
    // the candidate number breaks ties, which makes the order deterministic.
    const auto nearer = [](const Pick& a, const Pick& b) {
        return a.distance_sq < b.distance_sq || (a.distance_sq == b.distance_sq && a.index < b.index);
    };
    // With limit 2 and squared distances 49, 9 and 25 in range, candidates 1 and 2 remain, in that
    // order. Only the first `limit` places need sorting; the rest is in no useful order and is cut
    // off. A limit of 0 has let nothing into the list, so it takes the other branch with an empty
    // one.
    if (out.chosen.size() > limit) {
        std::partial_sort(out.chosen.begin(), out.chosen.begin() + ptrdiff_t(limit), out.chosen.end(), nearer);
        out.chosen.resize(limit);
    } else {
        std::sort(out.chosen.begin(), out.chosen.end(), nearer);
    }
    return out;
}

}  // namespace quarnel_app::webbridge::snapshot::nearby

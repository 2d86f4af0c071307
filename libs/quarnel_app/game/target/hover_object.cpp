// Game-object hover, pick occlusion and the mouse-over gate (see hover.hpp).
#include <cmath>

#include <fmt/format.h>

#include "engine/ecs/query.hpp"
#include "engine/ecs/world.hpp"
#include "engine/scene/hierarchy.hpp"
#include "engine/scene/visibility.hpp"
#include "quarnel_app/session/go_templates/go_templates.hpp"
#include "quarnel_app/game/player/camera.hpp"
#include "quarnel_app/game/target/hover.hpp"
#include "quarnel_app/game/target/hover_probe.hpp"
#include "quarnel_app/game/target/relations.hpp"
#include "quarnel_app/game/ui_dialog_verbs/state.hpp"
#include "quarnel_app/session/ui_script_host.hpp"
#include "quarnel_formats/factions.hpp"
#include "quarnel_world/billboard.hpp"
#include "quarnel_world/collision.hpp"
#include "quarnel_world/wmo_portal/pick.hpp"

namespace quarnel_app::target::hover {

namespace object_detail {

namespace pick = quarnel_world::wmo_portal::pick;

// Whether GoPickPart came or went since the object hover last rebuilt its set; kept by the
// component's hooks.
struct GoPickSet {
    // Starts true so that parts spawned before the hooks were installed still reach the first
    // rebuild; ObjectHover::run clears it once the set is refilled.
    bool changed = true;
};

// The occlusion ray runs as far as anything can be drawn; a finite bound keeps the broad phase's
// box of the ray finite (an infinite one turns rotated bounds into NaN).
constexpr float kOcclusionReach = 1.0e6f;

bool blocked(engine::World& w);

const quarnel_formats::factions::FactionCatalog* factions(engine::World& w) {
    const auto* f = w.res<relations::Factions>();
    return f ? &f->catalog : nullptr;
}

// Null while the query yields no single match. The callers accept that: go_reaction then gives no
// reaction (except for template 0) and own_channel stays false.
const net::ObjectStore* player_store(engine::World& w) {
    auto q = w.query<const net::ObjectStore&, engine::With<net::SelfPlayer>>();
    auto one = q.single();
    return one ? &std::get<0>(*one) : nullptr;
}

// The per-object facts that both the lenient ranking and the final gate need. The defaults
// describe an object with no known template: highlight stays unset, which mouseover_eligible reads
// differently from a plain false.
struct Gate {
    std::optional<bool> highlight;
    bool own_channel = false;
    bool queued_stone = false;
    const go_templates::GoTemplate* tmpl = nullptr;
};

// Gathers the facts afresh at each call, so a template or queue that arrives later counts from the
// next test on. The returned tmpl points into the template resource and is meant for use within
// the same run, not for keeping.
Gate gate_facts(engine::World& w, uint64_t guid, const net::ObjectStore* player) {
    Gate g;
    const auto* templates = w.res<go_templates::GameObjectTemplates>();
    g.tmpl = templates ? templates->get(guid) : nullptr;
    if (g.tmpl) g.highlight = g.tmpl->highlight;
    g.own_channel = player && player->fields.unit_channel_object() == guid;
    const auto* queue = w.res<ui_dialog_verbs::MeetingStone>();
    g.queued_stone = queued_stone(g.tmpl, queue ? queue->area : 0);
    return g;
}

std::string debug_name(const go_templates::GoTemplate* t) {
    return t ? fmt::format("Some({})", hover_probe::quoted(t->name)) : std::string("None");
}
std::string debug_switch(std::optional<bool> b) { return b ? fmt::format("Some({})", *b) : std::string("None"); }

}  // namespace object_detail

// When no ancestor has a Guid this returns the topmost entity instead of failing, so callers must
// still test the result for a Guid or a store. The step limit makes the walk end even on a looped
// parent chain.
engine::Entity net_entity_of(engine::World& w, engine::Entity part) {
    engine::Entity e = part;
    // A billboard card swaps itself for its host once, before the climb, so the search for a Guid
    // goes up through the host's parents and not the card's own.
    if (const auto* card = w.get<quarnel_world::billboard::BillboardCard>(e); card && card->host) e = *card->host;
    for (int i = 0; i < 64; ++i) {
        if (w.has<net::Guid>(e)) return e;
        const auto* link = w.get<engine::ChildOf>(e);
        if (!link) return e;
        e = link->parent;
    }
    return e;
}

std::optional<uint8_t> go_reaction(const quarnel_formats::factions::FactionCatalog* factions, uint32_t faction_template,
                                   const net::ObjectStore* player) {
    // Answered before the null checks, so an object with template 0 gets 3 even with no catalog or
    // player loaded.
    if (faction_template == 0) return 3;
    if (!factions || !player) return std::nullopt;
    const auto* own = factions->get_template(faction_template);
    if (!own) return std::nullopt;
    const auto player_template = player->fields.unit_faction_template();
    if (!player_template) return std::nullopt;
    const auto* theirs = factions->get_template(*player_template);
    if (!theirs) return std::nullopt;
    // The direction matters: it is the object's template judging the player's, not the reverse.
    // Here own is the object's side and theirs the player's.
    return own->reaction_toward(*theirs);
}

bool queued_stone(const go_templates::GoTemplate* tmpl, uint32_t queued_area) {
    return tmpl && tmpl->meeting_stone && tmpl->meeting_stone->area == queued_area;
}

// A chain of refusals by type, then reaction, then flags. An unknown reaction never refuses by
// itself, so objects stay pickable while faction data is absent.
bool go_highlightable(uint32_t type, uint32_t flags, uint32_t dynamic_flags, std::optional<uint8_t> reaction,
                      bool own_channel, bool queued_stone) {
    if (type > 30 || type == 21) return false;
    // Passing this test is not enough for type 17: with own_channel set it still goes through the
    // reaction and flag tests below.
    if (type == 17 && !own_channel) return false;
    switch (type) {
        case 5: case 8: case 11: case 14: case 15: case 16: case 20: case 25: case 29: case 30: return false;
        default: break;
    }
    // Type 6 turns the reaction rule round: a known reaction must be 1, while other types are
    // refused at 1. With reaction 3, type 6 is refused here and type 3 goes on to the flags.
    if (type == 6) {
        if (reaction && *reaction != 1) return false;
    } else if (type == 23) {
        // Type 23 is settled by the queue alone; its reaction and flags are not looked at.
        return !queued_stone;
    } else if (reaction && *reaction < 2) {
        return false;
    }
    if (flags & (0x01 | 0x10)) return false;
    // Flag 0x04 refuses unless dynamic flag 0x01 lifts it. With flags 0x04, dynamic 0x00 gives
    // false and dynamic 0x01 gives true; without 0x04 the dynamic flags do not matter.
    return !((flags & 0x04) && !(dynamic_flags & 0x01));
}

// The types listed here must be decided before the fallback, since go_highlightable refuses them
// all. Type 8, for example, ranks 0 in the lenient pass yet is admitted here, so it can be hovered
// when nothing better is hit.
bool mouseover_eligible(uint32_t type, uint32_t flags, uint32_t dynamic_flags, std::optional<bool> highlight,
                        std::optional<uint8_t> reaction, bool own_channel, bool queued_stone) {
    switch (type) {
        case 8: case 16: case 25: case 30: return true;
        case 11: case 14: case 15: return false;
        // An unset highlight counts as yes, so only a template that says false hides these types.
        case 5: case 29: return !highlight || *highlight;
        default: return go_highlightable(type, flags, dynamic_flags, reaction, own_channel, queued_stone);
    }
}

// ---- update_pick_occlusion ---------------------------------------------------------------------

void update_pick_occlusion(engine::World& w) {
    auto* occlusion = w.res_mut<PickOcclusion>();
    if (!occlusion) return;
    *occlusion = PickOcclusion{};
    // The resource has already been reset at this point, so each early return below leaves a
    // cleared result and not last frame's occluder.
    const auto view = cursor_view(w);
    if (!view || !view->cursor) return;
    const auto ray = view->ray_at(*view->cursor);
    const auto* collision = w.res<quarnel_world::collision::CollisionWorld>();
    if (!ray || !collision) return;
    // Geometry without the PickOccluder mark is filtered out of the cast, so it does not shorten
    // the cursor's reach.
    const auto accept = [&w](engine::Entity e) { return w.has<quarnel_world::collision::PickOccluder>(e); };
    const auto hit = quarnel_world::collision::cast_ray_normal(*collision, ray->origin, ray->direction,
                                                               object_detail::kOcclusionReach, {}, accept);
    if (!hit) return;
    occlusion->distance = hit->distance;
    // The distance is a multiple of the ray direction, the same measure ObjectHover::run uses to
    // turn a pick distance into a point, which is what makes the two comparable there.
    occlusion->blocked = ray->origin + hit->distance * ray->direction;
}

// ---- update_hovered_object ---------------------------------------------------------------------

namespace object_detail {

// True while the mouse turns the camera or the pointer is over the interface. A resource that does
// not exist counts as not blocking.
bool blocked(engine::World& w) {
    const auto* control = w.res<player::camera::CameraControl>();
    const auto* frame = w.res<PlayerUiHover>();
    const auto* panel = w.res<PointerOverUiPanel>();
    return (control && control->look != player::camera::LookButton::None) || (frame && frame->hovered) ||
           (panel && panel->over);
}

void refill(engine::World& w, std::vector<engine::Entity>& set) {
    set.clear();
    for (auto [e] : w.query<engine::Entity, engine::With<pick::GoPickPart>>()) {
        const auto* store = w.get<net::ObjectStore>(net_entity_of(w, e));
        if (store) {
            const uint32_t type = store->fields.gameobject_type_id();
            // Leaving these types out keeps them from covering an object behind them. The type is
            // read only at a rebuild, so a part listed before its store existed stays in the set;
            // mouseover_eligible refuses the same three types and keeps it from being published.
            if (type == 11 || type == 14 || type == 15) continue;
        }
        set.push_back(e);
    }
}

// The aim point of this frame: the locked object's point when it is on screen, else the mode's.
std::optional<glm::vec2> probe_aim(engine::World& w, const CursorView& view, const hover_probe::LockedAim& lock,
                                   uint64_t frame) {
    // The held point is in the object's own space and goes through its current transform, so the
    // aim follows an object that moves.
    if (lock.held) {
        const auto [e, local] = *lock.held;
        const auto* g = w.get<engine::GlobalTransform>(e);
        const auto* seen = w.get<engine::ViewVisibility>(e);
        // The visibility component only has to exist; its value is not read. If the entity is gone
        // or the point does not project, control falls through to the mode's point.
        if (g && seen)
            if (auto at = view.project(glm::vec3(g->m * glm::vec4(local, 1.0f)))) return at;
    }
    return hover_probe::mode_point(hover_probe::aim(), frame, view.logical_size);
}

void census(engine::World& w, const CursorView& view, std::span<const engine::Entity> set) {
    std::vector<std::string> entries;
    for (const engine::Entity part : set) {
        // Caps the listing at eight entries to keep the log line short; the total printed is still
        // that of the whole set. Parts skipped below for lack of a transform do not use up an
        // entry.
        if (entries.size() == 8) break;
        const auto* g = w.get<engine::GlobalTransform>(part);
        const auto* seen = w.get<engine::ViewVisibility>(part);
        if (!g || !seen) continue;
        const engine::Entity o = net_entity_of(w, part);
        const auto at = view.project(g->translation());
        entries.push_back(fmt::format("{}v{}{} \u2192 {}", o.index, o.gen, seen->get() ? "" : " (unseen)",
                                      at ? fmt::format("{:.0f},{:.0f}", at->x, at->y) : std::string("off-camera")));
    }
    engine::log::info(engine::log::Target{"quarnel_app::target::hover_probe"},
                      "hover probe census: window {:.0f}x{:.0f}, {} pickable \u2014 {}", view.logical_size.x,
                      view.logical_size.y, set.size(), fmt::join(entries, " \u00b7 "));
}

// The lenient pass over boxes grown by a yard: the last object outranks all, then objects that
// are proper targets (and parts without a replicated store), then the nearer.
std::optional<std::pair<engine::Entity, float>> lenient_pick(engine::World& w, const Ray& ray,
                                                             std::span<const engine::Entity> set,
                                                             std::optional<engine::Entity> last,
                                                             const net::ObjectStore* player) {
    const auto* catalog = factions(w);
    std::optional<std::pair<engine::Entity, float>> hit;
    unsigned best = 0;
    for (const auto& [part, h] : pick::cast_pick_ray_inflated(ray, set, w)) {
        const engine::Entity o = net_entity_of(w, part);
        unsigned priority = 1;
        // Compares owning objects, not parts, so moving from one part of the last object to
        // another keeps the preference. This steadies the hover where grown boxes overlap.
        if (o == last) {
            priority = 2;
        } else if (const auto* store = w.get<net::ObjectStore>(o)) {
            const auto* guid = w.get<net::Guid>(o);
            const auto g = guid ? gate_facts(w, guid->value, player) : Gate{};
            const auto& f = store->fields;
            priority = go_highlightable(f.gameobject_type_id(), f.gameobject_flags(), f.gameobject_dynamic_flags(),
                                        go_reaction(catalog, f.gameobject_faction(), player), g.own_channel,
                                        g.queued_stone)
                           ? 1
                           : 0;
        }
        // The test for no hit must come first, because best starts at 0 and the distance
        // comparison reads the stored hit. Take A with priority 0 at 5, B with 1 at 12 and the
        // last object with 2 at 20: B replaces A despite being farther, then the last object
        // replaces B. On a full tie the earlier hit stays.
        if (!hit || priority > best || (priority == best && h.distance < hit->second)) {
            best = priority;
            hit = std::pair{part, h.distance};
        }
    }
    return hit;
}

std::string aim_text(glm::vec2 aim) { return fmt::format("({}, {})", aim.x, aim.y); }

}  // namespace object_detail

void ObjectHover::run(engine::World& w) {
    namespace od = object_detail;
    // Counted before the early returns, so the probe's timing advances on blocked frames too.
    ++frame;
    auto* watch = w.res_mut<od::GoPickSet>();
    // Without the GoPickSet resource nothing reports changes, so the set is rebuilt on each run.
    if (!watch || watch->changed || pickable_dirty) {
        od::refill(w, pickable);
        pickable_dirty = false;
        if (watch) watch->changed = false;
    }
    auto* out = w.res_mut<HoveredObject>();
    if (!out) return;
    *out = HoveredObject{};
    out->distance = kNoHit;

    // Blocking is worked out early to drop the sticky object, but the return waits until the probe
    // point has been published.
    const bool blocked = od::blocked(w);
    if (blocked) last.reset();
    const auto view = cursor_view(w);
    if (!view) return;
    const bool probing = hover_probe::armed();
    const auto probe_point = probing ? od::probe_aim(w, *view, lock, frame) : std::nullopt;
    // Called even when no probe is armed, with an empty value, so that a point from an earlier
    // frame does not linger.
    hover_probe::publish(probe_point);
    if (blocked) return;
    // The real cursor wins; the probe's point serves only when the cursor is outside the window.
    const auto aim = view->cursor ? view->cursor : probe_point;
    if (!aim) return;
    if (pickable.empty()) {
        last.reset();
        return;
    }
    const auto ray = view->ray_at(*aim);
    if (!ray) return;
    const net::ObjectStore* player = od::player_store(w);
    if (probing && frame % 60 == 0) od::census(w, *view, pickable);

    // The exact pass; only after a miss, and only while no unit is hovered, the lenient one.
    std::optional<std::pair<engine::Entity, float>> hit;
    // The first entry is taken without comparing distances, so this relies on the order in which
    // cast_pick_ray returns its hits.
    if (auto exact = od::pick::cast_pick_ray(*ray, pickable, w, false); !exact.empty())
        hit = std::pair{exact.front().first, exact.front().second.distance};
    const auto* hovered = w.res<Hovered>();
    if (!hit && hovered && hovered->unit_entity) {
        last.reset();
        return;
    }
    if (!hit) hit = od::lenient_pick(w, *ray, pickable, last, player);
    // update_pick_occlusion has to run earlier in the frame; otherwise this distance belongs to
    // the previous cursor ray.
    const auto* occlusion = w.res<PickOcclusion>();
    const float occluder = occlusion ? occlusion->distance : std::numeric_limits<float>::infinity();
    // Occlusion is tested on the winner alone, with no second choice. If the last object wins at
    // 20, another lies at 10 and the occluder is at 15, nothing is hovered this frame; clearing
    // last lets the nearer one win on the next. A hit exactly at the occluder's distance is kept.
    if (!hit || hit->second > occluder) {
        last.reset();
        if (probing) report.say(fmt::format("aim {} \u2014 no GameObject hit (pickable {})", od::aim_text(*aim), pickable.size()));
        return;
    }
    const auto [part, d] = *hit;
    const engine::Entity o = net_entity_of(w, part);
    // Remembered before the Guid and gate tests, so an object the gate refuses still has the
    // preference in the next lenient pass.
    last = o;
    const auto* guid = w.get<net::Guid>(o);
    if (!guid) return;
    // The gate needs replicated fields; an object with a Guid but no store skips it and is
    // published as it is.
    if (const auto* store = w.get<net::ObjectStore>(o)) {
        const auto g = od::gate_facts(w, guid->value, player);
        const auto& f = store->fields;
        const uint32_t type = f.gameobject_type_id();
        const auto reaction = go_reaction(od::factions(w), f.gameobject_faction(), player);
        if (!mouseover_eligible(type, f.gameobject_flags(), f.gameobject_dynamic_flags(), g.highlight, reaction,
                                g.own_channel, g.queued_stone)) {
            if (probing)
                report.say(fmt::format("guid {:#x} type {} at {:.1f} yd \u2014 hover \u2717 (tmpl {}, highlight {}): "
                                              "the eligibility gate refused it, so there is no tooltip BY DESIGN",
                                              guid->value, type, d, od::debug_name(g.tmpl), od::debug_switch(g.highlight)));
            return;
        }
        if (probing) {
            report.say(fmt::format("guid {:#x} type {} at {:.1f} yd \u2014 hover \u2713, published (tmpl {}, "
                                          "highlight {}, occlusion {})",
                                          guid->value, type, d, od::debug_name(g.tmpl), od::debug_switch(g.highlight),
                                          occluder));
            const auto* gt = w.get<engine::GlobalTransform>(o);
            // Reached only after the gate admits the object, so the lock is not taken on a refused
            // one. The hit point is passed in world space with the object's matrix, and probe_aim
            // later reads it back as a local point.
            if (hover_probe::aim().mode == hover_probe::AimMode::Lock && gt && w.has<engine::ViewVisibility>(o))
                lock.hold(o, gt->m, ray->origin + ray->direction * d);
        }
    }
    out->entity = o;
    out->object = guid->value;
    out->distance = d;
}

// ---- registration ------------------------------------------------------------------------------

void update_hovered_object(engine::World& w) {
    if (!w.res<ObjectHover>()) w.insert_resource(ObjectHover{});
    w.res_mut<ObjectHover>()->run(w);
}

// Meant to be called once per world: each call wraps the hooks again, so repeats would lengthen
// the chain.
void watch_pick_parts(engine::World& w) {
    w.init_resource<object_detail::GoPickSet>();
    auto& hooks = w.hooks<object_detail::pick::GoPickPart>();
    // Only sets a flag. Many parts spawning in one frame then cost a single refill, and the query
    // runs later from ObjectHover::run instead of in the middle of a component change.
    const auto mark = [](engine::World& world, engine::Entity) {
        if (auto* s = world.res_mut<object_detail::GoPickSet>()) s->changed = true;
    };
    // Keeps a hook that was installed earlier and runs it before the mark. The old function is
    // captured by value, because the slot it came from is overwritten below.
    const auto chain = [mark](std::function<void(engine::World&, engine::Entity)> before) {
        return [before, mark](engine::World& world, engine::Entity e) {
            if (before) before(world, e);
            mark(world, e);
        };
    };
    hooks.on_add = chain(hooks.on_add);
    hooks.on_remove = chain(hooks.on_remove);
}

}  // namespace quarnel_app::target::hover

/*
 * Carries out a single chat instrument against the whole World. carry_out picks the branch by the
 * alternative the parsed item holds and, for the instruments that need it, has ChatProbes::read
 * take a fresh snapshot of camera, clock, player and selection. Much of that snapshot is borrowed
 * pointers into the World, so it is made for one instrument and dropped afterwards. Results go to
 * the chat log, except that castvis writes cast messages and partytest mostly edits the group
 * state. Positions stay in engine axes until game_point turns them for display or for the minimap.
 */
#include "quarnel_app/interface/ui_action/errors.hpp"
#include "quarnel_app/interface/ui_chat/instruments.hpp"

#include <cmath>
#include <filesystem>
#include <fstream>
#include <system_error>
#include <utility>

#include <fmt/format.h>
#include <glm/geometric.hpp>
#include <glm/gtc/quaternion.hpp>

#include "engine/core/log.hpp"
#include "engine/ecs/world.hpp"
#include "quarnel_app/session/creature_anim/messages.hpp"
#include "quarnel_app/game/creature_anim/types.hpp"
#include "quarnel_app/session/local_state.hpp"
#include "quarnel_app/interface/minimap/ping.hpp"
#include "quarnel_app/session/names/names.hpp"
#include "quarnel_app/session/net/session_world.hpp"
#include "quarnel_app/session/net/types.hpp"
#include "quarnel_app/game/target/relations.hpp"
#include "quarnel_app/game/target/state.hpp"
#include "quarnel_app/interface/ui_chat/feed.hpp"
#include "quarnel_app/interface/ui_chat/host_commands.hpp"
#include "quarnel_app/game/ui_loot/state.hpp"
#include "quarnel_app/session/ui_party/group_state.hpp"
#include "quarnel_app/interface/ui_party/synthetic.hpp"
#include "quarnel_app/interface/ui_duel/streamed_player.hpp"
#include "quarnel_ui/script.hpp"
#include "quarnel_world/lighting/time_of_day.hpp"
#include "quarnel_world/terrain/world_point.hpp"
#include "quarnel_world/view.hpp"
#include "engine/ecs/entity_format.hpp"

namespace quarnel_app::ui_chat::instruments {

namespace chat = input::parse::chat;
using creature_anim::CastEvent;
using host_commands::show;

namespace {

// The global transform is preferred because a plain Transform is relative to a parent; it serves
// as the fallback while no global one exists. A despawned entity gives no position.
std::optional<glm::vec3> position_of(engine::World& w, engine::Entity e) {
    if (!w.alive(e)) return std::nullopt;
    if (const auto* g = w.get<engine::GlobalTransform>(e)) return g->translation();
    if (const auto* t = w.get<engine::Transform>(e)) return t->translation;
    return std::nullopt;
}

// The entity's local Z axis in the world, normalised; +Z when it has no usable pose.
glm::vec3 local_z_of(engine::World& w, engine::Entity e) {
    glm::vec3 axis{0.0f, 0.0f, 1.0f};
    // The third matrix column is the local Z axis including any scale, which is why the result has
    // to be normalised below.
    if (const auto* g = w.get<engine::GlobalTransform>(e))
        axis = glm::vec3(g->m[2]);
    else if (const auto* t = w.get<engine::Transform>(e))
        axis = t->rotation * glm::vec3(0.0f, 0.0f, 1.0f);
    const float length = glm::length(axis);
    // The negated comparison also catches NaN, for which length > 1e-6f is false; the second test
    // catches infinity. Either would otherwise spread through the division into the cast's
    // destination.
    if (!(length > 1e-6f) || !std::isfinite(length)) return {0.0f, 0.0f, 1.0f};
    return axis / length;
}

std::string entity_text(engine::Entity e) { return fmt::format("{}", e); }

std::string_view phase_name(CastEvent::Kind kind) {
    switch (kind) {
        case CastEvent::Kind::Start: return "Start";
        case CastEvent::Kind::Go: return "Go";
        case CastEvent::Kind::Fail: return "Fail";
        case CastEvent::Kind::Impact: return "Impact";
        case CastEvent::Kind::GroundImpact: return "GroundImpact";
    }
    // Reached only by a value outside the enumerators, which the switch does not cover.
    return "Start";
}

}  // namespace

// A pure rotation, so distances are unchanged. The engine point (10, 5, -20) becomes (20, -10, 5):
// engine -Z is the game's x, -X its y, and the height moves from second to third place.
glm::vec3 game_point(glm::vec3 p) { return {-p.z, -p.x, p.y}; }

// The pointers are null and the optionals empty where the World has no such resource or entity, so
// each instrument checks what it uses. The order matters: the position needs the entity found by
// the query, and the lookup by GUID needs the index to be set.
ChatProbes ChatProbes::read(engine::World& w) {
    ChatProbes p;
    for (auto [transform] : w.query<const engine::Transform&, engine::With<quarnel_world::view::WorldCamera>>()) {
        p.camera = transform;
        break;
    }
    if (const auto* clock = w.res<quarnel_world::lighting::GameClock>()) p.minute = clock->minute;
    p.factions = w.res<target::relations::Factions>();
    p.reputations = w.res<net::Reputations>();
    p.index = w.res<net::GuidIndex>();
    p.selection = w.res<target::Selection>();
    if (const auto* self = w.res<net::SelfGuid>()) p.self_guid = self->guid;
    for (auto [entity, store, engaged] :
         w.query<engine::Entity, engine::Opt<const net::ObjectStore>, engine::Opt<const creature_anim::Engaged>,
                 engine::With<net::SelfPlayer>>()) {
        p.self = entity;
        p.self_store = store;
        p.engaged = engaged != nullptr;
        break;
    }
    if (p.self) p.self_position = position_of(w, *p.self);
    // The player's own fields are looked up by GUID like any other unit's, the player's entity
    // answering only while the index does not know it.
    if (p.self_guid)
        if (auto e = p.entity_of(*p.self_guid))
            if (const auto* store = w.get<net::ObjectStore>(*e)) p.self_store = store;
    if (const auto* kneel = w.res<ui_loot::LootKneel>()) p.loot_kneel = kneel->kneel;
    return p;
}

std::optional<engine::Entity> ChatProbes::entity_of(uint64_t guid) const {
    if (index == nullptr) return std::nullopt;
    return index->find(guid);
}

// The forward vector is in engine axes, so it is added before the conversion. An eye at engine
// (10, 5, -20) with forward (0, 0, -1) gives eye [20.0, -10.0, 5.0] and look [70.0, -10.0, 5.0].
std::string shot_line(const engine::Transform& camera, uint32_t minute) {
    const glm::vec3 eye = game_point(camera.translation);
    const glm::vec3 look = game_point(camera.translation + camera.forward() * 50.0f);
    return fmt::format("eye: [{:.1f}, {:.1f}, {:.1f}], look: [{:.1f}, {:.1f}, {:.1f}], minute: {}", eye.x, eye.y,
                       eye.z, look.x, look.y, look.z, minute);
}

namespace {

// Writes a CastEvent for whatever phase was asked for, and for Go also the SpellGoTargets with a
// hit unit or a ground point.
void castvis(engine::World& w, const ChatProbes& p, const chat::CastVis& cast) {
    std::optional<engine::Entity> selected = p.selection != nullptr ? p.selection->entity : std::nullopt;
    // The selection can still hold an entity that has since been despawned; it is dropped here so
    // that it becomes neither caster nor target.
    if (selected && !w.alive(*selected)) selected.reset();
    if (!p.self && !selected) {
        engine::log::warn("castvis: no selection and no self avatar — dropped");
        return;
    }
    // Without a body of its own the selected unit casts at itself.
    const engine::Entity caster = p.self ? *p.self : *selected;
    // With nothing selected the player is both caster and target.
    const engine::Entity target = selected ? *selected : caster;
    engine::log::info("castvis: spell {} {} ground={} on {}", cast.spell, phase_name(cast.phase), cast.ground,
                      entity_text(target));
    // init_resource makes the sequence if it is not there yet, so castvis works before anything
    // else has numbered a play.
    const uint64_t n = w.init_resource<creature_anim::PlaySeq>().next();
    w.write(CastEvent{cast.phase, std::nullopt, glm::vec3(0.0f), caster, n, cast.spell});
    if (cast.phase != CastEvent::Kind::Go) return;
    creature_anim::SpellGoTargets go{caster, 0, cast.spell, {}, {}, std::nullopt, std::nullopt};
    if (cast.ground) {
        const std::optional<glm::vec3> at = position_of(w, caster);
        if (!at) {
            engine::log::warn("castvis: the caster has no position — no ground point");
            return;
        }
        // Fifteen yards along the caster's local -Z. An unrotated caster at the origin gets (0, 0,
        // -15), which is x 15 in game axes.
        go.destination = *at - 15.0f * local_z_of(w, caster);
    } else if (target != caster) {
        go.hits.push_back(target);
    } else {
        // A cast at oneself without a ground point has nothing to list, so the CastEvent written
        // above is all it produces.
        return;
    }
    // The spell-go takes a number of its own.
    go.cast = w.init_resource<creature_anim::PlaySeq>().next();
    w.write(std::move(go));
}

void shot(feed::ChatLog& log, const ChatProbes& p) {
    if (!p.camera) return;
    // Without a game clock the minute falls back to 720, which is noon (12 * 60).
    const std::string line = shot_line(*p.camera, p.minute.value_or(720));
    // Shown before the file is touched, so the pose can be read from the chat even when there is
    // no path or the append fails.
    show(log, fmt::format("shot: {}", line));
    const std::optional<local_state::Path> path = local_state::shots_path();
    if (!path) return;
    // The error is not looked at here, because a directory that could not be made shows up as a
    // failed stream below.
    std::error_code ignored;
    std::filesystem::create_directories(path->parent_path(), ignored);
    // Append mode keeps the earlier shots, and binary mode keeps the line end a single '\n' on
    // every platform.
    std::ofstream out(*path, std::ios::app | std::ios::binary);
    out << line << '\n';
    // Buffered output may fail only when it is flushed, so the flush has to come before the stream
    // is tested; the same test covers a file that did not open.
    out.flush();
    if (!out) {
        engine::log::warn("shot: cannot append to {}", path->string());
        return;
    }
    show(log, fmt::format("shot: appended to {}", path->string()));
}

// Player and camera can hold different claims, so both are reported, but the verdict and the
// footprint lines use the player's claim and feet alone.
std::vector<std::string> liquid_lines(engine::World& w, const ChatProbes& p) {
    using quarnel_world::terrain::RoomSubject;
    if (!p.self || !p.self_position) return {"liquid: no player yet"};
    const glm::vec3 feet = game_point(*p.self_position);
    const quarnel_world::terrain::WorldPoint point(w);
    const auto feet_claim = quarnel_world::terrain::liquid_claim(point.claim(RoomSubject::player()));
    const auto eye_claim = quarnel_world::terrain::liquid_claim(point.claim(RoomSubject::camera()));
    const auto [kind, surface] = point.liquid_at(RoomSubject::player(), feet);

    // This text stands unless the interior resource exists and also holds keys.
    std::string interior = "no WMO interior claim";
    if (const auto* held = w.res<quarnel_world::wmo_portal::interior::CurrentWmoInterior>(); held && held->keys)
        interior = fmt::format("wmo {} nameSet {} group {}", held->keys->root_id, held->keys->name_set,
                               held->keys->group_id);
    std::vector<std::string> lines;
    lines.push_back(fmt::format("liquid: feet [{:.2f}, {:.2f}, {:.2f}] · claim {} ({})", feet.x, feet.y, feet.z,
                                feet_claim.debug(), interior));
    lines.push_back(fmt::format("liquid: EYE claim {}", eye_claim.debug()));
    // The surface height is used only when there is a liquid. With feet at z 10.00 and a surface
    // at 11.50 the line ends in "+1.50 over feet"; a negative number means the surface is below
    // the feet.
    if (kind == quarnel_world::terrain::kNoLiquid)
        lines.emplace_back("liquid: VERDICT none — not in liquid");
    else
        lines.push_back(fmt::format("liquid: VERDICT {} surface z {:.2f} ({:+.2f} over feet)",
                                    quarnel_world::liquid::kind_name(quarnel_world::terrain::LiquidKind(kind)),
                                    surface, surface - feet.z));
    const std::vector<std::string> described = point.describe_liquid_at(RoomSubject::player(), feet);
    // Tells an XY without any footprint apart from one where footprints exist but the verdict is
    // still none.
    if (described.empty()) lines.emplace_back("liquid: no footprint covers this XY at all");
    for (const std::string& line : described) lines.push_back(fmt::format("liquid:   {}", line));
    return lines;
}

// The first word that matches decides. Text matching none of them builds the synthetic party, with
// "lead" as the one variant of it. Ping is handled first because it needs a player position but no
// group state.
void partytest(engine::World& w, feed::ChatLog& log, const ChatProbes& p, const chat::PartyTest& test) {
    if (test.text == "ping") {
        if (!p.self_position) {
            show(log, "partytest: no player position — cannot place a ping");
            return;
        }
        // 24.75 yards north and as many east: 35 yards to the north-east. Served axes: x north, y west.
        const glm::vec3 at = game_point(*p.self_position);
        // Adding to x goes north and subtracting from y goes east: a player at (100, 200) gets a
        // ping at (124.75, 175.25).
        const glm::vec2 pos{at.x + 24.75f, at.y - 24.75f};
        // The whole resource is assigned, so a ping that was already held is replaced.
        w.init_resource<minimap::ping::MinimapPing>() = {.held = true, .pos = pos, .sender = 0xF001, .fresh = true};
        show(log, fmt::format("partytest: Ivrel pinged ({}, {}) — 35 yd NE, party1, 5 s", pos.x, pos.y));
        return;
    }
    if (test.text == "mark") {
        auto* group = w.res_mut<ui_party::GroupState>();
        // Index 7 is the eighth mark slot. Without a group state or a selected GUID nothing
        // changes, and nothing is shown.
        if (group != nullptr && p.selection != nullptr && p.selection->target)
            group->raid_targets[7] = *p.selection->target;
        return;
    }
    auto* group = w.res_mut<ui_party::GroupState>();
    if (group == nullptr) return;
    if (test.text == "off") {
        group->clear_session();
        return;
    }
    if (test.text == "invite") {
        group->invite_from = "Partner";
        return;
    }
    ui_party::ListOutcome outcome;
    if (test.text == "raid") {
        // The raid is given the name cache as well as the group, so it is not built without one.
        auto* names = w.res_mut<names::NameCache>();
        if (names == nullptr) return;
        outcome = ui_party::synthetic_raid(*group, *names, p.self_guid);
    } else {
        // The position is optional for the party, which is built without a player position too.
        std::optional<glm::vec2> at;
        if (p.self_position) at = glm::vec2(game_point(*p.self_position));
        outcome = ui_party::synthetic_party(*group, p.self_guid, at, test.text == "lead");
    }
    // The outcome's lines go to the interface's error keys rather than to the chat log, and are
    // dropped when that resource is absent.
    if (auto* errors = w.res_mut<ui_action::UiErrorKeys>()) errors->push_all(outcome.lines);
}

}  // namespace

// Must name the same alternatives as carry_out. The drain sets aside what is accepted here and
// ignores carry_out's result, so a kind listed only here would vanish without a trace.
bool is_instrument(const input::parse::ParsedChat& item) {
    return std::holds_alternative<chat::CastVis>(item) || std::holds_alternative<chat::ChatTest>(item) ||
           std::holds_alternative<chat::PartyTest>(item) || std::holds_alternative<chat::Shot>(item) ||
           std::holds_alternative<chat::Liquid>(item) || std::holds_alternative<chat::Reaction>(item);
}

bool carry_out(engine::World& w, const input::parse::ParsedChat& item) {
    auto* log = w.res_mut<feed::ChatLog>();
    // Without a chat log nothing is run, and the result is false even for an instrument.
    if (log == nullptr) return false;
    // Read on demand, because the chat test needs no probes and a non-instrument should cost no
    // queries.
    const auto probes = [&w] { return ChatProbes::read(w); };
    if (const auto* cast = std::get_if<chat::CastVis>(&item)) {
        castvis(w, probes(), *cast);
    } else if (std::holds_alternative<chat::ChatTest>(item)) {
        auto* host = w.non_send_mut<quarnel_ui::script::UiScript>();
        // The battery accepts a null Lua state, so it also runs without an interface.
        input::chattest_battery(*log, host != nullptr ? host->lua() : nullptr);
    } else if (const auto* test = std::get_if<chat::PartyTest>(&item)) {
        partytest(w, *log, probes(), *test);
    } else if (std::holds_alternative<chat::Shot>(item)) {
        shot(*log, probes());
    } else if (std::holds_alternative<chat::Liquid>(item)) {
        for (std::string& line : liquid_lines(w, probes())) show(*log, std::move(line));
    } else if (const auto* reaction = std::get_if<chat::Reaction>(&item)) {
        for (std::string& line : reaction_lines(w, probes(), reaction->name)) {
            // Logged before being shown, since show takes the string by move.
            engine::log::info("{}", line);
            show(*log, std::move(line));
        }
    } else {
        return false;
    }
    return true;
}

}  // namespace quarnel_app::ui_chat::instruments

/*
 * Keeps one label entity per qualifying unit in step with the world, once per frame. The frame
 * first drops what an outdated glyph sheet left behind and readies the materials, then decides for
 * each unit whether it wants a label and what it reads, then spawns or replaces labels, and last
 * removes those nobody asked for. The Nameplates registry carries the state between frames: live
 * plates by unit, meshes by text lines and materials by paint. The decision half only reads the
 * world and collects its results, so that the spawning half can change it freely afterwards.
 */
#include "quarnel_app/game/nameplates/drive.hpp"

#include <string>
#include <unordered_set>
#include <vector>

#include "engine/assets/assets.hpp"
#include "engine/core/log.hpp"
#include "engine/ecs/system_param.hpp"
#include "engine/ecs/world.hpp"
#include "engine/render/material.hpp"
#include "engine/render/mesh.hpp"
#include "engine/scene/transform.hpp"
#include "engine/scene/visibility.hpp"
#include "quarnel_app/game/chat_bubble/bubbles.hpp"
#include "quarnel_app/session/cvars/store.hpp"
#include "quarnel_app/game/entities/world_units.hpp"
#include "quarnel_app/session/names/names.hpp"
#include "quarnel_app/game/nameplates/labels.hpp"
#include "quarnel_app/game/nameplates/name_mesh.hpp"
#include "quarnel_app/session/net/io/writer.hpp"
#include "quarnel_app/session/net/session_world.hpp"
#include "quarnel_app/session/net/types.hpp"
#include "quarnel_app/game/player/camera.hpp"
#include "quarnel_app/game/target/flash.hpp"
#include "quarnel_app/game/target/relations.hpp"
#include "quarnel_app/game/target/state.hpp"
#include "quarnel_app/game/ui_chat/afk_mirror.hpp"
#include "quarnel_app/game/ui_guild/state.hpp"
#include "quarnel_app/session/ui_party/group_state.hpp"
#include "quarnel_app/render2d/ui_text/engine/gpu.hpp"
#include "quarnel_app/game/vplates.hpp"
#include "quarnel_world/terrain/state.hpp"
#include "quarnel_world/view.hpp"

namespace quarnel_app::nameplates {

namespace {

using ui_text::engine::gpu::UiFontAtlas;

// What one unit's label should read and look like this frame.
struct WantedLabel {
    // The key of the plate registry, and the entity whose height places the label.
    engine::Entity unit;
    std::string prefix;
    std::string name;
    // Without the angle brackets, which make_lines adds; none means a label of one line.
    std::optional<std::string> second;
    NamePaint paint;
};

// The shared inputs of the per-unit decision, read once per frame.
struct LabelInputs {
    // The one input that must exist. Each pointer below stays null when its resource is absent, so
    // the helpers test it before use and fall back to a default.
    const NameConfig& config;
    const target::Selection* selection = nullptr;
    const target::CombatFlash* flash = nullptr;
    const player::camera::CameraControl* camera_control = nullptr;
    const vplates::VPlates* plates = nullptr;
    const chat_bubble::BubblesActive* bubbles = nullptr;
    const ui_party::GroupState* group = nullptr;
    const ui_chat::away::AfkMirror* afk = nullptr;
    const names::NameCache* names = nullptr;
    const ui_guild::GuildState* guilds = nullptr;
    const target::relations::Factions* factions = nullptr;
    const net::Reputations* reputations = nullptr;
    // Stays null while no self player with an object store exists; the reaction lookup then gets
    // null for the player's side.
    const net::ObjectFields* own_fields = nullptr;
    net::NetCommands* commands = nullptr;
};

// Step 2: a re-packed glyph sheet invalidates every mesh built from it.
void forget_old_sheet(engine::World& w, Nameplates& registry, uint64_t generation) {
    if (registry.glyph_generation == generation) return;
    // On the first run no generation is recorded yet, so there is nothing to drop and only the
    // number is stored.
    if (registry.glyph_generation) {
        engine::log::debug(
            "nameplates: glyph sheet reset (generation {}) — dropping {} meshes and {} live plates", generation,
            registry.name_meshes.size(), registry.plates.size());
        // The label entities have to go before the map is cleared, since the map is what leads to
        // them. Units that still qualify get fresh labels later in the same frame.
        for (const auto& [unit, plate] : registry.plates)
            if (w.alive(plate.label)) w.despawn(plate.label);
        registry.plates.clear();
        registry.name_meshes.clear();
    }
    registry.glyph_generation = generation;
}

// Step 3: the nine materials once, and the flash material following the pulse.
void keep_materials(engine::World& w, Nameplates& registry, const UiFontAtlas& atlas,
                    const target::CombatFlash* flash) {
    auto* materials = w.res_mut<engine::Assets<engine::StandardMaterial>>();
    if (!materials) return;
    // Labels of the same paint share one material, so recolouring the flash material recolours the
    // flashing label without a rebuild.
    if (registry.materials.empty()) {
        const auto sheet = atlas.image();
        for (const NamePaint paint : all_paints()) registry.materials.emplace(paint, materials->add(label_material(paint, sheet)));
    }
    if (!flash || !flash->entity) return;
    const auto it = registry.materials.find(NamePaint::flash());
    if (it == registry.materials.end()) return;
    // Compares through the read-only access first and asks for the mutable one only when the
    // colour differs, so an unchanged pulse does not touch the asset.
    if (const auto* now = materials->get(it->second.id()); now && now->base_color != flash->colour)
        materials->get_mut(it->second.id())->base_color = flash->colour;
}

// Reasons to show no label whatever the settings or the selection say: the unit is hidden, its
// health plate or chat bubble is already up, or it has the ghost look. A missing component or
// resource never hides a label.
bool skipped(const engine::World& w, engine::Entity e, const net::ObjectStore* store, const LabelInputs& in) {
    if (const auto* seen = w.get<engine::InheritedVisibility>(e); seen && !seen->v) return true;
    if (in.plates && in.plates->shows(e)) return true;
    if (in.bubbles && in.bubbles->shows(e)) return true;
    return store && store->fields.unit_is_ghost_visual();
}

LabelWish wish_of(const engine::World& w, engine::Entity e, const net::NetEntity& kind, const net::ObjectStore* store,
                  const LabelInputs& in) {
    LabelWish wish;
    // The own label returns early: selection and life do not matter for it, only the setting and
    // the camera distance. Without a camera control the distance stays unset, which wants_label
    // accepts.
    if (w.has<net::SelfPlayer>(e)) {
        wish.kind = LabelKind::Own;
        if (in.camera_control) wish.camera_distance = in.camera_control->zoom;
        return wish;
    }
    wish.selected = in.selection && in.selection->entity == e;
    switch (kind.kind) {
        case net::EntityKind::Player: wish.kind = LabelKind::Player; break;
        case net::EntityKind::Unit: wish.kind = LabelKind::Unit; break;
        default: wish.kind = LabelKind::Other; break;
    }
    // A unit whose fields have not been stored counts as alive, so it is not left unlabelled for
    // lack of data.
    wish.alive = !store || !store->fields.unit_is_dead();
    return wish;
}

// The line under the name: a subtitle found by creature entry for units, the guild name for
// players. The guild setting governs players only.
std::optional<std::string> second_line(uint64_t guid, bool player, const net::ObjectStore* store, const LabelInputs& in) {
    if (!player) {
        const auto entry = creature_entry_of(guid);
        if (!entry || !in.names) return std::nullopt;
        auto title = in.names->creature_subname(*entry);
        // Trimming serves the emptiness test alone: a title of blanks gives no second line, while
        // one with outer blanks is returned as it is.
        if (!title || cvars::trim(*title).empty()) return std::nullopt;
        return title;
    }
    if (!store || !in.config.guild || !in.guilds) return std::nullopt;
    const auto guild = ui_guild::unit_guild_name(store->fields, *in.guilds, in.commands);
    if (!guild) return std::nullopt;
    return std::string(*guild);
}

NamePaint paint_for(engine::Entity e, uint64_t guid, bool player, const net::ObjectStore* store, const LabelInputs& in) {
    // Stands in when the reputations resource is absent, since ring_reaction gets a reference here
    // and not a pointer.
    static const net::Reputations kNoStandings{};
    const net::ObjectFields* fields = store ? &store->fields : nullptr;
    PaintFacts facts;
    facts.player = player;
    facts.flashing = in.flash && in.flash->entity == e;
    facts.rung = target::relations::ring_reaction(in.factions, in.reputations ? *in.reputations : kNoStandings, fields,
                                                  in.own_fields);
    facts.dead = fields && fields->unit_is_dead();
    facts.pvp = fields && (fields->unit_flags() & target::relations::unit_flag::kPvp);
    // Membership is matched by guid and not by entity.
    if (in.group)
        for (const auto& member : in.group->roster)
            if (member.guid == guid) facts.grouped = true;
    return paint_of(facts);
}

// Steps 4–10 for one entity: the label it wants this frame, if any.
std::optional<WantedLabel> wanted_label(const engine::World& w, engine::Entity e, const net::NetEntity& kind,
                                        uint64_t guid, const net::ObjectStore* store, const LabelInputs& in) {
    // The cheap tests come first, so names are resolved only for units that will show a label. Any
    // failed step returns none, and the unit then loses the label it had at the end of the frame.
    if (skipped(w, e, store, in)) return std::nullopt;
    const LabelWish wish = wish_of(w, e, kind, store, in);
    if (!wants_label(wish, in.config) || !in.names) return std::nullopt;
    const net::ObjectFields* fields = store ? &store->fields : nullptr;
    // Resolving also gets the command writer, while the peek below only reads the result. A unit
    // whose name is not available goes without a label and is tried again next frame.
    if (!in.names->resolve_unit(guid, fields, in.commands)) return std::nullopt;
    auto name = in.names->peek_unit(guid, fields);
    if (!name) return std::nullopt;

    const bool own = wish.kind == LabelKind::Own;
    const bool player = own || kind.kind == net::EntityKind::Player;
    uint32_t flags = 0;
    if (player && store) flags = store->fields.player_flags();
    // Adds the locally mirrored away state to the player's own flags. Being an OR, it changes
    // nothing when the replicated flags already hold the bit, so the tag is not doubled.
    if (own && in.afk && in.afk->is_away()) flags |= kTagAway;
    const bool unit = !player && kind.kind == net::EntityKind::Unit;
    WantedLabel out{e, player ? flag_prefix(flags) : std::string(), std::move(*name), std::nullopt, {}};
    // Entities that are neither players nor units, such as a selected game object, show their name
    // alone.
    if (unit || player) out.second = second_line(guid, player, store, in);
    out.paint = paint_for(e, guid, player, store, in);
    return out;
}

// Steps 12–13: keeps an unchanged label, otherwise (re)builds and spawns it.
void seat_label(engine::World& w, Nameplates& registry, const UiFontAtlas& atlas, const WantedLabel& wanted,
                const engine::Transform& unit_at, const glm::quat& camera) {
    const std::optional<std::string_view> second =
        wanted.second ? std::optional<std::string_view>(*wanted.second) : std::nullopt;
    // An unchanged label is left as it stands, its transform included: the position, rotation and
    // scale below are set only when a label is spawned. A change of paint alone also replaces the
    // entity, but finds its mesh in the cache.
    if (const auto it = registry.plates.find(wanted.unit); it != registry.plates.end()) {
        if (it->second.paint == wanted.paint && same_lines(it->second.lines, wanted.prefix, wanted.name, second)) return;
        if (w.alive(it->second.label)) w.despawn(it->second.label);
        registry.plates.erase(it);
    }
    auto lines = make_lines(wanted.prefix, wanted.name, second);
    std::string listed = "[";
    for (size_t i = 0; i < lines.size(); ++i) listed += (i ? ", \"" : "\"") + lines[i] + "\"";
    listed += "]";
    engine::log::debug("nameplates: rebuild {}v{} -> {} ({})", wanted.unit.index, wanted.unit.gen, listed,
                       paint_debug(wanted.paint));

    auto* meshes = w.res_mut<engine::Assets<engine::Mesh>>();
    // The old plate is already erased here, so the unit counts as unlabelled and the next frame
    // tries again.
    if (!meshes) return;
    // The key is the full list of lines without the paint, so two creatures with the same name and
    // title share one mesh even when their colours differ.
    auto cached = registry.name_meshes.find(lines);
    if (cached == registry.name_meshes.end()) {
        engine::Mesh mesh;
        {
            // The inner scope releases the atlas lock as soon as the glyphs are laid out, before
            // the mesh is stored and the label spawned.
            auto text = atlas.lock();
            mesh = build_name_mesh(*text, lines);
        }
        cached = registry.name_meshes.emplace(lines, meshes->add(std::move(mesh))).first;
    }
    const glm::vec3 anchor = entities::world_units::overhead_anchor(w, wanted.unit, unit_at);
    engine::Transform at;
    at.translation = anchor;
    at.rotation = camera;
    // The scale follows the anchor's height above the unit's origin, not its height in the world.
    at.scale = glm::vec3(label_scale(anchor.y - unit_at.translation.y));
    const engine::Entity label =
        w.spawn(at, engine::GlobalTransform::from(at), engine::Visibility::Inherited, engine::InheritedVisibility{},
                engine::ViewVisibility{}, engine::Mesh3d{cached->second}, NamePlate{});
    if (const auto material = registry.materials.find(wanted.paint); material != registry.materials.end())
        w.insert(label, engine::MeshMaterial3d<engine::StandardMaterial>{material->second});
    // Moves the lines, so this must stay after their use as the cache key. The stored lines and
    // paint are what the next frame compares against.
    registry.plates[wanted.unit] = LivePlate{label, std::move(lines), wanted.paint};
}

// Step 14: units not labelled this frame lose their label.
void drop_unlabelled(engine::World& w, Nameplates& registry, const std::unordered_set<engine::Entity>& labelled) {
    // Also catches units that left the world, since the query no longer yields them. Erasing
    // returns the next iterator, which keeps the loop valid while entries disappear.
    for (auto it = registry.plates.begin(); it != registry.plates.end();) {
        if (labelled.contains(it->first)) {
            ++it;
            continue;
        }
        if (w.alive(it->second.label)) w.despawn(it->second.label);
        it = registry.plates.erase(it);
    }
}

}  // namespace

void drive_nameplates(engine::World& w) {
    std::optional<glm::quat> camera;
    {
        auto cameras = w.query<const engine::Transform&, engine::With<quarnel_world::view::WorldCamera>>();
        const auto one = cameras.single();
        // This exit and the one below come before any label is touched, so the existing labels
        // simply stay up for that frame.
        if (!one) return;
        camera = std::get<0>(*one).rotation;
    }
    const auto* atlas = w.res<UiFontAtlas>();
    auto* registry = w.res_mut<Nameplates>();
    const auto* config = w.res<NameConfig>();
    if (!atlas || !atlas->engine || !registry || !config) return;

    // Has to run before any label is seated: meshes built from the old sheet would otherwise be
    // reused from the cache with glyph positions that no longer match.
    forget_old_sheet(w, *registry, atlas->generation);
    const auto* flash = w.res<target::CombatFlash>();
    keep_materials(w, *registry, *atlas, flash);

    LabelInputs in{*config};
    in.selection = w.res<target::Selection>();
    in.flash = flash;
    in.camera_control = w.res<player::camera::CameraControl>();
    in.plates = w.res<vplates::VPlates>();
    in.bubbles = w.res<chat_bubble::BubblesActive>();
    in.group = w.res<ui_party::GroupState>();
    in.afk = w.res<ui_chat::away::AfkMirror>();
    in.names = w.res<names::NameCache>();
    in.guilds = w.res<ui_guild::GuildState>();
    in.factions = w.res<target::relations::Factions>();
    in.reputations = w.res<net::Reputations>();
    in.commands = w.res_mut<net::NetCommands>();
    for (auto [store] : w.query<const net::ObjectStore&, engine::With<net::SelfPlayer>>()) in.own_fields = &store.fields;

    // Holds the text and a copy of the transform, because seat_label spawns and despawns entities,
    // which must not happen while the query is walking them.
    struct Seat {
        WantedLabel wanted;
        engine::Transform at;
    };
    std::vector<Seat> seats;
    for (auto [e, kind, guid, at, store] :
         w.query<engine::Entity, const net::NetEntity&, const net::Guid&, const engine::Transform&,
                 engine::Opt<const net::ObjectStore>>()) {
        if (auto wanted = wanted_label(w, e, kind, guid.value, store, in)) seats.push_back({std::move(*wanted), at});
    }

    std::unordered_set<engine::Entity> labelled;
    for (const Seat& seat : seats) {
        // Marked even if seating the label fails, so drop_unlabelled removes only units that did
        // not want a label this frame.
        labelled.insert(seat.wanted.unit);
        seat_label(w, *registry, *atlas, seat.wanted, seat.at, *camera);
    }
    drop_unlabelled(w, *registry, labelled);
}

void evict_name_meshes(engine::MessageReader<quarnel_world::terrain::MapChange> changes, engine::ResMut<Nameplates> plates) {
    if (changes.is_empty()) return;
    // Marks the changes as read so that the same one does not empty the cache again on the next
    // run.
    changes.mark_all_read();
    plates.edit().name_meshes.clear();
}

}  // namespace quarnel_app::nameplates

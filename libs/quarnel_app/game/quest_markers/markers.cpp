/*
 * Turns per-NPC quest and flight statuses into marker entities and keeps them seated, posed and
 * scaled. sync_markers compares the art wanted for each guid with its local table and spawns bare
 * roots; build_markers picks up roots that have neither a seat nor given_up set and records seat
 * and slot once the model and the NPC's rig are there. pose_markers, bake_seat_scale and
 * re_seat_cards work on seated markers only, so an unfinished root is passed over until a later
 * run. QuestMarkerRoot is the state these steps share. A marker whose seat is lost or whose slot
 * changed is not repaired in place: its table entry is dropped and a new root is built.
 */
#include "quarnel_app/game/quest_markers/markers.hpp"

#include <chrono>
#include <vector>

#include <glm/glm.hpp>

#include "engine/anim/graph.hpp"
#include "engine/anim/player.hpp"
#include "engine/assets/assets.hpp"
#include "engine/assets/server.hpp"
#include "engine/core/log.hpp"
#include "engine/core/time.hpp"
#include "engine/ecs/command_queue.hpp"
#include "engine/ecs/commands.hpp"
#include "engine/ecs/world.hpp"
#include "engine/render/material.hpp"
#include "engine/render/mesh.hpp"
#include "engine/scene/visibility.hpp"
#include "quarnel_app/game/entities/equipment/attach_types.hpp"
#include "quarnel_app/game/entities/mount.hpp"
#include "quarnel_app/game/nameplates/labels.hpp"
#include "quarnel_app/session/net/types.hpp"
#include "quarnel_app/game/ui_quest/giver.hpp"
#include "quarnel_app/game/ui_taxi/flight_master.hpp"
#include "quarnel_app/game/vplates.hpp"
#include "quarnel_assets/m2/model.hpp"
#include "quarnel_assets/paths.hpp"
#include "quarnel_assets/world_assets.hpp"
#include "quarnel_world/billboard.hpp"
#include "quarnel_world/doodad_anim/spawn.hpp"
#include "quarnel_world/mesh_tag.hpp"
#include "quarnel_world/model_mat/batch.hpp"
#include "quarnel_world/model_mat/material.hpp"
#include "quarnel_world/placements/forms.hpp"
#include "quarnel_world/rig_anim/pose.hpp"
#include "quarnel_world/rig_palette.hpp"

namespace quarnel_app::quest_markers {

namespace {

namespace mm = quarnel_world::model_mat;
namespace pl = quarnel_world::placements;
namespace rp = quarnel_world::rig_palette;
namespace ra = quarnel_world::rig_anim;
using entities::equipment::BoneAttach;
using entities::mount::MountChild;
using quarnel_assets::m2::M2Model;
using quarnel_assets::model::BoneScaleAnim;
using quarnel_world::billboard::BillboardCard;

// Milliseconds of the frame clock, wrapping at 32 bits like every track time.
uint32_t now_ms(const engine::World& w) {
    const auto* time = w.res<engine::FrameTime>();
    if (!time) return 0;
    // The narrowing cast keeps the low 32 bits, so the value starts again at 0 after 4294967296
    // ms, about 49.7 days.
    return uint32_t(std::chrono::duration_cast<std::chrono::milliseconds>(time->elapsed()).count());
}

std::optional<engine::Entity> npc_of(const engine::World& w, uint64_t guid) {
    const auto* index = w.res<net::GuidIndex>();
    return index ? index->find(guid) : std::nullopt;
}

// The slot the NPC's marker would sit on now; none when it cannot be told.
std::optional<uint16_t> current_slot(const engine::World& w, uint64_t guid) {
    // An unknown NPC, one without BoneAttach and one without a usable slot all give none, which
    // stale reads as no reason to rebuild.
    const auto npc = npc_of(w, guid);
    if (!npc) return std::nullopt;
    const auto* attach = w.get<BoneAttach>(*npc);
    return attach ? overhead_slot(*attach, w.has<MountChild>(*npc)) : std::nullopt;
}

bool stale(const engine::World& w, const QuestMarkerRoot& root) {
    // A root that is still waiting or has given up holds no seat, so it keeps its table entry
    // here.
    if (!root.seat) return false;
    // The seat hangs in the NPC's tree, not the root's, so it can disappear while the root lives
    // on.
    if (!w.alive(*root.seat) || !w.has<MarkerSeat>(*root.seat)) return true;
    const auto slot = current_slot(w, root.guid);
    // A marker seated at 18 goes stale when its NPC mounts and has attachment 29, since the
    // current slot is then 29. An undeterminable slot leaves the marker alone.
    return slot && slot != root.slot;
}

// The sequence-translation track a card plays for an animation id.
std::optional<BoneScaleAnim> track_of(const quarnel_assets::model::BillboardInfo& info, uint16_t anim) {
    for (const auto& [id, track] : info.sequence_tracks)
        if (id == anim) return track;
    return std::nullopt;
}

// What the model's first camera-facing part plays for `anim`, falling back to animation 0.
std::optional<BoneScaleAnim> pose_track(const M2Model& model, uint16_t anim) {
    // The search ends at the first camera-facing part, even when that part has neither track;
    // later cards are not consulted. pose_markers gives this one track to every card of the
    // marker.
    for (const auto& part : model.submeshes) {
        if (!part.billboard) continue;
        if (auto t = track_of(*part.billboard, anim)) return t;
        return track_of(*part.billboard, kLowAnim);
    }
    return std::nullopt;
}

}  // namespace

// The views point at constants, so the marker table can hold them without copies. Statuses 6 and 7
// share one art, so a move between them does not rebuild the marker.
std::optional<std::string_view> art_for_status(uint32_t status) {
    switch (status) {
        case 1: return kArtNotYet;
        case 3: return kArtTaken;
        case 4: return kArtRepeatable;
        case 5: return kArtAvailable;
        case 6:
        case 7: return kArtReward;
        default: return std::nullopt;
    }
}

// A returned slot is a key of attach.attachments, which build_one relies on when it calls at(). A
// mounted NPC without 29 falls through to 18.
std::optional<uint16_t> overhead_slot(const BoneAttach& attach, bool mounted) {
    if (mounted && attach.attachments.contains(kMountedSlot)) return kMountedSlot;
    if (attach.attachments.contains(kHeadSlot)) return kHeadSlot;
    return std::nullopt;
}

void despawn_marker(engine::World& w, engine::Entity root) {
    // The seat is not a descendant of the root and its id is stored on the root, so it has to go
    // first. It may already have gone with the NPC, hence the alive check.
    if (const auto* r = w.get<QuestMarkerRoot>(root); r && r->seat && w.alive(*r->seat))
        engine::despawn_recursive(w, *r->seat);
    if (w.alive(root)) engine::despawn_recursive(w, root);
}

// Three passes over the table: drop stale entries, spawn roots for wanted guids that have no entry
// with the right art, drop entries no longer wanted. Dropped roots collect in gone and are
// despawned at the end, when the table no longer refers to them.
void sync_markers(engine::World& w, engine::Local<MarkerTable> table_local) {
    if (!w.has_resource<quarnel_assets::WorldAssets>()) return;
    MarkerTable& table = *table_local;

    std::vector<engine::Entity> gone;
    // A stale entry whose guid is still wanted is missed by the lookup further down, so its
    // replacement is spawned in this same run.
    std::erase_if(table.by_guid, [&](const auto& kv) {
        const auto* root = w.get<QuestMarkerRoot>(kv.second.root);
        if (!root || !stale(w, *root)) return false;
        gone.push_back(kv.second.root);
        return true;
    });

    // Quest art first; a flight master's green mark only where no quest art is wanted.
    std::unordered_map<uint64_t, std::string_view> wanted;
    // A marker needs an indexed NPC to sit on. With no index nothing is wanted, and the last pass
    // removes every marker.
    const auto* index = w.res<net::GuidIndex>();
    if (const auto* givers = w.res<ui_quest::QuestGiver>(); givers && index)
        for (const auto& [guid, status] : givers->statuses)
            if (const auto art = art_for_status(status); art && index->map.contains(guid)) wanted.emplace(guid, *art);
    // try_emplace leaves an existing entry alone: status 5 plus an unknown flight point shows
    // kArtAvailable, while status 2 made no entry and so shows the green mark.
    if (index)
        for (auto [guid, flight] : w.query<const net::Guid&, const ui_taxi::FlightMasterStatus&>())
            if (!flight.known && index->map.contains(guid.value)) wanted.try_emplace(guid.value, kArtFlightMaster);

    auto* server = w.res_mut<engine::AssetServer>();
    for (const auto& [guid, art] : wanted) {
        const auto it = table.by_guid.find(guid);
        if (it != table.by_guid.end() && it->second.art == art) continue;
        // The old entry must be erased first, because the emplace below would not overwrite an
        // existing key.
        if (it != table.by_guid.end()) {
            gone.push_back(it->second.root);
            table.by_guid.erase(it);
        }
        engine::log::info("quest_markers: {} over {:x}", art, guid);
        QuestMarkerRoot root;
        root.model = server ? server->load<M2Model>(quarnel_assets::m2_url(art)) : engine::Handle<M2Model>{};
        root.guid = guid;
        // The root gets no parent and an identity transform; its cards receive their world
        // placement from re_seat_cards.
        const engine::Entity e = w.spawn(std::move(root), engine::Transform{}, engine::GlobalTransform{},
                                         engine::Visibility::Inherited, engine::InheritedVisibility{});
        table.by_guid.emplace(guid, MarkerInst{e, art});
    }
    std::erase_if(table.by_guid, [&](const auto& kv) {
        if (wanted.contains(kv.first)) return false;
        gone.push_back(kv.second.root);
        return true;
    });
    for (engine::Entity root : gone) despawn_marker(w, root);
}


namespace {

// The resources a build draws on; any may be missing, and then the marker waits or goes without.
struct BuildKit {
    // Without it no model can be looked up and every root stays waiting.
    const engine::Assets<M2Model>* models = nullptr;
    // Without it parts are spawned with a default mesh handle.
    pl::ModelForms* forms = nullptr;
    engine::Assets<engine::Mesh>* meshes = nullptr;
    // Without it the seat keeps skin slot 0 and ordinary parts use their static meshes.
    rp::RigPalettes* palettes = nullptr;
    // When empty, no part gets a material and spawn_parts skips them all.
    std::optional<mm::M2BatchMaterials> materials;
};

// Waiting leaves the root as it was, to be tried again on the next run; the other two results are
// written back and end the attempts.
enum class Built { Waiting, GivenUp, Seated };

struct Seat {
    engine::Entity entity;
    // Set only when an animation host was made; entity is then that same host.
    std::optional<quarnel_world::doodad_anim::AnimHostSpawn> host;
    // Palette slot of the host's bones; 0 stands for no slot and selects the static meshes.
    uint16_t skin = 0;
};

// Step 7: the animation host when the model has ordinary parts and a host can be made, else a
// plain transform; either way a child of the anchor, marked as the seat.
Seat spawn_seat(engine::Commands& cmds, BuildKit& kit, const M2Model& model, engine::Entity anchor, glm::vec3 offset) {
    engine::Transform at;
    at.translation = offset;
    bool ordinary = false;
    // One part that is not camera-facing is enough to ask for a host; a model made of cards alone
    // gets the plain transform.
    for (const auto& part : model.submeshes) ordinary |= !part.billboard;
    Seat seat{engine::Entity{}, std::nullopt, 0};
    if (ordinary)
        seat.host = quarnel_world::doodad_anim::spawn_anim_host(cmds, model, {}, at, engine::Visibility::Inherited);
    if (seat.host) {
        seat.entity = seat.host->host;
        // A failed allocation is tolerated: skin stays 0 and the parts are drawn unskinned.
        if (kit.palettes)
            if (auto skin = rp::RigSkin::allocate_bones(*kit.palettes, uint32_t(model.joints.size()), model.inverse_bindposes)) {
                // The slot has to be read before the RigSkin is moved onto the host.
                seat.skin = skin->slot;
                cmds.entity(seat.entity).insert(std::move(*skin));
            }
    } else {
        seat.entity = cmds.spawn(at, engine::GlobalTransform{}, engine::Visibility::Inherited, engine::InheritedVisibility{}).id();
    }
    auto ec = cmds.entity(seat.entity);
    // The tag starts unbaked, which is what makes bake_seat_scale pick the seat up.
    ec.insert(MarkerSeat{});
    engine::set_parent(ec, anchor);
    return seat;
}

// Step 10: every part with a material, ordinary ones under the seat, cards under the root.
void spawn_parts(engine::Commands& cmds, BuildKit& kit, const M2Model& model, const pl::ModelKey& key,
                 engine::Entity root, const Seat& seat, uint32_t start_ms) {
    const auto* statics = kit.forms ? kit.forms->static_meshes(key) : nullptr;
    const auto* skinned = kit.forms ? kit.forms->skinned_meshes(key) : nullptr;
    // Mesh lists run parallel to model.submeshes; a missing or shorter list yields a default
    // handle instead of an out-of-range read.
    const auto static_mesh = [&](size_t i) {
        return statics && i < statics->size() ? (*statics)[i].mesh : engine::Handle<engine::Mesh>{};
    };
    for (size_t i = 0; i < model.submeshes.size(); ++i) {
        const auto& part = model.submeshes[i];
        auto material = kit.materials ? kit.materials->steady(part, part.texture, 0) : std::nullopt;
        if (!material) continue;
        const mm::ModelPart kind{mm::PartClass::Creature,
                                 mm::blend_class_of(part.submesh ? part.flags.blend_mode : uint8_t(0))};
        if (!part.billboard) {
            engine::Handle<engine::Mesh> mesh;
            // The skinned form is chosen only with a palette slot, since its vertices are placed
            // by the bones in that slot. The mesh tag below carries the same slot, so mesh and tag
            // must agree.
            if (seat.skin != 0) mesh = skinned && i < skinned->size() ? (*skinned)[i] : engine::Handle<engine::Mesh>{};
            else mesh = static_mesh(i);
            auto ec = cmds.spawn(engine::Transform{}, engine::GlobalTransform{}, engine::Visibility::Inherited,
                                 engine::InheritedVisibility{}, engine::ViewVisibility{}, engine::Mesh3d{mesh},
                                 engine::MeshMaterial3d<mm::ModelMaterial>{*material}, kind,
                                 engine::MeshTag{quarnel_world::mesh_tag::spawn_tag(seat.skin, 1.0f)});
            engine::set_parent(ec, seat.entity);
            if (seat.host && seat.skin != 0) ec.insert(rp::RigPart{seat.host->host});
            continue;
        }
        const auto& info = *part.billboard;
        // Cards begin in the low pose; pose_markers gives the real one, because raised is still
        // empty on a new root. They take the static mesh and tag slot 0 even when the seat has a
        // palette slot.
        BillboardCard card = BillboardCard::make(info, engine::Transform{}).with_seq_translation(track_of(info, kLowAnim), start_ms);
        auto ec = cmds.spawn(engine::Transform{}, engine::GlobalTransform{}, engine::Visibility::Inherited,
                             engine::InheritedVisibility{}, engine::ViewVisibility{}, engine::Mesh3d{static_mesh(i)},
                             engine::MeshMaterial3d<mm::ModelMaterial>{*material}, kind,
                             engine::MeshTag{quarnel_world::mesh_tag::spawn_tag(0, 1.0f)}, std::move(card),
                             MarkerCardPivot{info.pivot});
        engine::set_parent(ec, root);
    }
}

// Fills in the caller's copy of the root and queues all spawns. Both Waiting returns come before
// anything is spawned, so a retry leaves no half-built marker behind.
Built build_one(engine::World& w, engine::Commands& cmds, BuildKit& kit, engine::Entity root_entity, QuestMarkerRoot& root) {
    const M2Model* model = kit.models && root.model.id().valid() ? kit.models->get(root.model.id()) : nullptr;
    if (!model) return Built::Waiting;
    const pl::ModelKey key{0, root.model.id().untyped()};
    // The mesh forms are made before the NPC is looked at, so spawn_parts finds them under the
    // same key.
    if (kit.forms && kit.meshes) kit.forms->ensure_now(key, pl::kStaticForm | pl::kSkinnedForm, model->submeshes, *kit.meshes);

    const auto npc = npc_of(w, root.guid);
    const auto* attach = npc ? w.get<BoneAttach>(*npc) : nullptr;
    // The NPC or its attachments may still turn up, so this waits rather than gives up. Past this
    // point npc has a value, because attach was looked up through it.
    if (!attach) return Built::Waiting;
    const auto slot = overhead_slot(*attach, w.has<MountChild>(*npc));
    auto* pose = w.get_mut<ra::RigPose>(*npc);
    std::optional<engine::Entity> anchor;
    if (slot && pose) anchor = pose->anchor_for(cmds, *npc, attach->attachments.at(*slot).joint);
    // A missing slot, a missing RigPose and a refused anchor all end here.
    if (!anchor) {
        engine::log::debug("quest_markers: {:x} has no overhead attachment (18/29) — marker never parents "
                           "(invisible, the client's own behavior)",
                           root.guid);
        // The root keeps its table entry, so this holds until the NPC's art changes or it stops
        // being wanted; a fresh root then tries again.
        return Built::GivenUp;
    }
    Seat seat = spawn_seat(cmds, kit, *model, *anchor, attach->attachments.at(*slot).offset);
    engine::log::debug("quest_markers: {:x} attached under the slot-{} joint (animated: {})", root.guid, *slot,
                       seat.host.has_value());
    spawn_parts(cmds, kit, *model, key, root_entity, seat, now_ms(w));
    if (seat.host) {
        cmds.entity(seat.host->host).insert(ra::RigFrame{seat.host->host});
        seat.host->finish(cmds);
    }
    root.seat = seat.entity;
    // Remembered so that stale can tell when the NPC mounts or dismounts.
    root.slot = slot;
    return Built::Seated;
}

}  // namespace

void build_markers(engine::World& w) {
    // Entities are collected first so that build_one does not change the world while the query is
    // being walked.
    std::vector<engine::Entity> waiting;
    for (auto [e, root] : w.query<engine::Entity, const QuestMarkerRoot&>())
        if (!root.seat && !root.given_up) waiting.push_back(e);
    if (waiting.empty()) return;
    BuildKit kit;
    kit.models = w.res<engine::Assets<M2Model>>();
    kit.forms = w.res_mut<pl::ModelForms>();
    kit.meshes = w.res_mut<engine::Assets<engine::Mesh>>();
    kit.palettes = w.res_mut<rp::RigPalettes>();
    kit.materials = mm::M2BatchMaterials::of(w);
    // Spawns and inserts wait in the queue until the loop is over, so the resource pointers in kit
    // are not used across structural changes.
    engine::CommandQueue queue;
    engine::Commands cmds(w, queue);
    for (engine::Entity e : waiting) {
        // build_one works on a copy. A waiting root's copy is thrown away; the others replace the
        // component when the queue is applied.
        QuestMarkerRoot root = *w.get<QuestMarkerRoot>(e);
        switch (build_one(w, cmds, kit, e, root)) {
            case Built::Waiting: break;
            case Built::GivenUp:
                root.given_up = true;
                cmds.entity(e).insert(std::move(root));
                break;
            case Built::Seated: cmds.entity(e).insert(std::move(root)); break;
        }
    }
    // Applied here rather than later, so pose_markers, next in the chain, already sees the new
    // seats and cards.
    queue.apply(w);
}

void pose_markers(engine::World& w) {
    const auto* labels = w.res<nameplates::Nameplates>();
    const auto* plates = w.res<vplates::VPlates>();
    const auto* models = w.res<engine::Assets<M2Model>>();
    struct Change {
        engine::Entity root;
        bool shown;
    };
    // Changes are gathered first and applied after the query, because applying them takes mutable
    // access to roots, cards and players.
    std::vector<Change> changes;
    for (auto [e, root] : w.query<engine::Entity, const QuestMarkerRoot&>()) {
        if (!root.seat) continue;
        const auto npc = npc_of(w, root.guid);
        const bool shown = npc && ((labels && labels->shows(*npc)) || (plates && plates->shows(*npc)));
        // An empty raised equals neither true nor false, so a newly seated marker gets its first
        // pose even when that pose is low.
        if (root.raised == shown) continue;
        // Skipping leaves raised as it was, so the change is tried again next run. It also guards
        // the unchecked dereference in the second loop.
        if (!models || !models->get(root.model.id())) continue;
        changes.push_back({e, shown});
    }
    // One start time for the whole batch keeps the cards of a marker in step.
    const uint32_t start = now_ms(w);
    for (const Change& c : changes) {
        auto* root = w.get_mut<QuestMarkerRoot>(c.root);
        root->raised = c.shown;
        const uint16_t anim = c.shown ? kRaisedAnim : kLowAnim;
        engine::log::debug("quest_markers: {:x} pose → anim {} ({})", root->guid, anim, c.shown ? "raised" : "low");
        const M2Model& model = *models->get(root->model.id());
        const auto track = pose_track(model, anim);
        if (const auto* children = w.get<engine::Children>(c.root))
            for (engine::Entity child : *children)
                if (auto* card = w.get_mut<BillboardCard>(child); card && w.has<MarkerCardPivot>(child))
                    card->arm_seq_translation(track, start);
        const engine::Entity seat = *root->seat;
        // A seat without a player, or a model without animations, changes pose through its cards
        // alone. When the clip is missing, whatever is playing goes on.
        if (auto* player = w.get_mut<engine::AnimationPlayer>(seat); player && model.animations)
            if (const auto* clip = model.animations->find(anim)) {
                // Stopped first, or the low and raised clips would play together.
                player->stop_all();
                player->play(clip->node).repeat_forever();
            }
    }
}

void bake_seat_scale(engine::Query<engine::Mut<MarkerSeat>, engine::Mut<engine::Transform>, const engine::ChildOf&> seats,
                     engine::Query<const engine::GlobalTransform&> parents) {
    for (auto [seat, transform, parent] : seats) {
        if (seat->baked) continue;
        const auto global = parents.get(parent.parent);
        if (!global) continue;
        // The length of the matrix's first column is the scale along x, whatever the rotation; it
        // is used for all three axes. With an anchor scale of 2 the seat gets 0.5, and the product
        // is 1.
        const float s = glm::length(glm::vec3(std::get<0>(*global).m[0]));
        // Written as a negation so that NaN is caught along with zero; such a seat stays unbaked
        // and is tried again.
        if (!(s > 0.0f)) continue;
        if (s != 1.0f) transform.edit().scale = glm::vec3(1.0f / s);
        seat.edit().baked = true;
    }
}

void re_seat_cards(engine::Query<const QuestMarkerRoot&, const engine::Children&> roots,
                   engine::Query<const engine::GlobalTransform&, engine::With<MarkerSeat>> seats,
                   engine::Query<engine::Mut<BillboardCard>, const MarkerCardPivot&> cards) {
    for (auto [root, children] : roots) {
        if (!root.seat) continue;
        const auto seat = seats.get(*root.seat);
        // A lost seat leaves the cards where they were until sync_markers replaces the marker.
        if (!seat) continue;
        const engine::Transform placement = std::get<0>(*seat).compute_transform();
        for (engine::Entity child : children)
            if (auto card = cards.get(child)) {
                auto& [c, pivot] = *card;
                // The pivot differs per part, so each card keeps its own place relative to the
                // shared seat placement.
                c.edit().re_place(placement, pivot.pivot);
            }
    }
}

}  // namespace quarnel_app::quest_markers

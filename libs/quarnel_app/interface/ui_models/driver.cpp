/*
 * Carries model panes from request to drawn atlas cell, once per frame, in the numbered steps of
 * sync_tiles. TileState keeps the tiles, measured facts and pending loads between runs, while
 * UiModelTiles supplies the requests and receives the cells. A list of entries built from the
 * visible panes gathers light and camera slots, and these decide whether a tile is kept or built
 * anew. The order matters: slots come before tiles, expiry before layout, and parking and camera
 * switching last, because they read the cells and camera marks that layout leaves behind. Entities
 * are spawned through commands, so a new tile is first framed on a later run.
 */
#include "quarnel_app/interface/ui_models/driver.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <map>
#include <memory>
#include <utility>

#include <fmt/format.h>

#include "engine/core/log.hpp"
#include "engine/scene/hierarchy.hpp"
#include "quarnel_app/game/portrait/framing.hpp"
#include "quarnel_app/interface/ui_models/animate.hpp"
#include "quarnel_app/interface/ui_models/facts.hpp"
#include "quarnel_app/interface/ui_models/layout.hpp"
#include "quarnel_app/interface/ui_models/rig.hpp"
#include "quarnel_app/interface/ui_models/scene.hpp"
#include "quarnel_app/session/vec_text.hpp"
#include "quarnel_assets/paths.hpp"
#include "quarnel_world/mesh_tag.hpp"
#include "quarnel_world/rig_anim/pose.hpp"

namespace quarnel_app::ui_models {

namespace {

constexpr engine::log::Target kDriverLog{"quarnel_app::ui_models"};
using quarnel_assets::m2::M2Model;
using quarnel_ui::script::modelframe::ModelPaneFrame;
namespace pt = quarnel_world::particles;

std::string frame_debug(FrameHandle h) { return fmt::format("FrameHandle {{ index: {}, generation: {} }}", h.index, h.generation); }

// One visible pane of this frame with its request.
struct Entry {
    FrameHandle frame;
    TileRequest request;
    ModelPaneFrame pane;
    // Filled in by step 5, and 0 when there is no TileRig.
    size_t light_slot = 0;
    // Filled in by step 6. Empty when the request names no model camera or when all slots are
    // taken.
    std::optional<uint8_t> cam_slot;
};

std::string pane_name(const quarnel_ui::script::UiScript& script, FrameHandle h) {
    return script.frame_name(h.index, h.generation).value_or(std::string());
}

// Compares the projection by value behind the shared pointer, because place_entry computes a fresh
// one each run. Another kind of projection or a null pointer counts as different, so the caller
// installs the wanted one.
bool same_portrait_projection(const engine::Projection& p, const portrait::framing::GamePortraitProjection& want) {
    const auto* custom = std::get_if<std::shared_ptr<engine::CustomProjection>>(&p.p);
    if (!custom || !*custom) return false;
    const auto* have = dynamic_cast<const portrait::framing::GamePortraitProjection*>(custom->get());
    return have && *have == want;
}

// Reads first and edits only on a difference, so a camera already in the right state is not
// written.
void set_active(engine::Mut<engine::Camera>& camera, bool active) {
    if (camera.get().active != active) camera.edit().active = active;
}

// The image the orthographic camera draws into, sized by the atlas side.
void resize_atlas(UiModelTiles& tiles, uint32_t side, engine::Assets<engine::Image>* images, OrthoTileCameras& ortho) {
    // A side of 0 keeps the old image but still sets width and height to 0 below. Going from 256
    // to 0 and back to 256 therefore makes a new image, although the size is the same.
    if (side > 0 && images && (side != tiles.width || side != tiles.height || !tiles.atlas)) {
        engine::Handle<engine::Image> image = images->add(atlas_image(side));
        // Target, projection and transform all follow from the new image and its side, so they
        // change together.
        for (auto [camera, projection, transform] : ortho) {
            camera.edit().target = engine::RenderTarget::to_image(image);
            projection.edit().p = atlas_projection(side);
            transform.set(atlas_camera_transform(side));
        }
        tiles.atlas = std::move(image);
    }
    tiles.width = tiles.height = side;
    // Cleared on every run, even when the side is unchanged. place_entry fills it again, and a
    // tile left out is parked afterwards.
    tiles.cells.clear();
}

// What step 9 shares among the placed tiles. The models, table and rig pointers may be null and
// are tested before use.
struct LayoutCtx {
    engine::Commands& commands;
    TileState& state;
    UiModelTiles& tiles;
    TileQueries& q;
    const engine::Assets<M2Model>* models;
    quarnel_world::mat_anim_table::MatAnimTable* table;
    const TileRig* rig;
    const quarnel_ui::script::UiScript& script;
    bool trace;
    // Marked by place_entry for each pane camera it frames. Step 11 switches off the cameras that
    // stay unmarked.
    std::array<bool, kPaneCameras> used{};
};

// The tracks of one placed tile (its root exists).
void animate_tile(LayoutCtx& c, const Entry& e, Tile& tile, const Cell& cell, const M2Model* model,
                  std::optional<engine::Mut<engine::AnimationPlayer>>& player,
                  std::optional<engine::Mut<quarnel_world::rig_anim::GlobalSeqDrive>>& drive, const std::string& leg) {
    const PaneTime time = pane_time(e.pane);
    const std::span<const quarnel_assets::m2::M2SequenceInfo> sequences =
        model ? std::span<const quarnel_assets::m2::M2SequenceInfo>(model->sequences)
              : std::span<const quarnel_assets::m2::M2SequenceInfo>();
    // Looked up once, so that the alphas, the table rows and the trace of one tile agree on the
    // sequence.
    const std::optional<size_t> seq = sequence_index(tile, sequences, time.wanted);

    // 1. The skeletal animation: restarted only on a change of sequence.
    if (player) {
        // The step is decided before edit(), so a Skip leaves the player untouched.
        const PlayerStep step = player_step(tile.armed, time.wanted);
        if (step != PlayerStep::Skip) drive_player(tile, player->edit(), time);
    }
    // 2. The global sequences run on the model clock.
    if (drive && drive->get().clock != std::optional<double>(time.clock)) drive->edit().clock = time.clock;
    // 3. The alphas.
    std::vector<float> alphas;
    alphas.reserve(tile.alpha_parts.size());
    for (const AlphaPart& part : tile.alpha_parts) {
        // A part without an alpha track is fully opaque.
        const float a = part.anim ? part.anim->sample(seq, time.seconds, time.clock) : 1.0f;
        // Recorded before the entity lookup, so the trace lists the alpha even when the part's
        // entity is not found.
        alphas.push_back(a);
        auto item = c.q.parts.get(part.entity);
        if (!item) continue;
        auto& [tag, visibility] = *item;
        // Inherited rather than Visible keeps the part under its root, so hiding the root in
        // park_tiles hides the part too.
        const engine::Visibility want = a > 0.0f ? engine::Visibility::Inherited : engine::Visibility::Hidden;
        if (visibility.get() != want) visibility.edit() = want;
        // Built from the tag's current word and written back only if that word changed, so a
        // steady alpha causes no edit.
        const uint32_t word = quarnel_world::mesh_tag::with_alpha(tag.get().v, a);
        if (tag.get().v != word) tag.edit().v = word;
    }
    // 4. The texture-coordinate rows, 5. the clip row.
    if (c.table) {
        // The two slots are independent: a part may have either row, both or none, and only rows
        // with a slot are written.
        for (const auto& part : tile.uv_parts) {
            if (part->trans_slot) c.table->set(*part->trans_slot, translation_row(*part, seq, time.seconds, time.clock));
            if (part->affine_slot) c.table->set(*part->affine_slot, affine_row(*part, seq, time.seconds, time.clock));
        }
        // Written on every run because the cell can move whenever the set of packed tiles changes.
        if (tile.clip_slot) c.table->set(*tile.clip_slot, clip_row(cell));
    }
    // 6. The emitters.
    const float factor = tile.cam_slot && e.request.camera ? 1.0f : e.request.effect_px_per_unit;
    // Corners in atlas pixels, not a size: a 32x48 cell at (64, 0) gives (64, 0, 96, 48).
    const pt::ClipRect clip{float(cell.origin[0]), float(cell.origin[1]), float(cell.origin[0] + cell.size[0]),
                            float(cell.origin[1] + cell.size[1])};
    for (const engine::Entity em : tile.emitters) {
        auto item = c.q.emitters.get(em);
        if (!item) continue;
        auto& [emitter] = *item;
        if (emitter.get().tile_factor != factor) emitter.edit().tile_factor = factor;
        pt::set_clip(emitter, clip);
    }
    // 7. The trace.
    if (c.trace) {
        const std::string alpha_list = floats_debug(alphas);
        engine::log::info(kDriverLog,
                          "tile-trace: {} {} leg={} cell=({},{} {}x{}) px/unit={:.2f} pos_px/unit={:.2f} armed={} "
                          "cursor={:.3f}s slot={} clock={}ms light={} alphas={} rows=[{}]",
                          e.request.file, pane_name(c.script, e.frame), leg, cell.origin[0], cell.origin[1], cell.size[0],
                          cell.size[1], e.request.px_per_unit, e.request.pos_px_per_unit, debug_optional(time.wanted), time.seconds,
                          debug_optional(seq), e.pane.clock, light_text(tile, c.rig),
                          alpha_list, c.table ? rows_text(tile, *c.table) : std::string());
    }
}

// Frames one placed entry: orthographic, or through its pane camera.
void place_entry(LayoutCtx& c, const Entry& e, Tile& tile, const Cell& cell) {
    // Recorded before the root is looked up. A tile spawned in this run thus already owns its cell
    // and counts as active in park_tiles, although it is framed only once its root can be queried.
    c.tiles.cells[tile_key(e.frame)] = cell;
    auto root = c.q.roots.get(tile.root);
    if (!root) return;  // spawned this run
    auto& [transform, visibility, player, drive] = *root;
    const M2Model* model = c.models ? c.models->get(tile.model.id()) : nullptr;
    std::string leg = "ortho";
    // The last test keeps the pane_cameras lookup below in range: camera 1 of a model with one
    // pane camera fails it, since 1 < 1 is false.
    const bool perspective = tile.cam_slot && e.request.camera && model && *e.request.camera < model->pane_cameras.size();
    if (perspective) {
        std::optional<uint16_t> head_seq;
        uint32_t head_ms = 0;
        // The play head is a pair of milliseconds first and sequence id second.
        if (e.pane.play_head) head_seq = uint16_t(e.pane.play_head->second), head_ms = e.pane.play_head->first;
        const uint32_t t = pane_camera_time(tile, model->sequences, head_seq, head_ms);
        const quarnel_assets::m2::CameraPose pose = model->pane_cameras[*e.request.camera].at(t);
        // Root, viewport, projection and camera transform come from one framing and are valid only
        // together, so all four are applied below.
        const PaneFraming f = frame_perspective(pose, e.request, cell);
        transform.set_if_neq(f.root);
        for (auto [slot, camera, projection, cam_transform] : c.q.panes) {
            if (slot.index != *tile.cam_slot) continue;
            c.used[*tile.cam_slot] = true;
            // resize_atlas points only the orthographic cameras at a new image, so each pane
            // camera picks up the current atlas here. Without this it would go on drawing into the
            // previous one.
            if (c.tiles.atlas &&
                (camera.get().target.kind != engine::RenderTarget::ToImage || camera.get().target.image != *c.tiles.atlas))
                camera.edit().target = engine::RenderTarget::to_image(*c.tiles.atlas);
            set_active(camera, true);
            const auto& vp = camera.get().viewport;
            // The viewport limits the camera to its tile's part of the shared atlas, so it must
            // follow the cell when packing moves it.
            if (!vp || vp->pos != f.viewport.pos || vp->size != f.viewport.size) camera.edit().viewport = f.viewport;
            // A changed projection gets a new shared object instead of a write into the old one.
            if (!same_portrait_projection(projection.get(), f.projection))
                projection.edit().p = std::shared_ptr<engine::CustomProjection>(
                    std::make_shared<portrait::framing::GamePortraitProjection>(f.projection));
            cam_transform.set_if_neq(f.camera);
        }
        if (c.trace) leg = perspective_leg(e.request.camera, *tile.cam_slot, t, pose, f, e.request);
    } else {
        // The orthographic camera is set up for the whole atlas, so the root is moved to its cell
        // instead of giving the camera a viewport. The atlas side is needed for that, hence
        // resize_atlas runs first.
        transform.set_if_neq(ortho_root(cell, c.tiles.width, e.request));
    }
    // Roots are spawned Hidden and are hidden again when parked. They are shown only here, after
    // the transform for the current cell is set.
    if (visibility.get() != engine::Visibility::Visible) visibility.edit() = engine::Visibility::Visible;
    animate_tile(c, e, tile, cell, model, player, drive, leg);
}

// Visits every tile in the state, not only those of this frame's panes, because a tile whose pane
// has gone must stop too. Having a cell is what makes a tile active.
void park_tiles(engine::Commands& commands, TileState& state, const UiModelTiles& tiles, TileQueries& q, bool trace) {
    for (auto& [key, tile] : state.tiles) {
        const bool active = tiles.cells.contains(key);
        // Emitters are checked on every run, ahead of the early exit below. One that cannot be
        // queried when its tile changes state is then still corrected on a later run.
        for (const engine::Entity em : tile.emitters) {
            auto item = q.emitters.get(em);
            if (!item) continue;
            auto& [emitter] = *item;
            // The flag is wrong exactly when it equals active: a suspended emitter on an active
            // tile, or a running one on a parked tile.
            if (emitter.get().suspended == active) {
                auto& e = emitter.edit();
                e.suspended = !active;
                if (active) e.hidden = false;
            }
        }
        // No change of state: an active tile with parked false gives false == false and is
        // skipped. The root is touched only on a transition.
        if (tile.parked == !active) continue;
        tile.parked = !active;
        if (trace)
            engine::log::info(kDriverLog, "tile-trace: tile {} {} — {} emitters", frame_debug(frame_of(key)),
                              active ? "thawed" : "PARKED", tile.emitters.size());
        if (active) {
            // Only the marker is removed. place_entry has already made the root visible in step 9.
            commands.entity(tile.root).remove<quarnel_world::rig_anim::AnimParked>();
        } else {
            if (auto root = q.roots.get(tile.root)) {
                auto& visibility = std::get<1>(*root);
                if (visibility.get() != engine::Visibility::Hidden) visibility.edit() = engine::Visibility::Hidden;
            }
            commands.entity(tile.root).insert(quarnel_world::rig_anim::AnimParked{});
        }
    }
}

}  // namespace

void set_camera_active(OrthoTileCameras& cameras, bool active) {
    for (auto [camera, projection, transform] : cameras) set_active(camera, active);
}

// Two passes, so that newcomers cannot take a slot in use. If the first pane is new and the second
// holds slot 0, the second keeps 0 and the first gets 1. A single pass would give 0 to the first
// and force the second tile to be rebuilt, since keeps_tile compares the slot.
std::vector<std::optional<uint8_t>> assign_camera_slots(std::span<const SlotAsk> asks) {
    std::vector<std::optional<uint8_t>> out(asks.size());
    std::array<bool, kPaneCameras> taken{};
    for (size_t i = 0; i < asks.size(); ++i) {
        const auto& a = asks[i];
        // A held slot out of range, or one already claimed by an earlier pane, is not honoured.
        // That pane joins the second pass.
        if (a.wants && a.held && *a.held < kPaneCameras && !taken[*a.held]) {
            taken[*a.held] = true;
            out[i] = a.held;
        }
    }
    for (size_t i = 0; i < asks.size(); ++i) {
        if (!asks[i].wants || out[i]) continue;
        // When no slot is free the entry stays empty, and step 9 leaves the pane without a cell.
        for (uint8_t s = 0; s < kPaneCameras; ++s)
            if (!taken[s]) {
                taken[s] = true;
                out[i] = s;
                break;
            }
    }
    return out;
}

// The camera slot counts because the root's render layers are chosen from it at spawn and are not
// changed afterwards.
bool keeps_tile(const Tile& tile, std::string_view key, const std::optional<std::string>& texture, size_t light_slot,
                std::optional<uint8_t> cam_slot) {
    return tile.key == key && tile.texture == texture && tile.light_slot == light_slot && tile.cam_slot == cam_slot;
}

void exchange_facts(TileState& state, std::vector<std::string> wanted, engine::AssetServer* server,
                    const engine::Assets<M2Model>* models, bool trace, const FactsAnswer& answer) {
    std::vector<std::string> to_load;
    for (std::string& key : wanted) {
        // Three cases: measured keys are answered at once, keys already loading are left to the
        // scan below, and the rest are queued for loading.
        if (const auto it = state.facts.find(key); it != state.facts.end()) {
            if (trace) engine::log::info(kDriverLog, "tile-trace: facts for {} answered from residency", key);
            answer(key, it->second.second);
        } else if (!state.loading.contains(key)) {
            to_load.push_back(std::move(key));
        }
    }
    if (server)
        for (const std::string& key : to_load) {
            if (trace) engine::log::info(kDriverLog, "tile-trace: facts for {} wanted — loading the file", key);
            // Storing the handle under the key is what stops later runs from starting the same
            // load again.
            state.loading.insert_or_assign(key, server->load<M2Model>(quarnel_assets::m2_url(key)));
        }
    for (auto it = state.loading.begin(); it != state.loading.end();) {
        const M2Model* model = models ? models->get(it->second.id()) : nullptr;
        if (model) {
            quarnel_ui::widget::kinds::ModelFileFacts facts = facts_of(*model);
            answer(it->first, facts);
            // The handle moves along with the facts, because step 7 takes a new tile's model from
            // this entry. The facts are answered first, as they are moved from here.
            state.facts.insert_or_assign(it->first, std::make_pair(it->second, std::move(facts)));
            // erase returns the next element, so the increment at the end of the loop must be
            // skipped.
            it = state.loading.erase(it);
            continue;
        }
        ++it;
    }
}

void sync_tiles(engine::Commands commands, TileAssets assets, TileRender render,
                engine::Option<engine::NonSendMut<quarnel_ui::script::UiScript>> script,
                engine::NonSendMut<TileState> state_res, engine::ResMut<UiModelTiles> tiles_res, TileQueries q) {
    TileState& state = state_res.bypass_change_detection();
    // 1.
    ++state.frame_no;
    // 2. No interpreter: nothing is drawn, everything is kept.
    if (!script) {
        // Checked through get() first, so an already empty map is not opened for writing. The run
        // counter has advanced even so, and the gap counts towards expiry once an interpreter is
        // back.
        if (!tiles_res.get().cells.empty()) tiles_res->cells.clear();
        set_camera_active(q.ortho, false);
        for (auto [slot, camera, projection, transform] : q.panes) set_active(camera, false);
        return;
    }
    quarnel_ui::script::UiScript& ui = (*script).bypass_change_detection();
    UiModelTiles& tiles = *tiles_res;
    const bool trace = trace_on();
    // Optional resources become plain pointers, null when absent, and the steps below test them
    // where they are used.
    const engine::Assets<M2Model>* models = assets.models ? &(*assets.models).get() : nullptr;
    quarnel_world::mat_anim_table::MatAnimTable* table = render.table ? &(*render.table).edit() : nullptr;
    TileRig* rig = render.rig ? &(*render.rig).edit() : nullptr;

    // 3. The facts.
    exchange_facts(state, ui.model_facts_wanted(), assets.server ? &(*assets.server).edit() : nullptr, models, trace,
                   [&](const std::string& key, const quarnel_ui::widget::kinds::ModelFileFacts& facts) {
                       ui.set_model_facts(key, facts);
                   });

    // 4. The requests.
    std::vector<Entry> work;
    // The order of the visible panes carries over to work, and so decides who gets free camera
    // slots first and the order in which sizes are packed.
    for (const ModelPaneFrame& pane : ui.visible_model_panes()) {
        const auto it = tiles.requests.find(tile_key(pane.handle));
        if (it == tiles.requests.end()) {
            if (trace) {
                const std::variant<FrameHandle, quarnel_ui::widget::RegionHandle> target = pane.handle;
                engine::log::info(kDriverLog, "tile-trace: pane {} {} (under {}) on the paint list, not extracted yet",
                                  frame_debug(pane.handle), pane_name(ui, pane.handle),
                                  ui.target_owner_name(target).value_or(std::string()));
            }
            continue;
        }
        // A pane skipped here does not reach step 7, so its tile is not marked as seen and ages
        // towards expiry.
        if (it->second.size_px[0] == 0 || it->second.size_px[1] == 0) {
            if (trace)
                engine::log::info(kDriverLog, "tile-trace: {} pane {} has a zero rect", it->second.file, frame_debug(pane.handle));
            continue;
        }
        // The entry copies the request and the pane, so erasing requests in step 8 cannot
        // invalidate it.
        work.push_back(Entry{pane.handle, it->second, pane, 0, std::nullopt});
    }

    // 5. The light slots.
    const TileLightTargets targets{render.device ? (*render.device)->device : nullptr,
                                   render.palette_mirrors ? &(*render.palette_mirrors).edit() : nullptr,
                                   render.mat_mirrors ? &(*render.mat_mirrors).edit() : nullptr};
    // Settled before step 7 because keeps_tile compares the slot: a change of fog or light that
    // leads to another slot replaces the tile.
    for (Entry& e : work) e.light_slot = rig ? rig->slot_for(TileLightKey{e.request.fog, e.request.light}, targets) : 0;

    // 6. The pane cameras.
    {
        std::vector<SlotAsk> asks;
        asks.reserve(work.size());
        for (const Entry& e : work) {
            const auto t = state.tiles.find(tile_key(e.frame));
            // The held slot is read from the tile of an earlier run. The asks run parallel to
            // work, so the answers are copied back by index.
            asks.push_back(SlotAsk{e.request.camera.has_value(), t != state.tiles.end() ? t->second.cam_slot : std::nullopt});
        }
        const auto slots = assign_camera_slots(asks);
        for (size_t i = 0; i < work.size(); ++i) work[i].cam_slot = slots[i];
    }

    // 7. The tiles.
    TileSceneStores stores;
    stores.models = models;
    stores.world_assets = assets.world_assets ? &(*assets.world_assets).edit() : nullptr;
    stores.images = assets.images ? &(*assets.images).edit() : nullptr;
    stores.forms = assets.forms ? &(*assets.forms).edit() : nullptr;
    stores.meshes = assets.meshes ? &(*assets.meshes).edit() : nullptr;
    stores.material_cache = render.material_cache ? &(*render.material_cache).edit() : nullptr;
    stores.materials = render.materials ? &(*render.materials).edit() : nullptr;
    stores.binding = render.binding ? &(*render.binding).get() : nullptr;
    stores.palettes = render.palettes ? &(*render.palettes).edit() : nullptr;
    stores.table = table;
    stores.rig = rig;
    quarnel_world::mat_anim_table::MatAnimTable no_table;
    // Retiring a tile takes a table by reference, so an empty local one is passed when the
    // resource is absent. stores.table stays null in that case.
    quarnel_world::mat_anim_table::MatAnimTable& retire_table = table ? *table : no_table;
    for (const Entry& e : work) {
        const std::string key = quarnel_ui::widget::kinds::model_key(e.request.file);
        const auto facts = state.facts.find(key);
        // The model handle is stored with the facts, so no tile can be made until they have
        // landed.
        if (facts == state.facts.end()) {
            if (trace) engine::log::info(kDriverLog, "tile-trace: {} facts not landed (key {})", e.request.file, key);
            continue;
        }
        const TileKey tk = tile_key(e.frame);
        // A tile that no longer matches is replaced, not altered. It is moved out of the map and
        // retired, and the lookup that follows then finds nothing and spawns a new one.
        if (auto t = state.tiles.find(tk); t != state.tiles.end() &&
                                           !keeps_tile(t->second, key, e.request.texture, e.light_slot, e.cam_slot)) {
            Tile old = std::move(t->second);
            state.tiles.erase(t);
            std::move(old).retire(commands, retire_table);
        }
        auto t = state.tiles.find(tk);
        if (t == state.tiles.end()) {
            // Each pane camera slot has a layer of its own, so slot 2 gives kFirstPaneLayer + 2
            // and tiles with different slots never share one. The others use the rig's layers, or
            // kTileLayer without a rig.
            const engine::RenderLayers layers =
                e.cam_slot ? engine::RenderLayers::only(unsigned(kFirstPaneLayer) + *e.cam_slot)
                           : (rig ? rig->layers : engine::RenderLayers::only(kTileLayer));
            const engine::Entity root =
                commands
                    .spawn(engine::Transform{}, engine::GlobalTransform{}, engine::Visibility::Hidden,
                           engine::InheritedVisibility{}, engine::ViewVisibility{}, layers, TileRoot{})
                    .id();
            Tile tile;
            tile.cam_slot = e.cam_slot;
            tile.key = key;
            tile.texture = e.request.texture;
            tile.model = facts->second.first;
            tile.root = root;
            tile.light_slot = e.light_slot;
            t = state.tiles.emplace(tk, std::move(tile)).first;
        }
        Tile& tile = t->second;
        // Stamped even while the scene is unbuilt, so a tile waiting for its parts does not expire
        // while its pane is shown.
        tile.last_seen = state.frame_no;
        // Tried again on each run until built is set. The result is dropped because step 9 reads
        // that flag.
        if (!tile.built) (void)build_tile_scene(commands, tile, e.request, pane_name(ui, e.frame), stores, trace);
    }

    // 8. Expiry.
    for (auto it = state.tiles.begin(); it != state.tiles.end();) {
        // Must follow step 7, which has just stamped the tiles still in use with the current run
        // number.
        if (!tile_expired(state.frame_no, it->second.last_seen)) {
            ++it;
            continue;
        }
        // The request goes with the tile, so a returning pane needs a new request before step 4
        // accepts it.
        tiles.requests.erase(it->first);
        Tile old = std::move(it->second);
        it = state.tiles.erase(it);
        std::move(old).retire(commands, retire_table);
    }

    // 9. Layout, framing and animation of the ready tiles.
    std::vector<const Entry*> ready;
    std::vector<std::array<uint32_t, 2>> sizes;
    for (const Entry& e : work) {
        const auto t = state.tiles.find(tile_key(e.frame));
        if (t == state.tiles.end() || !t->second.built) continue;
        // A pane that wants a model camera but got no slot is left out instead of being drawn
        // orthographically. It has no cell, so it is parked if it has a tile.
        if (e.request.camera && !t->second.cam_slot) continue;
        // Pointers into work stay valid because work no longer grows. ready and sizes are filled
        // in step, so a cell's index finds its entry.
        ready.push_back(&e);
        sizes.push_back(e.request.size_px);
    }
    const AtlasPacking packing = pack_atlas(sizes);
    // Must come before the placing loop: it clears the old cells and sets the side that ortho_root
    // reads.
    resize_atlas(tiles, packing.side, stores.images, q.ortho);
    LayoutCtx ctx{commands, state, tiles, q, models, table, rig, ui, trace, {}};
    for (size_t i = 0; i < packing.cells.size(); ++i) {
        // The key is sure to be present: ready holds only tiles found above, and nothing has been
        // erased since.
        Tile& tile = state.tiles.at(tile_key(ready[i]->frame));
        place_entry(ctx, *ready[i], tile, packing.cells[i]);
    }

    // 10. Parking.
    park_tiles(commands, state, tiles, q, trace);

    // 11. The cameras.
    for (auto [slot, camera, projection, transform] : q.panes)
        set_active(camera, slot.index < kPaneCameras && ctx.used[slot.index]);
    // Runs only when there is at least one cell to draw and an image to draw into.
    set_camera_active(q.ortho, !tiles.cells.empty() && tiles.atlas.has_value());
}

}  // namespace quarnel_app::ui_models

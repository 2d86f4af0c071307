/*
 * Runs the streaming pass and holds the asset access and tile queries around it. stream_terrain
 * picks the map, works out the window round the focus, drops old tiles, requests new ones, makes
 * loaded ones resident and reports progress, all on the shared TerrainStreamer. The steps depend
 * on their order, since each reads what earlier ones left in the streamer. hand_off_straddlers
 * serves the tile drops: it finds a new owner for doodads that outlive the tile that owned them.
 */
#include "quarnel_world/terrain/stream.hpp"

#include <algorithm>
#include <map>

#include "engine/assets/assets.hpp"
#include "engine/core/log.hpp"
#include "engine/ecs/query.hpp"
#include "engine/ecs/world.hpp"
#include "engine/scene/hierarchy.hpp"
#include "engine/scene/transform.hpp"
#include "quarnel_assets/adt.hpp"
#include "quarnel_assets/m2/model.hpp"
#include "quarnel_assets/wdt.hpp"
#include "quarnel_assets/wmo/model.hpp"
#include "quarnel_world/terrain/stream_steps.hpp"
#include "quarnel_world/view.hpp"

namespace quarnel_world::terrain {

namespace {

using quarnel_assets::adt::AdtTile;
using quarnel_assets::wdt::WdtIndex;

// Keeps only the world pointer and looks the server up on each call, so the world must outlive
// this object. The untracked access keeps mere lookups from marking the server as changed.
class ServerIo final : public StreamIo {
public:
    explicit ServerIo(engine::World& w) : w_(&w) {}
    WdtHandle load_wdt(const std::string& url) override { return server()->load<WdtIndex>(url); }
    AdtHandle load_adt(const std::string& url) override { return server()->load<AdtTile>(url); }
    engine::UntypedHandle load_model(ModelKind kind, const std::string& url) override {
        if (kind == ModelKind::Wmo) return server()->load<quarnel_assets::wmo::WmoModel>(url).untyped();
        return server()->load<quarnel_assets::m2::M2Model>(url).untyped();
    }
    engine::LoadState state(engine::UntypedAssetId id) const override {
        auto* s = w_->res_mut_untracked<engine::AssetServer>();
        // Without a server every asset reads as not loaded, never as failed, and error gives an
        // empty text.
        return s ? s->load_state(id) : engine::LoadState::NotLoaded;
    }
    std::string error(engine::UntypedAssetId id) const override {
        auto* s = w_->res_mut_untracked<engine::AssetServer>();
        return s ? s->load_error(id).value_or("") : "";
    }

private:
    engine::AssetServer* server() const { return w_->res_mut_untracked<engine::AssetServer>(); }
    engine::World* w_;
};

}  // namespace

std::shared_ptr<StreamIo> server_io(engine::World& w) { return std::make_shared<ServerIo>(w); }

std::pair<std::size_t, std::size_t> TerrainStreamer::residency() const {
    std::size_t furnished = 0;
    for (const auto& [k, t] : tiles) furnished += t.furnished ? 1 : 0;
    return {furnished, tiles.size()};
}

// True only once the tile has its root entity; a tile that is in the map but still loading answers
// false.
bool TerrainStreamer::resident(int32_t x, int32_t y) const {
    auto it = tiles.find({x, y});
    return it != tiles.end() && it->second.root.has_value();
}

std::vector<engine::Entity> Placements::owned() const {
    std::vector<engine::Entity> out;
    for (const auto& [uid, p] : by_uid) out.insert(out.end(), p.entities.begin(), p.entities.end());
    // Sorting brings equal entities together, which unique needs to remove them; the result is in
    // entity order, not uid order.
    std::sort(out.begin(), out.end());
    out.erase(std::unique(out.begin(), out.end()), out.end());
    return out;
}

// Answers in game coordinates. A followed player wins; the roster position counts only when there
// is no player at all. A player who is not followed leaves the choice to the camera.
glm::vec3 stream_focus(engine::World& w, const ViewFocus& focus) {
    if (focus.player && focus.follow_player) return *focus.player;
    if (!focus.player && focus.roster) return focus.roster->second;
    std::optional<glm::vec3> camera;
    int cameras = 0;
    for (auto [t] : w.query<const engine::Transform&, engine::With<view::WorldCamera>>()) {
        ++cameras;
        // Engine to game axes: a camera at engine (10, 5, 20) gives game (-20, -10, 5).
        camera = glm::vec3(-t.translation.z, -t.translation.x, t.translation.y);
    }
    // With two or more cameras none can be preferred, so the fixed fallback is used, as it is with
    // none.
    if (cameras == 1) return *camera;
    return kFallbackFocus;
}

// Gives doodads owned by a dead tile to another loaded tile that lists them, and returns how many
// moved. Uids whose placement is already gone are skipped, as are WMOs and doodads owned by
// another tile.
uint32_t hand_off_straddlers(engine::World& w, TileKey dead, const std::vector<uint32_t>& uids) {
    auto& s = *w.res_mut_untracked<TerrainStreamer>();
    auto& placements = *w.res_mut_untracked<Placements>();
    std::map<uint32_t, std::optional<TileKey>> orphans;  // ordered: the apply walk is deterministic
    for (uint32_t uid : uids) {
        auto it = placements.by_uid.find(uid);
        if (it != placements.by_uid.end() && it->second.kind == ModelKind::M2 && it->second.owner == dead)
            orphans.emplace(uid, std::nullopt);
    }
    if (orphans.empty()) return 0;
    // The first tile that lists an orphan keeps it; later ones cannot take it over.
    auto adopt = [&](TileKey owner, const TileState& t) {
        for (uint32_t uid : t.uids)
            if (auto o = orphans.find(uid); o != orphans.end() && !o->second) o->second = owner;
    };
    // The eight neighbours are tried first, as a straddler most likely reaches into one of them.
    // For dead tile (32, 48) the walk starts at (31, 47) and ends at (33, 49), so with several
    // candidates the lowest key wins.
    for (int dx = -1; dx <= 1; ++dx)
        for (int dy = -1; dy <= 1; ++dy) {
            if (dx == 0 && dy == 0) continue;
            const TileKey k{dead.first + dx, dead.second + dy};
            if (auto it = s.tiles.find(k); it != s.tiles.end()) adopt(k, it->second);
        }
    // The walk over all loaded tiles runs only if an orphan is still without an owner. The dead
    // tile may still be in the map and must not adopt its own doodads.
    if (std::any_of(orphans.begin(), orphans.end(), [](const auto& o) { return !o.second; }))
        for (const auto& [k, t] : s.tiles)
            if (k != dead) adopt(k, t);
    uint32_t moved = 0;
    for (const auto& [uid, owner] : orphans) {
        // Such a placement keeps its old owner and entities and is not counted as moved.
        if (!owner) {
            engine::log::warn(engine::log::Target{"quarnel_world::terrain"}, "straddler handoff: uid {} holds refs but no loaded tile references it", uid);
            continue;
        }
        auto& p = placements.by_uid.at(uid);
        p.owner = *owner;
        // A finished placement is taken down and reopened under its new owner, so pending rises by
        // one to match done going back to false. An unfinished one is already counted and only
        // changes owner.
        if (p.done) {
            // The host's bone anchors and what hangs on them are its children: they go with it.
            for (auto e : p.entities)
                if (w.alive(e)) engine::despawn_recursive(w, e);
            p.entities.clear();
            p.done = false;
            placements.pending += 1;
        }
        ++moved;
    }
    if (moved) engine::log::debug(engine::log::Target{"quarnel_world::terrain"}, "straddler handoff: {} placement(s) re-owned off dead tile ({},{})", moved, dead.first, dead.second);
    return moved;
}

// The pass reads as its list of steps; each step is in stream_steps.
void stream_terrain(engine::World& w) {
    namespace st = stream_steps;
    auto pass = st::begin_pass(w);
    if (!pass) return;
    TerrainStreamer& s = *pass->streamer;
    StreamIo& io = *pass->io;
    const ViewFocus& focus = pass->focus;

    const std::optional<std::string> dir = st::map_directory(w, focus);
    if (!dir) return;
    st::switch_map(w, s, io, *dir);
    const st::WdtGate gate = st::wdt_gate(w, s, io, *dir);
    const st::FocusWindow fw = st::focus_window(w, focus);
    // A steady pass ends here: no window is recorded, no tile changes, and its time is not noted,
    // so the pass times cover full passes only.
    if (st::skip_steady_pass(w, s, focus, fw, gate)) return;
    st::record_window(s, fw);
    const std::vector<TileKey> wanted = st::wanted_tiles(s, fw, gate);

    const std::vector<TileKey> drops = st::choose_drops(w, s, fw);
    st::drop_tiles(w, s, *pass->activity, drops);
    // Worked out after the drops, so it sees the tile map as they left it.
    const std::vector<TileKey> requests = st::tiles_to_request(s, wanted, gate, focus.settled, fw.focus_tile);
    st::request_tiles(s, *pass->activity, io, *dir, requests);
    st::make_tiles_resident(w, s, io, *dir, pass->clock);

    // Comes after the residency step, so the report includes tiles that became resident in this
    // same pass.
    st::settle_and_report(w, s, focus, fw, wanted, gate, !requests.empty(), !drops.empty());
    st::note_pass_time(*pass->activity, pass->clock() - pass->start);
}

}  // namespace quarnel_world::terrain

// A scripted asset server and clock for terrain streaming tests: each asset path is loaded, failed
// or pending as the test says (and can change between passes), and the clock moves only by the
// step the test sets.
#pragma once

#include <chrono>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/assets/assets.hpp"
#include "engine/ecs/world.hpp"
#include "engine/scene/transform.hpp"
#include "quarnel_assets/adt.hpp"
#include "quarnel_assets/wdt.hpp"
#include "quarnel_formats/world_tables.hpp"
#include "quarnel_world/terrain/state.hpp"
#include "quarnel_world/view.hpp"

namespace terrain_script {

namespace qt = quarnel_world::terrain;
using quarnel_assets::adt::AdtTile;
using quarnel_assets::wdt::WdtIndex;

class ScriptIo final : public qt::StreamIo {
public:
    explicit ScriptIo(engine::World& w) : w_(&w) {}

    // The state the next look-up of `url` reports; a loaded ADT carries its tile.
    void loaded(const std::string& url, AdtTile tile) {
        states_[url] = engine::LoadState::Loaded;
        adts_[url] = std::move(tile);
        deliver(url);
    }
    void loaded_wdt(const std::string& url, WdtIndex index) {
        states_[url] = engine::LoadState::Loaded;
        wdts_[url] = std::move(index);
        deliver(url);
    }
    void failed(const std::string& url) { states_[url] = engine::LoadState::Failed; }
    void loaded_model(const std::string& url) { states_[url] = engine::LoadState::Loaded; }

    qt::WdtHandle load_wdt(const std::string& url) override {
        requested.push_back(url);
        auto h = w_->res_mut<engine::Assets<WdtIndex>>()->reserve_handle();
        ids_[h.id().untyped()] = url;
        wdt_handles_[url] = h;
        deliver(url);
        return h;
    }
    qt::AdtHandle load_adt(const std::string& url) override {
        requested.push_back(url);
        // A path asked for again while its handle is held gives the same asset, as the server does.
        if (auto it = adt_handles_.find(url); it != adt_handles_.end() && states_[url] == engine::LoadState::Loaded)
            return it->second;
        auto h = w_->res_mut<engine::Assets<AdtTile>>()->reserve_handle();
        ids_[h.id().untyped()] = url;
        adt_handles_[url] = h;
        deliver(url);
        return h;
    }
    engine::UntypedHandle load_model(qt::ModelKind, const std::string& url) override {
        models.push_back(url);
        const engine::UntypedAssetId id{77, next_model_++, 1};
        ids_[id] = url;
        return engine::UntypedHandle(nullptr, id);
    }
    engine::LoadState state(engine::UntypedAssetId id) const override {
        auto it = ids_.find(id);
        if (it == ids_.end()) return engine::LoadState::NotLoaded;
        auto s = states_.find(it->second);
        return s == states_.end() ? engine::LoadState::Loading : s->second;
    }
    std::string error(engine::UntypedAssetId) const override { return "scripted failure"; }

    std::vector<std::string> requested;  // WDT and ADT paths, in request order
    std::vector<std::string> models;

private:
    void deliver(const std::string& url) {
        if (auto a = adts_.find(url); a != adts_.end())
            if (auto h = adt_handles_.find(url); h != adt_handles_.end())
                w_->res_mut<engine::Assets<AdtTile>>()->insert(h->second.id(), a->second);
        if (auto a = wdts_.find(url); a != wdts_.end())
            if (auto h = wdt_handles_.find(url); h != wdt_handles_.end())
                w_->res_mut<engine::Assets<WdtIndex>>()->insert(h->second.id(), a->second);
    }
    engine::World* w_;
    std::map<std::string, engine::LoadState> states_;
    std::map<std::string, AdtTile> adts_;
    std::map<std::string, WdtIndex> wdts_;
    std::map<std::string, qt::AdtHandle> adt_handles_;
    std::map<std::string, qt::WdtHandle> wdt_handles_;
    std::map<engine::UntypedAssetId, std::string> ids_;
    uint32_t next_model_ = 0;
};

struct FakeClock {
    std::chrono::nanoseconds t{0}, step{0};
};

inline std::string adt_url(const std::string& dir, int x, int y) {
    return "mpq://World/Maps/" + dir + "/" + dir + "_" + std::to_string(x) + "_" + std::to_string(y) + ".adt";
}
inline std::string wdt_url(const std::string& dir) { return "mpq://World/Maps/" + dir + "/" + dir + ".wdt"; }

inline WdtIndex wdt_listing(const std::vector<qt::TileKey>& present) {
    WdtIndex i;
    i.file.tiles.assign(4096, false);
    for (auto [x, y] : present) i.file.tiles[size_t(y) * 64 + size_t(x)] = true;
    return i;
}

// A tile without ground and with the given doodads (uid, model), placed at its corner.
inline AdtTile tile_with(std::vector<std::pair<uint32_t, std::string>> doodads) {
    AdtTile t;
    for (auto& [uid, model] : doodads) {
        quarnel_formats::terrain::Doodad d;
        d.model = model;
        d.unique_id = uid;
        t.doodads.push_back(d);
    }
    return t;
}

// The game point at the centre of tile (x, y).
inline glm::vec3 tile_centre(int x, int y) {
    return {17066.666f - (float(y) + 0.5f) * 533.3333f, 17066.666f - (float(x) + 0.5f) * 533.3333f, 0.0f};
}

// A world the stream pass runs in: catalog of `maps`, far clip 177 (radius 8 chunks), the scripted
// server and clock, every resource the pass and the cells read.
struct StreamWorld {
    engine::World w;
    std::shared_ptr<ScriptIo> io;
    std::shared_ptr<FakeClock> clock = std::make_shared<FakeClock>();

    explicit StreamWorld(std::map<uint32_t, std::string> maps = {{0, "Testland"}, {1, "Otherland"}}) {
        auto catalog = std::make_shared<quarnel_formats::maps::MapCatalog>();
        for (auto& [id, dir] : maps) catalog->directories[id] = dir;
        w.insert_resource(qt::MapCatalogRes{catalog});
        w.insert_resource(qt::SharedLight{});
        w.init_resource<engine::Assets<AdtTile>>();
        w.init_resource<engine::Assets<WdtIndex>>();
        io = std::make_shared<ScriptIo>(w);
        w.insert_resource(qt::StreamIoRes{io});
        auto c = clock;
        w.insert_resource(qt::StreamClock{[c] { return c->t += c->step; }});
        quarnel_world::view::ViewDistance vd;
        vd.far_clip = 177;
        w.insert_resource(vd);
        w.init_resource<qt::ViewFocus>();
        w.init_resource<qt::TerrainStreamer>();
        w.init_resource<qt::Placements>();
        w.init_resource<qt::StreamActivity>();
        w.init_resource<qt::WorldLoadProgress>();
        w.insert_resource(qt::CurrentMap{0});
    }
    void focus_on(glm::vec3 p, bool settled) {
        auto* f = w.res_mut<qt::ViewFocus>();
        f->player = p;
        f->follow_player = true;
        f->settled = settled;
    }
    qt::TerrainStreamer& streamer() { return *w.res_mut<qt::TerrainStreamer>(); }
    qt::Placements& placements() { return *w.res_mut<qt::Placements>(); }
    std::vector<qt::TileKey> tiles() {
        std::vector<qt::TileKey> out;
        for (const auto& [k, t] : streamer().tiles) out.push_back(k);
        return out;
    }
};

}  // namespace terrain_script

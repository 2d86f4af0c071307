/*
 * Takes asset loads from request to stored asset, in two halves joined by a list of completed
 * results. A request finds or reserves an id under the state mutex; a job then reads the bytes and
 * runs the loader with that mutex free. Nothing reaches a store until apply runs with the world:
 * it inserts the results, works out dependency states and erases the records of ids nobody holds.
 * Paths lead to ids and ids to records, while strong handles decide whether a result is still
 * wanted.
 */
#include "engine/assets/server.hpp"

#include <algorithm>
#include <condition_variable>
#include <deque>
#include <map>
#include <mutex>

#include "engine/assets/asset_app.hpp"
#include "engine/core/log.hpp"
#include "engine/core/task_pool.hpp"

namespace engine {

namespace detail {

namespace {

// Holds the registry by shared pointer, so a reader keeps the files alive whatever becomes of the
// server.
class EmbeddedReader final : public AssetReader {
public:
    explicit EmbeddedReader(std::shared_ptr<EmbeddedAssets> files) : files_(std::move(files)) {}
    std::expected<std::vector<uint8_t>, IoError> read(std::string_view path) override { return files_->read(path); }

private:
    std::shared_ptr<EmbeddedAssets> files_;
};

}  // namespace

// The outcome of one job, or of a request that failed before it got one, waiting for apply. The
// handles inside the labelled sub-assets keep their ids held until then.
struct Completed {
    UntypedAssetId id;
    std::string path;
    std::unique_ptr<ErasedAsset> asset;  // null: failed
    std::string error;
    std::vector<UntypedAssetId> deps;
    std::vector<LabeledAsset> labeled;
};

// The server's record of one id, made when the id is reserved for a path and erased by apply after
// its last strong handle went. The field state is about the asset alone; rec takes its
// dependencies into account.
struct AssetInfo {
    std::string path;  // with its label
    LoadState state = LoadState::Loading;
    DependencyLoadState rec = DependencyLoadState::Loading;
    std::string error;
    // What the asset's loader asked for, and the reverse edges along which apply passes state
    // changes upward. Both hold plain ids, so neither keeps an asset alive.
    std::vector<UntypedAssetId> deps, dependants;
    std::vector<UntypedAssetId> waiting_labels;  // sub-asset requests made before this root finished
    UntypedHandle keep;                          // a sub-asset request keeps its root loading
};

// The id most recently reserved for a path. Settings are part of the match: a request for the same
// path with different ones reserves another id and overwrites this entry, while the older id keeps
// its own record. No settings means the loader's defaults.
struct PathEntry {
    UntypedAssetId id;
    std::optional<ErasedSettings> settings;
};

// Shared by the server, its jobs and their load contexts, so a running job keeps it alive after
// the server object is gone. The mutex guards the sources, loaders, types, paths, records and
// results; the embedded registry has its own lock. A handle provider's mutex may be taken while
// this one is held, and provider code never takes this one, so the two cannot deadlock.
struct ServerState : std::enable_shared_from_this<ServerState> {
    TaskPool* io = nullptr;
    mutable std::mutex mutex;
    mutable std::condition_variable idle_cv;
    std::map<std::string, AssetServer::ReaderFactory, std::less<>> sources;
    std::shared_ptr<EmbeddedAssets> embedded = std::make_shared<EmbeddedAssets>();
    std::vector<std::shared_ptr<ErasedLoader>> loaders;
    std::map<TypeIndex, AssetTypeInfo> types;
    std::map<std::string, PathEntry, std::less<>> paths;
    std::map<UntypedAssetId, AssetInfo> infos;
    std::vector<Completed> completed;
    // Jobs that have not delivered a result yet. It is raised before the job starts, so wait_idle
    // cannot slip through between the two.
    size_t running = 0;

    // The caller holds the mutex. Extension length outranks registration order: for "a.tar.gz" a
    // loader of "tar.gz" is chosen before a later one of "gz". A type limits the search to loaders
    // that produce it; without one the extension alone decides. Null when nothing fits.
    std::shared_ptr<ErasedLoader> find_loader(const AssetPath& p, std::optional<TypeIndex> type) const {
        for (const std::string& ext : p.extensions()) {
            // The latest registration of an extension wins.
            for (auto it = loaders.rbegin(); it != loaders.rend(); ++it) {
                if (type && (*it)->asset_type() != *type) continue;
                for (const std::string& e : (*it)->extensions()) {
                    std::string low = e;
                    for (char& c : low)
                        if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
                    if (low == ext) return *it;
                }
            }
        }
        return nullptr;
    }

    // A live handle for a known path with the same type and equal settings.
    UntypedHandle find_live(const std::string& key, TypeIndex type, const std::optional<ErasedSettings>& settings) {
        auto it = paths.find(key);
        if (it == paths.end() || it->second.id.type != type) return {};
        const auto& have = it->second.settings;
        if (have.has_value() != settings.has_value()) return {};
        // Settings that come without an equality function count as different, so such a request
        // loads anew even while an earlier handle is held.
        if (have && (have->type != settings->type || !have->equal || !have->equal(have->value.get(), settings->value.get())))
            return {};
        auto t = types.find(type);
        if (t == types.end()) return {};
        // An id whose handles are all gone is not revived here, even if its asset still sits in
        // the store; the caller then reserves a new one.
        auto strong = t->second.provider->existing(it->second.id);
        if (!strong) return {};
        return UntypedHandle(std::move(strong), it->second.id);
    }

    // Makes the strong handle together with the id, so that the id is held from the start. The
    // handle is invalid for an unregistered type. Callers hold the mutex and enter the path and
    // the record themselves.
    UntypedHandle reserve(TypeIndex type, const std::string& key) {
        auto t = types.find(type);
        if (t == types.end()) return {};
        UntypedAssetId id = t->second.provider->reserve();
        auto strong = t->second.provider->strong(id, key);
        return UntypedHandle(std::move(strong), id);
    }

    // Records a failure that is known before any reading (no loader, no source, …).
    void fail_now(UntypedAssetId id, std::string error) {
        // Queued as a result instead of being set at once, so apply logs and announces it like a
        // failure from a job; until then the state reads Loading. The record must already have its
        // path. The running count stays as it is, since there is no job.
        Completed c;
        c.id = id;
        c.path = infos[id].path;
        c.error = std::move(error);
        completed.push_back(std::move(c));
    }

    UntypedHandle load(std::string_view text, TypeIndex type, std::optional<ErasedSettings> settings);
    void run_job(UntypedAssetId id, AssetPath path, std::shared_ptr<ErasedLoader> loader, std::shared_ptr<const void> settings);
    void start_job(UntypedAssetId id, AssetPath path, std::shared_ptr<ErasedLoader> loader, std::shared_ptr<const void> settings);
    UntypedHandle add_labeled(const std::string& root, std::string label, TypeIndex type);
};

// Looks up and reserves under one hold of the mutex, so two threads asking for the same asset
// cannot both start it. The handle comes back valid even when the load is bound to fail; only an
// unregistered type gives an invalid one. Without a pool the job has already run on return, but
// its result still waits for apply.
UntypedHandle ServerState::load(std::string_view text, TypeIndex type, std::optional<ErasedSettings> settings) {
    AssetPath p = AssetPath::parse(text);
    std::string key = p.to_string();
    std::shared_ptr<ErasedLoader> loader;
    std::shared_ptr<const void> settings_value;
    UntypedHandle handle;
    UntypedHandle root_handle;
    bool start = false;
    {
        std::lock_guard lock(mutex);
        // A load that failed is found here too while its handle is held, so asking again does not
        // retry it.
        if (auto h = find_live(key, type, settings); h.id().valid()) return h;
        if (!types.count(type)) {
            log::error("assets: cannot load {}: its asset type is not registered", key);
            return {};
        }
        handle = reserve(type, key);
        paths[key] = PathEntry{handle.id(), settings};
        // Map references survive insertions, so this one stays usable when a root's record is
        // added below.
        AssetInfo& info = infos[handle.id()];
        info.path = key;

        if (!p.label.empty()) {
            // A sub-asset: it arrives with its root. Load the root (with its own loader) unless it
            // is on its way already.
            std::string root_key = p.without_label();
            // The root is matched by path alone, whatever its type or settings, because the
            // request names only the sub-asset's type.
            auto rit = paths.find(root_key);
            UntypedHandle root;
            if (rit != paths.end()) {
                auto t = types.find(rit->second.id.type);
                if (t != types.end())
                    if (auto s = t->second.provider->existing(rit->second.id)) root = UntypedHandle(std::move(s), rit->second.id);
            }
            if (root.id().valid()) {
                AssetInfo& ri = infos[root.id()];
                // While the root is Loading, the request joins its waiting list. Once the root is
                // Loaded or Failed its loader has already run and will add nothing more, so the
                // request fails.
                if (ri.state == LoadState::Loading) {
                    ri.waiting_labels.push_back(handle.id());
                    // Without this strong handle apply could find the root unheld and discard its
                    // result, sub-assets included.
                    info.keep = root;
                } else {
                    fail_now(handle.id(), fmt::format("no sub-asset labelled \"{}\" in {}", p.label, root_key));
                }
                return handle;
            }
            AssetPath rp = p;
            rp.label.clear();
            auto rl = find_loader(rp, std::nullopt);
            if (!rl) {
                fail_now(handle.id(), fmt::format("no loader for the extension of {}", root_key));
                return handle;
            }
            root_handle = reserve(rl->asset_type(), root_key);
            if (!root_handle.id().valid()) {
                fail_now(handle.id(), fmt::format("the asset type of {} is not registered", root_key));
                return handle;
            }
            paths[root_key] = PathEntry{root_handle.id(), std::nullopt};
            AssetInfo& ri = infos[root_handle.id()];
            ri.path = root_key;
            ri.waiting_labels.push_back(handle.id());
            // The local root handle goes when load returns, which leaves this one to hold the root
            // for the sub-asset.
            infos[handle.id()].keep = root_handle;
            loader = rl;
            settings_value = rl->default_settings();
            start = true;
            p = rp;
        } else {
            loader = find_loader(p, type);
            if (!loader) {
                fail_now(handle.id(), fmt::format("no loader for the extension of {}", key));
                return handle;
            }
            // The loader casts its settings from an untyped pointer, so a mismatch must be stopped
            // here.
            if (settings && settings->type != loader->settings_type()) {
                fail_now(handle.id(), fmt::format("the settings given for {} are not those of its loader", key));
                return handle;
            }
            settings_value = settings ? settings->value : loader->default_settings();
            start = true;
        }
        if (start) ++running;
    }
    // For "a.m2#clip3" without a live root, the job runs under the id of "a.m2" while the caller
    // gets the handle of the sub-asset.
    UntypedAssetId job_id = root_handle.id().valid() ? root_handle.id() : handle.id();
    // Must stay outside the locked block: without a pool the job runs right here and takes the
    // same mutex.
    start_job(job_id, std::move(p), std::move(loader), std::move(settings_value));
    return handle;
}

void ServerState::start_job(UntypedAssetId id, AssetPath path, std::shared_ptr<ErasedLoader> loader,
                            std::shared_ptr<const void> settings) {
    auto self = shared_from_this();
    if (io) {
        // Nobody waits on the task itself; the running count and the condition variable tell when
        // jobs are over.
        io->spawn([self, id, path = std::move(path), loader = std::move(loader), settings = std::move(settings)]() mutable {
              self->run_job(id, std::move(path), std::move(loader), std::move(settings));
          }).detach();
    } else {
        run_job(id, std::move(path), std::move(loader), std::move(settings));
    }
}

// Each step that fails leaves its text in the error and the asset null, which is how apply tells
// failure from success. The source is resolved here and not at the request, so an unknown scheme
// surfaces as a failed load.
void ServerState::run_job(UntypedAssetId id, AssetPath path, std::shared_ptr<ErasedLoader> loader,
                          std::shared_ptr<const void> settings) {
    Completed c;
    c.id = id;
    c.path = path.to_string();
    AssetServer::ReaderFactory factory;
    {
        std::lock_guard lock(mutex);
        // The factory is copied out so that the mutex is free during reading and loading. The
        // loader needs it free, since loads, reads and sub-assets started through its context lock
        // it again.
        if (auto it = sources.find(path.source); it != sources.end()) factory = it->second;
    }
    try {
        if (!factory) {
            c.error = fmt::format("unknown asset source \"{}\"", path.source);
        } else if (auto reader = factory(); !reader) {
            c.error = fmt::format("asset source \"{}\" has no reader", path.source);
        } else if (auto bytes = reader->read(path.path); !bytes) {
            c.error = bytes.error().to_string();
        } else {
            LoadContext ctx(shared_from_this(), c.path);
            auto r = loader->load(std::move(*bytes), settings.get(), ctx);
            if (!r) {
                c.error = r.error().to_string();
            } else {
                // Dependencies and sub-assets are taken only on success. After a failure they go
                // with the context, which also gives up its sub-asset handles.
                c.asset = std::move(*r);
                c.deps = std::move(ctx.dependencies());
                c.labeled = std::move(ctx.labeled());
            }
        }
    } catch (const std::exception& e) {
        // A loader must not take the I/O thread down with it.
        c.asset.reset();
        c.error = fmt::format("loader threw: {}", e.what());
    }
    std::lock_guard lock(mutex);
    // The result is pushed and the count lowered under one lock, so pending cannot miss the job in
    // between.
    completed.push_back(std::move(c));
    --running;
    idle_cv.notify_all();
}

// Settles only the id, the path entry and the record; the asset itself travels with the root's
// result until apply stores it. Adding the same label and type twice in one load gives the same
// id, because the first handle is still held.
UntypedHandle ServerState::add_labeled(const std::string& root, std::string label, TypeIndex type) {
    std::string key = root + "#" + label;
    std::lock_guard lock(mutex);
    // A request for the sub-asset made before it existed gets this asset.
    if (auto it = paths.find(key); it != paths.end() && it->second.id.type == type) {
        auto t = types.find(type);
        if (t != types.end())
            if (auto s = t->second.provider->existing(it->second.id)) return UntypedHandle(std::move(s), it->second.id);
    }
    UntypedHandle h = reserve(type, key);
    if (!h.id().valid()) return h;
    paths[key] = PathEntry{h.id(), std::nullopt};
    infos[h.id()].path = key;
    return h;
}

}  // namespace detail

// ---- LoadContext ----

LoadContext::LoadContext(std::shared_ptr<detail::ServerState> server, std::string path)
    : server_(std::move(server)), path_(std::move(path)) {}

UntypedHandle LoadContext::load_dependency(std::string_view path, TypeIndex type) {
    UntypedHandle h = server_->load(path, type, std::nullopt);
    // A dependency that has no loader still has a valid id, so it is recorded and later turns this
    // asset's dependency state to Failed. An invalid handle leaves no trace.
    if (h.id().valid()) deps_.push_back(h.id());
    return h;
}

std::expected<std::vector<uint8_t>, IoError> LoadContext::read(std::string_view path) {
    const AssetPath p = AssetPath::parse(path);
    AssetServer::ReaderFactory factory;
    {
        std::lock_guard lock(server_->mutex);
        if (auto it = server_->sources.find(p.source); it != server_->sources.end()) factory = it->second;
    }
    if (!factory) return std::unexpected(IoError::other(fmt::format("unknown asset source \"{}\"", p.source)));
    auto reader = factory();
    if (!reader) return std::unexpected(IoError::other(fmt::format("asset source \"{}\" has no reader", p.source)));
    // Noted before reading, so a file that turns out to be unreadable is listed as well.
    read_files_.push_back(p.without_label());
    return reader->read(p.path);
}

UntypedHandle LoadContext::add_labeled_erased(std::string label, TypeIndex type, std::unique_ptr<detail::ErasedAsset> asset) {
    UntypedHandle h = server_->add_labeled(path_, label, type);
    if (!h.id().valid()) {
        log::error("assets: sub-asset \"{}\" of {} has an unregistered type", label, path_);
        return h;
    }
    // The handle stored here holds the id until apply has run, even if the loader ignores the one
    // it gets back.
    labeled_.push_back(detail::LabeledAsset{std::move(label), h, std::move(asset)});
    return h;
}

// ---- AssetServer ----

AssetServer::AssetServer(TaskPool* io) : state_(std::make_shared<detail::ServerState>()) {
    state_->io = io;
    // The factory captures the registry and not the state: the state owns the factory, so
    // capturing it would form a cycle that is never freed.
    auto files = state_->embedded;
    state_->sources["embedded"] = [files] { return std::make_unique<detail::EmbeddedReader>(files); };
}
AssetServer::AssetServer(AssetServer&&) noexcept = default;
AssetServer& AssetServer::operator=(AssetServer&&) noexcept = default;
AssetServer::~AssetServer() = default;

void AssetServer::register_source(std::string scheme, ReaderFactory factory) {
    std::lock_guard lock(state_->mutex);
    // Jobs copy the factory when they run, so a replacement serves the reads that start after it.
    state_->sources[std::move(scheme)] = std::move(factory);
}

bool AssetServer::has_source(std::string_view scheme) const {
    std::lock_guard lock(state_->mutex);
    return state_->sources.find(scheme) != state_->sources.end();
}

EmbeddedAssets& AssetServer::embedded() { return *state_->embedded; }
std::shared_ptr<EmbeddedAssets> AssetServer::embedded_shared() const { return state_->embedded; }

void AssetServer::register_erased_loader(std::unique_ptr<detail::ErasedLoader> loader) {
    std::lock_guard lock(state_->mutex);
    state_->loaders.push_back(std::move(loader));
}

void AssetServer::register_type(TypeIndex type, detail::AssetTypeInfo info) {
    std::lock_guard lock(state_->mutex);
    // A type has to be entered before its first load; until then load logs an error and returns an
    // invalid handle.
    state_->types[type] = std::move(info);
}

bool AssetServer::knows_type(TypeIndex type) const {
    std::lock_guard lock(state_->mutex);
    return state_->types.count(type) != 0;
}

UntypedHandle AssetServer::load_erased(std::string_view path, TypeIndex type, std::optional<detail::ErasedSettings> settings) {
    return state_->load(path, type, std::move(settings));
}

// Starts nothing and does not compare settings: it gives whichever held id the path names now,
// possibly one still loading or failed.
UntypedHandle AssetServer::find_erased(std::string_view path, TypeIndex type) const {
    std::string key = AssetPath::parse(path).to_string();
    std::lock_guard lock(state_->mutex);
    auto it = state_->paths.find(key);
    if (it == state_->paths.end() || it->second.id.type != type) return {};
    auto t = state_->types.find(type);
    if (t == state_->types.end()) return {};
    auto s = t->second.provider->existing(it->second.id);
    return s ? UntypedHandle(std::move(s), it->second.id) : UntypedHandle{};
}

LoadState AssetServer::load_state(UntypedAssetId id) const {
    std::lock_guard lock(state_->mutex);
    auto it = state_->infos.find(id);
    // NotLoaded also stands for ids without a record, such as assets added straight to a store.
    return it == state_->infos.end() ? LoadState::NotLoaded : it->second.state;
}

DependencyLoadState AssetServer::recursive_dependency_load_state(UntypedAssetId id) const {
    std::lock_guard lock(state_->mutex);
    auto it = state_->infos.find(id);
    return it == state_->infos.end() ? DependencyLoadState::NotLoaded : it->second.rec;
}

std::optional<std::string> AssetServer::load_error(UntypedAssetId id) const {
    std::lock_guard lock(state_->mutex);
    auto it = state_->infos.find(id);
    if (it == state_->infos.end() || it->second.state != LoadState::Failed) return std::nullopt;
    return it->second.error;
}

std::optional<std::string> AssetServer::path_of(UntypedAssetId id) const {
    std::lock_guard lock(state_->mutex);
    auto it = state_->infos.find(id);
    if (it == state_->infos.end()) return std::nullopt;
    return it->second.path;
}

size_t AssetServer::pending() const {
    std::lock_guard lock(state_->mutex);
    // Counts results that wait for apply too, so zero means that no job runs and none is left to
    // hand over.
    return state_->running + state_->completed.size();
}

// Waits for the jobs only; their results reach the stores at the next apply. A dependent load
// raises the count while its parent's job is still running, so whole chains are covered. Called
// from inside a job it would wait for itself.
void AssetServer::wait_idle() const {
    std::unique_lock lock(state_->mutex);
    state_->idle_cv.wait(lock, [&] { return state_->running == 0; });
}

// Inserts the results first, then works out dependency states, then erases records, and runs
// callbacks and messages last, when the whole batch is in place. The mutex is open during store
// inserts and that last part.
void AssetServer::apply(World& world) {
    using detail::AssetInfo;
    std::vector<detail::Completed> done;
    std::vector<AssetLoadFailed> failures;
    std::vector<UntypedAssetId> loaded_with_deps;
    // Kept out of the lock: dropping them may release handles.
    std::vector<detail::Completed> discarded;
    std::vector<UntypedHandle> released;
    {
        std::lock_guard lock(state_->mutex);
        // Takes the batch as it stands; results pushed from now on wait for the next apply. The
        // clear is needed because a moved-from vector has no promised content.
        done = std::move(state_->completed);
        state_->completed.clear();
    }

    auto& st = *state_;
    std::unique_lock lock(st.mutex);
    std::deque<UntypedAssetId> touched;
    // Queues the id as touched, so that the failure spreads to the assets depending on it. An id
    // without a record is passed over silently.
    auto fail = [&](UntypedAssetId id, const std::string& error) {
        auto it = st.infos.find(id);
        if (it == st.infos.end()) return;
        it->second.state = LoadState::Failed;
        it->second.error = error;
        log::warn("assets: failed to load {}: {}", it->second.path, error);
        failures.push_back(AssetLoadFailed{id, it->second.path, error});
        touched.push_back(id);
    };
    // Other threads may change the maps while the mutex is open, so the function is copied out
    // first and callers look records up again afterwards.
    auto insert = [&](UntypedAssetId id, detail::ErasedAsset& asset) {
        auto t = st.types.find(id.type);
        if (t == st.types.end()) return false;
        auto fn = t->second.insert;
        lock.unlock();  // the store's insert may drop handles
        bool ok = fn(world, id, asset);
        lock.lock();
        return ok;
    };

    for (auto& c : done) {
        auto it = st.infos.find(c.id);
        bool wanted = false;
        if (it != st.infos.end()) {
            auto t = st.types.find(c.id.type);
            wanted = t != st.types.end() && t->second.provider->has_strong(c.id);
        }
        if (!wanted) {
            // Nobody holds the handle any more: the result is not needed.
            discarded.push_back(std::move(c));
            continue;
        }
        std::vector<UntypedAssetId> waiting = std::move(it->second.waiting_labels);
        it->second.waiting_labels.clear();
        if (!c.asset) {
            fail(c.id, c.error);
            for (UntypedAssetId w : waiting) fail(w, fmt::format("its root {} failed to load: {}", c.path, c.error));
            discarded.push_back(std::move(c));
            continue;
        }
        if (!insert(c.id, *c.asset)) {
            fail(c.id, "the asset store refused it");
            discarded.push_back(std::move(c));
            continue;
        }
        it = st.infos.find(c.id);
        if (it == st.infos.end()) continue;
        it->second.state = LoadState::Loaded;
        it->second.deps = c.deps;
        // The reverse edge lets a dependency that finishes later wake this asset. One that
        // finished earlier needs no waking, because this asset is queued itself and reads its
        // dependencies' states then.
        for (UntypedAssetId d : c.deps) {
            auto dit = st.infos.find(d);
            if (dit != st.infos.end()) dit->second.dependants.push_back(c.id);
        }
        touched.push_back(c.id);
        for (auto& l : c.labeled) {
            UntypedAssetId lid = l.handle.id();
            if (insert(lid, *l.asset)) {
                auto lit = st.infos.find(lid);
                if (lit != st.infos.end()) lit->second.state = LoadState::Loaded;
                touched.push_back(lid);
            } else {
                fail(lid, "the asset store refused it");
            }
            // What remains after the loop was asked for but never added by the loader.
            waiting.erase(std::remove(waiting.begin(), waiting.end(), lid), waiting.end());
            // Dropped when apply returns. If nobody else holds the sub-asset, its record is
            // therefore erased by a later apply and not by this one.
            released.push_back(std::move(l.handle));
        }
        for (UntypedAssetId w : waiting) {
            // The count check keeps the subscript from creating an empty record for an id that has
            // gone.
            std::string label = st.infos.count(w) ? AssetPath::parse(st.infos[w].path).label : std::string();
            fail(w, fmt::format("no sub-asset labelled \"{}\" in {}", label, c.path));
        }
        discarded.push_back(std::move(c));
    }

    // Dependency states, from each changed asset up through its dependants.
    auto rec_of = [&](UntypedAssetId id) {
        auto it = st.infos.find(id);
        // Assets the server did not load (added directly) count as there.
        return it == st.infos.end() ? DependencyLoadState::Loaded : it->second.rec;
    };
    // Works upward from the changed assets. Say a scene needs a model and the model a texture,
    // with scene and model stored but still Loading in rec. When the texture is stored it becomes
    // Loaded and queues the model, which becomes Loaded and queues the scene. Had the texture
    // failed, Failed would have climbed the same way.
    while (!touched.empty()) {
        UntypedAssetId id = touched.front();
        touched.pop_front();
        auto it = st.infos.find(id);
        if (it == st.infos.end()) continue;
        AssetInfo& info = it->second;
        DependencyLoadState now = DependencyLoadState::Loading;
        if (info.state == LoadState::Failed) {
            now = DependencyLoadState::Failed;
        } else if (info.state == LoadState::Loaded) {
            now = DependencyLoadState::Loaded;
            for (UntypedAssetId d : info.deps) {
                // An asset that lists itself must not wait for its own rec, which is still Loading
                // here.
                DependencyLoadState ds = d == id ? DependencyLoadState::Loaded : rec_of(d);
                if (ds == DependencyLoadState::Failed) {
                    now = DependencyLoadState::Failed;
                    break;
                }
                // There is no break here, because a later dependency may have failed and failure
                // outranks waiting: Loading followed by Failed gives Failed.
                if (ds != DependencyLoadState::Loaded) now = DependencyLoadState::Loading;
            }
        }
        // An unchanged result is not passed on, which ends the walk there and keeps an asset
        // queued by two dependencies from being announced twice.
        if (now == info.rec) continue;
        info.rec = now;
        if (now == DependencyLoadState::Loaded) loaded_with_deps.push_back(id);
        for (UntypedAssetId d : info.dependants) touched.push_back(d);
    }

    // Records of assets nobody holds any more.
    for (auto& [type, t] : st.types) {
        for (UntypedAssetId id : t.provider->take_dropped_for_server()) {
            auto it = st.infos.find(id);
            if (it == st.infos.end()) continue;
            // The path may name a newer id by now, for instance after a load with other settings;
            // that entry has to stay.
            if (auto p = st.paths.find(it->second.path); p != st.paths.end() && p->second.id == id) st.paths.erase(p);
            // The root's handle is only moved out here and dropped after the loop, so a root held
            // by nothing else goes at a later apply.
            released.push_back(std::move(it->second.keep));
            st.infos.erase(it);
        }
    }
    std::vector<std::function<void(World&, UntypedAssetId)>> notify;
    for (UntypedAssetId id : loaded_with_deps) {
        auto t = st.types.find(id.type);
        // An empty function fills the place of an unknown type, so both lists keep matching
        // indices.
        notify.push_back(t != st.types.end() ? t->second.loaded_with_dependencies : nullptr);
    }
    // Callbacks and messages run with the mutex free, so a callback can call the server without
    // deadlock.
    lock.unlock();

    for (size_t i = 0; i < loaded_with_deps.size(); ++i)
        if (notify[i]) notify[i](world, loaded_with_deps[i]);
    if (!failures.empty()) {
        auto& m = world.add_message<AssetLoadFailed>();
        for (auto& f : failures) m.write(std::move(f));
    }
}

void apply_asset_loads(World& world) {
    if (auto* server = world.res_mut_untracked<AssetServer>()) server->apply(world);
}

}  // namespace engine

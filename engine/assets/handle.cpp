/*
 * Allocates ids as index plus generation, keeps one shared strong handle per held id, and gathers
 * ids whose last handle went. Destroying that handle puts its id on two lists, which the store and
 * the server drain separately. One non-recursive mutex guards all of this, so no strong handle may
 * be destroyed while it is held.
 */
#include "engine/assets/handle.hpp"

namespace engine::detail {

StrongHandle::~StrongHandle() {
    // A handle may outlive its provider; its drop then goes unrecorded.
    if (auto p = provider.lock()) p->on_drop(id);
}

UntypedAssetId HandleProvider::reserve() {
    std::lock_guard lock(mutex_);
    uint32_t index;
    if (!free_.empty()) {
        index = free_.back();
        free_.pop_back();
    } else {
        index = uint32_t(gens_.size());
        gens_.push_back(0);
        live_.push_back({});
    }
    UntypedAssetId id{type_, index, gens_[index]};
    live_[index] = Live{id, {}};
    return id;
}

void HandleProvider::release(UntypedAssetId id) {
    std::lock_guard lock(mutex_);
    if (id.index >= gens_.size() || gens_[id.index] != id.gen) return;  // stale or fixed
    // The generation after the last usable one wraps to 0; fixed ids keep theirs to themselves.
    uint32_t next = gens_[id.index] + 1;
    if (next == 0xFFFFFFFFu) next = 0;
    // Makes copies of the released id stale: after {3, 0} is released, index 3 is next given out
    // as {3, 1}.
    gens_[id.index] = next;
    live_[id.index] = {};
    free_.push_back(id.index);
}

std::shared_ptr<StrongHandle> HandleProvider::strong(UntypedAssetId id, std::string path) {
    std::lock_guard lock(mutex_);
    if (id.index >= gens_.size() || gens_[id.index] != id.gen) return nullptr;
    Live& l = live_[id.index];
    // Holders share one handle object, so the drop is reported once. The path argument is ignored
    // here.
    if (auto s = l.handle.lock()) return s;
    auto s = std::make_shared<StrongHandle>();
    s->id = id;
    s->provider = weak_from_this();
    s->path = std::move(path);
    l.id = id;
    l.handle = s;
    return s;
}

std::shared_ptr<StrongHandle> HandleProvider::existing(UntypedAssetId id) {
    std::lock_guard lock(mutex_);
    if (id.index >= gens_.size() || gens_[id.index] != id.gen) return nullptr;
    return live_[id.index].handle.lock();
}

bool HandleProvider::has_strong(UntypedAssetId id) { return existing(id) != nullptr; }

bool HandleProvider::current(UntypedAssetId id) {
    std::lock_guard lock(mutex_);
    return id.index < gens_.size() && gens_[id.index] == id.gen;
}

void HandleProvider::on_drop(UntypedAssetId id) {
    std::lock_guard lock(mutex_);
    dropped_store_.push_back(id);
    dropped_server_.push_back(id);
}

std::vector<UntypedAssetId> HandleProvider::take_dropped(std::vector<UntypedAssetId>& list, bool current_only) {
    std::vector<UntypedAssetId> out;
    std::lock_guard lock(mutex_);
    for (UntypedAssetId id : list) {
        bool current = id.index < gens_.size() && gens_[id.index] == id.gen;
        // A handle made again after the drop (the same path loaded anew) keeps the asset.
        if (current && !live_[id.index].handle.expired()) continue;
        // The server also gets ids already released: once the store has freed {3, 0}, the server
        // must still find its record under that id.
        if (current || !current_only) out.push_back(id);
    }
    list.clear();
    return out;
}

std::vector<UntypedAssetId> HandleProvider::take_dropped_for_store() { return take_dropped(dropped_store_, true); }
std::vector<UntypedAssetId> HandleProvider::take_dropped_for_server() { return take_dropped(dropped_server_, false); }

}  // namespace engine::detail

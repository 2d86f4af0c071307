// The store of one asset type (a resource of the main world): add, reserve-then-insert, get,
// get_mut, remove, count and iterate, with the asset messages it queues for the frame's upkeep.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <vector>

#include "engine/assets/handle.hpp"

namespace engine {

template <class A>
struct AssetEvent {
    enum Kind : uint8_t { Added, Modified, Removed, Unused, LoadedWithDependencies };
    Kind kind;
    AssetId<A> id;
    bool operator==(const AssetEvent&) const = default;
};

template <class A>
class Assets {
public:
    Assets() : provider_(std::make_shared<detail::HandleProvider>(type_index<A>())) {}
    Assets(Assets&&) noexcept = default;
    Assets& operator=(Assets&&) noexcept = default;

    Handle<A> add(A value) {
        Handle<A> h = reserve_handle();
        insert(h.id(), std::move(value));
        return h;
    }
    // A strong handle for an asset to be inserted later.
    Handle<A> reserve_handle() {
        UntypedAssetId id = provider_->reserve();
        return Handle<A>(provider_->strong(id), AssetId<A>::from_untyped(id));
    }
    // Adds or replaces; false for a stale id (its asset was removed and the id given out again).
    bool insert(AssetId<A> id, A value) {
        if (!id.valid()) return false;
        if (id.is_fixed()) {
            auto [it, added] = fixed_.insert_or_assign(id.index, std::move(value));
            (void)it;
            events_.push_back({added ? AssetEvent<A>::Added : AssetEvent<A>::Modified, id});
            return true;
        }
        if (!provider_->current(id.untyped())) return false;
        if (id.index >= dense_.size()) dense_.resize(size_t(id.index) + 1);
        Slot& s = dense_[id.index];
        bool added = !s.value || s.gen != id.gen;
        s.gen = id.gen;
        s.value = std::move(value);
        if (added) ++count_;
        events_.push_back({added ? AssetEvent<A>::Added : AssetEvent<A>::Modified, id});
        return true;
    }
    bool contains(AssetId<A> id) const { return get(id) != nullptr; }
    const A* get(AssetId<A> id) const {
        if (id.is_fixed()) {
            auto it = fixed_.find(id.index);
            return it == fixed_.end() ? nullptr : &it->second;
        }
        if (id.index >= dense_.size()) return nullptr;
        const Slot& s = dense_[id.index];
        return s.value && s.gen == id.gen ? &*s.value : nullptr;
    }
    const A* get(const Handle<A>& h) const { return get(h.id()); }
    // Queues a Modified message.
    A* get_mut(AssetId<A> id) {
        A* a = const_cast<A*>(get(id));
        if (a) events_.push_back({AssetEvent<A>::Modified, id});
        return a;
    }
    A* get_mut(const Handle<A>& h) { return get_mut(h.id()); }
    // Without a Modified message (the engine's own bookkeeping, e.g. giving up extracted pixels).
    A* get_mut_untracked(AssetId<A> id) { return const_cast<A*>(get(id)); }
    std::optional<A> remove(AssetId<A> id) {
        std::optional<A> out;
        if (id.is_fixed()) {
            auto it = fixed_.find(id.index);
            if (it == fixed_.end()) return out;
            out = std::move(it->second);
            fixed_.erase(it);
        } else {
            if (id.index >= dense_.size()) return out;
            Slot& s = dense_[id.index];
            if (!s.value || s.gen != id.gen) return out;
            out = std::move(s.value);
            s.value.reset();
            --count_;
            // Strong handles still out keep the id; it is freed when they go.
            if (!provider_->has_strong(id.untyped())) provider_->release(id.untyped());
        }
        events_.push_back({AssetEvent<A>::Removed, id});
        return out;
    }
    // A strong handle of a stored asset (none when the asset is absent or the id is fixed).
    Handle<A> get_strong_handle(AssetId<A> id) {
        if (id.is_fixed() || !contains(id)) return {};
        return Handle<A>(provider_->strong(id.untyped()), id);
    }
    size_t len() const { return count_ + fixed_.size(); }
    bool is_empty() const { return len() == 0; }
    template <class F>
    void for_each(F&& f) const {
        for (uint32_t i = 0; i < dense_.size(); ++i)
            if (dense_[i].value) f(AssetId<A>{i, dense_[i].gen}, *dense_[i].value);
        for (const auto& [n, v] : fixed_) f(AssetId<A>::fixed(n), v);
    }
    std::vector<AssetId<A>> ids() const {
        std::vector<AssetId<A>> out;
        for_each([&](AssetId<A> id, const A&) { out.push_back(id); });
        return out;
    }

    // Upkeep, once a frame: removes the assets whose last strong handle went (Unused, then
    // Removed), and hands over the queued messages.
    void handle_drops() {
        for (UntypedAssetId u : provider_->take_dropped_for_store()) {
            AssetId<A> id = AssetId<A>::from_untyped(u);
            if (contains(id)) {
                events_.push_back({AssetEvent<A>::Unused, id});
                remove(id);
            } else {
                provider_->release(u);
            }
        }
    }
    void queue_event(AssetEvent<A> e) { events_.push_back(e); }
    std::vector<AssetEvent<A>> take_events() { return std::exchange(events_, {}); }
    const std::shared_ptr<detail::HandleProvider>& provider() const { return provider_; }

private:
    struct Slot {
        uint32_t gen = 0;
        std::optional<A> value;
    };
    std::shared_ptr<detail::HandleProvider> provider_;
    std::vector<Slot> dense_;
    std::map<uint32_t, A> fixed_;
    size_t count_ = 0;
    std::vector<AssetEvent<A>> events_;
};

}  // namespace engine

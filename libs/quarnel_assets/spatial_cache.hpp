// A cache of world art whose entries go once they have not been used near the view for a while:
// everything met during a run would otherwise stay resident. Entries used since the last scope pass
// carry no stamp; the pass stamps them with the view position and time, and drops stamped entries
// that are both out of range and at least 30 seconds old.
#pragma once

#include <cmath>
#include <functional>
#include <optional>
#include <unordered_map>
#include <utility>

#include <glm/vec3.hpp>

namespace quarnel_assets::spatial_cache {

inline constexpr float MAX_AGE_SECS = 30.0f;

struct Stamp {
    glm::vec3 position{0.0f};  // the served game's axes: x, y horizontal, z up
    float time = 0;
};

template <class K, class V, class Hash = std::hash<K>>
class SpatialCache {
public:
    // A hit clears the entry's stamp and returns a copy of its value.
    std::optional<V> fetch(const K& key) {
        auto it = map_.find(key);
        if (it == map_.end()) return std::nullopt;
        it->second.second.reset();
        return it->second.first;
    }
    void insert(K key, V value) { map_.insert_or_assign(std::move(key), Entry{std::move(value), std::nullopt}); }
    template <class F>
    V& or_insert_with(const K& key, F&& build) {
        auto it = map_.find(key);
        if (it == map_.end()) it = map_.emplace(key, Entry{std::forward<F>(build)(), std::nullopt}).first;
        it->second.second.reset();
        return it->second.first;
    }

    void scope(glm::vec3 position, float now, float radius) {
        for (auto it = map_.begin(); it != map_.end();) {
            auto& stamp = it->second.second;
            if (!stamp) {
                stamp = Stamp{position, now};
                ++it;
                continue;
            }
            const float dx = stamp->position.x - position.x, dy = stamp->position.y - position.y;
            const float d = std::sqrt(dx * dx + dy * dy);
            // Written so that a NaN distance counts as out of range and a NaN age as old.
            if (d <= radius || now - stamp->time < MAX_AGE_SECS) {
                ++it;
                continue;
            }
            it = map_.erase(it);
        }
    }

    std::size_t size() const { return map_.size(); }
    bool empty() const { return map_.empty(); }
    bool contains(const K& key) const { return map_.contains(key); }
    const std::optional<Stamp>* stamp(const K& key) const {
        auto it = map_.find(key);
        return it == map_.end() ? nullptr : &it->second.second;
    }
    void clear() { map_.clear(); }

private:
    using Entry = std::pair<V, std::optional<Stamp>>;
    std::unordered_map<K, Entry, Hash> map_;
};

}  // namespace quarnel_assets::spatial_cache

namespace quarnel_assets::world_assets {

// Changes an engine asset only when `unchanged` says the stored values differ from the caller's:
// mutable access marks an asset modified, which makes the engine prepare it again for the GPU.
template <class Store, class Id, class Unchanged, class Write>
void write_gated(Store& store, const Id& id, Unchanged&& unchanged, Write&& write) {
    if (const auto* current = store.get(id); current && unchanged(*current)) return;
    if (auto* asset = store.get_mut(id)) write(*asset);
}

}  // namespace quarnel_assets::world_assets

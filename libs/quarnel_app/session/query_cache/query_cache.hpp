// The ask-once cache of one kind of server answer: answers (positive or negative) by key, the keys
// asked and not yet answered, and a revision readers compare to notice new answers. Any number of
// readers may look a key up every frame; the server is asked once per pending period.
#pragma once

#include <cstdint>
#include <mutex>
#include <optional>
#include <unordered_map>
#include <unordered_set>
#include <utility>

#include "engine/app/app.hpp"
#include "engine/ecs/system_param.hpp"
#include "quarnel_app/session/net/apply.hpp"
#include "quarnel_app/session/net/plugin.hpp"
#include "quarnel_app/session/net/state.hpp"

namespace quarnel_app::query_cache {

template <class K, class V>
class QueryCache {
public:
    QueryCache() = default;
    QueryCache(QueryCache&& o) noexcept
        : answers_(std::move(o.answers_)), pending_(std::move(o.pending_)), revision_(o.revision_) {}
    QueryCache& operator=(QueryCache&& o) noexcept {
        answers_ = std::move(o.answers_);
        pending_ = std::move(o.pending_);
        revision_ = o.revision_;
        return *this;
    }

    // The positive answer, or nothing; on a first miss runs `ask` (after the lock is released).
    template <class Ask>
    const V* get_or_ask(const K& key, Ask&& ask) const {
        if (auto it = answers_.find(key); it != answers_.end()) return it->second ? &*it->second : nullptr;
        bool first = false;
        {
            std::lock_guard lock(mutex_);
            first = pending_.insert(key).second;
        }
        if (first) ask();
        return nullptr;
    }
    [[nodiscard]] const V* get(const K& key) const {
        auto it = answers_.find(key);
        return it != answers_.end() && it->second ? &*it->second : nullptr;
    }
    V* get_mut(const K& key) {
        auto it = answers_.find(key);
        return it != answers_.end() && it->second ? &*it->second : nullptr;
    }
    // A record, or nothing for a negative answer.
    void insert(const K& key, std::optional<V> answer) {
        pending_.erase(key);
        answers_.insert_or_assign(key, std::move(answer));
        ++revision_;
    }
    bool evict(const K& key) {
        pending_.erase(key);
        if (answers_.erase(key) == 0) return false;
        ++revision_;
        return true;
    }
    void clear_pending() { pending_.clear(); }
    // Everything, as a new cache would be; the revision moves on so readers notice.
    void clear() {
        const bool had = !answers_.empty();
        answers_.clear();
        pending_.clear();
        if (had) ++revision_;
    }

    [[nodiscard]] bool answered_negative(const K& key) const {
        auto it = answers_.find(key);
        return it != answers_.end() && !it->second;
    }
    [[nodiscard]] bool is_pending(const K& key) const {
        std::lock_guard lock(mutex_);
        return pending_.contains(key);
    }
    [[nodiscard]] uint64_t revision() const { return revision_; }
    [[nodiscard]] const std::unordered_map<K, std::optional<V>>& answers() const { return answers_; }

private:
    std::unordered_map<K, std::optional<V>> answers_;
    mutable std::unordered_set<K> pending_;
    mutable std::mutex mutex_;
    uint64_t revision_ = 0;
};

// An owner resource of query caches.
template <class T>
concept AskOnce = requires(T& t) { t.clear_pending(); };

// Forgets the outstanding asks of T once per frame in which a world login completed.
template <AskOnce T>
void release_on_enter(engine::MessageReader<net::EnteredWorldMessage> entered, engine::ResMut<T> owner) {
    if (entered.is_empty()) return;
    entered.mark_all_read();
    owner->clear_pending();
}

template <AskOnce T>
void register_owner(engine::App& app, std::string name) {
    app.add_message<net::EnteredWorldMessage>();
    app.add_systems(engine::Update, engine::system<&release_on_enter<T>>(std::move(name))
                                        .in_set(net::NetStage)
                                        .after(net::NetChain));
}

}  // namespace quarnel_app::query_cache

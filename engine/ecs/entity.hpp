// Entity ids (index plus generation) and the allocator that recycles indices.
#pragma once

#include <compare>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

namespace engine {

struct Entity {
    uint32_t index = ~0u, gen = 0;
    static const Entity PLACEHOLDER;
    auto operator<=>(const Entity&) const = default;
    uint64_t bits() const { return (uint64_t(gen) << 32) | index; }
};
inline constexpr Entity Entity::PLACEHOLDER{};

// Hands out indices, recycling freed ones with a bumped generation so stale ids stop matching. Each
// index keeps one word: its generation in the low 30 bits and its state (dead, live, reserved) in
// the top two, so a liveness test is one load and one compare.
class Entities {
public:
    // Generations stay below this; an index whose generation would reach it is retired.
    static constexpr uint32_t kGenLimit = 1u << 30;

    Entity alloc();
    // An id handed out now that becomes alive only when materialized (commands spawn this way, so
    // queries do not see an entity before its components arrive).
    Entity reserve();
    bool materialize(Entity e);
    bool free(Entity e);
    // (A generation at or above the limit was never handed out and matches nothing.)
    bool alive(Entity e) const {
        return e.index < words_.size() && e.gen < kGenLimit && words_[e.index] == (e.gen | kLive);
    }
    // Handed out by reserve() and not yet materialized.
    bool reserved(Entity e) const {
        return e.index < words_.size() && e.gen < kGenLimit && words_[e.index] == (e.gen | kReserved);
    }
    bool alive_index(uint32_t index) const { return index < words_.size() && (words_[index] & kState) == kLive; }
    Entity at(uint32_t index) const { return {index, words_[index] & kGenMask}; }
    uint32_t capacity() const { return uint32_t(words_.size()); }
    size_t count() const { return count_; }

private:
    static constexpr uint32_t kGenMask = kGenLimit - 1, kState = ~kGenMask;
    static constexpr uint32_t kDead = 0, kLive = 1u << 30, kReserved = 2u << 30;
    uint32_t take_index(uint32_t state) {
        if (!free_.empty()) {
            uint32_t index = free_.back();
            free_.pop_back();
            words_[index] |= state;
            return index;
        }
        words_.push_back(state);
        return uint32_t(words_.size() - 1);
    }
    std::vector<uint32_t> words_;
    std::vector<uint32_t> free_;
    size_t count_ = 0;
};

inline Entity Entities::alloc() {
    ++count_;
    uint32_t index = take_index(kLive);
    return {index, words_[index] & kGenMask};
}

inline Entity Entities::reserve() {
    uint32_t index = take_index(kReserved);
    return {index, words_[index] & kGenMask};
}

inline bool Entities::free(Entity e) {
    if (!alive(e)) return false;
    // An index whose generation would reach the limit is retired: a recycled id must never equal a
    // stale one.
    uint32_t gen = e.gen + 1;
    words_[e.index] = gen < kGenLimit ? gen : kGenMask | kDead;
    if (gen < kGenLimit) free_.push_back(e.index);
    --count_;
    return true;
}

}  // namespace engine

template <>
struct std::hash<engine::Entity> {
    size_t operator()(const engine::Entity& e) const noexcept { return std::hash<uint64_t>{}(e.bits()); }
};

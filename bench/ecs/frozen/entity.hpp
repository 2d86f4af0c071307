// Entity ids (index plus generation) and the allocator that recycles indices.
#pragma once

#include <compare>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

namespace engine::frozen {

struct Entity {
    uint32_t index = ~0u, gen = 0;
    static const Entity PLACEHOLDER;
    auto operator<=>(const Entity&) const = default;
    uint64_t bits() const { return (uint64_t(gen) << 32) | index; }
};
inline constexpr Entity Entity::PLACEHOLDER{};

// Hands out indices, recycling freed ones with a bumped generation so stale ids stop matching.
class Entities {
public:
    Entity alloc();
    // An id handed out now that becomes alive only when materialized (commands spawn this way, so
    // queries do not see an entity before its components arrive).
    Entity reserve();
    bool materialize(Entity e);
    bool free(Entity e);
    bool alive(Entity e) const {
        return e.index < gens_.size() && gens_[e.index] == e.gen && live_[e.index] == kLive;
    }
    bool alive_index(uint32_t index) const { return index < live_.size() && live_[index] == kLive; }
    Entity at(uint32_t index) const { return {index, gens_[index]}; }
    uint32_t capacity() const { return uint32_t(gens_.size()); }
    size_t count() const { return count_; }

private:
    static constexpr uint8_t kDead = 0, kLive = 1, kReserved = 2;
    uint32_t take_index(uint8_t state);
    std::vector<uint32_t> gens_;
    std::vector<uint8_t> live_;
    std::vector<uint32_t> free_;
    size_t count_ = 0;
};

}  // namespace engine::frozen

template <>
struct std::hash<engine::frozen::Entity> {
    size_t operator()(const engine::frozen::Entity& e) const noexcept { return std::hash<uint64_t>{}(e.bits()); }
};

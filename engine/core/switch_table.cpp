#include "engine/core/switch_table.hpp"

#include <algorithm>
#include <array>
#include <atomic>
#include <cstddef>
#include <exception>

namespace engine::switch_table {
namespace {

// Filled while the files are initialised, one slot per table: more tables than slots is a
// programming error that the first enrol past the end reports by stopping.
constinit std::array<std::span<const env::Switch>, 16> g_tables{};
constinit std::atomic<std::size_t> g_enrolled{0};

}  // namespace

const env::Switch* find(std::span<const env::Switch> table, std::string_view name) noexcept {
    const auto it = std::ranges::lower_bound(table, name, {}, &env::Switch::name);
    return it != table.end() && it->name() == name ? &*it : nullptr;
}

bool enrol(std::span<const env::Switch> table) noexcept {
    const std::size_t slot = g_enrolled.load(std::memory_order_relaxed);
    if (slot == g_tables.size()) std::terminate();
    g_tables[slot] = table;
    g_enrolled.store(slot + 1, std::memory_order_release);
    return true;
}

const env::Switch* find_enrolled(std::string_view name) noexcept {
    const std::size_t n = g_enrolled.load(std::memory_order_acquire);
    for (std::size_t i = 0; i < n; ++i)
        if (const env::Switch* s = find(g_tables[i], name)) return s;
    return nullptr;
}

std::vector<env::Switch> join(std::initializer_list<std::span<const env::Switch>> tables) {
    std::vector<env::Switch> out;
    for (const auto table : tables) out.insert(out.end(), table.begin(), table.end());
    std::ranges::stable_sort(out, {}, &env::Switch::name);
    return out;
}

}  // namespace engine::switch_table

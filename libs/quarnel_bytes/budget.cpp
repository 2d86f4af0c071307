#include "quarnel_bytes/budget.hpp"

#include <functional>
#include <string_view>

namespace quarnel_bytes {

namespace {

thread_local LoadBudget* t_open = nullptr;

// Content, not place: the same stored file read under two names gives the same bytes.
uint64_t fingerprint(std::span<const uint8_t> bytes) {
    const std::string_view text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    return uint64_t(std::hash<std::string_view>{}(text)) ^ (uint64_t(bytes.size()) * 0x9E3779B97F4A7C15ull);
}

}  // namespace

LoadBudget::LoadBudget(uint64_t units_per_byte) : units_per_byte_(units_per_byte), outer_(t_open) { t_open = this; }

LoadBudget::~LoadBudget() { t_open = outer_; }

LoadBudget* LoadBudget::current() { return t_open; }

bool LoadBudget::add_input(std::span<const uint8_t> bytes) {
    if (!seen_.insert(fingerprint(bytes)).second) return false;
    input_bytes_ += bytes.size();
    // Units already spent do not come back: what is left grows, a spent flag stays.
    left_ += units_per_byte_ * bytes.size();
    return true;
}

}  // namespace quarnel_bytes

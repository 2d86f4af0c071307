/*
 * Gates each tutorial by its bit, so a repeated trigger queues nothing. Showing or scheduling sets
 * the bit in `shown`, while flagging works on both banks and leaves a server request. An absent
 * bank, or a bit past its end, makes these calls do nothing. The queues `due` and `outbox` only
 * grow here; the callers empty them.
 */
#include "quarnel_app/interface/tutorial/tutorials.hpp"

#include <algorithm>
#include <chrono>

namespace quarnel_app::tutorial {

namespace {

// Whether the bank is there and long enough to hold bit n.
bool holds(const std::optional<std::vector<uint8_t>>& bank, uint32_t n) { return bank && n / 8 < bank->size(); }

// The caller must check holds() first. Bit 41 lands in byte 5 with mask 0x02.
void set_bit(std::vector<uint8_t>& bank, uint32_t n) { bank[n / 8] |= uint8_t(1u << (n % 8)); }

void fill(std::optional<std::vector<uint8_t>>& bank, uint8_t byte) {
    if (bank) std::ranges::fill(*bank, byte);
}

}  // namespace

bool bank_bit(const std::optional<std::vector<uint8_t>>& bank, uint32_t n) {
    return holds(bank, n) && ((*bank)[n / 8] >> (n % 8) & 1u) != 0;
}

void Tutorials::apply_flags(const std::vector<uint8_t>& bytes) {
    shown = bytes;
    flagged = bytes;
}

void Tutorials::show_at_once(uint32_t n) {
    if (!holds(shown, n) || bank_bit(shown, n)) return;
    set_bit(*shown, n);
    due.push_back(n + 1);
}

void Tutorials::flag(uint32_t n) {
    if (!holds(flagged, n) || bank_bit(flagged, n)) return;
    std::erase_if(scheduled, [n](const Scheduled& s) { return s.tutorial == n; });
    set_bit(*flagged, n);
    if (holds(shown, n)) set_bit(*shown, n);
    outbox.push_back({ServerRequest::Kind::Flag, n});
}

void Tutorials::schedule(uint32_t n, uint32_t delay_ms, engine::Duration now) {
    if (!holds(shown, n) || bank_bit(shown, n)) return;
    // Set when scheduling, not when firing, so a second trigger during the wait is dropped.
    set_bit(*shown, n);
    if (delay_ms > 0) scheduled.push_back({n, now + std::chrono::milliseconds(delay_ms)});
    else due.push_back(n + 1);
}

void Tutorials::release_due(engine::Duration now) {
    std::vector<Scheduled> later;
    // The bank is not consulted here, so flag() and clear_all() have to remove pending entries
    // themselves.
    for (const Scheduled& s : scheduled) {
        if (s.due <= now) due.push_back(s.tutorial + 1);
        else later.push_back(s);
    }
    scheduled = std::move(later);
}

void Tutorials::clear_all() {
    scheduled.clear();
    fill(shown, 0xFF);
    fill(flagged, 0xFF);
    outbox.push_back({ServerRequest::Kind::Clear, 0});
}

void Tutorials::reset_all() {
    fill(shown, 0x00);
    fill(flagged, 0x00);
    outbox.push_back({ServerRequest::Kind::Reset, 0});
}

}  // namespace quarnel_app::tutorial

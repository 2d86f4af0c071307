#include "engine/core/channel.hpp"

namespace engine {

std::optional<std::size_t> Select::try_ready() {
    const std::size_t n = cores_.size();
    for (std::size_t k = 0; k < n; ++k) {
        const std::size_t i = (next_ + k) % n;
        if (cores_[i]->recv_ready()) {
            next_ = (i + 1) % n;
            return i;
        }
    }
    return std::nullopt;
}

std::optional<std::size_t> Select::ready() { return wait(std::nullopt); }

std::optional<std::size_t> Select::ready_deadline(Clock::time_point deadline) { return wait(deadline); }

std::optional<std::size_t> Select::wait(std::optional<Clock::time_point> deadline) {
    if (cores_.empty()) return std::nullopt;
    if (auto i = try_ready()) return i;
    // Register before the next look, so that a send between that look and the wait still wakes us.
    auto waiter = std::make_shared<detail::SelectWaiter>();
    for (auto& c : cores_) c->add_waiter(waiter);
    std::optional<std::size_t> found;
    for (;;) {
        found = try_ready();
        if (found) break;
        std::unique_lock lock(waiter->mutex);
        if (deadline) {
            if (!waiter->cv.wait_until(lock, *deadline, [&] { return waiter->woken; })) {
                lock.unlock();
                found = try_ready();  // a last look: readiness may have come with the deadline
                break;
            }
        } else {
            waiter->cv.wait(lock, [&] { return waiter->woken; });
        }
        waiter->woken = false;
    }
    for (auto& c : cores_) c->remove_waiter(waiter.get());
    return found;
}

}  // namespace engine

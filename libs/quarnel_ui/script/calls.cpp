// The order rules of the script-call queue.
#include "quarnel_ui/script/calls.hpp"

#include <iterator>

namespace quarnel_ui::script::calls {

std::vector<ScriptCall> ScriptCallQueue::take() noexcept { return std::exchange(calls_, {}); }

void ScriptCallQueue::requeue(std::vector<ScriptCall> calls) {
    if (calls.empty()) return;
    // If A and B come back while C was queued in the meantime, the queue becomes A, B, C, so older
    // requests still go first.
    calls.insert(calls.end(), std::make_move_iterator(calls_.begin()), std::make_move_iterator(calls_.end()));
    calls_ = std::move(calls);
}

}  // namespace quarnel_ui::script::calls

// Selective takes from the script-call queue: the game side drains the requests of one kind at a
// time (all casts, all pet orders, ...), and every other request keeps its place in the queue.
#pragma once

#include <optional>
#include <type_traits>
#include <utility>
#include <vector>

#include "quarnel_ui/script.hpp"
#include "quarnel_ui/script/calls.hpp"
#include "quarnel_ui/script/model.hpp"

namespace quarnel_ui::script::calls {

// One order-keeping pass over the queue: every call for which `select` yields a payload is
// removed and its payload appended to the result; the kept calls close up in their order.
template <class Selector>
auto take_where(std::vector<ScriptCall>& queue, Selector&& select) {
    using Payload = typename std::invoke_result_t<Selector&, ScriptCall&>::value_type;
    std::vector<Payload> taken;
    size_t write = 0;
    for (size_t read = 0; read < queue.size(); ++read) {
        if (auto payload = select(queue[read])) {
            taken.push_back(std::move(*payload));
        } else {
            if (write != read) queue[write] = std::move(queue[read]);
            ++write;
        }
    }
    queue.erase(queue.begin() + std::ptrdiff_t(write), queue.end());
    return taken;
}

}  // namespace quarnel_ui::script::calls

namespace quarnel_ui::script {

template <class Selector>
auto UiScript::take_calls_where(Selector&& select) {
    auto model = model_mut();
    return calls::take_where(model->script_calls.items(), select);
}

}  // namespace quarnel_ui::script

// Every message of one kind written since the last take, for tests that read what systems wrote.
#pragma once

#include <vector>

#include "engine/ecs/messages.hpp"
#include "engine/ecs/world.hpp"

namespace app_test {

template <class M>
struct Recording {
    engine::MessageCursor cursor;
    std::vector<M> take(engine::World& w) {
        std::vector<M> out;
        for (const M* m : w.res<engine::Messages<M>>()->read(cursor)) out.push_back(*m);
        return out;
    }
};

}  // namespace app_test

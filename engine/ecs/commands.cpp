/*
 * Queues entity edits and system runs that report failure only when the queue is applied, since
 * the caller has moved on by then.
 */
#include "engine/ecs/commands.hpp"

#include <fmt/format.h>

namespace engine {

std::string EntityCommands::gone_text(std::string_view what, std::string_view component, Entity e) {
    return fmt::format("could not {} `{}` on entity {}v{}: it does not exist", what, component, e.index, e.gen);
}

EntityCommands& EntityCommands::despawn() {
    command_detail::batch<command_detail::DespawnBatch>(*q_).ids.push_back(e_);
    return *this;
}

void command_detail::DespawnBatch::operator()(World& w) {
    // Ids go in queue order; one queued twice despawns first, then warns.
    for (Entity e : ids)
        if (!w.despawn(e)) w.warn(fmt::format("could not despawn entity {}v{}: it does not exist", e.index, e.gen));
}

EntityCommands& EntityCommands::queue(std::function<void(World&, Entity)> f) {
    // Captures the id by value, not this; f runs even if the entity is gone by then.
    q_->push([e = e_, f = std::move(f)](World& w) { f(w, e); });
    return *this;
}

void Commands::run_system(SystemId id) {
    q_->push([id](World& w) {
        if (auto r = w.run_system(id); !r)
            w.report_error(ErrorContext::Kind::Command, "run_system", Error(r.error().message));
    });
}

}  // namespace engine

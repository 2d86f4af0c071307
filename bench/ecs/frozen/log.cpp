/*
 * Forwards ECS warnings and errors to the engine log under one shared category, differing only in
 * level.
 */
#include "bench/ecs/frozen/log.hpp"

#include "engine/core/log.hpp"

namespace engine::frozen::ecs_log {

void warn(const std::string& text) { engine::log::write(engine::log::Level::Warn, "engine::ecs", text); }
void error(const std::string& text) { engine::log::write(engine::log::Level::Error, "engine::ecs", text); }

}  // namespace engine::frozen::ecs_log

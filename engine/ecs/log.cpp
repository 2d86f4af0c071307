/*
 * Prints each message to stderr as one line, such as "WARN ecs: text".
 */
#include "engine/ecs/log.hpp"

#include <cstdio>

#include <fmt/format.h>

namespace engine::ecs_log {

void warn(const std::string& text) { fmt::print(stderr, "WARN ecs: {}\n", text); }
void error(const std::string& text) { fmt::print(stderr, "ERROR ecs: {}\n", text); }

}  // namespace engine::ecs_log

// Where the ECS writes its warnings (failed entity commands and the like).
#pragma once

#include <string>

namespace engine::frozen::ecs_log {

void warn(const std::string& text);
void error(const std::string& text);

}  // namespace engine::frozen::ecs_log

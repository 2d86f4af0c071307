#include "quarnel_world/build_id.hpp"

#include <fmt/format.h>

#include "engine/core/log.hpp"

namespace quarnel_world::build_id {

std::string BuildId::summary() const {
    std::string s = fmt::format("{} {} ({}, {})", profile, version, short_commit, build_date);
    if (extended) s += " \u00b7 extended";
    return s;
}

void banner(const BuildId& id) { engine::log::info("{}", id.summary()); }

}  // namespace quarnel_world::build_id

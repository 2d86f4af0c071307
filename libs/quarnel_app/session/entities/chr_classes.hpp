// The class table, read once at start-up. Pet book tabs, relic slots and talent spell modifiers
// read it; without it they fall back to what the warning below names.
#pragma once

#include <string>

#include "engine/app/plugin.hpp"
#include "engine/ecs/fwd.hpp"
#include "quarnel_formats/class_tables.hpp"

namespace quarnel_app::entities::chr_classes {

// Absent when ChrClasses.dbc could not be read.
struct ChrClassTable {
    quarnel_formats::chr_classes::ChrClasses table;
};

void load_chr_classes(engine::World& world);

struct ChrClassesPlugin final : engine::Plugin {
    std::string name() const override { return "quarnel_app::entities::chr_classes::ChrClassesPlugin"; }
    void build(engine::App& app) override;
};

}  // namespace quarnel_app::entities::chr_classes

// The lists of installers that fill the object system, in their order. Each method module adds
// one line to the list it belongs to in modules.cpp and nothing else.
#pragma once

#include <span>
#include <string_view>

#include "quarnel_ui/script/step.hpp"

struct lua_State;

namespace quarnel_ui::script::object::modules {

// Adds a module's methods to the frame method table at stack index `methods` (an absolute index;
// the installer may push and pop above it but must leave the stack as it found it).
struct MethodInstaller {
    std::string_view name;
    Step (*install)(lua_State* L, int methods);
};

// An install step of its own (it finds what it needs in the registry).
struct SystemStep {
    std::string_view name;
    Step (*install)(lua_State* L);
};

// Run before the frame method table is built (the registry of shared frame-and-region methods).
std::span<const SystemStep> before_frame_methods();
// Fill the frame method table, in order: frame state, sizes and anchors, events, handlers and
// created regions, moving and sizing, top-level.
std::span<const MethodInstaller> frame_method_installers();
// Run after the frame method table is stored: the region methods, the widget kinds' tables the
// object system installs itself, and last the methods shared by frames and regions.
std::span<const SystemStep> after_frame_methods();

}  // namespace quarnel_ui::script::object::modules

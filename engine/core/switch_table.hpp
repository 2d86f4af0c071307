// What every table of environment switches shares. The engine and each library that reads
// switches of its own keep a table in the same shape, side by side with their readers:
//   switches.inc      one line per switch, sorted by name:
//                       QUARNEL_SWITCH(constant, "NAME", "while unset", "what it does")
//   switch_names.inc  the constants' names, same order: QUARNEL_SWITCH_NAME(constant)
//   switches.hpp      declares the constants, all() and find() in the table's namespace through
//                     switch_declarations.inc
//   switches.cpp      defines them through switch_definitions.inc, the only file that includes
//                     switches.inc, so editing a help text recompiles that file alone
// A switch lives in the table of the lowest library that reads it; the readers above include that
// library's header. The program joins every table for the console and the README check.
#pragma once

#include <initializer_list>
#include <span>
#include <string_view>
#include <vector>

#include "engine/core/env.hpp"

namespace engine::switch_table {

// The entry of that name in a table sorted by name, or null.
[[nodiscard]] const env::Switch* find(std::span<const env::Switch> table, std::string_view name) noexcept;

// Lets env::declared see a table's names; each table enrols itself while its file is initialised.
// Returns true, so that a namespace-scope constant can hold the call.
bool enrol(std::span<const env::Switch> table) noexcept;

// The entry of that name in any enrolled table, or null.
[[nodiscard]] const env::Switch* find_enrolled(std::string_view name) noexcept;

// The tables as one list sorted by name (bytewise); a name declared by two tables appears twice,
// next to each other, in the order of the tables given.
[[nodiscard]] std::vector<env::Switch> join(std::initializer_list<std::span<const env::Switch>> tables);

}  // namespace engine::switch_table

// The registry tables that every frame and region creation reaches. Each is stored under its
// registry name and, beside it, under a private light-userdata key: a pointer key hashes in a few
// instructions, where a name is hashed and looked up in the string table on every read. Every write
// of one of these tables goes through `store_hot_table`, so both keys always hold the same table.
#pragma once

#include <cstdint>

#include "quarnel_ui/script/step.hpp"

struct lua_State;

namespace quarnel_ui::script::object {

enum class HotTable : uint8_t { Wrappers, FrameMetaByKind, RegionMeta, TextureMeta, FontStringMeta, TitleMeta };

// The table's registry name.
const char* hot_table_key(HotTable table);

// Pops the value on top and stores it under the table's registry name and its private key.
void store_hot_table(lua_State* L, HotTable table);

// Pushes the table. A state where nothing was stored through `store_hot_table` is read through the
// registry name; a value there that is not a table is push_registry_table's error.
Step push_hot_table(lua_State* L, HotTable table);

}  // namespace quarnel_ui::script::object

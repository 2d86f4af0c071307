// Baking: which dirty cells are re-baked each frame (quiet periods), the stable order of a cell's
// items, and the merged mesh and draw record of one cell.
#pragma once

#include <span>

#include "quarnel_world/static_gx/store.hpp"

namespace quarnel_world::static_gx {

inline constexpr uint32_t WORD_WRAP_X = 1u << 16;
inline constexpr uint32_t WORD_WRAP_Y = 1u << 17;
inline constexpr uint32_t WORD_UNLIT = 1u << 18;
inline constexpr uint32_t WORD_FOG_OFF = 1u << 19;
inline constexpr uint32_t WORD_SHADE_LIT = 1u << 20;
inline constexpr uint32_t WORD_TEXTURED = 1u << 21;
inline constexpr uint32_t WORD_WMO = 1u << 22;
inline constexpr uint32_t WORD_INTERIOR = 1u << 23;
inline constexpr uint32_t WORD_CLASS_INT = 1u << 24;
inline constexpr uint32_t WORD_CLASS_TRANS = 1u << 25;
inline constexpr uint32_t WORD_WINDOW = 1u << 26;
inline constexpr uint32_t WORD_HAS_VC = 1u << 27;
inline constexpr uint32_t WORD_MATTE = 1u << 28;

inline constexpr uint32_t kQuietFirst = 15;
inline constexpr uint32_t kQuietDrawn = 120;
inline constexpr uint32_t kDirtyCap = 600;

enum class CellKind : uint8_t { Grid, Wmo, Prop };

// The flag word of item `index`.
uint32_t item_word(const GxItem& item, uint32_t index);
// Sorts a cell's items stably by pipeline byte, texture and (WMO, prop cells) group key.
void sort_items(std::vector<GxItem>& items, CellKind kind);
// Bakes the items, already sorted, in their order into `out`.
void bake_cell(GxCellDraw& out, std::span<const GxItem> items);
// One frame of the bake: advance the frame, write the census line when due, bake the cells whose
// quiet period has passed and keep the published draws in step.
void flush_static_gx(StaticGx& gx);

}  // namespace quarnel_world::static_gx

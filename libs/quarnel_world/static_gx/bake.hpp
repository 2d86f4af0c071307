// Baking: which dirty cells are re-baked each frame (quiet periods), the stable order of a cell's
// items, and the merged mesh and draw record of one cell.
#pragma once

#include <span>

#include "engine/render/mesh.hpp"
#include "quarnel_world/static_gx/store.hpp"

namespace engine {
template <class A>
class Assets;
}

namespace quarnel_world::static_gx {

// The two attributes of the baked mesh beyond the engine's own, at the shader locations between
// UV and colour, so that the mesh's interleaved layout is the one the pipelines declare.
inline constexpr engine::MeshAttr GX_WORD{988101, engine::gpu::VertexAttr::U32, "Gx_Word", 3};
inline constexpr engine::MeshAttr GX_ANCHOR{988102, engine::gpu::VertexAttr::F32x3, "Gx_Anchor", 4};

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

// The merged mesh of one cell as the bake builds it, one entry per vertex in each attribute list.
// It lives only until the bake hands it to the mesh store.
struct GxBakedMesh {
    std::vector<glm::vec3> positions;  // relative to the cell's origin
    std::vector<glm::vec3> normals;
    std::vector<glm::vec2> uvs;
    std::vector<glm::vec4> colors;
    std::vector<uint32_t> words;
    // The item's translation, relative to the origin like the position: the shader adds the cell's
    // origin back before choosing point lights.
    std::vector<glm::vec3> anchors;
    std::vector<uint32_t> indices;
};

// The flag word of item `index`.
uint32_t item_word(const GxItem& item, uint32_t index);
// Sorts a cell's items stably by pipeline byte, texture and (WMO, prop cells) group key.
void sort_items(std::vector<GxItem>& items, CellKind kind);
// Bakes the items, already sorted, in their order into `out` and returns the cell's mesh data
// (`out.mesh` is left empty).
GxBakedMesh bake_cell(GxCellDraw& out, std::span<const GxItem> items);
// The mesh asset of a bake: for the render world only, so the main world gives its data up at the
// first extraction.
engine::Mesh render_mesh(GxBakedMesh&& baked);
// One frame of the bake: advance the frame, write the census line when due, bake the cells whose
// quiet period has passed and keep the published draws in step. Each new bake's mesh goes into
// `meshes`; without a mesh store (no render world) the records carry no mesh.
void flush_static_gx(StaticGx& gx, engine::Assets<engine::Mesh>* meshes);

}  // namespace quarnel_world::static_gx

// The one skinning palette every animated skinned model draws from: 2047 rig slots and 131,072
// bones of three four-float rows, with per-slot first bones and origins. Rows are stored relative
// to their slot's origin (normally the host's world translation), so no single-precision product
// mixes a rotation with a far world position. The arrays are shared with the render world's copy
// and only written through copy-on-write.
//
// Publication and upload: the frame's rows and dirty blocks go to RigPaletteExtract, which the
// render world copies when it changed; the upload writes what changed into the shared light
// buffer's tail and into every extra scene's buffer.
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <expected>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include <glm/glm.hpp>

#include "engine/anim/graph.hpp"
#include "engine/app/plugin.hpp"
#include "engine/assets/handle.hpp"
#include "engine/ecs/commands.hpp"
#include "engine/ecs/entity.hpp"
#include "engine/scene/transform.hpp"
#include "quarnel_assets/model/skeleton.hpp"

namespace quarnel_world::rig_palette {

inline constexpr size_t kSlots = 2048;  // slot 0 is never handed out
inline constexpr uint32_t kBones = 0x20000;
inline constexpr size_t kRows = 3 * size_t(kBones);

// Byte offsets in the shared light buffer (and in every extra scene's buffer of the same layout).
inline constexpr size_t kRigTableOffset = 926'032;
inline constexpr size_t kRigTintOffset = 934'224;
inline constexpr size_t kRigOriginOffset = 942'416;
inline constexpr size_t kMatAnimOffset = 975'184;
inline constexpr size_t kWaterClipOffset = 1'007'952;
inline constexpr size_t kPaletteOffset = 1'024'336;
inline constexpr size_t kLightBufferSize = 7'315'792;
static_assert(kPaletteOffset + kRows * 16 == kLightBufferSize, "the palette ends the buffer");

using Row = glm::vec4;

// The slot-table word the shader reads: the first bone in bits 0-16 and the bone count (capped at
// 32767) in bits 17-31, so that skinning can clamp a vertex's joint index to its own rig and never
// read another rig's bones or past the palette. A free slot's word is 0: count 0 clamps every
// joint to the slot's first row, which holds zeros.
inline uint32_t slot_word(uint32_t base, uint32_t bones) {
    return (base & 0x1FFFFu) | (std::min<uint32_t>(bones, 0x7FFFu) << 17);
}
// The bone whose rows a vertex of the slot reads for `joint` (as the shader computes it).
inline uint32_t skin_bone(uint32_t word, uint32_t joint) {
    const uint32_t base = word & 0x1FFFFu, count = word >> 17;
    return base + std::min(joint, count == 0 ? 0u : count - 1u);
}
// The shared light buffer as the model shader declares it (std430): the lighting rows before the
// tail are opaque here; the tail's members sit at the byte offsets above.
inline constexpr const char* kGameLightTailGlsl = R"(layout(std430, binding = 6) readonly buffer GameLight {
    uint lighting[231508];
    uint rig_table[2048];
    uint rig_tint[2048];
    vec4 rig_origin[2048];
    vec4 matanim[2048];
    vec2 water_clip[2048];
    vec4 palettes[];
} game_light;
)";
static_assert(kRigTableOffset == 231508 * 4 && kRigTintOffset == kRigTableOffset + 2048 * 4 &&
                  kRigOriginOffset == kRigTintOffset + 2048 * 4 && kMatAnimOffset == kRigOriginOffset + 2048 * 16 &&
                  kWaterClipOffset == kMatAnimOffset + 2048 * 16 && kPaletteOffset == kWaterClipOffset + 2048 * 8,
              "the tail's members follow each other");
// The same in GLSL, for the model shader's skinning (rig_table holds slot words).
inline constexpr const char* kSkinBoneGlsl = R"(uint rig_skin_bone(uint word, uint joint) {
    uint count = word >> 17u;
    return (word & 0x1FFFFu) + min(joint, count == 0u ? 0u : count - 1u);
}
)";

struct DirtyBlock {
    uint32_t base = 0, count = 0;
    bool mirrored = false;
    bool operator==(const DirtyBlock&) const = default;
};

struct RigPalettes {
    std::array<uint32_t, kSlots> bones{};  // 0: the slot is free
    std::vector<uint16_t> free_slots;      // reused last in, first out
    std::vector<std::pair<uint32_t, uint32_t>> free_ranges{{0, kBones}};  // ascending, never touching
    std::array<uint8_t, kSlots> mirrored{};
    std::vector<DirtyBlock> dirty;
    std::shared_ptr<std::vector<Row>> rows = std::make_shared<std::vector<Row>>(kRows, Row(0.0f));
    std::shared_ptr<std::vector<uint32_t>> slot_base = std::make_shared<std::vector<uint32_t>>(kSlots, 0u);
    std::shared_ptr<std::vector<Row>> origins = std::make_shared<std::vector<Row>>(kSlots, Row(0.0f));
    std::shared_ptr<std::vector<Row>> spare_rows;
    uint64_t origin_version = 0;
    uint64_t mirror_origin_version = 0;
    uint64_t next_slot = 1;
    uint64_t slot_version = 0;
    uint64_t peak_slots = 0;
    uint32_t peak_bones = 0;
    uint32_t live_bones = 0;
    uint32_t denied = 0;
    uint32_t copies = 0;
    float copy_micros = 0;
    uint32_t rows_written = 0;
    bool warned = false;

    uint64_t live_slots() const { return next_slot - 1 - free_slots.size(); }
    // Slots still to be had: the free stack plus the never-used ones.
    uint64_t available_slots() const { return free_slots.size() + (kSlots - next_slot); }
    // Every bone at or above this one is free.
    uint32_t high_water() const;
    // The rows, writable: copied first (only below the high-water bone) while the render world
    // still holds them, into the array the last copy left behind when it is free.
    std::vector<Row>& rows_make_mut();

    // Gives the slot and its block back (nothing for slot 0, a free slot or one past the table).
    void free(uint16_t slot);
    void set_origin(uint16_t slot, glm::vec3 origin);
    // Bone i = worlds[i] · inverse_bind[i] (the bind matrix taken as affine), for as many bones as
    // the skin, the worlds and the bind poses all have.
    void write_rig_worlds(const struct RigSkin& skin, std::span<const glm::mat4> worlds,
                          std::span<const glm::mat4> inverse_bind, glm::vec3 origin);
    // Every bone of the slot gets the one matrix; nothing is written when it would change nothing.
    void write_rider(uint16_t slot, const glm::mat4& m, glm::vec3 origin);
    void write_bone(uint32_t bone, const glm::mat4& m);

    std::optional<std::vector<glm::mat4>> world_palette(uint16_t slot, size_t at_most) const;
    std::optional<std::vector<glm::mat4>> rig_rows(uint16_t slot, size_t at_most) const;
    std::optional<std::pair<glm::vec3, glm::vec3>> row_placement(uint16_t slot, uint32_t bone) const;
    std::optional<std::pair<glm::vec3, glm::vec3>> rider_placement(uint16_t slot) const { return row_placement(slot, 0); }
    size_t computed_rigs() const;

private:
    std::optional<std::vector<glm::mat4>> rows_at(uint16_t slot, size_t at_most, bool add_origin) const;
};

// Why a rig got no slot. A rig of no bones is no rig at all: nothing is counted or logged (the one
// exhaustion warning would report a palette that is not full and be spent before a real exhaustion
// comes), and its entity must not be marked starved (it would be rebuilt every frame for nothing).
enum class RigRefusal { NoBones, Exhausted };

struct RigSkin {
    std::vector<engine::Entity> joints;  // joint entities in joint order; empty for a pose rig
    engine::Handle<engine::SkinnedMeshInverseBindposes> inverse_bindposes;
    uint32_t base = 0;
    uint32_t bones = 0;
    uint16_t slot = 0;

    // First fit over the free blocks, the slot from the free stack or a fresh one.
    static std::expected<RigSkin, RigRefusal> allocate_inner(RigPalettes& pal, uint32_t bones,
                                                             std::vector<engine::Entity> joints,
                                                             engine::Handle<engine::SkinnedMeshInverseBindposes> ibp);
    static std::expected<RigSkin, RigRefusal> allocate(RigPalettes& pal, std::vector<engine::Entity> joints,
                                                       engine::Handle<engine::SkinnedMeshInverseBindposes> ibp) {
        const auto n = uint32_t(joints.size());
        return allocate_inner(pal, n, std::move(joints), std::move(ibp));
    }
    static std::expected<RigSkin, RigRefusal> allocate_bones(RigPalettes& pal, uint32_t bones,
                                                             engine::Handle<engine::SkinnedMeshInverseBindposes> ibp) {
        return allocate_inner(pal, bones, {}, std::move(ibp));
    }
};

struct RigJoint {
    engine::Entity owner;
};
struct RigPart {
    engine::Entity owner;
};
struct RigStarved {};

// Other per-slot tables (instance tints, water clips) clear their row of a slot when it is freed.
struct RigSlotListeners {
    std::vector<std::function<void(engine::World&, uint16_t slot)>> on_free;
};

// Rebasing is on unless QUARNEL_NO_RIG_REBASE is set to text (read once).
bool rebase_enabled();
glm::vec3 rebase_origin(glm::vec3 v);
glm::mat4 rebase_global(const glm::mat4& global, glm::vec3 origin);
// QUARNEL_RIG_COST set (read once).
bool rig_cost_enabled();

// One entity per joint (rest translation, inherited visibility, RigJoint), each a child of its
// parent joint's entity or of `parent`.
std::vector<engine::Entity> spawn_joints(engine::Commands& cmds, engine::Entity parent, engine::Entity owner,
                                         std::span<const quarnel_assets::model::ModelJoint> joints);

// The removal hook of RigSkin: frees the slot (rows zeroed and sent), its origin and the rows of the
// other per-slot tables.
void install_free_rig_skin(engine::World& w);

// --- publication and upload ---

struct RigPaletteExtract {
    std::shared_ptr<const std::vector<Row>> rows;
    std::shared_ptr<const std::vector<uint32_t>> slot_base;
    std::shared_ptr<const std::vector<uint32_t>> slot_words;  // what the GPU table holds (slot_word)
    std::shared_ptr<const std::vector<Row>> origins;
    std::shared_ptr<const std::vector<DirtyBlock>> dirty;
    uint32_t high_water = 0;  // bones at or above are free: what a newly added mirror needs
    uint64_t slot_version = ~uint64_t(0), origin_version = ~uint64_t(0), mirror_origin_version = ~uint64_t(0);
};

// Buffer writes into one GPU buffer laid out like the shared light buffer.
struct PaletteBuffer {
    virtual ~PaletteBuffer() = default;
    virtual void write(size_t offset, std::span<const std::byte> bytes) = 0;
};

// The extra scenes' buffers by scene name ("portrait", "pane", ...).
struct RigPaletteMirrors {
    std::map<std::string, std::shared_ptr<PaletteBuffer>> buffers;
};

// The upload of a whole slot table at `offset`: when version ^ (mirror count << 40) differs from
// `key`, writes `bytes` into the shared buffer (when there is one) and then into every mirror; true
// when it wrote.
bool upload_slot_table(uint64_t version, const std::map<std::string, std::shared_ptr<PaletteBuffer>>* mirrors,
                       PaletteBuffer* shared, size_t offset, std::span<const std::byte> bytes, std::optional<uint64_t>& key);

struct UploadedGenerations {
    std::optional<uint64_t> slot_version, origin_version, mirror_origin_version;
    const void* dirty_list = nullptr;
    std::map<std::string, std::weak_ptr<PaletteBuffer>> mirrors_seen;  // mirrors that have the full state
};

struct UploadStats {
    uint32_t calls = 0;  // origin and row writes (slot-table writes are not counted)
    size_t bytes = 0;
};

// Sorted and merged blocks; blocks at most `gap` bones apart become one.
std::vector<std::pair<uint32_t, uint32_t>> coalesce_ranges_with_gap(std::vector<std::pair<uint32_t, uint32_t>> blocks,
                                                                     uint32_t gap);
inline std::vector<std::pair<uint32_t, uint32_t>> coalesce_ranges(std::vector<std::pair<uint32_t, uint32_t>> blocks) {
    return coalesce_ranges_with_gap(std::move(blocks), 256);
}

// Hands the frame's arrays and dirty blocks to the extract; false (extract untouched) when nothing
// was written and no version moved.
bool publish(RigPalettes& pal, RigPaletteExtract& ex);
// Writes what changed since the last upload into the shared buffer (when there is one) and the
// mirrors. A mirror seen for the first time gets the whole slot table, the origins and every row
// below the high-water bone.
UploadStats upload(const RigPaletteExtract& ex, UploadedGenerations& up, PaletteBuffer* shared,
                   const RigPaletteMirrors* mirrors);

}  // namespace quarnel_world::rig_palette

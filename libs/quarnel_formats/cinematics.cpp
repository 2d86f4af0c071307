/*
 * Turns two client tables and a camera model into world-space camera poses. load_cinematics builds
 * a catalog of sequences and camera rows, and shots() joins the two by id. A row then goes to
 * CinematicPath::load, which parses the model it names and keeps the row's placement beside the
 * camera tracks. From then on sample() needs neither the catalog nor the chain: it evaluates the
 * tracks at a given time, then rotates and shifts the result into the world.
 */
#include "quarnel_formats/cinematics.hpp"

#include <cmath>
#include <limits>

#include <fmt/format.h>

#include "quarnel_formats/chain.hpp"
#include "quarnel_formats/table_rows.hpp"

namespace quarnel_formats::cinematics {

namespace {

using dbc::FieldType;
using rows::is_int;

// Assembles a little-endian word without any bounds check, so the caller must know that four bytes
// exist from `at` on.
uint32_t u32_le(std::span<const uint8_t> b, uint64_t at) {
    return uint32_t{b[at]} | (uint32_t{b[at + 1]} << 8) | (uint32_t{b[at + 2]} << 16) | (uint32_t{b[at + 3]} << 24);
}

// Rotates a model-space point about the vertical axis, then adds the origin. With a quarter turn
// (sin 1, cos 0) the local point (1, 0, 0) lands at origin + (0, 1, 0); height is shifted but not
// rotated.
Vec3 placed(const CinematicPath& p, const Vec3& local) {
    return {p.origin[0] + local[0] * p.facing_cos - local[1] * p.facing_sin,
            p.origin[1] + local[0] * p.facing_sin + local[1] * p.facing_cos, p.origin[2] + local[2]};
}

}  // namespace

const CinematicSequence* CinematicCatalog::sequence(uint32_t id) const {
    auto it = sequences.find(id);
    return it == sequences.end() ? nullptr : &it->second;
}

const CinematicCameraRow* CinematicCatalog::camera(uint32_t id) const {
    auto it = cameras.find(id);
    return it == cameras.end() ? nullptr : &it->second;
}

// The pointers refer to entries of the cameras map and must not outlive them. An unknown sequence
// gives an empty list.
std::vector<const CinematicCameraRow*> CinematicCatalog::shots(uint32_t sequence_id) const {
    std::vector<const CinematicCameraRow*> out;
    const CinematicSequence* s = sequence(sequence_id);
    if (!s) return out;
    for (uint32_t id : s->cameras) {
        if (const CinematicCameraRow* row = camera(id)) out.push_back(row);
    }
    return out;
}

engine::Result<CinematicCatalog> load_cinematics(const chain::Chain& chain) {
    CinematicCatalog cat;
    constexpr std::string_view kSequences = "DBFilesClient\\CinematicSequences.dbc";
    auto ss = rows::schema_of("CinematicSequences", {{"ID"}, {"SoundID"}});
    rows::add_run(ss, "Camera", 8, FieldType::U32);
    auto seqs = rows::read_table(chain, kSequences, std::move(ss), "CinematicSequences", fmt::format("reading {}", kSequences));
    if (!seqs) return std::unexpected(std::move(seqs.error()));
    for (const dbc::Record r : seqs->records()) {
        if (!is_int(r, 0)) continue;
        CinematicSequence s;
        s.sound_id = rows::u32_or(r, 1);
        // Camera ids sit in columns 2 to 9 and the list ends at the first zero, so 12, 7, 0, 9
        // yields just 12 and 7.
        for (size_t c = 2; c < 10 && is_int(r, c) && r[c].raw != 0; ++c) s.cameras.push_back(r[c].raw);
        cat.sequences.insert_or_assign(r[0].raw, std::move(s));
    }
    constexpr std::string_view kCameras = "DBFilesClient\\CinematicCamera.dbc";
    auto cs = rows::schema_of("CinematicCamera", {{"ID"},
                                                  {"Model", FieldType::String},
                                                  {"SoundID"},
                                                  {"OriginX", FieldType::F32},
                                                  {"OriginY", FieldType::F32},
                                                  {"OriginZ", FieldType::F32},
                                                  {"OriginFacing", FieldType::F32}});
    auto cams = rows::read_table(chain, kCameras, std::move(cs), "CinematicCamera", fmt::format("reading {}", kCameras));
    if (!cams) return std::unexpected(std::move(cams.error()));
    for (const dbc::Record r : cams->records()) {
        if (!is_int(r, 0)) continue;
        CinematicCameraRow row;
        row.id = r[0].raw;
        row.model = rows::text_or_empty(*cams, r, 1);
        row.sound_id = rows::u32_or(r, 2);
        row.origin = {rows::f32_or(r, 3), rows::f32_or(r, 4), rows::f32_or(r, 5)};
        row.facing = rows::f32_or(r, 6);
        cat.cameras.insert_or_assign(row.id, std::move(row));
    }
    return cat;
}

// The text after the last dot decides: "Cam.MDX" becomes "Cam.m2", while "Cam.v2" becomes
// "Cam.v2.m2".
std::string camera_model_path(std::string_view model) {
    const size_t dot = model.rfind('.');
    if (dot != std::string_view::npos && dot + 1 < model.size()) {
        const std::string ext = rows::ascii_lower(model.substr(dot + 1));
        if (ext == "m2" || ext == "mdx" || ext == "mdl") return fmt::format("{}.m2", model.substr(0, dot));
    }
    return fmt::format("{}.m2", model);
}

engine::Result<CinematicPath> CinematicPath::load(const chain::Chain& chain, const CinematicCameraRow& row) {
    const std::string path = camera_model_path(row.model);
    auto bytes = chain.read(path);
    if (!bytes) {
        return std::unexpected(std::move(bytes.error()).with_context(fmt::format("reading cinematic camera model {}", path)));
    }
    auto parsed = from_m2_bytes(*bytes, row);
    if (!parsed) return std::unexpected(std::move(parsed.error()).with_context(fmt::format("parsing {}", path)));
    return parsed;
}

engine::Result<CinematicPath> CinematicPath::from_m2_bytes(std::span<const uint8_t> bytes, const CinematicCameraRow& row) {
    auto cameras = quarnel_m2::parse_cameras(bytes);
    if (cameras.empty()) return engine::fail("model carries no camera record");
    CinematicPath p;
    p.camera = std::move(cameras.front());
    const uint64_t size = bytes.size();
    bool timed = false;
    // 36 bytes cover both words read here, the count at 0x1C and the offset at 0x20. The offset is
    // held in 64 bits so that o + 12 cannot wrap past the size check.
    if (size >= 36 && u32_le(bytes, 0x1C) != 0) {
        const uint64_t o = u32_le(bytes, 0x20);
        if (o + 12 <= size) {
            p.start_ms = u32_le(bytes, o + 4);
            const uint32_t end = u32_le(bytes, o + 8);
            // An end before the start would wrap as unsigned, so it gives 0; 3000 to 8000 gives
            // 5000.
            p.duration_ms = end >= p.start_ms ? end - p.start_ms : 0;
            timed = true;
        }
    }
    if (!timed) {
        // Without a usable time range start_ms stays 0 and the shot lasts until the later of the
        // last position and target keys, 5200 for tracks ending at 4000 and 5200. This relies on
        // keys being in time order.
        uint32_t last = 0;
        if (!p.camera.positions.keys.empty()) last = std::max(last, p.camera.positions.keys.back().first);
        if (!p.camera.targets.keys.empty()) last = std::max(last, p.camera.targets.keys.back().first);
        p.duration_ms = last;
    }
    p.facing_sin = std::sin(row.facing);
    p.facing_cos = std::cos(row.facing);
    p.id = row.id;
    p.sound_id = row.sound_id;
    p.origin = row.origin;
    p.fov = p.camera.fov;
    p.near_clip = p.camera.near_clip;
    p.far_clip = p.camera.far_clip;
    return p;
}

CinematicPose CinematicPath::sample(uint32_t t) const {
    // The argument counts from the start of the shot, but the tracks use the model's own timeline:
    // with start_ms 1000, a t of 500 reads them at 1500. A sum beyond 32 bits stays at the maximum
    // instead of wrapping back to early keys.
    const uint32_t m = t > std::numeric_limits<uint32_t>::max() - start_ms ? std::numeric_limits<uint32_t>::max()
                                                                           : t + start_ms;
    const Vec3 pos = camera.positions.sample_ms(m).value_or(Vec3{});
    const Vec3 tgt = camera.targets.sample_ms(m).value_or(Vec3{});
    // Track values are offsets from the camera's base points, so a missing track leaves the base
    // itself to be placed.
    const Vec3 local_pos{camera.position_base[0] + pos[0], camera.position_base[1] + pos[1],
                         camera.position_base[2] + pos[2]};
    const Vec3 local_tgt{camera.target_base[0] + tgt[0], camera.target_base[1] + tgt[1], camera.target_base[2] + tgt[2]};
    return {placed(*this, local_pos), placed(*this, local_tgt), camera.roll.sample_ms(m).value_or(0.0f)};
}

}  // namespace quarnel_formats::cinematics

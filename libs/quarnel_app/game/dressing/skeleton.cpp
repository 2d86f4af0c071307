/*
 * Prepares what a skinned unit needs to be posed, and makes a printable label from its model's
 * path. The pose and the slot number are handed back to the caller, while the skin, the starved
 * mark and the global-sequence driver are queued on the unit as commands.
 */
#include "quarnel_app/game/dressing/skeleton.hpp"

#include "quarnel_app/game/entities/display.hpp"
#include "quarnel_world/rig_anim/global_seq.hpp"
#include "quarnel_world/rig_palette.hpp"

namespace quarnel_app::dressing {

namespace rp = quarnel_world::rig_palette;

std::optional<std::pair<quarnel_world::rig_anim::RigPose, uint16_t>> setup_skinned_instance(
    engine::Commands& cmds, rp::RigPalettes* palettes, engine::Entity unit, engine::Entity host,
    const entities::display::DisplayModel& display, bool allocate) {
    if (!display.inverse_bindposes) return std::nullopt;
    auto pose = quarnel_world::rig_anim::RigPose::make(host, display.pivots);
    uint16_t slot = 0;
    if (allocate) {
        // Missing palettes are treated like exhausted ones, so the unit is marked starved instead
        // of failing the whole setup.
        auto skin = palettes ? rp::RigSkin::allocate_bones(*palettes, uint32_t(display.pivots.size()),
                                                           *display.inverse_bindposes)
                             : std::unexpected(rp::RigRefusal::Exhausted);
        if (skin) {
            // The slot is copied out before the skin is moved into the command. Success also
            // clears a starved mark left by an earlier attempt.
            slot = skin->slot;
            cmds.entity(unit).insert(std::move(*skin)).remove<rp::RigStarved>();
        } else if (skin.error() == rp::RigRefusal::Exhausted) {
            // The display refresh rebuilds a starved unit once slots are free again. A model of no
            // joints is never starved: no free slot would ever give it a rig.
            cmds.entity(unit).insert(rp::RigStarved{});
        }
    }
    if (display.animations) {
        if (auto drive = quarnel_world::rig_anim::GlobalSeqDrive::make_rig(display.animations->global_bones,
                                                                           display.pivots.size()))
            cmds.entity(unit).insert(std::move(*drive));
    }
    return std::pair{std::move(pose), slot};
}

std::string display_label(const entities::display::ModelHandle& handle) {
    std::string path;
    if (const auto* m2 = handle.m2()) path = m2->path();
    else if (const auto* wmo = handle.wmo()) path = wmo->path();
    // Pick labels are shown as text: bytes that are not UTF-8 become the replacement character.
    std::string out;
    out.reserve(path.size());
    for (size_t i = 0; i < path.size();) {
        const auto c = uint8_t(path[i]);
        // The lead byte gives the sequence length: 0xC3 >> 5 is 6, so two bytes. A stray
        // continuation byte such as 0x80 matches no case and gives 0, which is invalid.
        size_t n = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 0;
        // The length is checked first, so a sequence cut off at the end of the path is not read
        // past it.
        bool ok = n > 0 && i + n <= path.size();
        for (size_t k = 1; ok && k < n; ++k) ok = (uint8_t(path[i + k]) & 0xC0) == 0x80;
        if (ok) {
            out.append(path, i, n);
            i += n;
        } else {
            out += "\xEF\xBF\xBD";
            // Only one byte is skipped, so a valid character right after a broken lead byte
            // survives: 0xE2 followed by 'A' gives the replacement character and then 'A'.
            ++i;
        }
    }
    return out;
}

}  // namespace quarnel_app::dressing

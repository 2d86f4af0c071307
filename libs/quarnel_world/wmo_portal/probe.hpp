// The portal flood's dump: one frame's decisions as plain text (the camera, for every building with
// portals what lies under the eye, each group, every portal step, the window passes, the result,
// the camera claim and the outdoor windows), for explaining why a room is or is not drawn.
#pragma once

#include <filesystem>
#include <optional>
#include <string>

#include <glm/vec3.hpp>

#include "quarnel_world/wmo_portal/flood.hpp"

namespace engine {
struct Projection;
}

namespace quarnel_world::wmo_portal::probe {

// One placement's text for one dumped frame; eye and terrain height in the model's file space.
class TraceLog final : public FloodTrace {
public:
    TraceLog(const WmoModel& model, glm::vec3 eye, bool terrain_known, float terrain_z);

    void entered(uint32_t from, uint32_t portal, uint32_t to, const Rect& rect, bool in_plane) override;
    void side_fail(uint32_t from, uint32_t portal, uint32_t to, float d) override;
    void rect_collapse(uint32_t from, uint32_t portal, uint32_t to) override;
    void rect_none(uint32_t from, uint32_t portal, uint32_t to) override;
    void seed(const std::optional<uint32_t>& in, const std::optional<uint32_t>& across) override;
    void worklist_over_cap(size_t count) override;
    void pass2(uint32_t group, uint32_t flags, size_t window, bool admitted) override;
    void pass3(uint32_t group, uint32_t flags, bool admitted) override;

    const std::string& text() const { return text_; }

private:
    std::string text_;
};

// This frame's dump path: the one-shot request (taken, leaving none), else QUARNEL_CULLDUMP (read once
// per run), else none.
std::optional<std::filesystem::path> take_dump_path(std::optional<std::filesystem::path>& request);

// The dump's opening lines: the eye, the camera's forward direction and, for a perspective
// projection, its vertical field of view and aspect (not-a-number otherwise).
std::string dump_header(glm::vec3 eye, glm::vec3 forward, const engine::Projection& projection);
// A placement's block: its position, the pass-1 windows and the step count, its trace text and the
// resulting visibility.
std::string placement_block(glm::vec3 position, const std::vector<Rect>& windows, uint32_t steps,
                            const std::string& trace, const std::vector<bool>& visible);
std::string dump_footer(const std::optional<InteriorClaim>& claim, const ExteriorWindows& windows);

// Writes the dump, creating the parent folders. A failure is warned about once per run: the dump is
// written every frame while QUARNEL_CULLDUMP is set, and one unwritable path must not flood the log.
bool write_dump(const std::filesystem::path& path, const std::string& text);
// Forgets that the failure warning was given (for tests).
void reset_dump_warning();

std::string rects_text(const std::vector<Rect>& rects);
std::string bools_text(const std::vector<bool>& flags);

}  // namespace quarnel_world::wmo_portal::probe

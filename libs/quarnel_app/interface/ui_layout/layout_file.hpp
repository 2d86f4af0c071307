// The per-character window layout file: the text form of the frames the player moved or resized
// (a fixed comment header, then one record per frame with its size and anchors), its lenient
// reader and the restore of its records onto the live frames of a new interface.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/time.hpp"
#include "quarnel_app/session/character_identity.hpp"
#include "quarnel_app/session/local_state.hpp"
#include "quarnel_ui/script/model/fwd.hpp"
#include "quarnel_ui/script/user_placed.hpp"

namespace quarnel_app::ui_layout {

using quarnel_ui::script::layout_cache::FrameLayout;
using quarnel_ui::script::layout_cache::LayoutPoint;

using Identity = quarnel_app::CharacterIdentity;

// What the layout systems remember between frames; a resource.
struct LayoutFile {
    std::optional<local_state::Path> path;  // the file of the character the layout was loaded for
    std::optional<Identity> loaded_for;
    uint64_t load_session = 0;               // the host session the load belongs to
    std::optional<engine::Instant> changed_at;  // the last user-placed change seen
    uint64_t save_session = 0;               // the host session a pending save belongs to
    bool dirty = false;                      // a save is pending
};

// The four comment lines every file starts with, each ended by LF.
extern const std::string_view kLayoutHeader;

// The shortest decimal text that reads back to the same float, never with an exponent and
// without a point when whole ("12", "-3.5", "0.1").
std::string number_text(float value);

// The header, then per record its Frame, W and H lines and one Point line per anchor.
std::string render(std::span<const FrameLayout> records);

// The records of a file text with the warnings its bad lines gave (each a whole log line).
struct ParsedLayout {
    std::vector<FrameLayout> records;
    std::vector<std::string> warnings;
};
ParsedLayout parse(std::string_view text);

// Puts the records onto the live frames, in order: anchors for movable frames, sizes for
// resizable ones, the user-placed mark without raising the host's change flag. Records of
// missing frames, or naming a missing relative frame or an unknown point, are skipped whole.
// Asks for a full layout pass when anything changed; returns whether anything did.
bool apply_records(quarnel_ui::script::model::Model& model, std::span<const FrameLayout> records);

}  // namespace quarnel_app::ui_layout

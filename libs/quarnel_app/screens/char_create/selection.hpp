// The character-creation screen's model: what the player has chosen so far (name, race, gender,
// class and the five look indices), the actions the screen's elements carry, the markers the screen
// puts on the nodes whose content follows the selection, and the pure rules behind them: the race's
// class list, the look counts, keeping the selection valid, the look dials, the randomizer, the
// create request and the texts of the server's create results.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/ecs/entity.hpp"
#include "quarnel_app/session/net/io/session.hpp"
#include "quarnel_app/game/portrait/glue_booth.hpp"
#include "quarnel_app/interface/textinput/edit_box.hpp"

namespace quarnel_formats::characters::customization {
class CharCreateCatalog;
}

namespace quarnel_app::glue_strings {
struct GlueStrings;
}

namespace quarnel_app::char_create {

using Catalog = quarnel_formats::characters::customization::CharCreateCatalog;

// The look dials, in the order the look indices lie in the selection.
inline constexpr size_t kDialCount = 5;
// The model's starting turn on the stage, in radians.
inline constexpr float kStartYaw = -0.2617994f;
// The caret blink period of the name box, in seconds.
inline constexpr float kNameBlinkSeconds = 0.5f;
// The result code of a successful create.
inline constexpr uint8_t kCreateSuccess = 0x2E;

struct CreateSelection {
    textinput::EditBoxState name_box;
    uint8_t pending = 0;  // 1 while a create request has no result yet
    uint8_t race = 0, gender = 0, class_id = 0;
    // skin, face, hair style, hair colour, facial hair: addressed by dial index 0-4
    std::array<uint8_t, kDialCount> look{};

    // Race 1, male, the race's first class, every look index 0, an empty name, nothing pending.
    void reset(const Catalog* catalog);
    // Keeps race and gender; makes the class one the catalog allows for the race and every look
    // index one below its count.
    void clamp(const Catalog* catalog);
    // What the preview shows for this selection: the bare creation look.
    [[nodiscard]] portrait::glue_booth::CreateLook create_look() const;
};

struct CreateAction {
    enum Kind : uint8_t {
        Race = 0,
        Gender = 1,
        Class = 2,
        Dial = 3,
        Randomize = 4,
        Accept = 5,
        Back = 6,
        RotateLeft = 7,
        RotateRight = 8,
        ModelDrag = 9,
    };
    Kind kind = Race;
    uint8_t a = 0;  // race id, gender, class slot or dial index
    int8_t b = 0;   // the dial's step
};

// Nodes whose content follows the selection; the screen attaches them and the refreshers write them.
struct DynText {
    enum Kind : uint8_t { DialLabel = 0, NameField = 1, Name = 2, Info = 3, Abilities = 4, ClassSlot = 5 };
    uint8_t kind = 0, sub = 0;
};
struct DynIcon {
    enum Kind : uint8_t { Race = 0, ClassSlot = 1, Chosen = 2 };
    uint8_t kind = 0, sub = 0;
};
struct DynTint {
    enum Kind : uint8_t { Backdrop = 0, Accent = 1 };
    uint8_t kind = 0;
};
struct DialRow {
    uint8_t dial = 0;
};
// The text node that shows a failed create's reason.
struct StatusLine {};
// The scrolling node of the information panel.
struct InfoScroll {};
struct ScrollArrow {
    engine::Entity target = engine::Entity::PLACEHOLDER;
    float step = 0;
    bool up = false;
};
struct ScrollThumb {
    engine::Entity target = engine::Entity::PLACEHOLDER;
    float span = 0;
};
struct ScrollHides {
    engine::Entity target = engine::Entity::PLACEHOLDER;
};

// The classes a race may take, ascending: the catalog's pairs, or the nine classes without one.
[[nodiscard]] std::vector<uint8_t> race_classes(const Catalog* catalog, uint8_t race);
// The first class of the race's list, 1 when the list is empty.
[[nodiscard]] uint8_t first_class(const Catalog* catalog, uint8_t race);
// The five look counts of a race and gender; 1 each without a catalog or an entry.
[[nodiscard]] std::array<uint8_t, kDialCount> look_counts(const Catalog* catalog, uint8_t race, uint8_t gender);

// Steps a look index by `step`, wrapping within 0 .. count - 1 (a count of 0 reads as 1).
[[nodiscard]] uint8_t step_dial(uint8_t index, int step, uint8_t count);

// Advances the randomizer state once: xorshift (13, 7, 17), then the golden-ratio increment.
[[nodiscard]] uint64_t next_random(uint64_t state);
// Draws the five look indices from the counts, advancing `state` five times.
[[nodiscard]] std::array<uint8_t, kDialCount> random_look(uint64_t& state, const std::array<uint8_t, kDialCount>& counts);

// The create request for the selection: the name as typed, then race, class, gender and the look.
[[nodiscard]] net::CharRequest create_request(const CreateSelection& selection);

// The text of a create result: its glue string when the strings have it, else the English fallback.
// Success reads as "Character created"; a code without an entry reads as an invalid name.
[[nodiscard]] std::string create_result_text(const glue_strings::GlueStrings* strings, uint8_t code);

}  // namespace quarnel_app::char_create

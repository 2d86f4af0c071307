// The pre-game screens' request for the character scene: which character stands on the stage, how
// it is turned, and which background it stands in. The entity display reads it to have the body
// and pet models built before the scene asks for them.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <utility>
#include <variant>

namespace quarnel_app::portrait::glue_booth {

// A character being made at the creation screen.
struct CreateLook {
    uint8_t race = 0, sex = 0, class_id = 0, skin = 0, face = 0, hair_style = 0, hair_color = 0, facial_hair = 0;
    bool operator==(const CreateLook&) const = default;
};

// One worn item of a listed character: its item display and inventory type.
struct SelectItem {
    uint32_t display = 0;
    uint8_t inventory_type = 0;
    bool operator==(const SelectItem&) const = default;
};

// A character of the account's list.
struct SelectLook {
    std::array<std::optional<SelectItem>, 19> items{};
    uint32_t flags = 0;  // 0x2000: a ghost
    uint32_t pet_display = 0, pet_level = 0, pet_family = 0;  // pet_display 0: no pet
    uint8_t race = 0;
    bool female = false;
    uint8_t skin = 0, face = 0, hair_style = 0, hair_color = 0, facial_hair = 0;
    bool operator==(const SelectLook&) const = default;
};

struct NoLook {
    bool operator==(const NoLook&) const = default;
};
using GlueLook = std::variant<NoLook, CreateLook, SelectLook>;

struct MainMenu {
    bool operator==(const MainMenu&) const = default;
};
struct RaceScene {
    uint8_t race = 0;
    bool operator==(const RaceScene&) const = default;
};
using GlueScene = std::variant<std::monostate, MainMenu, RaceScene>;

struct GluePreview {
    GlueLook look;
    float yaw = 0;
    GlueScene scene;

    // The race and whether female, when a character is shown.
    [[nodiscard]] std::optional<std::pair<uint8_t, bool>> character() const {
        if (const auto* c = std::get_if<CreateLook>(&look)) return std::pair{c->race, c->sex != 0};
        if (const auto* s = std::get_if<SelectLook>(&look)) return std::pair{s->race, s->female};
        return std::nullopt;
    }
    // The listed character's pet display, when it has one.
    [[nodiscard]] std::optional<uint32_t> pet_display() const {
        const auto* s = std::get_if<SelectLook>(&look);
        if (!s || s->pet_display == 0) return std::nullopt;
        return s->pet_display;
    }
};

}  // namespace quarnel_app::portrait::glue_booth

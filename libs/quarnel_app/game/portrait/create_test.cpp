/*
 * Parses a creation look from a switch and, on the first run only, writes it into the glue preview
 * and covers the window with the glue image. The parser never fails: bad fields become 0, so the
 * driver needs no error path.
 */
#include "quarnel_app/game/portrait/create_test.hpp"

#include <array>
#include <cstdint>
#include <optional>
#include <string>

#include "engine/core/log.hpp"
#include "engine/ui/node.hpp"
#include "quarnel_app/session/switches.hpp"

namespace quarnel_app::portrait::glue_booth {

namespace {

constexpr int32_t kCreateTestZ = 2000;

// The result is a view into the caller's text, not a copy.
std::string_view trim(std::string_view s) {
    const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; };
    while (!s.empty() && blank(s.front())) s.remove_prefix(1);
    while (!s.empty() && blank(s.back())) s.remove_suffix(1);
    return s;
}

uint8_t field_value(std::string_view field) {
    field = trim(field);
    if (!field.empty() && field.front() == '+') field.remove_prefix(1);
    if (field.empty()) return 0;
    uint32_t v = 0;
    for (const char c : field) {
        if (c < '0' || c > '9') return 0;
        v = v * 10 + uint32_t(c - '0');
        // Checking after each digit keeps v from overflowing on long input: "300" goes 3, 30, 300
        // and returns 0.
        if (v > 255) return 0;
    }
    return uint8_t(v);
}

}  // namespace

// Fields are positional. "2,,3" gives race 2, sex 0, class 3 and zeros after that; an empty string
// still counts as one field, so race becomes 0, not the default 1. Text after the eighth field is
// ignored.
CreateLook parse_create_test(std::string_view value) {
    std::array<uint8_t, 8> f{1, 0, 1, 0, 0, 0, 0, 0};
    size_t i = 0;
    while (i < f.size()) {
        const size_t comma = value.find(',');
        f[i++] = field_value(value.substr(0, comma));
        if (comma == std::string_view::npos) break;
        value.remove_prefix(comma + 1);
    }
    return CreateLook{f[0], f[1], f[2], f[3], f[4], f[5], f[6], f[7]};
}

void drive_create_test(engine::Commands commands, engine::ResMut<GluePreview> preview,
                       engine::Option<engine::Res<PortraitImages>> images, engine::Local<bool> done) {
    // The flag is set before anything can return, so a missing variable or glue image is not tried
    // again on a later frame.
    if (*done) return;
    *done = true;
    const std::optional<std::string> value = quarnel_app::switches::create_test.var();
    if (!value) return;
    const CreateLook look = parse_create_test(*value);
    engine::log::info(engine::log::Target{"quarnel_app::portrait::glue_booth"},
                      "create-test: race {} sex {} class {} \u2014 skin {} face {} hair {} hairColor {} facial {}", look.race,
                      look.sex, look.class_id, look.skin, look.face, look.hair_style, look.hair_color, look.facial_hair);
    // The request is written before the image lookup, so the look reaches the stage even when
    // there is no image to lay over the window.
    preview->scene = RaceScene{look.race};
    preview->look = look;
    const engine::Handle<engine::Image>* glue = images ? (*images)->image("glue") : nullptr;
    if (!glue) return;
    engine::Node full;
    full.width = full.height = engine::Val::percent(100);
    engine::ImageNode image;
    image.image = *glue;
    commands.spawn(full, image, engine::GlobalZIndex{kCreateTestZ});
}

}  // namespace quarnel_app::portrait::glue_booth

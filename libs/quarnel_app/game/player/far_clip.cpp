/*
 * Carries the text of a setting to the renderer in two steps: an observer parses it into
 * `FarClipWish`, and a system copies the wish into the view. The wish keeps the last accepted
 * distance, so a refused text changes nothing further on.
 */
#include "quarnel_app/game/player/far_clip.hpp"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <string>

#include "engine/core/log.hpp"
#include "engine/ecs/observer.hpp"
#include "quarnel_app/session/cvars/plugin.hpp"
#include "quarnel_app/session/cvars/store.hpp"
#include "quarnel_world/view.hpp"

namespace quarnel_app::player::far_clip {

std::optional<float> far_clip_of(std::string_view text) {
    constexpr std::string_view blanks = " \t\r\n\v\f";
    const size_t first = text.find_first_not_of(blanks);
    if (first == std::string_view::npos) return std::nullopt;
    text = text.substr(first, text.find_last_not_of(blanks) - first + 1);
    // A leading plus is a sign like the minus; from_chars takes only the latter.
    if (text.size() > 1 && text.front() == '+' && text[1] != '-' && text[1] != '+') text.remove_prefix(1);
    float value = 0.0f;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    // The whole text must be used up, so "500 yards" is refused and not read as 500.
    if (end != text.data() + text.size()) return std::nullopt;
    if (ec == std::errc::result_out_of_range) {
        // `from_chars` leaves `value` untouched when out of range, so the sign picks the end:
        // "-1e99" becomes 177 and "1e99" becomes 777.
        value = text.front() == '-' ? -INFINITY : INFINITY;  // a tiny exponent clamps the same way
    } else if (ec != std::errc()) {
        return std::nullopt;
    }
    // `from_chars` accepts "nan", and `clamp` would let it through because its comparisons with
    // NaN are false.
    if (std::isnan(value)) return std::nullopt;
    return std::clamp(value, kNearest, kFarthest);
}

void on_cvar(engine::Trigger<cvars::CvarChanged> change, engine::ResMut<FarClipWish> wish) {
    const cvars::CvarChanged& ev = change.event();
    if (!ev.is("farclip")) return;
    const std::optional<float> distance = far_clip_of(ev.value);
    if (!distance) {
        engine::log::warn("farclip: '{}' is not a number; the far clip stays", ev.value);
        return;
    }
    wish.edit().distance = distance;
}

void apply_far_clip(engine::Res<FarClipWish> wish, engine::Option<engine::ResMut<quarnel_world::view::ViewDistance>> view) {
    // The wish starts out without a distance, and until a setting supplies one the view keeps its
    // own.
    if (!view || !wish.is_changed() || !wish->distance) return;
    // Compared first, so that a wish equal to the current distance does not mark the view as
    // changed.
    if ((*view)->far_clip != *wish->distance) (*view).edit().far_clip = *wish->distance;
}

void plugin(engine::App& app) {
    app.init_resource<FarClipWish>();
    app.add_observer("quarnel_app::player::far_clip::on_cvar", &on_cvar);
    // The saved configuration's value arrives with the start-up load.
    app.add_systems(engine::Startup,
                    engine::system<&apply_far_clip>("quarnel_app::player::far_clip::apply_saved_far_clip").after(cvars::CvarLoad));
    // The same system runs again here for changes made after start-up.
    app.add_systems(engine::Update, engine::system<&apply_far_clip>("quarnel_app::player::far_clip::apply_far_clip"));
}

}  // namespace quarnel_app::player::far_clip

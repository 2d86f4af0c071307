// The multisample, video and world-detail globals and the game side's video snapshots. Every
// setting is a cvar: the verbs write through the cvar slots and ask for graphics restarts.
#include "quarnel_ui/script/video/video.hpp"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include <lua.hpp>

#include "quarnel_bytes/ascii_case.hpp"
#include "quarnel_ui/script.hpp"
#include "quarnel_ui/script/cvars/cvars.hpp"
#include "quarnel_ui/script/model.hpp"
#include "quarnel_ui/script/object.hpp"

namespace quarnel_ui::script::video {

// The area is multiplied in 64 bits, where a 32-bit product could wrap. Width and height follow to
// tell modes of equal area apart, such as 1600x900 and 1200x1200, both 1440000.
ResolutionKey sort_key(const cvars::ScreenResolution& r) {
    return ResolutionKey{uint64_t{r.width} * uint64_t{r.height}, r.width, r.height};
}

namespace video_detail {

std::string resolution_text(const cvars::ScreenResolution& r) {
    return std::to_string(r.width) + "x" + std::to_string(r.height);
}

// The whole text read as a double; an optional leading "+" is allowed, blanks are not.
std::optional<double> whole_double(std::string_view text) {
    // std::from_chars accepts a leading "-" but no "+", so the plus is removed here. "+-5" keeps
    // its plus and so fails to parse, as does a lone "+".
    if (text.size() > 1 && text[0] == '+' && text[1] != '-') text.remove_prefix(1);
    double out = 0;
    const auto result = std::from_chars(text.data(), text.data() + text.size(), out);
    // Parsing must end exactly at the end of the text, so "12abc" gives none. "inf" and "nan" do
    // parse, which leaves it to the callers to handle values that are not finite.
    if (result.ec != std::errc{} || result.ptr != text.data() + text.size() || text.empty()) return std::nullopt;
    return out;
}

std::string_view trim_blanks(std::string_view text) {
    constexpr std::string_view blanks = " \t\n\v\f\r";
    const size_t first = text.find_first_not_of(blanks);
    // A text of blanks only becomes empty, which whole_double then refuses.
    if (first == std::string_view::npos) return {};
    return text.substr(first, text.find_last_not_of(blanks) - first + 1);
}

// A Lua number, or a valid-UTF-8 string whose trimmed text reads as a double.
std::optional<double> number_or_numeric_text(lua_State* L, int index) {
    if (index > lua_gettop(L)) return std::nullopt;
    if (lua_type(L, index) == LUA_TNUMBER) return lua_tonumber(L, index);
    if (lua_type(L, index) != LUA_TSTRING) return std::nullopt;
    size_t len = 0;
    const char* bytes = lua_tolstring(L, index, &len);
    return whole_double(trim_blanks(std::string_view(bytes, len)));
}

// The optional index argument: none for absent or nil, a number (or a numeric string) otherwise;
// anything else is the binding's conversion error.
std::optional<double> optional_index(lua_State* L) {
    if (lua_gettop(L) < 1 || lua_isnil(L, 1)) return std::nullopt;
    if (lua_type(L, 1) == LUA_TNUMBER || (lua_type(L, 1) == LUA_TSTRING && lua_isnumber(L, 1)))
        return lua_tonumber(L, 1);
    // The message is built on the Lua stack, so there is no local string to release when the raise
    // leaves. No return follows: raise must not come back.
    lua_pushfstring(L, "bad argument #1 (number expected, got %s)", luaL_typename(L, 1));
    object::raise(L, std::string_view(lua_tostring(L, -1)));
}

// Folds the name before the look-up, so callers may write it in mixed case, and returns a copy
// that stays valid when the slot is written later. None when no such slot exists.
std::optional<std::string> slot_value(const model::Model& model, std::string_view name) {
    const auto slot = model.cvar_state->slots.find(cvars::fold_name(name));
    if (slot == model.cvar_state->slots.end()) return std::nullopt;
    return slot->second.value;
}

// An unsigned 32-bit decimal: an optional "+", then digits only; overflow does not parse.
std::optional<uint32_t> plain_u32(std::string_view text) {
    // A lone "+" becomes empty and is refused by the next check. A minus sign is refused by the
    // unsigned std::from_chars, and "4294967296" fails as out of range.
    if (!text.empty() && text[0] == '+') text.remove_prefix(1);
    if (text.empty()) return std::nullopt;
    uint32_t out = 0;
    const auto result = std::from_chars(text.data(), text.data() + text.size(), out);
    if (result.ec != std::errc{} || result.ptr != text.data() + text.size()) return std::nullopt;
    return out;
}

int get_multisample_formats(lua_State* L) {
    // Copies the list so that the model borrow ends here, before the Lua calls below, which may
    // raise.
    std::vector<cvars::MultisampleFormat> formats = model::borrow(L)->cvar_state->multisample_formats;
    luaL_checkstack(L, 3, "too many multisample formats");
    for (const auto& f : formats) {
        luaL_checkstack(L, 3, "too many multisample formats");
        lua_pushnumber(L, f.color_bits);
        lua_pushnumber(L, f.depth_bits);
        lua_pushnumber(L, f.multisample);
    }
    // The results are one flat run of three numbers per format, so two formats return six values.
    return static_cast<int>(formats.size() * 3);
}

int get_current_multisample_format(lua_State* L) {
    // Position 1 is also the answer when a cvar is missing, does not parse or matches no format,
    // so a script cannot tell that case from a real match on the first entry.
    lua_Number position = 1;
    {
        const model::ModelRef model = model::borrow(L);
        std::array<std::optional<uint32_t>, 3> want{};
        constexpr std::array<std::string_view, 3> names{"gxColorBits", "gxDepthBits", "gxMultisample"};
        for (size_t i = 0; i < 3; ++i)
            if (auto v = slot_value(*model, names[i])) want[i] = plain_u32(*v);
        // All three values are needed for a comparison; a partial match is not considered.
        if (want[0] && want[1] && want[2]) {
            const auto& formats = model->cvar_state->multisample_formats;
            for (size_t i = 0; i < formats.size(); ++i)
                if (formats[i].color_bits == *want[0] && formats[i].depth_bits == *want[1] &&
                    formats[i].multisample == *want[2]) {
                    // The first match wins, and its index becomes a Lua position: index 1 is
                    // reported as 2.
                    position = static_cast<lua_Number>(i + 1);
                    break;
                }
        }
    }
    lua_pushnumber(L, position);
    return 1;
}

int set_multisample_format(lua_State* L) {
    const std::optional<double> index = optional_index(L);
    // No argument, NaN and anything below 1 change nothing and raise no error.
    if (!index || std::isnan(*index) || *index < 1) return 0;
    model::ModelMut model = model::borrow_mut(L);
    const auto& formats = model->cvar_state->multisample_formats;
    // The bound is checked on the double, before the cast, so a huge or infinite index never
    // reaches size_t. With three formats 3.9 passes and picks the third, while 4 is ignored.
    if (*index >= static_cast<double>(formats.size()) + 1) return 0;
    // A copy, because the calls below write to the model that the list belongs to.
    const cvars::MultisampleFormat chosen = formats[static_cast<size_t>(*index) - 1];
    // The three cvars are written without asking for a graphics restart, unlike in
    // set_screen_resolution; a script that wants one calls RestartGx.
    cvars::set_from_engine(*model, "gxColorBits", std::to_string(chosen.color_bits));
    cvars::set_from_engine(*model, "gxDepthBits", std::to_string(chosen.depth_bits));
    cvars::set_from_engine(*model, "gxMultisample", std::to_string(chosen.multisample));
    return 0;
}

int get_screen_resolutions(lua_State* L) {
    // The texts are collected under the borrow and pushed after it has ended, because growing or
    // filling the Lua stack may raise.
    std::vector<std::string> texts;
    {
        const model::ModelRef model = model::borrow(L);
        for (const auto& r : model->cvar_state->screen_resolutions) texts.push_back(resolution_text(r));
    }
    for (const auto& t : texts) {
        luaL_checkstack(L, 1, "too many screen resolutions");
        lua_pushlstring(L, t.data(), t.size());
    }
    return static_cast<int>(texts.size());
}

int get_current_resolution(lua_State* L) {
    const std::optional<size_t> current = model::borrow(L)->cvar_state->current_resolution;
    // The stored index counts from 0 and Lua from 1; with no current resolution the answer is 1.
    lua_pushnumber(L, current ? static_cast<lua_Number>(*current + 1) : 1);
    return 1;
}

int set_screen_resolution(lua_State* L) {
    // Read before the model is borrowed, since a wrong argument type raises.
    const std::optional<double> index = optional_index(L);
    model::ModelMut model = model::borrow_mut(L);
    const auto& list = model->cvar_state->screen_resolutions;
    if (list.empty()) return 0;
    // A missing or NaN index counts as 0. With four entries, 0 picks the first, 2.7 is cut to 2
    // and picks the second, and 9 picks the last, so out-of-range values are clamped where
    // set_multisample_format ignores them.
    const double i = index && !std::isnan(*index) ? std::trunc(*index) : 0;
    size_t at = 0;  // below 1: the first entry; beyond the end: the last
    if (i >= static_cast<double>(list.size()))
        at = list.size() - 1;
    else if (i >= 1)
        at = static_cast<size_t>(i) - 1;
    const std::string text = resolution_text(list[at]);
    // Choosing the resolution already set, compared without regard to ASCII case, returns before
    // the write and so asks for no restart.
    if (auto current = slot_value(*model, "gxResolution"); current && quarnel_bytes::ascii_iequals(*current, text)) return 0;
    cvars::set_from_engine(*model, "gxResolution", text);
    ++model->cvar_state->restart_gx_asks;
    return 0;
}

// Serves GetRefreshRates, which therefore gives a script no results at all.
int no_values(lua_State*) { return 0; }

// Always returns seven values, with nil holding the place of a missing capability so that later
// positions do not shift. The fifth is 1 or 0 instead of 1 or nil, and a count of zero becomes
// nil.
int get_video_caps(lua_State* L) {
    const cvars::VideoCaps caps = model::borrow(L)->cvar_state->video_caps;
    auto flag = [L](bool on) {
        if (on)
            lua_pushnumber(L, 1);
        else
            lua_pushnil(L);
    };
    flag(caps.cap1);
    flag(caps.cap2);
    flag(caps.cap3);
    flag(caps.cap4);
    lua_pushnumber(L, caps.cap5 ? 1 : 0);
    if (caps.count != 0)
        lua_pushnumber(L, caps.count);
    else
        lua_pushnil(L);
    flag(caps.cap6);
    return 7;
}

int restart_gx(lua_State* L) {
    // Only counts the request; nothing restarts inside the call. The game side collects the count
    // with take_restart_gx_asks.
    ++model::borrow_mut(L)->cvar_state->restart_gx_asks;
    return 0;
}

constexpr std::array<std::string_view, 14> video_defaults{
    "gxWindow",  "gxResolution", "gxVSync",    "gxColorBits", "gxDepthBits", "gxMultisample", "farclip",
    "shadowLevel", "frillDensity", "doodadAnim", "trilinear", "SmallCull", "baseMip", "WorldDetail"};

int restore_video_defaults(lua_State* L) {
    model::ModelMut model = model::borrow_mut(L);
    for (std::string_view name : video_defaults) {
        // A name without a slot is skipped, so the other settings are still restored.
        const auto slot = model->cvar_state->slots.find(cvars::fold_name(name));
        if (slot == model->cvar_state->slots.end()) continue;
        // Copied first, because the write below goes to the same slot that holds the default.
        const std::string fallback = slot->second.default_value;
        cvars::set_from_engine(*model, name, fallback);
    }
    // One request covers the whole list, and it is made even when every setting already had its
    // default.
    ++model->cvar_state->restart_gx_asks;
    return 0;
}

int get_gamma(lua_State* L) {
    // Stands in for a gamma cvar that is missing or does not parse; the script then gets 0.
    double g = 1;
    {
        const model::ModelRef model = model::borrow(L);
        if (auto v = slot_value(*model, "gamma"))
            if (auto parsed = whole_double(*v)) g = *parsed;
    }
    // Scripts see the value mirrored around the cvar: a stored 0.75 is returned as 0.25. set_gamma
    // applies the same mirroring, so the two must change together.
    lua_pushnumber(L, 1 - g);
    return 1;
}

int set_gamma(lua_State* L) {
    const std::optional<double> x = number_or_numeric_text(L, 1);
    // The argument is checked before the model is borrowed, so the raise happens with no borrow
    // held.
    if (!x) object::raise(L, "Usage: SetGamma(value)");
    model::ModelMut model = model::borrow_mut(L);
    cvars::write_cvar(*model, "gamma", cvars::format_f(1 - *x));
    return 0;
}

int set_world_detail(lua_State* L) {
    const std::optional<double> level = number_or_numeric_text(L, 1);
    if (!level) object::raise(L, "Usage: SetWorldDetail(value)");
    // Cutting the fraction before the range check lets 2.9 through as 2 and -0.5 as 0, while 3 and
    // -1 raise. NaN raises too, so the cast to an index below gets only 0, 1 or 2.
    const double t = std::trunc(*level);
    if (std::isnan(t) || !(t >= 0 && t < 3)) object::raise(L, "value must be in the range 0, 2");
    static constexpr std::array<std::string_view, 3> frill{"16", "32", "48"};
    static constexpr std::array<std::string_view, 3> detail{"0", "1", "2"};
    const auto at = static_cast<size_t>(t);
    model::ModelMut model = model::borrow_mut(L);
    // One level drives three cvars, which must stay in step: level 1 writes "32" to frillDensity,
    // the text small_cull_text gives for 1 to SmallCull, and "1" to WorldDetail. Only WorldDetail
    // is read back by get_world_detail.
    cvars::write_cvar(*model, "frillDensity", frill[at]);
    cvars::write_cvar(*model, "SmallCull", cvars::small_cull_text(static_cast<int64_t>(at)));
    cvars::write_cvar(*model, "WorldDetail", detail[at]);
    return 0;
}

int get_world_detail(lua_State* L) {
    lua_Number out = 0;
    {
        const model::ModelRef model = model::borrow(L);
        // The cvar may hold text that set_world_detail never wrote, so it is rounded and clamped:
        // "1.5" and "7" both give 2. NaN is left out because std::clamp would pass it on to the
        // integer cast; it gives 0, like a missing cvar.
        if (auto v = slot_value(*model, "WorldDetail"))
            if (auto parsed = whole_double(*v); parsed && !std::isnan(*parsed))
                out = std::clamp(std::round(*parsed), 0.0, 2.0);
    }
    lua_pushinteger(L, static_cast<lua_Integer>(out));
    return 1;
}

void set_fn(lua_State* L, const char* name, lua_CFunction fn) {
    lua_pushcfunction(L, fn);
    lua_setglobal(L, name);
}

}  // namespace video_detail

}  // namespace quarnel_ui::script::video

namespace quarnel_ui::script::cvars {

Step install_multisample_verbs(lua_State* L) {
    using namespace video::video_detail;
    // Registering a global can raise in Lua, for instance when memory runs out; protect turns that
    // into the returned Step. The other two install functions work the same way.
    return protect(L, [](lua_State* state) {
        set_fn(state, "GetMultisampleFormats", &get_multisample_formats);
        set_fn(state, "GetCurrentMultisampleFormat", &get_current_multisample_format);
        set_fn(state, "SetMultisampleFormat", &set_multisample_format);
    });
}

Step install_video_verbs(lua_State* L) {
    using namespace video::video_detail;
    return protect(L, [](lua_State* state) {
        set_fn(state, "GetScreenResolutions", &get_screen_resolutions);
        set_fn(state, "GetCurrentResolution", &get_current_resolution);
        set_fn(state, "SetScreenResolution", &set_screen_resolution);
        set_fn(state, "GetRefreshRates", &no_values);
        set_fn(state, "GetVideoCaps", &get_video_caps);
        set_fn(state, "RestartGx", &restart_gx);
        set_fn(state, "RestoreVideoDefaults", &restore_video_defaults);
        set_fn(state, "GetGamma", &get_gamma);
        set_fn(state, "SetGamma", &set_gamma);
    });
}

Step install_world_detail_verbs(lua_State* L) {
    using namespace video::video_detail;
    return protect(L, [](lua_State* state) {
        set_fn(state, "SetWorldDetail", &set_world_detail);
        set_fn(state, "GetWorldDetail", &get_world_detail);
    });
}

}  // namespace quarnel_ui::script::cvars

namespace quarnel_ui::script {

// Stores the list sorted by sort_key and without duplicates, together with the index of the
// current resolution. A current resolution that is not in the list is added to it; without one the
// index stays empty and GetCurrentResolution answers 1.
void UiScript::set_screen_resolutions(std::span<const cvars::ScreenResolution> resolutions,
                                      std::optional<cvars::ScreenResolution> current) {
    std::vector<cvars::ScreenResolution> list(resolutions.begin(), resolutions.end());
    auto by_key = [](const cvars::ScreenResolution& a, const cvars::ScreenResolution& b) {
        return video::sort_key(a) < video::sort_key(b);
    };
    std::sort(list.begin(), list.end(), by_key);
    // std::unique removes only neighbours, so it depends on the sort above.
    list.erase(std::unique(list.begin(), list.end()), list.end());
    std::optional<size_t> at;
    if (current) {
        // The search uses the ordering of the sort, so its result is either the entry itself or
        // the place where inserting keeps the list sorted.
        const auto found = std::lower_bound(list.begin(), list.end(), *current, by_key);
        if (found == list.end() || !(*found == *current)) {
            // The index is taken before the insert, which invalidates the iterator. With 800x600
            // and 1280x720 listed, a current 1024x768 goes in at index 1, and scripts see it as
            // position 2.
            at = static_cast<size_t>(found - list.begin());
            list.insert(found, *current);
        } else {
            at = static_cast<size_t>(found - list.begin());
        }
    }
    model::ModelMut model = model_mut();
    // List and index are replaced under one borrow, because the index is meaningful only for this
    // list.
    model->cvar_state->screen_resolutions = std::move(list);
    model->cvar_state->current_resolution = at;
}

void UiScript::set_multisample_formats(std::span<const cvars::MultisampleFormat> formats) {
    // Keeps the caller's order and any duplicates: the positions that scripts pass to
    // SetMultisampleFormat count in this order.
    model_mut()->cvar_state->multisample_formats.assign(formats.begin(), formats.end());
}

void UiScript::set_video_caps(const cvars::VideoCaps& caps) { model_mut()->cvar_state->video_caps = caps; }

// Returns the number of requests since the last call and sets it back to zero, so several requests
// can be answered with a single restart.
uint32_t UiScript::take_restart_gx_asks() { return std::exchange(model_mut()->cvar_state->restart_gx_asks, 0u); }

}  // namespace quarnel_ui::script

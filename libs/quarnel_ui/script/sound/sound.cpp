/*
 * Turns the scripts' sound and music calls into requests on two queues in the script model, and
 * gives the game side the methods that empty them. Sounds and music wait in separate queues, so
 * the order between a sound and a music request is not kept. The game side can also queue a kit
 * itself and raise a depth that mutes PlaySound; file sounds, music and queue_sound_kit ignore
 * that depth.
 */
#include "quarnel_ui/script/sound/sound.hpp"

#include <limits>
#include <string>
#include <utility>
#include <vector>

#include <lua.hpp>

#include "quarnel_ui/script.hpp"
#include "quarnel_ui/script/binding_abi.hpp"
#include "quarnel_ui/script/model.hpp"
#include "quarnel_ui/script/object.hpp"
#include "quarnel_ui/script/sound/state.hpp"

namespace quarnel_ui::script::sound {

namespace sound_detail {

int play_sound_file(lua_State* L) {
    std::string path = object::value_or_raise(L, binding_abi::string_arg(L, 1, PLAY_SOUND_FILE_USAGE));
    model::borrow_mut(L)->sound->sounds.push_back(SoundRequest::file(std::move(path)));
    // The 1 means only that the request was queued; the path has not been looked up.
    lua_pushinteger(L, 1);
    return 1;
}

int play_sound(lua_State* L) {
    std::string name = object::value_or_raise(L, binding_abi::string_arg(L, 1, PLAY_SOUND_USAGE));
    model::ModelMut model = model::borrow_mut(L);
    // A suppressed sound is dropped, not postponed, but a bad argument has already raised its
    // error by then.
    if (model->sound->suppression == 0) model->sound->sounds.push_back(SoundRequest::kit(std::move(name)));
    return 0;
}

int play_music(lua_State* L) {
    std::string path = object::value_or_raise(L, binding_abi::string_arg(L, 1, PLAY_MUSIC_USAGE));
    model::borrow_mut(L)->sound->music.push_back(MusicRequest::play(std::move(path)));
    return 0;
}

int stop_music(lua_State* L) {
    model::borrow_mut(L)->sound->music.push_back(MusicRequest::stop());
    return 0;
}

}  // namespace sound_detail

Step install(lua_State* L) {
    return protect(L, [](lua_State* state) {
        lua_pushcfunction(state, &sound_detail::play_sound_file);
        lua_setglobal(state, "PlaySoundFile");
        lua_pushcfunction(state, &sound_detail::play_sound);
        lua_setglobal(state, "PlaySound");
        lua_pushcfunction(state, &sound_detail::play_music);
        lua_setglobal(state, "PlayMusic");
        lua_pushcfunction(state, &sound_detail::stop_music);
        lua_setglobal(state, "StopMusic");
    });
}

}  // namespace quarnel_ui::script::sound

namespace quarnel_ui::script {

// The exchange leaves an empty queue behind, so each request is handed out once.
std::vector<sound::SoundRequest> UiScript::take_sounds() { return std::exchange(model_mut()->sound->sounds, {}); }

std::vector<sound::MusicRequest> UiScript::take_music() { return std::exchange(model_mut()->sound->music, {}); }

void UiScript::queue_sound_kit(std::string_view name) {
    model_mut()->sound->sounds.push_back(sound::SoundRequest::kit(std::string(name)));
}

void UiScript::push_sound_suppression() {
    uint32_t& depth = model_mut()->sound->suppression;
    // Loads may nest: two pushes need two pops. The depth stops at the maximum, since wrapping to
    // 0 would unmute PlaySound.
    if (depth < std::numeric_limits<uint32_t>::max()) ++depth;
}

void UiScript::pop_sound_suppression() {
    uint32_t& depth = model_mut()->sound->suppression;
    // An unmatched pop does nothing; going below 0 would wrap to a huge depth and mute PlaySound.
    if (depth > 0) --depth;
}

}  // namespace quarnel_ui::script

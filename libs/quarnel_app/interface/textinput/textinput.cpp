/*
 * Routes a key press into a native text field: key_feed gathers modifiers, key names and
 * clipboard, and feed_key turns each press into an edit, a clipboard operation or filtered text.
 * Presses the field does not use are handed back to the screen by returning true.
 */
#include "quarnel_app/interface/textinput/textinput.hpp"

#include "engine/app/app.hpp"
#include "engine/core/utf8.hpp"
#include "quarnel_app/session/bindings/chord.hpp"

namespace quarnel_app::textinput {

using engine::platform::KeyCode;

std::string CharFilter::keep(std::string_view text) const {
    std::string out;
    for (size_t i = 0; i < text.size();) {
        const engine::utf8::Next n = engine::utf8::next(text, i);
        const char32_t c = n.value;
        const bool ok = value == 0 ? !(c <= 0x1F || (c >= 0x7F && c <= 0x9F))
                                   : ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'));
        // Malformed UTF-8 is dropped under either filter. From "a1", a tab and "B", the printable
        // filter keeps "a1B" and the letters filter "aB".
        if (ok && n.ok) out.append(text.substr(i, n.length));
        i += n.length;
    }
    return out;
}

EditBoxState field(size_t max_letters, bool masked) {
    EditBoxState state;
    state.max_letters = max_letters;
    state.password = masked;
    return state;
}

Mods mods_now(const engine::platform::ButtonInput<KeyCode>& keys) {
    return Mods{keys.pressed(KeyCode::ShiftLeft) || keys.pressed(KeyCode::ShiftRight),
                keys.pressed(KeyCode::ControlLeft) || keys.pressed(KeyCode::ControlRight),
                keys.pressed(KeyCode::AltLeft) || keys.pressed(KeyCode::AltRight),
                keys.pressed(KeyCode::SuperLeft) || keys.pressed(KeyCode::SuperRight)};
}

KeyFeed key_feed(const engine::platform::ButtonInput<KeyCode>* held, const bindings::layout::LayoutNames* names,
                 clipboard::HostClipboard* host, clipboard::HostClipboard& stand_in) {
    static const engine::platform::ButtonInput<KeyCode> kNoKeys;
    static const bindings::layout::LayoutNames kNoNames;
    // The opener is replaced before first use, so ensure records an attempt with a null handle and
    // the system clipboard is never opened through it.
    if (!host && !stand_in.attempted) stand_in.open = [] { return nullptr; };
    return KeyFeed{mods_now(held ? *held : kNoKeys), names ? *names : kNoNames, host ? *host : stand_in};
}

bool feed_key(EditBoxState& f, const engine::platform::KeyboardInput& key, const Mods& mods,
              const bindings::layout::LayoutNames& names, clipboard::HostClipboard& clipboard, CharFilter filter) {
    if (!key.pressed) return true;
    // Checked before the keymap and the typed text, so these keys go to the screen whatever
    // modifiers are held and put no text into the field.
    if (key.code == KeyCode::Enter || key.code == KeyCode::NumpadEnter || key.code == KeyCode::Tab ||
        key.code == KeyCode::Escape)
        return true;
    const auto token = bindings::chord::key_token(key.code, names);
    const auto command = keymap::chord(key.code, token, mods);
    if (!command) {
        // Control alone or Super marks a shortcut rather than typing, so Control+B goes back to
        // the screen. Control+Alt passes, which lets AltGr characters be typed.
        if ((mods.control && !mods.alt) || mods.super || !key.text) return true;
        const std::string typed = filter.keep(*key.text);
        // Text the filter removes entirely leaves the key to the screen, such as a digit in a
        // letters-only field.
        if (typed.empty()) return true;
        f.insert(typed);
        return false;
    }
    switch (command->kind) {
        case CommandKind::Copy:
            // A masked field copies its asterisks, never the password.
            if (auto selected = f.selected_text()) clipboard.write(*selected);
            // The key counts as taken even when nothing was selected; the same holds for cut and
            // for a paste without text.
            return false;
        case CommandKind::Cut:
            if (auto cut = f.cut_selection()) clipboard.write(*cut);
            return false;
        case CommandKind::Paste:
            // Pasted text passes the same filter as typed text, so the printable filter strips
            // line breaks and tabs from it.
            if (auto text = clipboard.read()) f.paste(filter.keep(*text));
            return false;
        default:
            apply(f, *command);
            return false;
    }
}

// Non-send keeps the clipboard on the main thread. Nothing is opened here; that waits for the
// first copy, cut or paste.
void TextInputPlugin::build(engine::App& app) { app.world().insert_non_send_resource(clipboard::HostClipboard{}); }

}  // namespace quarnel_app::textinput

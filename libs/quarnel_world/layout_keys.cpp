/*
 * Rewrites the physical code of keyboard messages so that named keys act where the user's layout
 * puts them. The plug-in runs remap in PreUpdate ahead of the input system; remap hands each
 * message it has not yet seen to remap_key, which leaves keypad keys alone and looks up the codes
 * of the named key. Progress between runs is kept in the RemapCursor resource.
 */
#include "quarnel_world/layout_keys.hpp"

#include <initializer_list>
#include <optional>
#include <utility>

#include "engine/app/app.hpp"
#include "engine/app/main_schedule.hpp"
#include "engine/ecs/messages.hpp"
#include "engine/platform/input.hpp"

namespace quarnel_world::layout_keys {

namespace {

using engine::platform::KeyCode;
using engine::platform::NamedKey;

// Keypad keys can carry the same named meaning as other keys. NumpadEnter, for one, reports Enter
// and would lose its own code if it were not excluded here.
bool keypad(KeyCode c) {
    switch (c) {
        case KeyCode::Numpad0: case KeyCode::Numpad1: case KeyCode::Numpad2: case KeyCode::Numpad3:
        case KeyCode::Numpad4: case KeyCode::Numpad5: case KeyCode::Numpad6: case KeyCode::Numpad7:
        case KeyCode::Numpad8: case KeyCode::Numpad9: case KeyCode::NumpadAdd: case KeyCode::NumpadBackspace:
        case KeyCode::NumpadClear: case KeyCode::NumpadClearEntry: case KeyCode::NumpadComma:
        case KeyCode::NumpadDecimal: case KeyCode::NumpadDivide: case KeyCode::NumpadEnter:
        case KeyCode::NumpadEqual: case KeyCode::NumpadMultiply: case KeyCode::NumpadSubtract:
            return true;
        default:
            return false;
    }
}

// The physical codes of a named key, the first being the one written.
std::optional<std::pair<KeyCode, KeyCode>> codes_of(NamedKey k) {
    // A key with a single position is paired with itself, so the caller can test both codes
    // without a special case.
    auto one = [](KeyCode c) { return std::pair{c, c}; };
    switch (k) {
        case NamedKey::Alt: return std::pair{KeyCode::AltLeft, KeyCode::AltRight};
        case NamedKey::CapsLock: return one(KeyCode::CapsLock);
        case NamedKey::Control: return std::pair{KeyCode::ControlLeft, KeyCode::ControlRight};
        case NamedKey::NumLock: return one(KeyCode::NumLock);
        case NamedKey::ScrollLock: return one(KeyCode::ScrollLock);
        case NamedKey::Shift: return std::pair{KeyCode::ShiftLeft, KeyCode::ShiftRight};
        case NamedKey::Super: return std::pair{KeyCode::MetaLeft, KeyCode::MetaRight};
        case NamedKey::Enter: return one(KeyCode::Enter);
        case NamedKey::Tab: return one(KeyCode::Tab);
        case NamedKey::Space: return one(KeyCode::Space);
        case NamedKey::ArrowDown: return one(KeyCode::ArrowDown);
        case NamedKey::ArrowLeft: return one(KeyCode::ArrowLeft);
        case NamedKey::ArrowRight: return one(KeyCode::ArrowRight);
        case NamedKey::ArrowUp: return one(KeyCode::ArrowUp);
        case NamedKey::End: return one(KeyCode::End);
        case NamedKey::Home: return one(KeyCode::Home);
        case NamedKey::PageDown: return one(KeyCode::PageDown);
        case NamedKey::PageUp: return one(KeyCode::PageUp);
        case NamedKey::Backspace: return one(KeyCode::Backspace);
        case NamedKey::Delete: return one(KeyCode::Delete);
        case NamedKey::Insert: return one(KeyCode::Insert);
        case NamedKey::ContextMenu: return one(KeyCode::ContextMenu);
        case NamedKey::Escape: return one(KeyCode::Escape);
        case NamedKey::Pause: return one(KeyCode::Pause);
        case NamedKey::PrintScreen: return one(KeyCode::PrintScreen);
        default: break;
    }
    // Both enums must number F1 to F12 consecutively, because the distance from F1 is carried over
    // from one to the other: F5 is 4 past F1 and gives KeyCode::F1 + 4. Named keys outside these
    // twelve and the cases above have no codes and stay as they are.
    const auto f = static_cast<unsigned>(k), f1 = static_cast<unsigned>(NamedKey::F1);
    if (f >= f1 && f < f1 + 12) return one(static_cast<KeyCode>(static_cast<unsigned>(KeyCode::F1) + (f - f1)));
    return std::nullopt;
}

// The keyboard messages of the frame not yet remapped.
struct RemapCursor {
    // Id of the first message still to be looked at.
    uint64_t next = 0;
};

void remap(engine::World& w) {
    auto* messages = w.res_mut_untracked<engine::Messages<engine::platform::KeyboardInput>>();
    if (!messages) return;
    auto& cursor = w.init_resource<RemapCursor>();
    // The cursor spares repeated work across frames. A message met twice would come to no harm,
    // since a rewritten code already equals the first code of its key. Ids for which the buffer
    // returns null are skipped.
    for (uint64_t id = cursor.next; id < messages->end_id(); ++id)
        // The buffer is ours to edit here: this pass runs before any reader of the frame.
        if (const auto* m = messages->at_id(id)) remap_key(const_cast<engine::platform::KeyboardInput&>(*m));
    cursor.next = messages->end_id();
}

}  // namespace

// A CapsLock key that the layout turns into Control arrives with code CapsLock and logical key
// Control, and leaves with ControlLeft. A real ControlRight matches the second code and is kept,
// so left and right stay distinct. The logical key itself is only read.
void remap_key(engine::platform::KeyboardInput& m) {
    if (keypad(m.code) || m.logical.kind != engine::platform::LogicalKey::Named) return;
    auto codes = codes_of(m.logical.named);
    if (!codes || m.code == codes->first || m.code == codes->second) return;
    m.code = codes->first;
}

void LayoutKeysPlugin::build(engine::App& app) {
    // The order matters: input code that ran before this pass would still see the unmapped code.
    app.add_systems(engine::PreUpdate, engine::system<&remap>("layout_keys::remap").before(engine::labels::InputSystem));
}

}  // namespace quarnel_world::layout_keys

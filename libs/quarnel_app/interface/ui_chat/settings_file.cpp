// The chat settings file on disk: reading it (or taking the defaults), keeping an unreadable file
// aside, repairing a file without the marker, and deciding when and how it is written.
#include <algorithm>
#include <system_error>

#include "engine/core/log.hpp"
#include "quarnel_app/session/local_state.hpp"
#include "quarnel_app/interface/ui_chat/settings.hpp"
#include "quarnel_bytes/ascii_case.hpp"
#include "quarnel_ui/script/binding_abi.hpp"

namespace quarnel_app::ui_chat::settings {

namespace {

// ASCII case is folded, so a file that spells a shortcut "general" already lists "General" and the
// repair adds no second entry.
bool lists_shortcut(const ChatWindowLook& look, std::string_view shortcut) {
    return std::any_of(look.channels.begin(), look.channels.end(), [&](const auto& channel) {
        return quarnel_bytes::ascii_iequals(channel.first, shortcut);
    });
}

}  // namespace

// The zone mask stays empty here; restore fills it with the bits of the automatically joined
// channels.
Parsed defaults(std::span<const std::pair<std::string, uint32_t>> auto_join_rows) {
    Parsed out;
    ChatWindowLook first = ChatWindowLook::stock(0);
    first.channels.assign(auto_join_rows.begin(), auto_join_rows.end());
    out.windows.emplace_back(0, std::move(first));
    out.recruitment_auto = true;
    // Parsed starts out unmarked. Clearing the flag keeps repair_unmarked from treating the
    // defaults as a foreign file, so restore does not mark them dirty.
    out.unmarked = false;
    return out;
}

std::filesystem::path kept_aside_path(const std::filesystem::path& path) {
    std::filesystem::path out = path;
    // Appends to the name itself, so "a.txt" becomes "a.txt.bad" in the same folder.
    out += ".bad";
    return out;
}

Loaded load(const std::filesystem::path& path, std::span<const ShortcutRow> shortcut_rows,
            std::span<const std::pair<std::string, uint32_t>> auto_join_rows) {
    // Every path that does not reach the parse returns these values: the defaults, the path still
    // writable, not from disk.
    Loaded out{defaults(auto_join_rows), path, false};
    std::string error;
    const auto bytes = local_state::read(path);
    if (!bytes) {
        // Returns before the rename below, since there is nothing to keep aside and the path may
        // be written later.
        if (bytes.error() == std::errc::no_such_file_or_directory) return out;
        error = bytes.error().message();
    } else {
        const std::string_view text(reinterpret_cast<const char*>(bytes->data()), bytes->size());
        if (quarnel_ui::script::binding_abi::is_utf8(text)) {
            out.parsed = parse(text, shortcut_rows);
            migrate(out.parsed);
            out.from_disk = true;
            return out;
        }
        error = "not valid UTF-8 text";
    }
    engine::log::warn("chat cache: cannot read {}: {}", path.string(), error);
    // The defaults are written back later; the file they would replace is kept for its owner.
    const std::filesystem::path aside = kept_aside_path(path);
    // With the error code a failed rename is reported here instead of thrown, so the defaults
    // still reach the caller.
    std::error_code ec;
    std::filesystem::rename(path, aside, ec);
    if (ec) {
        engine::log::warn("chat cache: cannot keep {} aside as {}: {}; it is not written this session", path.string(),
                          aside.string(), ec.message());
        // restore copies this empty path into the record, and begin_flush then answers none even
        // at exit, so the unreadable original stays in place.
        out.writable.reset();
    } else {
        engine::log::info("chat cache: kept the unreadable file as {}", aside.string());
    }
    return out;
}

bool repair_unmarked(Parsed& parsed, std::span<const std::pair<std::string, uint32_t>> auto_join_rows,
                     uint32_t auto_join_bits) {
    if (!parsed.unmarked) return false;
    const auto first = std::find_if(parsed.windows.begin(), parsed.windows.end(),
                                    [](const auto& window) { return window.first == 0; });
    // Channels are only appended, so the file's own entries keep their order. A file without
    // window 0 gains none, but its mask is still extended below.
    if (first != parsed.windows.end())
        for (const auto& [shortcut, id] : auto_join_rows)
            if (!lists_shortcut(first->second, shortcut)) first->second.channels.emplace_back(shortcut, id);
    // Bits are only added: a file mask of 4 with automatic bits 3 gives 7, and a missing mask
    // counts as 0.
    parsed.zone_mask = parsed.zone_mask.value_or(0) | auto_join_bits;
    return true;
}

bool should_write(std::optional<Clock::time_point> last_change, bool exiting, bool dirty, bool restored,
                  Clock::time_point now) {
    // Leaving skips both the dirty flag and the delay. Requiring a restore keeps an interpreter
    // that never loaded the file from replacing it with its own looks.
    if (exiting) return restored;
    if (!dirty) return false;
    // note_change moves the start of the wait each time, so a run of changes is written once it
    // pauses: last change at 10.0 s, no write at 10.6 s, a write from 11.0 s on.
    return !last_change || now - *last_change >= std::chrono::seconds(1);
}

bool write(const std::filesystem::path& path, std::optional<uint32_t> zone_mask, std::span<const ChatWindowLook> looks,
           std::span<const ChatTypeColor> colours, std::span<const std::string> custom_channels,
           bool recruitment_auto) {
    // An unset mask differs from 0, which is a valid record of no joined zone channels.
    if (!zone_mask) {
        engine::log::warn("chat cache: refusing to write {} \u2014 the zone mask has not been seated", path.string());
        return false;
    }
    const std::string text = compose({looks, colours, custom_channels, *zone_mask, recruitment_auto});
    if (const auto written = local_state::write_atomic(path, text); !written) {
        engine::log::warn("chat cache: cannot write {}: {}", path.string(), written.error().message());
        return false;
    }
    return true;
}

void note_change(ChatWindowFile& file, uint64_t session, Clock::time_point now) {
    file.dirty_owner = session;
    file.dirty = true;
    file.last_change = now;
}

std::optional<Parsed> restore(ChatWindowFile& file, const CharacterIdentity& who, uint64_t session,
                              std::span<const ShortcutRow> shortcut_rows,
                              std::span<const std::pair<std::string, uint32_t>> auto_join_rows) {
    // A different session number empties the memo first, so a new interpreter restores again even
    // for the same character.
    auto restored = file.restored.get_reset_for_session(session);
    if (restored.value == who) return std::nullopt;
    file.path = local_state::chat_character_path(who.realm, who.character);
    restored.value = who;
    file.dirty_owner = session;
    file.dirty = false;
    // Without a change time, a dirty flag set by the repair below is due at the very next flush,
    // with no one-second wait.
    file.last_change.reset();

    uint32_t auto_join_bits = 0;
    // Id 1 sets bit 0 and id 2 bit 1, so the two together give 3. Other ids have no bit in the
    // 32-bit mask, and shifting by 32 or more would be undefined.
    for (const auto& [shortcut, id] : auto_join_rows)
        if (id >= 1 && id <= 32) auto_join_bits |= uint32_t{1} << (id - 1);

    Parsed parsed = defaults(auto_join_rows);
    if (file.path) {
        Loaded loaded = load(*file.path, shortcut_rows, auto_join_rows);
        file.path = loaded.writable;
        parsed = std::move(loaded.parsed);
    }
    if (!parsed.windows.empty() || !parsed.colours.empty())
        engine::log::info("chat cache: {} windows, {} colour rows, {} custom channels restored", parsed.windows.size(),
                          parsed.colours.size(), parsed.custom_channels.size());
    if (repair_unmarked(parsed, auto_join_rows, auto_join_bits)) {
        file.dirty_owner = session;
        file.dirty = true;
        engine::log::info("chat cache: repaired an unmarked file's zone channels for {} on {}", who.character,
                          who.realm);
    }
    // Reached with the defaults and with a marked file that carries no mask; a mask the file does
    // have is kept as it is.
    if (!parsed.zone_mask) parsed.zone_mask = auto_join_bits;
    return parsed;
}

std::optional<std::filesystem::path> begin_flush(ChatWindowFile& file, uint64_t session, bool exiting,
                                                 Clock::time_point now) {
    if (file.restored.session() != session) (void)file.restored.get_reset_for_session(session);
    // A change noted under another interpreter says nothing about this one's looks, so it must not
    // trigger a write of them.
    if (file.dirty_owner != session) {
        file.dirty = false;
        file.dirty_owner = session;
    }
    if (!should_write(file.last_change, exiting, file.dirty, file.restored.value().has_value(), now))
        return std::nullopt;
    file.dirty = false;
    // The path can still be none here, without a per-user folder or after a failed move aside; the
    // caller then writes nothing.
    return file.path;
}

}  // namespace quarnel_app::ui_chat::settings

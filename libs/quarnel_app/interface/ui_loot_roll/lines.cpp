/*
 * Queued roll outcomes become chat text here. write_lines takes the whole queue and asks line_text
 * for each line's verdict; line_text resolves the item link first and then leaves the wording to
 * the announcement or win helper. A missing record or name gives a wait, and the line goes back
 * into the queue for another try. Lines are built afresh on each try, so the setting, names and
 * records used are those of the moment of writing.
 */
#include "quarnel_app/interface/ui_loot_roll/lines.hpp"

#include <utility>
#include <vector>

#include <fmt/format.h>

#include "quarnel_app/session/items/items.hpp"
#include "quarnel_app/session/names/names.hpp"
#include "quarnel_app/interface/ui_chat/feed.hpp"
#include "quarnel_app/session/ui_items/positions.hpp"

namespace quarnel_app::ui_loot_roll {

namespace {

using Verdict = LineText::Verdict;

LineText write(std::string text) { return {Verdict::Write, std::move(text)}; }
LineText wait() { return {Verdict::Wait, {}}; }

// The selections a choice announcement carries; every other pair that is not a throw is a pass.
bool need_selected(const LootRoll& r) { return r.roll_number == 0 && r.roll_type == 0; }
// Both fields must match: 128 with kRollGreed is greed, while 128 with type 0 is neither selection
// and reads as a pass.
bool greed_selected(const LootRoll& r) { return r.roll_number == 128 && r.roll_type == kRollGreed; }

bool is_self(uint64_t guid, const LineSources& from) { return from.self && *from.self == guid; }

// The player's name, or nothing while it is not known (asked for once).
std::optional<std::string> name_of(uint64_t guid, const LineSources& from) {
    return from.names.resolve_unit(guid, nullptr, from.commands);
}

LineText announce_text(const LootRoll& r, const std::string& link, const LineSources& from) {
    // Throws are sorted out first, because the tests further down take whatever is left for a
    // choice.
    if (r.is_dice()) {
        // A throw is told by name, the player's own too.
        const auto name = name_of(r.player, from);
        if (!name) return wait();
        return write(fmt::format("{} Roll - {} for {} by {}", r.roll_type == kRollNeed ? "Need" : "Greed", r.roll_number,
                                 link, *name));
    }
    const bool self = is_self(r.player, from);
    std::optional<std::string> name;
    // For the player's own line the name stays empty, so no lookup can delay it; the texts below
    // read *name only when self is false.
    if (!self) {
        name = name_of(r.player, from);
        if (!name) return wait();
    }
    if (need_selected(r))
        return write(self ? fmt::format("You have selected Need for: {}", link)
                          : fmt::format("{} has selected Need for: {}", *name, link));
    if (greed_selected(r))
        return write(self ? fmt::format("You have selected Greed for: {}", link)
                          : fmt::format("{} has selected Greed for: {}", *name, link));
    return write(self ? fmt::format("You passed on: {}", link) : fmt::format("{} passed on: {}", *name, link));
}

LineText won_text(const LootRoll& r, const std::string& link, const LineSources& from) {
    const bool self = is_self(r.player, from);
    std::optional<std::string> name;
    if (!self) {
        name = name_of(r.player, from);
        if (!name) return wait();
    }
    // With the spam setting off, a need win with 87 ends in "(Need - 87)" in grey after the link.
    std::string text = self ? fmt::format("You won: {}", link) : fmt::format("{} won: {}", *name, link);
    // Without the choices and throws in the chat, the winning throw is told with the win.
    if (!from.show_loot_spam)
        text += fmt::format(" |cff818181({} - {})|r", r.roll_type == kRollNeed ? "Need" : "Greed", r.roll_number);
    return write(std::move(text));
}

}  // namespace

std::string roll_link(uint32_t item, uint32_t random_property, std::string_view name, uint32_t quality) {
    return ui_items::item_link_full(item, 0, random_property, 0, name, quality);
}

LineText line_text(const PendingLine& line, const LineSources& from) {
    // Decided before the item lookup, so a silenced line asks the server for nothing and never
    // waits.
    if (line.kind == PendingLine::Kind::Announce && !from.show_loot_spam) return {Verdict::Silent, {}};
    const items::ItemInfo* info = from.items.template_of(line.item(), 0, from.commands);
    if (!info) return wait();
    const std::string link = roll_link(line.item(), line.random_property(),
                                       from.catalogs.name(info->name, int32_t(line.random_property())), info->quality);
    // The kind must fit the record: Announce and Won read a LootRoll, and std::get throws if the
    // variant holds something else. AllPassed needs only the link.
    switch (line.kind) {
        case PendingLine::Kind::AllPassed: return write(fmt::format("Everyone passed on: {}", link));
        case PendingLine::Kind::Announce: return announce_text(std::get<LootRoll>(line.record), link, from);
        case PendingLine::Kind::Won: return won_text(std::get<LootRoll>(line.record), link, from);
    }
    return wait();
}

void write_lines(LootRolls& rolls, const LineSources& from, ui_chat::feed::ChatLog& chat) {
    if (rolls.pending.empty()) return;
    std::vector<PendingLine> waiting;
    // The queue is swapped out first and the survivors are put back at the end. A line that waits
    // does not hold up those behind it, so a later outcome can reach the chat earlier.
    for (PendingLine& line : std::exchange(rolls.pending, {})) {
        LineText out = line_text(line, from);
        if (out.verdict == Verdict::Write) {
            chat.push_event(ui_chat::event::ChatEvent::text_only(ui_chat::event::ChatEventKind::Loot, std::move(out.text)));
            continue;
        }
        // A silent line is dropped for good; turning the setting on afterwards does not bring it
        // back.
        if (out.verdict == Verdict::Silent) continue;
        // The count rises before the test, so a limit of 3 would drop the line on its third failed
        // try. This keeps a record or name that never arrives from holding a line forever.
        if (++line.attempts >= kLineAttempts) continue;
        waiting.push_back(std::move(line));
    }
    rolls.pending = std::move(waiting);
}

}  // namespace quarnel_app::ui_loot_roll

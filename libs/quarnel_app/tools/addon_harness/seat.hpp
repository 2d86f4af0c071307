// The game data a seated harness host gets beside its fixed values, read once per process from
// the game installation, and the seating from given data (the seam tests seat through).
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "quarnel_formats/spells/catalog.hpp"
#include "quarnel_formats/talents.hpp"
#include "quarnel_ui/script/auction/state.hpp"

namespace quarnel_ui::script {
class UiScript;
}

namespace quarnel_app::addon_harness {

struct TalentSnapshot {
    quarnel_formats::talents::TalentCatalog talents;
    quarnel_formats::spells::SpellCatalog spells;
};

// Each filled at its first use, at most once even when threads race, and kept for the process.
// The stock interface's global strings (decoded); none without an installation or the file.
const std::optional<std::string>& global_strings();
// The talent and spell catalogs; none when either cannot be loaded.
const std::optional<TalentSnapshot>& talent_snapshot();
// The auction browse categories; empty without an installation or either item-class table.
const std::vector<quarnel_ui::script::auction::AuctionCategory>& auction_item_classes();

// What seating takes from the game data.
struct SessionData {
    const std::optional<std::string>& global_strings;
    const std::optional<TalentSnapshot>& talents;
    const std::vector<quarnel_ui::script::auction::AuctionCategory>& auction_item_classes;
};

// The host's global of that name when it is a string; none when it is missing, of another type,
// or the read fails. The text lookup the talent pages are built with.
std::optional<std::string> string_global(quarnel_ui::script::UiScript& host, std::string_view key);

// seat_a_session with the given data in place of the process caches.
void seat_with(quarnel_ui::script::UiScript& host, const SessionData& data);

}  // namespace quarnel_app::addon_harness

// A full host for the trainer tests: services built field by field, and the whole row list as the
// trainer functions show it, read through Lua.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "quarnel_ui/script/trainer/state.hpp"
#include "quarnel_ui/tests/char_stats/sheet_fixture.hpp"
#include "quarnel_ui/tests/cursor_fixture.hpp"

namespace quarnel_ui::script::testing {

// One service of a skill line, available, without requirements unless set.
struct ServiceBuilder {
    trainer::TrainerService service;
    ServiceBuilder(uint32_t spell, std::string name, uint32_t line, std::string line_name) {
        service.spell_id = spell;
        service.name = std::move(name);
        service.skill_line_id = line;
        service.skill_line = std::move(line_name);
    }
    ServiceBuilder& rank(std::string text) { service.rank = std::move(text); return *this; }
    ServiceBuilder& state(uint8_t s) { service.state = s; return *this; }
    ServiceBuilder& level(uint32_t l) { service.level_req = l; return *this; }
    // A skill requirement; with no skill name the value alone is there (the orders read it as 0).
    ServiceBuilder& skill(uint32_t value, std::optional<std::string> name = "Swords") {
        service.skill_req = std::move(name);
        service.skill_req_value = value;
        return *this;
    }
    ServiceBuilder& description(std::string text) { service.description = std::move(text); return *this; }
    operator trainer::TrainerService() const { return service; }
};

inline trainer::TrainerState trainer_of(uint32_t kind, std::vector<trainer::TrainerService> services) {
    trainer::TrainerState state;
    state.kind = kind;
    state.services = std::move(services);
    return state;
}

struct TrainerHost : SheetHost {
    TrainerHost() {
        // The visible count, then every row up to the end of the whole list: "+Name" an expanded
        // header, "-Name" a collapsed one, "Name/Rank:type" a service.
        EXPECT_TRUE(host.run(R"lua(
            function __trainer_rows()
              local out = {}
              for i = 1, 200 do
                local name, rank, kind, expanded = GetTrainerServiceInfo(i)
                if kind == nil then break end
                if kind == "header" then
                  out[i] = (expanded and "+" or "-") .. name
                else
                  out[i] = (name or "?") .. (rank and ("/" .. rank) or "") .. ":" .. kind
                end
              end
              return GetNumTrainerServices() .. "|" .. table.concat(out, " ")
            end)lua")
                        .has_value());
    }
    std::string rows() { return eval("__trainer_rows()"); }
    std::vector<std::string> take_events() { return take_event_texts(host); }
};

}  // namespace quarnel_ui::script::testing

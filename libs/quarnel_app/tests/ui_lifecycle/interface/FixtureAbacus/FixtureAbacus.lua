-- The tally of one interface session: every load event in the order it came, and the sessions seen
-- over the saved variable's life.
FixtureAbacus = { events = {} };

function FixtureAbacus_OnLoad()
    this:RegisterEvent("ADDON_LOADED");
    this:RegisterEvent("VARIABLES_LOADED");
    this:RegisterEvent("PLAYER_LOGIN");
    this:RegisterForDrag("LeftButton");
end

function FixtureAbacus_OnEvent()
    if ( event == "ADDON_LOADED" ) then
        table.insert(FixtureAbacus.events, event .. ":" .. arg1);
    else
        table.insert(FixtureAbacus.events, event);
    end
    if ( event == "VARIABLES_LOADED" ) then
        if ( not FixtureAbacusDB ) then
            FixtureAbacusDB = { sessions = 0 };
        end
        FixtureAbacusDB.sessions = FixtureAbacusDB.sessions + 1;
        FixtureAbacusFrameCount:SetText("Sessions: " .. FixtureAbacusDB.sessions);
    end
end

-- The events so far, joined by spaces.
function FixtureAbacus_Events()
    return table.concat(FixtureAbacus.events, " ");
end

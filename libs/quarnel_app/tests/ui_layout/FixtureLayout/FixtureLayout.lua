-- Fills the layout's widgets once the file's frames exist. Each step runs on its own, so that one
-- widget's failure is reported by name and the others are still filled.
FixtureLayout = {}

FixtureLayout.steps = {
  {"messages", function()
    FixtureLayoutMessages:SetFontObject(FixtureFontSmall)
    FixtureLayoutMessages:AddMessage("First message", 1.0, 1.0, 1.0)
    FixtureLayoutMessages:AddMessage("Second message", 1.0, 0.82, 0.0)
    FixtureLayoutMessages:AddMessage("Third message", 0.4, 0.8, 1.0)
  end},
  {"log", function()
    FixtureLayoutLog:SetFontObject(FixtureFontSmall)
    for i = 1, 12 do
      FixtureLayoutLog:AddMessage("Log line " .. i, 0.8, 1.0, 0.8)
    end
    FixtureLayoutLog:PageUp()
  end},
  {"notes", function()
    FixtureLayoutNotes:SetText("<html><body>"
      .. "<h1>Fixture notes</h1>"
      .. "<img src=\"Interface\\Buttons\\TalkToMe\" width=\"32\" height=\"32\"/>"
      .. "<p>Read <a href=\"fixture:1\">the first note</a> &amp; the rest.</p>"
      .. "</body></html>")
  end},
  {"scroll", function()
    FixtureLayoutScroll:UpdateScrollChildRect()
    FixtureLayoutScroll:SetVerticalScroll(FixtureLayoutScroll:GetVerticalScrollRange() / 2)
  end},
}

-- The names of the steps that failed, each with its error, in step order.
FixtureLayout.failed = {}

for _, step in ipairs(FixtureLayout.steps) do
  local ok, message = pcall(step[2])
  if not ok then
    table.insert(FixtureLayout.failed, step[1] .. ": " .. tostring(message))
  end
end

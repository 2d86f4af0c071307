-- A chat window as an addon would build it: a framed scrolling history with a few lines, an input
-- line under it, a title caption, and a plain message frame in the middle of the screen for
-- notices. The command "/fixture" answers in the history with the text it was given.

local window = CreateFrame("Frame", "ChatWindow")
window:SetWidth(620)
window:SetHeight(300)
window:SetPoint("BOTTOMLEFT", nil, "BOTTOMLEFT", 40, 40)
window:SetBackdrop({
  bgFile = "Interface\\Tooltips\\UI-Tooltip-Background",
  edgeFile = "Interface\\Glues\\Common\\Glue-Tooltip-Border",
  tile = true, tileSize = 32, edgeSize = 32,
  insets = { left = 8, right = 8, top = 8, bottom = 8 },
})
window:SetBackdropColor(0.05, 0.05, 0.15, 0.9)
window:SetBackdropBorderColor(0.6, 0.6, 0.7, 1)

-- Anchored by one corner only: its size is what the text measures.
local title = window:CreateFontString("ChatWindowTitle", "OVERLAY")
title:SetPoint("TOPLEFT", window, "TOPLEFT", 20, -14)
if title.SetText then
  title:SetTextHeight(26)
  title:SetText("General")
  title:SetTextColor(1, 0.82, 0)
end

local history = CreateFrame("ScrollingMessageFrame", "ChatWindowHistory", window)
history:SetPoint("TOPLEFT", window, "TOPLEFT", 20, -50)
history:SetPoint("BOTTOMRIGHT", window, "BOTTOMRIGHT", -20, 70)

local input = CreateFrame("EditBox", "ChatWindowInput", window)
input:SetPoint("BOTTOMLEFT", window, "BOTTOMLEFT", 20, 16)
input:SetPoint("BOTTOMRIGHT", window, "BOTTOMRIGHT", -20, 16)
input:SetHeight(44)
local field = input:CreateTexture(nil, "BACKGROUND")
field:SetAllPoints(input)
field:SetTexture(0.2, 0.2, 0.3, 1)

local notices = CreateFrame("MessageFrame", "NoticeFrame")
notices:SetWidth(600)
notices:SetHeight(120)
notices:SetPoint("TOP", nil, "TOP", 0, -120)

-- Chat-sized text in the history, the input line and the notices.
for _, frame in ipairs({ history, input, notices }) do
  if frame.SetFont then frame:SetFont("Fonts\\FRIZQT__.TTF", 24) end
end

-- The lines the history was asked to show; what the host has not yet placed in the frame waits
-- in ChatWindowPending.
ChatWindowPending = {}
local function say(frame, text, r, g, b)
  if frame.AddMessage then
    frame:AddMessage(text, r, g, b)
  else
    table.insert(ChatWindowPending, { frame = frame:GetName(), text = text, r = r, g = g, b = b })
  end
end
-- The history keeps its lines; a notice stays two seconds and fades out over one.
if history.SetFading then history:SetFading(false) end
if notices.AddMessage then
  notices:SetTimeVisible(2)
  notices:SetFadeDuration(1)
  notices:AddMessage("The realm restarts in five minutes.", 1, 0.3, 0.3)
end

say(history, "Welcome to the fixture realm.", 1, 1, 0)
say(history, "Bram: anyone for the pond?", 1, 1, 1)

SlashCmdList = SlashCmdList or {}
SLASH_FIXTURE1 = "/fixture"
SlashCmdList["FIXTURE"] = function(msg)
  say(history, "Fixture heard: " .. msg, 0.5, 1, 0.5)
end

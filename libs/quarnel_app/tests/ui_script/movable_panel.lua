-- A movable top-level panel as an addon would build it: a tiled backdrop with a border, a title
-- strip that drags the panel, an icon, a caption and two child buttons. Every OnShow, OnHide and
-- OnEvent the panel and its buttons receive goes into PanelLog, one line each.

PanelLog = {}

local function note(line)
  table.insert(PanelLog, line)
end

local function note_visibility(frame)
  frame:SetScript("OnShow", function() note("OnShow " .. this:GetName()) end)
  frame:SetScript("OnHide", function() note("OnHide " .. this:GetName()) end)
end

local panel = CreateFrame("Frame", "MovablePanel")
panel:SetWidth(700)
panel:SetHeight(450)
panel:SetPoint("TOPLEFT", nil, "TOPLEFT", 160, -120)
panel:SetFrameStrata("DIALOG")
panel:SetMovable(1)
panel:SetToplevel(1)
panel:EnableMouse(1)
panel:SetBackdrop({
  bgFile = "Interface\\Tooltips\\UI-Tooltip-Background",
  edgeFile = "Interface\\Glues\\Common\\Glue-Tooltip-Border",
  tile = true, tileSize = 32, edgeSize = 32,
  insets = { left = 8, right = 8, top = 8, bottom = 8 },
})
panel:SetBackdropColor(0.1, 0.2, 0.6, 0.95)
panel:SetBackdropBorderColor(1, 0.85, 0.4, 1)
note_visibility(panel)
panel:SetScript("OnEvent", function()
  note("OnEvent " .. this:GetName() .. " " .. event .. " " .. tostring(arg1))
end)
panel:RegisterEvent("ADDON_LOADED")

-- The strip along the top edge: pressing it drags the panel.
local title = panel:CreateTitleRegion()
title:SetPoint("TOPLEFT", panel, "TOPLEFT", 0, 0)
title:SetPoint("BOTTOMRIGHT", panel, "TOPRIGHT", 0, -70)

local strip = panel:CreateTexture("MovablePanelStrip", "ARTWORK")
strip:SetTexture(0.85, 0.55, 0.1, 1)
strip:SetPoint("TOPLEFT", panel, "TOPLEFT", 20, -20)
strip:SetPoint("BOTTOMRIGHT", panel, "TOPRIGHT", -20, -70)

local icon = panel:CreateTexture("MovablePanelIcon", "OVERLAY")
icon:SetTexture("Interface\\Glues\\Common\\Glue-RightArrow-Button-Up")
icon:SetWidth(120)
icon:SetHeight(120)
icon:SetPoint("TOPLEFT", panel, "TOPLEFT", 40, -100)

local caption = panel:CreateFontString("MovablePanelCaption", "OVERLAY")
caption:SetWidth(420)
caption:SetHeight(60)
caption:SetPoint("TOPLEFT", icon, "TOPRIGHT", 40, 0)
if caption.SetText then caption:SetText("Drag me by the strip") caption:SetTextHeight(40) end

for i = 1, 2 do
  local button = CreateFrame("Button", "MovablePanelButton" .. i, panel)
  button:SetWidth(260)
  button:SetHeight(80)
  button:SetPoint("BOTTOMLEFT", panel, "BOTTOMLEFT", 50 + (i - 1) * 340, 40)
  local face = button:CreateTexture(nil, "BACKGROUND")
  face:SetAllPoints(button)
  face:SetTexture("Interface\\Glues\\Common\\Glue-Panel-Button-Up")
  note_visibility(button)
  button:SetScript("OnEvent", function()
    note("OnEvent " .. this:GetName() .. " " .. event .. " " .. tostring(arg1))
  end)
end
MovablePanelButton2:RegisterEvent("ADDON_LOADED")

-- Hidden and shown again: every frame of the panel hears of it, the panel first.
panel:Hide()
panel:Show()

-- Three unit frames, each showing one unit token: its name, level ("??" for a unit far above the
-- player), classification, a health bar and up to two buffs and two debuffs. Every change the game
-- side announces redraws all three, so a frame follows its unit whichever event names it.

UnitPanelLog = {};

local panels = {};

function UnitPanel_OnLoad(unit)
	this.unit = unit;
	table.insert(panels, this);
end

local function part(frame, suffix)
	return getglobal(frame:GetName() .. suffix);
end

local function show_auras(frame, unit)
	for i = 1, 2 do
		local icon = part(frame, "Buff" .. i);
		local texture = UnitBuff(unit, i);
		if texture then
			icon:SetTexture(texture);
			icon:Show();
		else
			icon:Hide();
		end
	end
	for i = 1, 2 do
		local icon = part(frame, "Debuff" .. i);
		local texture = UnitDebuff(unit, i);
		if texture then
			icon:SetTexture(texture);
			icon:Show();
		else
			icon:Hide();
		end
	end
end

function UnitPanel_Update(frame)
	local unit = frame.unit;
	local bar = part(frame, "Health");
	if not UnitExists(unit) then
		part(frame, "Name"):SetText("");
		part(frame, "Level"):SetText("");
		part(frame, "Class"):SetText("");
		bar:SetMinMaxValues(0, 1);
		bar:SetValue(0);
		show_auras(frame, unit);
		return;
	end
	part(frame, "Name"):SetText(UnitName(unit) or "");
	local level = UnitLevel(unit);
	if level < 0 then
		part(frame, "Level"):SetText("??");
	else
		part(frame, "Level"):SetText(tostring(level));
	end
	part(frame, "Class"):SetText(UnitClassification(unit));
	bar:SetMinMaxValues(0, UnitHealthMax(unit));
	bar:SetValue(UnitHealth(unit));
	show_auras(frame, unit);
end

function UnitPanels_OnEvent()
	table.insert(UnitPanelLog, event .. " " .. tostring(arg1));
	for _, frame in ipairs(panels) do
		UnitPanel_Update(frame);
	end
end

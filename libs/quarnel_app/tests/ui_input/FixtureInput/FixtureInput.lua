-- The handler log of the input fixture: every handler of the layout file appends one line, the
-- frame's name, the handler and its arguments, so that a run of scripted input reads as a list.
FixtureInput = { log = {} };

-- Numbers are written with two decimals, so that a line does not depend on the last bits of a
-- float; a line break inside a text is written as "|n", so that one entry stays one line.
local function FixtureInput_Word(value)
  if ( type(value) == "number" ) then
    return string.format("%.2f", value);
  elseif ( type(value) == "string" ) then
    return (string.gsub(value, "\n", "|n"));
  end
  return tostring(value);
end

-- Up to four arguments, up to the first nil.
function FixtureInput_Note(frame, handler, a1, a2, a3, a4)
  local line = frame:GetName() .. ":" .. handler;
  local args = { a1, a2, a3, a4 };
  for i = 1, 4 do
    if ( args[i] == nil ) then
      break;
    end
    line = line .. " " .. FixtureInput_Word(args[i]);
  end
  table.insert(FixtureInput.log, line);
end

-- The log since the last take, as one string of lines; the log starts again empty.
function FixtureInput_TakeLog()
  local text = table.concat(FixtureInput.log, "\n");
  FixtureInput.log = {};
  return text;
end

function FixtureInputCheck_OnClick()
  FixtureInput_Note(this, "OnClick", arg1, this:GetChecked() and "checked" or "unchecked");
end

function FixtureInputSlider_OnValueChanged()
  FixtureInput_Note(this, "OnValueChanged", arg1);
  FixtureInputBar:SetValue(arg1);
end

function FixtureInputSlider_OnMouseWheel()
  FixtureInput_Note(this, "OnMouseWheel", arg1);
  this:SetValue(this:GetValue() + arg1 * this:GetValueStep());
end

function FixtureInputBar_OnValueChanged()
  FixtureInput_Note(this, "OnValueChanged", arg1);
end

function FixtureInputColor_OnColorSelect()
  FixtureInput_Note(this, "OnColorSelect", arg1, arg2, arg3);
end

function FixtureInputPanel_OnDragStart()
  FixtureInput_Note(this, "OnDragStart", arg1);
  this:StartMoving();
end

function FixtureInputPanel_OnDragStop()
  this:StopMovingOrSizing();
  FixtureInput_Note(this, "OnDragStop");
end

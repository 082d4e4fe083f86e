-- Engine script for a diesel locomotive with two exhaust or clag children
-- (aaaaaa and bbbbbb). Both smoke harder as the engine revs up; the second
-- one only while the engine is gaining revolutions (the clag of a cold start).

function Initialise ()
	gExhaust = "aaaaaa"
	gClag = "bbbbbb"
	Call( "BeginUpdate" )
end

function Update ( time )
	local rpm = Call( "*:GetControlValue", "RPM", 0 )
	local delta = Call( "*:GetControlValue", "RPMDelta", 0 )
	local rate = 0.05
	if rpm > 0 then
		rate = 0.05 - rpm / 25000
	end
	Call( gExhaust .. ":SetEmitterRate", rate )
	Call( gExhaust .. ":SetEmitterActive", 1 )
	if delta > 0 then
		Call( gClag .. ":SetEmitterRate", 0.005 )
		Call( gClag .. ":SetEmitterActive", 1 )
	else
		Call( gClag .. ":SetEmitterActive", 0 )
	end
end

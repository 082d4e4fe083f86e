-- Engine script for a diesel locomotive with one exhaust child (aaaaaa).
-- The exhaust smokes harder as the engine revs up and clears when it settles.

function Initialise ()
	gExhaust = "aaaaaa"
	gLastRPM = 0
	Call( "BeginUpdate" )
end

function Update ( time )
	local rpm = Call( "*:GetControlValue", "RPM", 0 )
	local delta = Call( "*:GetControlValue", "RPMDelta", 0 )
	local rate = 0.05
	if delta > 0 then
		rate = 0.005
	elseif rpm > 0 then
		rate = 0.05 - rpm / 25000
	end
	Call( gExhaust .. ":SetEmitterRate", rate )
	Call( gExhaust .. ":SetEmitterActive", 1 )
	gLastRPM = rpm
end

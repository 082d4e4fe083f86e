-- Engine simulation script: leaves the engine sounds to the simulation's own
-- audio controls, so the locomotive script alone drives the exhaust.

function Initialise ()
end

function Update ( time )
end

#pragma once
// The physics window's shared values: the hand-over the asset editor's physics
// commands leave for it.
#include <string>

#include "foundation/SharedList.h"

VELDANE_SHARED_LIST(PhysicsValues)
VELDANE_SHARED(PhysicsValues, std::string, PhysicsBlueprintPath);
VELDANE_SHARED(PhysicsValues, std::string, PhysicsBlueprintXml);
VELDANE_SHARED(PhysicsValues, std::string, PhysicsXmlStem);
VELDANE_SHARED(PhysicsValues, bool, SteamPhysics);

#pragma once
// The content and file utilities' shared values: what their windows hand each other
// and keep between uses.
#include <string>

#include "foundation/SharedList.h"

VELDANE_SHARED_LIST(UtilitiesValues)
// The file picked in the content lister; the content editor reads it when it opens.
VELDANE_SHARED(UtilitiesValues, std::string, ContentFilePath);
// The blueprint file name the object identification looks for (kept between scans).
VELDANE_SHARED(UtilitiesValues, std::string, IdentifyBlueprintName);
// The folder the blueprint designer writes its templates into.
VELDANE_SHARED(UtilitiesValues, std::string, BlueprintFolder);

#pragma once
// The consist builders' shared values: the answers of the random consist dialog.
#include <cstdint>
#include <string>
#include <vector>

#include "foundation/SharedList.h"

VELDANE_SHARED_LIST(ConsistsValues)
// dlgConGen's answers, read by Generate Consist: the number of wagons (0 after Cancel)
// and how they are picked (0, 1 to 9, or 10). Both keep their values for the run.
VELDANE_SHARED(ConsistsValues, int16_t, GenWagonCount);
VELDANE_SHARED(ConsistsValues, int16_t, GenRandomness);

// The Quick Drive set-up dialog's answers (frmQDSelect), read by Build QD Consist:
// "eTrue"/"eFalse" for the flags, the consist type as the blueprint holds it, the chosen
// routes' GUIDs (their folder names) from index 0. QDSetupCancelled is True unless the
// dialog's latest showing ended with OK.
VELDANE_SHARED(ConsistsValues, std::string, QDConsistName);
VELDANE_SHARED(ConsistsValues, std::string, QDLocoName);
VELDANE_SHARED(ConsistsValues, std::string, QDDisplayName);
VELDANE_SHARED(ConsistsValues, std::string, QDLocoType);
VELDANE_SHARED(ConsistsValues, std::string, QDDrivable);
VELDANE_SHARED(ConsistsValues, std::string, QDPantograph);
VELDANE_SHARED(ConsistsValues, std::string, QDThirdRail);
VELDANE_SHARED(ConsistsValues, std::string, QDFourthRail);
VELDANE_SHARED(ConsistsValues, std::string, QDEraStart);
VELDANE_SHARED(ConsistsValues, std::string, QDEraEnd);
VELDANE_SHARED(ConsistsValues, std::string, QDConsistType);
VELDANE_SHARED(ConsistsValues, std::vector<std::string>, QDRouteGUIDs);
VELDANE_SHARED(ConsistsValues, int32_t, QDRouteCount);
VELDANE_SHARED(ConsistsValues, bool, QDSetupCancelled);

#pragma once
// The physics window's shared values: the stock loaded last and the paths of the curve
// files its passes found. They outlive the window: the graphs window reads
// the curve paths of the locomotive the physics window loaded last.
#include <string>

#include "foundation/SharedList.h"

VELDANE_SHARED_LIST(PhysicsValues)
// The stock name and kind of the locomotive the physics window loaded last: the graphs
// window's buttons and titles follow them.
VELDANE_SHARED(PhysicsValues, std::string, PhysicsStockName);
VELDANE_SHARED(PhysicsValues, bool, SteamPhysics);
// The curve files (.dcsv, full paths) of the diesel and electric set …
VELDANE_SHARED(PhysicsValues, std::string, TractiveEffortVsSpeedPath);
VELDANE_SHARED(PhysicsValues, std::string, TractiveEffortVsThrottlePath);
VELDANE_SHARED(PhysicsValues, std::string, DynamicBrakeEffortVsSpeedPath);
VELDANE_SHARED(PhysicsValues, std::string, TractiveEffortVFieldDivertProportionPath);
// … and of the steam set.
VELDANE_SHARED(PhysicsValues, std::string, TractiveEffortVsCutoffPath);
VELDANE_SHARED(PhysicsValues, std::string, TractiveEffortLinearVsSpeedPath);
VELDANE_SHARED(PhysicsValues, std::string, ConditionChangeVsTempPath);
VELDANE_SHARED(PhysicsValues, std::string, BurnRateVsSteamUsageRatePath);

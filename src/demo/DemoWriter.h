#pragma once
// The demo generator's writer and shared pieces (DemoBase.h), and the base world's assets
// (DemoStock.h) and routes (DemoRoutes.h) that several subsystems' demo cases build on.
// For src/demo and the subsystems' *Demo.cpp only.
#include "demo/DemoRoutes.h"

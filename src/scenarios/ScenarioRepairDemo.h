#pragma once
// The scenario repairs' and the consist comparison's demo route, "Repair Yard": what
// the browser's Remove Empty Consists and Make Standard buttons and the "Compare
// Consists" window work on (ScenarioRepairDemo.cpp).
#include <cstddef>
#include <filesystem>
#include <string>

namespace demo {

// The route's folder (36 characters, so that the finder lists it too) and its scenarios'
// display names, each in its own folder:
inline constexpr const char* kRepairRoute = "3e9c1a7b-2d4f-4c6e-8a1b-9f0e2d3c4b5a";
// Standard: a driven consist, two adjacent empty consists, an AI consist, an empty
// consist written in upper-case tags, a loose consist with a vehicle and an empty last
// consist (four empty of seven). A service name holds "&".
inline constexpr const char* kRepairEmpties = "Empty consists to clear";
// Standard: three consists, none empty.
inline constexpr const char* kRepairNoEmpties = "Nothing empty here";
// Standard, with Scenario.bak and Scenario.bak1 to Scenario.bak50: no backup name left.
inline constexpr const char* kRepairNoBackupName = "Every backup name taken";
// Career, career, timetable and free roam; the second career scenario has
// ScenarioProperties.xml.bak and .bak1 to .bak50.
inline constexpr const char* kRepairCareer = "Career: first shift";
inline constexpr const char* kRepairCareerBackups = "Career: fifty backups";
inline constexpr const char* kRepairTimetable = "Timetable: morning";
inline constexpr const char* kRepairFreeRoam = "Free roam of the yard";

// The converted Scenario.bin of kRepairEmpties.
std::string RepairEmptiesXml();

// Writes the route; the number of routes written.
std::size_t WriteScenarioRepairCases(const std::filesystem::path& root);

}  // namespace demo

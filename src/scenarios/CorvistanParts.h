#pragma once
// What the scenario editor's files (frmCorvistan*.cpp: the opening and lists, the
// controls, the edits, the save) share: the module name for reports, the class values,
// the unsaved-changes question and small text and colour helpers.
#include <QColor>
#include <QPalette>
#include <QString>
#include <QWidget>
#include <algorithm>
#include <cstdint>
#include <limits>
#include <string>

#include "foundation/myfile.h"
#include "platform/Cp1252.h"
#include "platform/Ui.h"

namespace corvistan {

inline constexpr const char* kModule = "frmCorvistan";
// The class values of the option buttons Option2(0) … Option2(4).
inline constexpr const char* kClassValues[5] = {"eStandardScenarioClass", "eFreeRoamScenarioClass",
                                                "eCareerScenarioClass", "eTutorialScenarioClass",
                                                "eTimetableScenarioClass"};
inline constexpr const char* kUnsavedQuestion =
    "You have made changes to this Scenario, but have not saved them.\r\nDo you really wish to exit?";

using cp1252::Q;
using cp1252::S8;

inline QColor VbColour(uint32_t colour) {
  return QColor(static_cast<int>(colour & 0xFF), static_cast<int>((colour >> 8) & 0xFF),
                static_cast<int>((colour >> 16) & 0xFF));
}

inline void SetTextColour(QWidget* w, uint32_t colour) {
  QPalette palette = w->palette();
  palette.setColor(QPalette::WindowText, VbColour(colour));
  palette.setColor(QPalette::Text, VbColour(colour));
  w->setPalette(palette);
}

inline int16_t ToTwips(int pixels) {
  const long twips = static_cast<long>(ui::PixelsToTwips(pixels));
  return static_cast<int16_t>(std::clamp<long>(twips, std::numeric_limits<int16_t>::min(),
                                               std::numeric_limits<int16_t>::max()));
}

inline bool FolderThere(const std::string& folder) {
  std::string path = folder;
  return FolderExists(path);
}

}  // namespace corvistan

#include "foundation/Language.h"

#include <QAbstractButton>
#include <QGroupBox>
#include <QLabel>
#include <QWidget>
#include <cstdint>
#include <optional>
#include <vector>

#include "foundation/ErrorModule.h"
#include "foundation/SharedState.h"
#include "foundation/myfile.h"
#include "platform/Cp1252.h"
#include "platform/Dialogs.h"
#include "platform/FileOps.h"
#include "platform/Paths.h"
#include "platform/RuntimeError.h"
#include "platform/VbHelpers.h"

namespace {

// The main window's captions, applied in this order; a control named twice ends with
// the text of its last entry that the table holds.
constexpr MainCaptionRow kCaptions[] = {
    // menu entries
    {1, "mnuFiles"}, {2, "mnuOpenRS"}, {3, "mnuSaveRS"}, {4, "mnuXML"}, {5, "mnuSavexml"},
    {6, "mnuSaveAs"}, {7, "mnuOpenTex"}, {8, "mnuPrint"}, {9, "mnuExit"}, {322, "mnuBackup"},
    {323, "mnuInc"}, {10, "mnuSearch"}, {11, "mnuFind"}, {317, "mnuBuildCon"},
    {318, "mnuRollingStock"}, {324, "mnuCSV2DCSV"}, {325, "mnuIdent"}, {13, "mnuConv"},
    {14, "mnuDDS"}, {15, "mnuView"}, {16, "mnuEditDDS"}, {17, "mnuDDStoKrs"}, {18, "mnuTgpcdx"},
    {19, "mnuTime"}, {20, "mnuTools"}, {21, "mnuDelRoute"}, {27, "mnuDRS"}, {28, "mnuRouteInfo"},
    {126, "mnuMap"}, {30, "mnuMarkers"}, {31, "mnuMultiMarker"}, {32, "mnuMkrDCSV"},
    {35, "mnuDeveloper"}, {36, "mnuDevFolders"}, {37, "mnuLists"}, {38, "mnuCorvistan"},
    {327, "mnuRollingStock"}, {39, "mnuEB"}, {40, "mnuPackAss"}, {41, "mnuReskin"},
    {42, "mnuPack"}, {43, "mnuPackSce"}, {47, "mnuOpt"}, {48, "mnuClear"}, {49, "mnuCTF"},
    {50, "mnuReadWrite"}, {51, "mnuAcro"}, {53, "mnuRWPath"}, {54, "mnuLang"}, {55, "mnuIRF"},
    {56, "mnuViewer"}, {57, "mnuHelp"}, {58, "mnuContents"}, {59, "mnuAbout"}, {60, "mnuWeb"},
    // other controls and the window
    {61, "Label1"}, {61, "Label3"}, {62, "Command1"}, {320, "Command5"}, {63, "Command7"},
    {64, "frmEditor"}, {65, "SSTab1(0)"}, {66, "SSTab1(1)"}, {65, "Frame1"},
    // menu entries again, then one button
    {278, "mnuBackup"}, {279, "mnuInc"}, {280, "mnuAddProv"}, {281, "mnuCSV2DCSV"},
    {282, "mnuIdent"}, {283, "mnuReports"}, {284, "mnuCSV"}, {285, "mnuExcel"}, {286, "mnuTxt"},
    {289, "mnuRWB"}, {290, "mnuPaths"}, {319, "mnuDont"}, {328, "mnuCSV"}, {329, "mnuExcel"},
    {330, "mnuTxt"}, {331, "mnuRWB"}, {332, "mnuPaths"}, {333, "mnu2bin"}, {334, "mnuFindAllAP"},
    {335, "mnuAP"}, {336, "mnuFile2"}, {337, "mnuFindMult"}, {367, "mnuUUID"}, {368, "mnuEmpt"},
    {369, "mnuAE"}, {386, "mnuClearTemp"}, {387, "mnuBuildQD"}, {388, "mnuBuildCon"},
    {389, "mnuRollingStock"}, {402, "mnuSelRW"}, {403, "mnuQDPreload"}, {404, "mnuSP"},
    {405, "mnuEdMax"}, {406, "mnuWarn"}, {407, "mnuVer"}, {413, "mnuScen"}, {414, "Command6"},
    {435, "mnuMkRW"},
};
static_assert(std::size(kCaptions) == 102);

}  // namespace

std::span<const MainCaptionRow> MainWindowCaptions() { return kCaptions; }

namespace {

CaptionTarget& Target() {
  static CaptionTarget target;
  return target;
}

// The fields of a language file are read as the classic Input # statement reads them.

// A number field as a 16-bit signed integer; empty or not a number reads as 0.
// Nothing when the end of the file cuts the field off or the number does not fit.
std::optional<int16_t> NumberField(vb::InputFields& fields) {
  const std::optional<vb::InputFields::Field> field = fields.Next();
  if (!field || !field->closed) return std::nullopt;
  const std::string trimmed = vb::Trim(field->text);
  if (trimmed.empty()) return int16_t{0};
  const double v = vb::Val(trimmed);
  if (v < -32768.0 || v > 32767.0) return std::nullopt;  // overflow: the read fails
  try {
    return vb::CInt(v);
  } catch (const RuntimeError&) {
    return std::nullopt;
  }
}

// A text field; nothing when the end of the file cuts it off.
std::optional<std::string> TextField(vb::InputFields& fields) {
  std::optional<vb::InputFields::Field> field = fields.Next();
  if (!field || !field->closed) return std::nullopt;
  return field->quoted ? std::move(field->text) : vb::RTrim(field->text);
}

}  // namespace

void SetCaptionTarget(CaptionTarget target) { Target() = std::move(target); }

const std::string& LangText(long number) { return LanguageText(number); }

void LoadLanguage(std::string& fileName) {
  try {
    const std::string folder = paths::ProgramFile("Language");
    if (!FileExists(paths::Join(folder, fileName))) fileName = "Lang_English.txt";
    const std::string path = paths::Join(folder, fileName);

    const std::optional<std::string> bytes = fileops::ReadFileBytes(path);

    // Counting pass: records up to the first one numbered 0, at most 32767.
    int16_t count = 0;
    if (bytes) {
      vb::InputFields fields(*bytes);
      int16_t number = 0;
      while (!fields.AtEnd()) {
        if (std::optional<int16_t> n = NumberField(fields)) number = *n;
        (void)TextField(fields);  // a text cut off by the end of the file still counts
        if (number == 0) break;
        if (count < 32767) ++count;
      }
    }

    // A file without records leaves the table loaded earlier in place.
    const bool resized = count > 0;
    if (resized) LanguageText.ReDim(1, count);

    // Reading pass: record i into element i.
    if (resized) {
      vb::InputFields fields(*bytes);
      for (long i = 1; i <= count; ++i) {
        (void)NumberField(fields);
        if (std::optional<std::string> text = TextField(fields)) LanguageText(i) = std::move(*text);
      }
    }

    // The main window's captions, each passed over when the table lacks its number.
    if (Target()) {
      for (const MainCaptionRow& c : kCaptions) {
        if (!LanguageText.Dimensioned() || c.number > LanguageText.UBound()) continue;
        try {
          Target()(c.control, LanguageText(c.number));
        } catch (...) {
        }
      }
    }
  } catch (...) {
    // The loader never fails towards its caller.
  }
}

void SetCaptions(std::initializer_list<CaptionRow> rows) {
  std::vector<QString> texts;
  texts.reserve(rows.size());
  for (const CaptionRow& row : rows) texts.push_back(cp1252::ToQString(LangText(row.number)));
  size_t k = 0;
  for (const CaptionRow& row : rows) {
    const QString& text = texts[k++];
    if (auto* button = qobject_cast<QAbstractButton*>(row.control)) button->setText(text);
    else if (auto* label = qobject_cast<QLabel*>(row.control)) label->setText(text);
    else if (auto* frame = qobject_cast<QGroupBox*>(row.control)) frame->setTitle(text);
    else if (auto* window = qobject_cast<QWidget*>(row.control)) window->setWindowTitle(text);
  }
}

bool LoadCaptions(const std::string& window, std::initializer_list<CaptionRow> rows) {
  return RunStep(window, "Form_Load", [&] { SetCaptions(rows); });
}

int LanguageMsgBox(const std::string& module, std::initializer_list<long> numbers, int style,
                   const std::string& title) {
  std::string text;
  const bool read = RunStep(module, [&] {
    const char* between = "";
    for (const long number : numbers) {
      text += between + LangText(number);
      between = "\r\n";
    }
  });
  return read ? ui::MsgBox(text, style, title) : 0;
}

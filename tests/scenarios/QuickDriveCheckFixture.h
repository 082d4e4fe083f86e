#pragma once
// The Quick Drive checker opened from its menu entry on the demo's Quick Drive blueprints
// (demo::WriteQuickDriveCheckCases), with the helpers its tests and the consist editor's
// share: the paths of the demo's blueprints, the grids' rows, the scans run with their
// answers.
#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <algorithm>
#include <stdexcept>
#include <string>
#include <vector>

#include "foundation/frmReport.h"
#include "platform/Dialogs.h"
#include "platform/widgets/FlexGrid.h"
#include "platform/Paths.h"
#include "platform/SingleWindow.h"
#include "scenarios/QuickDriveCheckDemo.h"
#include "scenarios/frmCheckQD.h"
#include "shell/EditorFixture.h"
#include "support/WindowHelpers.h"
#include "support/WindowInput.h"

inline const std::string kStray = "PreLoadStray.bin is invalid and contains errors";

class QuickDriveChecker : public EditorTest {
 protected:
  void SetUp() override {
    StandardProgram();
    demo::WriteQuickDriveCheckCases(Sim());
    StartEditor();
  }
  void TearDown() override {
    if (frmReport::IsLoaded()) CloseForGood(frmReport::Instance());
    CloseForGood(ui::OpenWindow<frmCheckQD>());
    Settle();
  }

  frmCheckQD& Open() {
    QAction* entry = frmEditor::Get().Entry("mnuCheckQD");
    EXPECT_TRUE(entry && entry->isEnabled());
    if (entry) entry->trigger();
    frmCheckQD* w = ui::OpenWindow<frmCheckQD>();
    if (!w) throw std::runtime_error("the checker did not open");
    QApplication::processEvents();
    return *w;
  }
  // The provider folder the demo writes into, as the folder box shows it.
  QString Provider() const { return paths::Display(Internal(Sim() / "Assets" / demo::kQdProvider)); }
  std::string Below(const std::string& relative) const {
    return std::string(demo::kQdProvider) + "\\" + relative;
  }
  std::string Full(const std::string& relative) const {
    return Internal(Sim() / "Assets") + "\\" + Below(relative);
  }

  static std::vector<std::string> Rows(const FlexGrid* grid) {
    std::vector<std::string> rows;
    for (long r = grid->FixedRows(); r < grid->Rows(); ++r) {
      std::string row = grid->TextMatrix(r, 0);
      for (long c = 1; c < grid->Cols(); ++c) row += "|" + grid->TextMatrix(r, c);
      rows.push_back(row);
    }
    std::sort(rows.begin(), rows.end());
    return rows;
  }
  static size_t Count(const std::string& text, const std::string& part) {
    size_t n = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
    return n;
  }
  // Runs a check with the answer to the stray blueprint's message.
  void Check(frmCheckQD& w, bool consists) {
    ui::Script script;
    script.Answer(ui::vbOK, kStray);
    if (consists) w.Command1_Click();
    else w.Command2_Click();
  }
  void List(frmCheckQD& w) {
    ui::Script script;
    script.Answer(ui::vbYes, "This option will display a spreadsheet covering all\r\nQD Consists in your Assets")
        .Answer(ui::vbOK, kStray);
    w.Command7_Click();
  }
};


#pragma once
// The fixture the asset editor's window tests share: a program folder with the converter
// and the test language ("text N"), an empty simulator Assets folder to put blueprints
// in, the main window started, and the asset window opened as the user opens it.
#include <gtest/gtest.h>

#include <QAction>
#include <QCursor>
#include <QProgressBar>
#include <QPushButton>
#include <algorithm>
#include <filesystem>
#include <initializer_list>
#include <map>
#include <stdexcept>
#include <string>
#include <functional>
#include <vector>

#include "assets/AssetsShared.h"
#include "assets/frmAssets.h"
#include "foundation/frmReport.h"
#include "platform/widgets/FlexGrid.h"
#include "platform/SingleWindow.h"
#include "shell/EditorFixture.h"
#include "support/WindowHelpers.h"
#include "support/WindowInput.h"

class AssetWindowTest : public EditorTest {
 protected:
  void SetUp() override { SetUpWith({}); }

  // The standard program folder with the named shipped program data (such as
  // "Templates") copied in, an empty Assets folder; then the main
  // window and the test language with `texts` over it.
  void SetUpWith(std::initializer_list<const char*> shipped, const std::map<long, std::string>& texts = {}) {
    StandardProgram();
    std::filesystem::create_directories(Assets());
    for (const char* data : shipped)
      std::filesystem::copy(std::filesystem::path(VELDANE_PROGRAM_DIR) / data, Program() / data,
                            std::filesystem::copy_options::recursive | std::filesystem::copy_options::overwrite_existing);
    StartEditor();
    LoadTestLanguage(texts);
  }

  // Closes the asset window for good (the fixture's reset forgets its state).
  void TearDown() override {
    if (frmAssets* w = ui::OpenWindow<frmAssets>()) CloseForGood(w);
    if (frmReport::IsLoaded()) CloseForGood(frmReport::Instance());  // the commands' reports
    Settle();
  }

  // Ends one case of a table: closes the window for good and empties Assets.
  void NextCase(frmAssets& w) {
    CloseForGood(&w);
    Settle();
    std::filesystem::remove_all(Assets());
    std::filesystem::create_directories(Assets());
  }

  // Presses the window's Stop once its progress reaches `percent`; `pressed` says it was.
  static void StopAtPercent(frmAssets& w, int percent, bool& pressed) {
    QObject::connect(w.el, &QProgressBar::valueChanged, &w, [&w, percent, &pressed](int value) {
      if (!pressed && value >= percent) {
        pressed = true;
        EXPECT_TRUE(w.cmdStop->isEnabled());
        w.cmdStop->click();
      }
    });
  }

  // After a command stopped part-way over `files` (below Assets) as they were before it
  // (`originals`): each is either replaced (one backup, the file as it was; `check` looks
  // at it further) or exactly as it was (no backup), those replaced come first in order,
  // and nothing staged is left beside any. Answers how many were replaced.
  size_t ReplacedFirstInOrder(const std::vector<std::string>& files, const std::vector<std::string>& originals,
                              const std::function<void(const std::string& file)>& check) {
    size_t replaced = 0;
    bool untouchedSeen = false;
    for (size_t i = 0; i < files.size(); ++i) {
      if (Bytes(files[i]) != originals[i]) {
        EXPECT_FALSE(untouchedSeen) << files[i] << " was replaced after a row left as it was";
        check(files[i]);
        EXPECT_EQ(Backups(files[i]), 1u) << files[i];
        EXPECT_EQ(TempFolders::ReadFile(At(files[i]).string() + ".bak"), originals[i]) << files[i];
        ++replaced;
      } else {
        untouchedSeen = true;
        EXPECT_EQ(Backups(files[i]), 0u) << files[i];
      }
      EXPECT_FALSE(std::filesystem::exists(At(files[i]).string() + ".veldane-new")) << files[i];
    }
    return replaced;
  }

  std::filesystem::path Assets() const { return Sim() / "Assets"; }
  // A file below Assets; `relative` is written with "\" as the program writes paths.
  std::filesystem::path At(std::string relative) const {
    std::replace(relative.begin(), relative.end(), '\\', '/');
    return Assets() / relative;
  }
  // Makes a blueprint below Assets through the converter.
  void Stock(const std::string& relative, const std::string& xml) { MakeBinary(At(relative), xml); }
  std::string Xml(const std::string& relative) { return XmlOf(At(relative)); }
  std::string Bytes(const std::string& relative) { return TempFolders::ReadFile(At(relative)); }
  void Template(const std::string& name, const std::string& text) {
    TempFolders::WriteFile(Program() / "Templates" / name, text);
  }

  // Opens the window the way the user does ("Asset Editor" in the main menu) and lists
  // the rows.
  frmAssets& Open(const std::vector<std::string>& rows = {}) {
    QAction* entry = frmEditor::Get().Entry("mnuAE");
    EXPECT_TRUE(entry && entry->isEnabled());
    if (entry) entry->trigger();
    frmAssets* w = ui::OpenWindow<frmAssets>();
    if (!w) throw std::runtime_error("the asset editor did not open");
    for (const std::string& r : rows) w->VSFG1->AddItem(r);
    return *w;
  }
  static void SelectAll(frmAssets& w) {
    for (long r = 1; r < w.VSFG1->Rows(); ++r) w.VSFG1->SetIsSelected(r, true);
  }
  static bool Busy(const frmAssets& w) { return w.cursor().shape() == Qt::WaitCursor; }
  // The backups made beside a file below Assets.
  size_t Backups(const std::string& relative) {
    size_t n = 0;
    const std::filesystem::path file = At(relative);
    for (const auto& e : std::filesystem::directory_iterator(file.parent_path()))
      if (e.path().filename().string().rfind(file.filename().string() + ".bak", 0) == 0) ++n;
    return n;
  }
};

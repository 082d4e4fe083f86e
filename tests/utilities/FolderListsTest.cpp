// Every window with a folder list, opened from its menu entry on the demo folder: a
// double click on a higher and on a lower folder, and Enter on a folder, open that
// folder, and the window's own box or file list follows it. Opening a folder lists it
// anew, so a window that read the clicked entry after the list had opened it read a
// deleted entry (and crashed, or went elsewhere).
#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <filesystem>
#include <functional>
#include <string>

#include "archives/frmAPConsists.h"
#include "archives/frmAssetsAP.h"
#include "assets/frmAssets.h"
#include "demo/DemoFolder.h"
#include "packaging/PackagingShared.h"
#include "packaging/frmFolder3.h"
#include "packaging/frmFolder4.h"
#include "platform/Cp1252.h"
#include "platform/Dialogs.h"
#include "platform/widgets/DirListBox.h"
#include "platform/Paths.h"
#include "platform/ScreenFit.h"
#include "routes/frmMKRE.h"
#include "routes/frmRoute.h"
#include "scenarios/frmCheckQD.h"
#include "textures/frmGFX2.h"
#include "support/WindowInput.h"
#include "utilities/MenuCommandFixture.h"
#include "utilities/frmContent.h"
#include "utilities/frmFolder.h"
#include "utilities/frmFolder5.h"
#include "utilities/frmFolder6.h"

namespace fs = std::filesystem;

namespace {

std::string PathOf(const QListWidgetItem* entry) { return cp1252::FromQString(entry->data(Qt::UserRole).toString()); }

// The folder a box shows (natively, a trailing separator or not) in the internal form.
std::string BoxFolder(const QLineEdit* box) {
  std::string shown = paths::FromDisplayText(cp1252::FromQString(box->text()));
  while (shown.size() > 3 && shown.back() == '\\') shown.pop_back();
  return shown;
}

// A double click as the window system sends it: press, release, double click, release,
// in the middle of the entry.
void DoubleClick(ui::DirListBox* list, int row) {
  QListWidgetItem* entry = list->item(row);
  ASSERT_NE(entry, nullptr) << row;
  list->scrollToItem(entry);
  const QPointF at = QRectF(list->visualItemRect(entry)).center();
  QWidget* view = list->viewport();
  const QPointF global = view->mapToGlobal(at);
  QMouseEvent press(QEvent::MouseButtonPress, at, global, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
  QMouseEvent release(QEvent::MouseButtonRelease, at, global, Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
  QMouseEvent twice(QEvent::MouseButtonDblClick, at, global, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
  QMouseEvent again(QEvent::MouseButtonRelease, at, global, Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
  QApplication::sendEvent(view, &press);
  QApplication::sendEvent(view, &release);
  QApplication::sendEvent(view, &twice);
  QApplication::sendEvent(view, &again);
}

void Enter(ui::DirListBox* list, int row) {
  list->setCurrentRow(row);
  QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
  QApplication::sendEvent(list, &enter);
}

int Ancestors(const ui::DirListBox* list) { return list->count() - static_cast<int>(list->SubFolderCount()); }

class FolderLists : public MenuCommandTest {
 protected:
  void SetUp() override {
    MenuCommandTest::SetUp();
    demo::Generate(Sim(), 1.0, fs::path(VELDANE_PROGRAM_DIR) / "serz.exe");
    // Clear Railworks\Temp opens on the simulator's Temp and stays inside it.
    fs::create_directories(Sim() / "Temp" / "Cache" / "Inner");
  }
  void TearDown() override {
    CloseIfOpen<frmFolder5>();
    CloseIfOpen<frmFolder6>();
    CloseIfOpen<frmContent>();
    CloseIfOpen<frmCheckQD>();
    CloseIfOpen<frmFolder3>();
    CloseIfOpen<frmFolder4>();
    CloseIfOpen<frmFolder>();
    CloseIfOpen<frmAssets>();
    CloseIfOpen<frmGFX2>();
    CloseIfOpen<frmAssetsAP>();
    CloseIfOpen<frmAPConsists>();
    CloseIfOpen<frmMKRE>();
    CloseIfOpen<frmRoute>();
    Settle();
  }

  struct Row {
    const char* window;
    const char* entry;
    // Runs `each` on the opened window's folder list and the folder the window shows
    // beside it (its path box or its file list).
    std::function<void(FolderLists&, const std::function<void(ui::DirListBox*, std::function<std::string()>)>&)> open;
    bool staysInsideStart = false;  // a higher folder is refused: the list goes back to its start
    const char* openingMessage = nullptr;  // a message the window shows as it opens
  };

  template <class W>
  static decltype(Row::open) Opener(const char* entry, ui::DirListBox* W::*list,
                                    std::function<std::string(W*)> shows) {
    return [entry, list, shows](FolderLists& test, const auto& each) {
      test.FromEntry<W>(entry, [&](W* w) { each(w->*list, [w, shows] { return shows(w); }); });
    };
  }

  // The checks of one window, from its start folder S (which has sub-folders): a double
  // click on S's first sub-folder, then on the higher entry S, Enter on S's last
  // sub-folder, a double click back on S and one on S's parent.
  static void Walk(const Row& row, ui::DirListBox* list, const std::function<std::string()>& shown) {
    SCOPED_TRACE(row.window);
    const std::string start = list->Path();
    ASSERT_GT(list->SubFolderCount(), 0) << start;
    const std::string first = list->SubFolder(0), last = list->SubFolder(list->SubFolderCount() - 1);
    auto opens = [&](const std::string& expected, const char* how) {
      Settle();
      EXPECT_EQ(list->Path(), expected) << how;
      EXPECT_EQ(shown(), expected) << how << ": the window follows its list";
    };
    DoubleClick(list, Ancestors(list));
    opens(first, "a lower folder");
    DoubleClick(list, Ancestors(list) - 2);
    opens(start, "a higher folder");
    Enter(list, list->count() - 1);
    opens(last, "Enter on a lower folder");
    DoubleClick(list, Ancestors(list) - 2);
    opens(start, "a higher folder");
    ASSERT_GE(Ancestors(list), 2) << start;
    const std::string parent = PathOf(list->item(Ancestors(list) - 2));
    DoubleClick(list, Ancestors(list) - 2);
    opens(row.staysInsideStart ? start : parent, "the start folder's parent");
  }
};

}  // namespace

TEST_F(FolderLists, ADoubleClickOrEnterOpensTheFolderPointedAtInEveryWindowAndTheWindowFollows) {
  const std::vector<Row> rows = {
      {"Multi-file Search & Replace", "mnuFindMult",
       Opener<frmFolder5>("mnuFindMult", &frmFolder5::Dir1, [](frmFolder5* w) { return w->File1->Path(); })},
      {"Clear Railworks\\Temp", "mnuClearTemp",
       Opener<frmFolder6>("mnuClearTemp", &frmFolder6::Dir1, [](frmFolder6* w) { return w->File1->Path(); }), true},
      {"Content lister", "mnuCnt",
       Opener<frmContent>("mnuCnt", &frmContent::Dir1, [](frmContent* w) { return BoxFolder(w->Text2); })},
      {"Quick Drive checker", "mnuCheckQD",
       Opener<frmCheckQD>("mnuCheckQD", &frmCheckQD::Dir1, [](frmCheckQD* w) { return BoxFolder(w->Text2); })},
      {"Package Assets", "mnuPackAss",
       Opener<frmFolder3>("mnuPackAss", &frmFolder3::Dir1, [](frmFolder3* w) {
         // A folder opened in the list becomes the source, as a click makes it.
         EXPECT_EQ(AssetPackageFolder.path, w->Dir1->Path());
         return BoxFolder(w->Text1);
       })},
      {"Package Reskin, reskin folder", "mnuReskin",
       Opener<frmFolder4>("mnuReskin", &frmFolder4::Dir1, [](frmFolder4* w) { return BoxFolder(w->Text1); })},
      {"Package Reskin, base folder", "mnuReskin",
       Opener<frmFolder4>("mnuReskin", &frmFolder4::Dir2, [](frmFolder4* w) { return BoxFolder(w->Text2); })},
      {"Set Up Sub- Folders", "mnuDevFolders",
       Opener<frmFolder>("mnuDevFolders", &frmFolder::Dir1, [](frmFolder* w) { return BoxFolder(w->Text1); })},
      {"Asset editor", "mnuAE", Opener<frmAssets>("mnuAE", &frmAssets::Dir1, [](frmAssets* w) { return BoxFolder(w->Text2); })},
      {"Picture viewer", "mnuTgpcdx",
       Opener<frmGFX2>("mnuTgpcdx", &frmGFX2::Dir1, [](frmGFX2* w) { return w->File1->Path(); })},
      {"Archive asset browser", "mnuAPEdit",
       Opener<frmAssetsAP>("mnuAPEdit", &frmAssetsAP::Dir1, [](frmAssetsAP* w) { return w->File1->Path(); })},
      {"Scenario catalogue", "mnuAPCont",
       Opener<frmAPConsists>("mnuAPCont", &frmAPConsists::Dir1, [](frmAPConsists* w) { return BoxFolder(w->Text2); }),
       false, "Before using you must have created a route index"},
  };
  for (const Row& row : rows) {
    ui::Script script;
    if (row.openingMessage) script.Answer(ui::vbOK, row.openingMessage);
    bool walked = false;
    row.open(*this, [&](ui::DirListBox* list, std::function<std::string()> shown) {
      walked = true;
      Walk(row, list, shown);
    });
    EXPECT_TRUE(walked) << row.window << " did not open from " << row.entry;
    Settle();
  }
}

TEST_F(FolderLists, MultiFileSearchGoesBelowTheSimulatorFolderWithOneClick) {
  FromEntry<frmFolder5>("mnuFindMult", [&](frmFolder5* w) {
    EXPECT_EQ(w->Dir1->Path(), SimulatorPath);
    const int first = Ancestors(w->Dir1);
    const std::string assets = w->Dir1->SubFolder(0);
    QListWidgetItem* entry = w->Dir1->item(first);
    const QPointF at = QRectF(w->Dir1->visualItemRect(entry)).center();
    ClickAt(w->Dir1->viewport(), at);
    Settle();
    EXPECT_EQ(w->Dir1->Path(), assets);
    EXPECT_EQ(w->File1->Path(), assets);

    // A double click whose first click has opened the folder before the second arrives:
    // the second lands on the new listing and opens nothing more.
    const int below = Ancestors(w->Dir1);
    ASSERT_GT(w->Dir1->SubFolderCount(), 0);
    const QPointF sub = QRectF(w->Dir1->visualItemRect(w->Dir1->item(below))).center();
    const std::string opened = w->Dir1->SubFolder(0);
    ClickAt(w->Dir1->viewport(), sub);
    Settle();
    EXPECT_EQ(w->Dir1->Path(), opened);
    QMouseEvent twice(QEvent::MouseButtonDblClick, sub, w->Dir1->viewport()->mapToGlobal(sub), Qt::LeftButton,
                      Qt::LeftButton, Qt::NoModifier);
    QMouseEvent release(QEvent::MouseButtonRelease, sub, w->Dir1->viewport()->mapToGlobal(sub), Qt::LeftButton,
                        Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(w->Dir1->viewport(), &twice);
    QApplication::sendEvent(w->Dir1->viewport(), &release);
    Settle();
    EXPECT_EQ(w->Dir1->Path(), opened) << "one double click, one folder";
  });
}

// Every window opened from its menu entry on a 1366x768 screen, where the window manager
// puts it lower than the fit allowed (its frame's bottom 17 px below the screen, as a
// window manager's placement was seen to do): when the window is first drawn its frame,
// counted as at least the usual one with a title bar, lies on the screen.
TEST_F(FolderLists, EveryWindowsFrameLiesOnALaptopScreenWhereverTheWindowManagerPutsIt) {
  const QRect laptop(0, 0, 1366, 768);
  ui::SetFittingArea(laptop);
  ui::FitWindowsToScreen();
  ui::SetWindowManagerStandIn([](QWidget* w) {
    const QRect inside = w->geometry(), frame = w->frameGeometry();
    const int below = frame.bottom() - inside.bottom();
    w->move(QPoint(200, 768 + 17 - below - inside.height()) - (inside.topLeft() - frame.topLeft()));
  });
  int measured = 0;
  auto onScreen = [&](QWidget* w, const char* window) {
    ++measured;
    Settle();
    const QRect inside = w->geometry(), frame = w->frameGeometry();
    const int side = ui::kFrameAllowanceWidth / 2, title = ui::kFrameAllowanceHeight - side;
    const QRect counted(QPoint(std::min(frame.left(), inside.left() - side), std::min(frame.top(), inside.top() - title)),
                        QPoint(std::max(frame.right(), inside.right() + side),
                               std::max(frame.bottom(), inside.bottom() + side)));
    EXPECT_TRUE(laptop.contains(counted)) << window << ": " << counted.x() << "," << counted.y() << " "
                                          << counted.width() << "x" << counted.height();
  };
  struct Row {
    const char* window;
    std::function<bool()> open;
  };
  const Row rows[] = {
      {"Multi-file Search & Replace", [&] { return FromEntry<frmFolder5>("mnuFindMult", [&](frmFolder5* w) { onScreen(w, "frmFolder5"); }); }},
      {"Clear Railworks\\Temp", [&] { return FromEntry<frmFolder6>("mnuClearTemp", [&](frmFolder6* w) { onScreen(w, "frmFolder6"); }); }},
      {"Content lister", [&] { return FromEntry<frmContent>("mnuCnt", [&](frmContent* w) { onScreen(w, "frmContent"); }); }},
      {"Quick Drive checker", [&] { return FromEntry<frmCheckQD>("mnuCheckQD", [&](frmCheckQD* w) { onScreen(w, "frmCheckQD"); }); }},
      {"Package Reskins", [&] { return FromEntry<frmFolder4>("mnuReskin", [&](frmFolder4* w) { onScreen(w, "frmFolder4"); }); }},
      {"Set Markers from WorldEditor", [&] { return FromEntry<frmMKRE>("mnuMkRW", [&](frmMKRE* w) { onScreen(w, "frmMKRE"); }); }},
      {"Direct Route Setup", [&] { return FromEntry<frmRoute>("mnuDRS", [&](frmRoute* w) { onScreen(w, "frmRoute"); }); }},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.window);
    const int before = measured;
    ui::Script script;  // none of them says anything as it opens
    row.open();
    EXPECT_EQ(measured, before + 1) << "it did not open from its menu entry";
    Settle();
  }
  ui::SetWindowManagerStandIn(nullptr);
  ui::FitWindowsToScreen(false);
  ui::SetFittingArea(QRect());
}

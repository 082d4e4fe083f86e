// The folder list of the classic pickers on a folder of thousands of sub-folders.
#include <gtest/gtest.h>

#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include <QApplication>
#include <QMouseEvent>

#include "platform/BusyScope.h"
#include "platform/Cp1252.h"
#include "platform/widgets/DirListBox.h"
#include "platform/Paths.h"
#include "support/TempFolders.h"

namespace fs = std::filesystem;

namespace {

std::vector<std::string> Listed(const ui::DirListBox& box) {
  std::vector<std::string> names;
  for (long i = 0; i < box.SubFolderCount(); ++i) names.push_back(paths::NameOf(box.SubFolder(i)));
  return names;
}

}  // namespace

TEST(DirListBox, AManyFolderListIsWholeAndInOrderAndAFillBegunMeanwhileWins) {
  TempFolders t;
  const fs::path many = t.Root() / "Routes", few = t.Root() / "Few";
  std::vector<std::string> expected;
  for (int n = 0; n < 1100; ++n) {
    char name[16];
    std::snprintf(name, sizeof name, "%c%04d", n % 2 ? 'r' : 'R', n);
    fs::create_directories(many / name);
    expected.push_back(name);
  }
  std::sort(expected.begin(), expected.end(), [](const std::string& a, const std::string& b) {
    return a.substr(1) < b.substr(1);  // letter case ignored
  });
  fs::create_directories(few / "b");
  fs::create_directories(few / "A");
  TempFolders::WriteFile(many / "file.txt", "no folder");

  ui::DirListBox box;
  {
    // Events run between the batches of a long fill under an open command.
    ui::BusyScope busy;
    int ticks = 0;
    QTimer tick;
    QObject::connect(&tick, &QTimer::timeout, [&] { ++ticks; });
    tick.start(0);
    box.SetPath(paths::ToInternal(many));
    EXPECT_GT(ticks, 0) << "no events ran while the list was filled";
  }
  EXPECT_EQ(Listed(box), expected);

  {
    // A new folder set while the long list is being filled: only its folders stay.
    ui::BusyScope busy;
    bool switched = false;
    QTimer::singleShot(0, [&] {
      switched = true;
      box.SetPath(paths::ToInternal(few));
    });
    box.SetPath(paths::ToInternal(many));
    EXPECT_TRUE(switched);
  }
  EXPECT_EQ(box.Path(), paths::ToInternal(few));
  EXPECT_EQ(Listed(box), (std::vector<std::string>{"A", "b"}));
}

// The command's Stop pressed while a folder of thousands is listed ends the listing at
// the next batch; a Stop asked before a fill began does not cut it short.
TEST(DirListBox, StopEndsALongFillButNotOneBegunAfterIt) {
  TempFolders t;
  const fs::path many = t.Root() / "Routes";
  for (int n = 0; n < 3500; ++n) fs::create_directories(many / ("R" + std::to_string(n)));
  ui::DirListBox box;
  ui::BusyScope busy;
  QTimer::singleShot(0, [&] { busy.RequestAbort(); });
  box.SetPath(paths::ToInternal(many));
  EXPECT_TRUE(busy.AbortRequested());
  EXPECT_GT(box.SubFolderCount(), 0);
  EXPECT_LT(box.SubFolderCount(), 3500) << "the listing went on after Stop";
  box.SetPath(paths::ToInternal(many));
  EXPECT_EQ(box.SubFolderCount(), 3500);
}

// The sub-folders handed over whole (for work off the window's thread) give the paths
// the entries give, for a whole listing, one a Stop cut short and a short one; a listing
// handed over stays as it was when the list is filled anew.
TEST(DirListBox, TheSubFoldersHandedOverWholeAreTheEntriesPaths) {
  TempFolders t;
  const fs::path many = t.Root() / "Routes", few = t.Root() / "Few";
  for (int n = 0; n < 3500; ++n) fs::create_directories(many / ("R" + std::to_string(n)));
  fs::create_directories(few / "b");
  fs::create_directories(few / "A");
  const auto entries = [](const ui::DirListBox& box) {
    std::vector<std::string> paths;
    for (long i = 0; i < box.SubFolderCount(); ++i) paths.push_back(box.SubFolder(i));
    return paths;
  };
  const auto handed = [](const ui::DirListBox::Listing& listing) {
    std::vector<std::string> paths;
    for (size_t i = 0; i < listing.count; ++i) paths.push_back(listing.Path(i));
    return paths;
  };
  struct Case {
    const char* what;
    fs::path folder;
    bool stop;
    long whole;
  };
  ui::DirListBox box;
  for (const Case& c : {Case{"whole", many, false, 3500}, Case{"stopped", many, true, 3500}, Case{"short", few, false, 2}}) {
    {
      ui::BusyScope busy;
      if (c.stop) QTimer::singleShot(0, [&] { busy.RequestAbort(); });
      box.SetPath(paths::ToInternal(c.folder));
    }
    const ui::DirListBox::Listing listing = box.Listed();
    EXPECT_EQ(listing.folder, paths::ToInternal(c.folder)) << c.what;
    EXPECT_EQ(handed(listing), entries(box)) << c.what;
    if (c.stop) EXPECT_LT(box.SubFolderCount(), c.whole) << "the listing went on after Stop";
    else EXPECT_EQ(box.SubFolderCount(), c.whole) << c.what;
  }
  box.SetPath(paths::ToInternal(many));
  const ui::DirListBox::Listing kept = box.Listed();
  const std::vector<std::string> keptPaths = entries(box);
  box.SetPath(paths::ToInternal(few));
  EXPECT_EQ(kept.folder, paths::ToInternal(many));
  EXPECT_EQ(handed(kept), keptPaths);
  EXPECT_EQ(handed(box.Listed()), entries(box));
  EXPECT_EQ(box.Listed().count, 2u);
}

// A double click on a folder opens that folder, in a window that opens a folder on one
// click as in one that opens it on a double click: the window system lets the window's
// events run between the two clicks, so the second lands on the new listing, on one of
// the opened folder's own sub-folders, and must open nothing.
TEST(DirListBox, ADoubleClickOpensTheFolderPointedAtAlsoWhereOneClickOpens) {
  TempFolders t;
  for (const char* folder : {"A/Inner", "B/Inner/Deeper", "C/Inner"}) fs::create_directories(t.Root() / folder);
  for (const bool oneClickOpens : {false, true}) {
    SCOPED_TRACE(oneClickOpens ? "one click opens" : "a double click opens");
    ui::DirListBox box;
    box.resize(300, 400);
    box.show();
    box.SetPath(paths::ToInternal(t.Root()));
    if (oneClickOpens)
      QObject::connect(&box, &QListWidget::itemClicked, &box, [&box](QListWidgetItem* item) {
        const std::string path = cp1252::FromQString(item->data(Qt::UserRole).toString());
        QMetaObject::invokeMethod(&box, [&box, path] { box.SetPath(path); }, Qt::QueuedConnection);
      });
    const int b = box.count() - static_cast<int>(box.SubFolderCount()) + 1;  // the entry "B"
    const std::string pointed = box.SubFolder(1);
    ASSERT_EQ(paths::NameOf(pointed), "B");
    QWidget* view = box.viewport();
    const QPointF at = QRectF(box.visualItemRect(box.item(b))).center();
    const QPointF global = view->mapToGlobal(at);
    auto send = [&](QEvent::Type type, Qt::MouseButtons buttons) {
      QMouseEvent event(type, at, global, Qt::LeftButton, buttons, Qt::NoModifier);
      QApplication::sendEvent(view, &event);
      QCoreApplication::processEvents();
    };
    send(QEvent::MouseButtonPress, Qt::LeftButton);
    send(QEvent::MouseButtonRelease, Qt::NoButton);
    send(QEvent::MouseButtonDblClick, Qt::LeftButton);
    send(QEvent::MouseButtonRelease, Qt::NoButton);
    QCoreApplication::processEvents();
    EXPECT_EQ(box.Path(), pointed);
  }
}

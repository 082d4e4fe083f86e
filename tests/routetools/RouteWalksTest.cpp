// The route window's walks over many files (its load, the scenario listing, the two
// text commands over every route) and the MixMap clearer work their files off the
// window's thread: while one file is held back the window's thread still runs its
// timers, a close asked for then ends the walk at that file, and what the walk found
// comes in the order of the folders.
#include <QApplication>
#include <QListWidget>
#include <QTimer>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <csignal>
#include <fcntl.h>
#include <filesystem>
#include <functional>
#include <mutex>
#include <pthread.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

#include "foundation/frmReport.h"
#include "platform/BusyScope.h"
#include "platform/Dialogs.h"
#include "platform/Paths.h"
#include "platform/SerzCodec.h"
#include "platform/SingleWindow.h"
#include "routetools/RouteWindowFixture.h"
#include "routetools/frmMix.h"

namespace fs = std::filesystem;

namespace {

// A file whose content no read gets until the window's thread has run a timer twenty
// times (about 200 ms of free events), found the walk `ready` (it has done what comes
// before the file) and run `atOpen`; a walk that reads it on the window's thread holds
// that thread in the read, so the timer cannot fire, and the file is served after three
// seconds all the same, with OpenedByTheWindow() false. Each open for reading is served
// the whole content (a first open that only tests the file gets it too).
class HeldFile {
 public:
  HeldFile(const fs::path& path, std::string content, std::function<bool()> ready = [] { return true; },
           std::function<void()> atOpen = [] {})
      : path_(path), ready_(std::move(ready)), atOpen_(std::move(atOpen)) {
    fs::create_directories(path.parent_path());
    EXPECT_EQ(::mkfifo(path.c_str(), 0644), 0);
    QObject::connect(&timer_, &QTimer::timeout, [this] {
      if (++fires_ < 20 || open_ || !ready_()) return;
      timer_.stop();
      byWindow_ = true;
      atOpen_();
      Open();
    });
    writer_ = std::thread([this, content = std::move(content)] {
      // A reader that closes before the content is written is no failure here.
      sigset_t pipe;
      sigemptyset(&pipe);
      sigaddset(&pipe, SIGPIPE);
      pthread_sigmask(SIG_BLOCK, &pipe, nullptr);
      {
        std::unique_lock<std::mutex> hold(lock_);
        changed_.wait_for(hold, std::chrono::seconds(3), [&] { return open_; });
        open_ = true;
      }
      while (!ending_) {
        const int fd = ::open(path_.c_str(), O_WRONLY);
        if (fd < 0) break;
        if (!ending_) (void)!::write(fd, content.data(), content.size());
        ::close(fd);
      }
    });
  }
  ~HeldFile() {
    ending_ = true;
    Open();
    // A writer waiting for a reader gets one and sees the end.
    const int fd = ::open(path_.c_str(), O_RDONLY | O_NONBLOCK);
    writer_.join();
    if (fd >= 0) ::close(fd);
  }
  // Starts counting the window's turns (just before the command).
  void Arm() { timer_.start(10); }
  bool OpenedByTheWindow() const { return byWindow_; }

 private:
  void Open() {
    const std::lock_guard<std::mutex> hold(lock_);
    open_ = true;
    changed_.notify_all();
  }
  const fs::path path_;
  std::function<bool()> ready_;
  std::function<void()> atOpen_;
  QTimer timer_;
  int fires_ = 0;
  bool byWindow_ = false;
  std::mutex lock_;
  std::condition_variable changed_;
  bool open_ = false;
  std::atomic<bool> ending_{false};
  std::thread writer_;
};

// What a close of a window asks of every open busy guard.
void AbortTheOpenGuard() {
  if (ui::BusyScope* busy = ui::BusyScope::Current()) busy->RequestAbort();
}

class RouteWalks : public RouteWindowTest {
 protected:
  // A route folder name of 36 characters that sorts by `n`.
  static std::string Numbered(int n) {
    char folder[37];
    std::snprintf(folder, sizeof folder, "%08d-0000-0000-0000-000000000000", n);
    return folder;
  }
  static std::string Id(int n) {
    char id[8];
    std::snprintf(id, sizeof id, "id-%02d", n);
    return id;
  }
  std::string ScenarioFile(const std::string& route, int n) const {
    return folders_.Simulator() + "\\content\\Routes\\" + route + "\\Scenarios\\s" + std::to_string(100 + n) +
           "\\ScenarioProperties.xml";
  }
};

// The scenario listing and the print list read a route's twenty scenarios while the
// eleventh is held: the window's thread runs on meanwhile, and every scenario comes in
// its place, the held one too.
TEST_F(RouteWalks, TheWindowRunsWhileAScenarioIsReadAndEveryScenarioComesInOrder) {
  struct Case {
    const char* command;
    std::function<void(frmDelRoute*)> run;
  };
  const Case cases[] = {
      {"List Scenarios in Selected Route", [](frmDelRoute* w) { w->Logic().Command1_Click(); }},
      {"Print list of all Routes and Scenarios", [](frmDelRoute* w) { w->Logic().Command12_Click(); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.command);
    fs::remove_all(Routes());
    WriteNamedRoute(Folder('a'), {{"English", "Line"}});
    for (int n = 0; n < 20; ++n)
      if (n != 10) WriteScenario(Folder('a'), "s" + std::to_string(100 + n), ScenarioText(Id(n), "Run " + Id(n), "eCareerScenarioClass"));
    HeldFile held(paths::ToNative(ScenarioFile(Folder('a'), 10)),
                  ScenarioText(Id(10), "Run " + Id(10), "eCareerScenarioClass"));
    frmDelRoute* w = Open();
    w->Controls().List1->blockSignals(true);
    w->Controls().List1->setCurrentRow(0);
    w->Controls().List1->blockSignals(false);
    held.Arm();
    c.run(w);
    EXPECT_TRUE(held.OpenedByTheWindow());
    std::vector<std::string> expected;
    if (c.command[0] == 'L') {
      for (int n = 0; n < 20; ++n) expected.push_back("Run " + Id(n) + "|s" + std::to_string(100 + n));
      EXPECT_EQ(Grid(w), expected);
    } else {
      std::string list = "Line\t" + Folder('a') + "\r\n";
      for (int n = 0; n < 20; ++n) {
        const std::string name = "Run " + Id(n);
        list += "\t" + Id(n) + "\t" + name + std::string(70 - name.size(), ' ') + "Career\r\n";
      }
      EXPECT_EQ(PrintText, list + "\r\n");
    }
    CloseForGood(w);
    if (frmReport::IsLoaded()) CloseForGood(frmReport::Instance());
  }
}

// The load of forty routes with the twenty-first route's properties held: a close asked
// for while it waits ends the load there, the twenty routes before it listed in folder
// order; every format message of those came in that order too.
TEST_F(RouteWalks, ACloseDuringTheLoadEndsItAtTheRouteItWaitsFor) {
  std::vector<std::string> messages;
  ui::Script script;
  for (int n = 0; n < 40; ++n) {
    if (n == 20) continue;
    std::string text = PropertiesXml("cRouteProperties", "dev", {{"English", "Route " + Id(n)}});
    if (n % 6 == 1) {  // not well-formed: its root is never closed
      text.erase(text.rfind("</cRouteProperties>"));
      if (n < 20)
        messages.push_back("If you saw a message regarding Line 113, there is a format\r\nerror in " +
                           paths::DisplayText(folders_.Simulator() + "\\content\\Routes\\" + Numbered(n) + "\\RouteProperties.xml"));
    }
    WriteRoute(Numbered(n), text);
  }
  for (const std::string& message : messages) script.Answer(ui::vbOK, message);
  HeldFile held(Routes() / Numbered(20) / "RouteProperties.xml",
                PropertiesXml("cRouteProperties", "dev", {{"English", "Route " + Id(20)}}),
                [&] { return script.Shown().size() == messages.size(); }, AbortTheOpenGuard);
  held.Arm();
  frmDelRoute* w = Open();
  EXPECT_TRUE(held.OpenedByTheWindow());
  EXPECT_EQ(script.Remaining(), 0u);
  ASSERT_EQ(script.Shown().size(), messages.size());
  for (size_t i = 0; i < messages.size(); ++i) EXPECT_EQ(script.Shown()[i].text, messages[i]);
  std::vector<std::string> expected;
  for (int n = 0; n < 20; ++n) expected.push_back("Route " + Id(n) + "\t" + Numbered(n));
  EXPECT_EQ(Rows(w), expected);
  ASSERT_EQ(RouteFolders.Count(), 20);
  EXPECT_EQ(RouteFolders(19), Numbered(19));
}

// The MixMap clearer over twenty tiles with the eleventh held: a close asked for while
// the run waits for it ends the run there; the tiles before it are blanked with their backups, the
// held one and those after it are left as they were and named as not reached, in order.
TEST_F(RouteWalks, ACloseDuringTheClearerEndsItAtTheFileItWaitsFor) {
  fs::copy_file(fs::path(VELDANE_PROGRAM_DIR) / "Templates" / "BlankTerrain.txt",
                (fs::create_directories(folders_.ProgramNative() / "Templates"), folders_.ProgramNative() / "Templates" / "BlankTerrain.txt"),
                fs::copy_options::overwrite_existing);
  const std::string tile =
      "<?xml version=\"1.0\" encoding=\"utf-8\"?>\r\n<cRecordSet xmlns:d=\"http://www.kuju.com/TnT/2003/Delta\" "
      "d:version=\"1.0\">\r\n\t<Record>\r\n\t\t<cTerrainMixMap d:id=\"5\">\r\n\t\t\t<MixData>\r\n"
      "\t\t\t\t<d:blob d:size=\"4\">0102FFFF</d:blob>\r\n\t\t\t\t</MixData>\r\n"
      "\t\t\t</cTerrainMixMap>\r\n\t\t</Record>\r\n\t</cRecordSet>\r\n";
  const fs::path mix = Routes() / "mix";
  auto name = [](int n) { return "t" + std::to_string(100 + n) + ".bin"; };
  const std::string binary = serz::Encode(tile);
  for (int n = 0; n < 20; ++n)
    if (n != 10) TempFolders::WriteFile(mix / name(n), binary);
  // Ready once the ten tiles before the held one are in place.
  auto placed = [&] {
    int backups = 0;
    for (int n = 0; n < 10; ++n) backups += fs::exists(mix / (name(n) + ".bak"));
    return backups == 10;
  };
  HeldFile held(mix / name(10), binary, placed, AbortTheOpenGuard);
  frmMix* m = ui::LoadWindow<frmMix>(frmMix::Request{paths::ToInternal(mix)});
  // The list shows files only: the held one is put in its place as a tile listed before
  // it changed would be.
  ASSERT_EQ(m->File1->count(), 19);
  m->File1->insertItem(10, QString::fromStdString(name(10)));
  m->Command1_Click();
  ui::Script script;
  script.Answer(ui::vbOK, "could not be modified and were left as they were:");
  held.Arm();
  m->Command2_Click();
  EXPECT_TRUE(held.OpenedByTheWindow());
  ASSERT_EQ(script.Shown().size(), 1u);
  const std::string& message = script.Shown()[0].text;
  size_t from = 0;
  for (int n = 0; n < 20; ++n) {
    SCOPED_TRACE(name(n));
    const std::string shown = paths::DisplayText(paths::ToInternal(mix / name(n)));
    if (n < 10) {
      EXPECT_TRUE(fs::exists(mix / (name(n) + ".bak")));
      EXPECT_NE(TempFolders::ReadFile(mix / name(n)), binary);
      EXPECT_EQ(message.find(shown), std::string::npos);
      continue;
    }
    EXPECT_FALSE(fs::exists(mix / (name(n) + ".bak")));
    if (n != 10) {
      EXPECT_EQ(TempFolders::ReadFile(mix / name(n)), binary);
    }
    const size_t at = message.find(shown, from);
    ASSERT_NE(at, std::string::npos) << message;
    EXPECT_EQ(message.find("The run was stopped before this file was reached.", at), at + shown.size() + 6) << message;
    from = at + shown.size();
  }
  CloseForGood(m);
}

}  // namespace

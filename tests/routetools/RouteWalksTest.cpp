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
#include <poll.h>
#include <pthread.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

#include "foundation/frmReport.h"
#include "platform/BusyScope.h"
#include "platform/Dialogs.h"
#include "platform/Paths.h"
#include "platform/codec/SerzCodec.h"
#include "platform/SingleWindow.h"
#include "routetools/RouteWindowFixture.h"
#include "routetools/frmMix.h"

namespace fs = std::filesystem;

namespace {

// A file whose content no read gets until the window's thread has run a timer twenty
// times (about 200 ms of free events), found the walk `ready` (it has done what comes
// before the file), run `atOpen` and one more turn of its events; a walk that reads it on the window's thread holds
// that thread in the read, so the timer cannot fire, and the file is served after a
// minute all the same, with OpenedByTheWindow() false. Each open for reading is served
// the whole content (a first open that only tests the file gets it too).
class HeldFile {
 public:
  HeldFile(const fs::path& path, std::string content, std::function<bool()> ready = [] { return true; },
           std::function<void()> atOpen = [] {})
      : path_(path), ready_(std::move(ready)), atOpen_(std::move(atOpen)) {
    fs::create_directories(path.parent_path());
    EXPECT_EQ(::mkfifo(path.c_str(), 0644), 0);
    QObject::connect(&timer_, &QTimer::timeout, [this] {
      ++fires_;
      if (atOpenFire_ > 0 && fires_ > atOpenFire_) {
        // One turn of the window's events after `atOpen`, which the walk has seen by now.
        timer_.stop();
        byWindow_ = true;
        Open();
        return;
      }
      if (fires_ < 20 || open_ || atOpenFire_ > 0 || !ready_()) return;
      atOpen_();
      atOpenFire_ = fires_;
    });
    writer_ = std::thread([this, content = std::move(content)] {
      // A reader that closes before the content is written is no failure here.
      sigset_t pipe;
      sigemptyset(&pipe);
      sigaddset(&pipe, SIGPIPE);
      pthread_sigmask(SIG_BLOCK, &pipe, nullptr);
      {
        std::unique_lock<std::mutex> hold(lock_);
        changed_.wait_for(hold, std::chrono::minutes(1), [&] { return open_; });
        open_ = true;
      }
      while (!ending_) {
        const int fd = ::open(path_.c_str(), O_WRONLY);
        if (fd < 0) break;
        if (!ending_) (void)!::write(fd, content.data(), content.size());
        // The reader takes it all (or closes) before the writer closes, and has closed
        // before the next reader is served.
        for (int waiting = 0, left = 1; !ending_ && waiting < 1000 && ::ioctl(fd, FIONREAD, &left) == 0 && left > 0;
             ++waiting) {
          pollfd gone{fd, POLLOUT, 0};
          if (::poll(&gone, 1, 1) > 0 && (gone.revents & POLLERR)) break;
        }
        ::close(fd);
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
      }
      written_ = true;
    });
  }
  ~HeldFile() {
    ending_ = true;
    Open();
    // A writer waiting for a reader gets one that takes what it writes, until it ends.
    while (!written_) {
      const int fd = ::open(path_.c_str(), O_RDONLY | O_NONBLOCK);
      char bytes[4096];
      while (fd >= 0 && ::read(fd, bytes, sizeof bytes) > 0) {
      }
      if (fd >= 0) ::close(fd);
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    writer_.join();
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
  int atOpenFire_ = 0;  // the turn `atOpen` ran in
  bool byWindow_ = false;
  std::mutex lock_;
  std::condition_variable changed_;
  bool open_ = false;
  std::atomic<bool> ending_{false};
  std::atomic<bool> written_{false};  // the writer has ended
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
      ASSERT_TRUE(frmReport::IsLoaded());
      EXPECT_EQ(frmReport::Instance()->Text(), list + "\r\n");
    }
    CloseForGood(w);
    if (frmReport::IsLoaded()) CloseForGood(frmReport::Instance());
  }
}

// The load of forty routes with the twenty-first route's properties held: the window's
// thread runs meanwhile, and a close asked for then ends the load at that route at the
// latest (a look-ahead may wait for it before an earlier route is taken): the routes
// listed are the first ones in folder order, none from the held one on.
TEST_F(RouteWalks, ACloseDuringTheLoadEndsItAtTheRouteItWaitsFor) {
  for (int n = 0; n < 40; ++n)
    if (n != 20) WriteRoute(Numbered(n), PropertiesXml("cRouteProperties", "dev", {{"English", "Route " + Id(n)}}));
  HeldFile held(Routes() / Numbered(20) / "RouteProperties.xml",
                PropertiesXml("cRouteProperties", "dev", {{"English", "Route " + Id(20)}}), [] { return true; },
                AbortTheOpenGuard);
  held.Arm();
  frmDelRoute* w = Open();
  EXPECT_TRUE(held.OpenedByTheWindow());
  const std::vector<std::string> rows = Rows(w);
  ASSERT_LE(rows.size(), 20u);
  for (size_t n = 0; n < rows.size(); ++n) EXPECT_EQ(rows[n], "Route " + Id(static_cast<int>(n)) + "\t" + Numbered(static_cast<int>(n)));
  EXPECT_EQ(w->Logic().State().ListedRoutes.size(), rows.size());
}

// Forty routes checked ahead on the pool, every sixth not well-formed and every sixth
// converting to less than 1000 bytes: each format message comes once, for its own file,
// in folder order, and every route is listed.
TEST_F(RouteWalks, TheFormatMessagesOfALoadOverManyRoutesComeInFolderOrder) {
  std::vector<std::string> messages;
  for (int n = 0; n < 40; ++n) {
    std::string text = PropertiesXml("cRouteProperties", "dev", {{"English", "Route " + Id(n)}}, "",
                                     n % 6 == 4 ? "tiny" : "");
    if (n % 6 == 1) text.erase(text.rfind("</cRouteProperties>"));  // its root never closed
    const std::string file =
        paths::DisplayText(folders_.Simulator() + "\\content\\Routes\\" + Numbered(n) + "\\RouteProperties.xml");
    if (n % 6 == 1)
      messages.push_back("There is a format error in\r\n" + file + "\r\nIt cannot be converted to the simulator's binary form.");
    if (n % 6 == 4) messages.push_back(file + "\r\nis too small to be a route's properties.");
    WriteRoute(Numbered(n), text);
  }
  ui::Script script;
  for (const std::string& message : messages) script.Answer(ui::vbOK, message);
  frmDelRoute* w = Open();
  EXPECT_EQ(script.Remaining(), 0u);
  ASSERT_EQ(script.Shown().size(), messages.size());
  for (size_t i = 0; i < messages.size(); ++i) EXPECT_EQ(script.Shown()[i].text, messages[i]);
  EXPECT_EQ(w->Logic().RouteRowCount(), 40);
}

// The MixMap clearer over twenty tiles with the eleventh held: the window's thread runs
// meanwhile, and a close asked for then ends the run at that tile at the latest: the
// tiles before the first not reached are blanked with their backups, that one and every
// one after it (the held one among them) left as they were and named as not reached, in
// order.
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
  HeldFile held(mix / name(10), binary, [] { return true; }, AbortTheOpenGuard);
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
  // The tiles before the first one not reached are blanked with their backups; from it
  // on each is left as it was and named, in order. The held one is never reached.
  int reached = 0;
  while (reached < 10 && fs::exists(mix / (name(reached) + ".bak"))) ++reached;
  size_t from = 0;
  for (int n = 0; n < 20; ++n) {
    SCOPED_TRACE(name(n));
    const std::string shown = paths::DisplayText(paths::ToInternal(mix / name(n)));
    if (n < reached) {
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

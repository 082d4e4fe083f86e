#pragma once
// The 7-Zip back-end's staging folder (Archive.h): 7-Zip writes the entries asked for
// into a private folder inside the target, from which they are put in place here.
//  - StatusOfStaged: the status of many staged files, each folder opened once.
//  - NewFolders: the folders an extraction makes new, each moved from the staging
//    folder whole in one rename where its staged copy holds exactly its files.
//  - WorkFolder: one extraction's private folder, which holds the staging folder and
//    7-Zip's list of names, under the staged form of name, held while it is there.
//  - Leftovers: removes what is left of a work folder; after a stop on the shared pool,
//    so that the stop is answered at once, its owner waiting for it later.
// A large staged tree is read or removed by several threads at once; the caller's stop
// reaches each of them within a folder.
#include <sys/stat.h>

#include <condition_variable>
#include <cstddef>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace archive::staged {

// The stop of the steps that go through every staged file once 7-Zip has ended (where it
// put each, its errors, the new folders, their status): asked once every kEvery files a
// step goes through, so that a stop given as 7-Zip ends is answered within a few hundred
// files, never after the bookkeeping of tens of thousands.
class FileStops {
 public:
  explicit FileStops(std::function<bool()> stopped) : stopped_(std::move(stopped)) {}
  // One file gone through: true when a stop was asked.
  bool Passed() { return ++passed_ % kEvery == 0 && Ask(); }
  // Asks now: true when a stop was asked.
  bool Ask();
  // Passed() as a function, for the steps of other parts.
  std::function<bool()> EachFile() {
    return [this] { return Passed(); };
  }
  static constexpr std::size_t kEvery = 256;

 private:
  std::function<bool()> stopped_;
  std::size_t passed_ = 0;
};

// For tests: called as FileStops asks, with the files gone through so far. Empty: none.
void SetFileStopsWatchForTests(std::function<void(std::size_t passed)> watch);

// The status of each staged file not `known` yet (lstat) in `status`, `there` false
// where nothing is. Each is asked of its folder, opened once for all its files: the
// system looks up the file's own name only, not every folder of its path again, and an
// archive whose entries take turns between folders has each folder opened once all the
// same. False when `stopped` said yes (asked every few hundred files); `eachFile` is
// asked as each file is sorted by its folder (true: stopped).
bool StatusOfStaged(const std::vector<std::string>& paths, std::vector<struct stat>& status, std::vector<char>& there,
                    const std::vector<char>& known, const std::function<bool()>& stopped,
                    const std::function<bool()>& eachFile = {});

// The folders an extraction makes new in the target, each moved from the staging folder
// whole, with every file below it, in one rename: the target's folder is resolved once
// for all its files, and no staged tree is left to remove. A folder is moved so only
// where its staged copy holds exactly the files of this extraction that go below it,
// under the same names, and nothing has taken its place meanwhile; the files of any
// other are moved one by one.
class NewFolders {
 public:
  // `targets[k]`: where file k goes (native); `staged[k]`: where 7-Zip put it.
  NewFolders(const std::string& staging, const std::vector<std::string_view>& targets,
             const std::vector<std::string>& staged)
      : staging_(staging), targets_(targets), staged_(staged), groupOf_(targets.size(), -1) {}

  // Finds the new folders and the files of each; `eachFile` is asked as each file is
  // looked at (true: stopped). False when stopped.
  bool Find(const std::function<bool()>& eachFile);

  // Reads the staged copy of each new folder whole: it must hold exactly the files of
  // its jobs and the folders on their way (else the folder is not moved whole, and its
  // files are placed one by one). The status of each file found is taken on the way,
  // asked of its open folder (`there` set, `known` set for every job of a folder so
  // read). Each staged folder is opened from its parent's handle: the system looks up
  // one name per folder and per file. False when `stopped` said yes (asked per folder).
  bool Survey(std::vector<struct stat>& status, std::vector<char>& there, std::vector<char>& known,
              const std::function<bool()>& stopped);

  // Whether the file of job `k` was placed by its folder's move (made now when it is
  // the first of its folder): true also for a file that failed (`reasons`), which is
  // then not placed.
  bool Placed(std::size_t k, const std::vector<std::string>& reasons);

  // The run stopped after job `k` was reported. The files placed by a folder's move and
  // not reported yet are taken away again (with the folders they leave empty) when they
  // are few; else they stay, and their jobs are given back (in order) to be named as
  // written: a stop never waits for thousands of files to be removed one by one.
  std::vector<std::size_t> AfterStop(std::size_t k, const std::vector<std::string>& reasons);

  // At most this many files placed by a folder's move are taken back after a stop.
  static constexpr std::size_t kTakeBackAtMost = 256;

 private:
  // A staged copy of fewer files is read on the caller's thread alone.
  static constexpr std::size_t kFilesToShare = 4096;

  struct Group {
    std::string target;  // the new folder
    std::string source;  // its staged copy
    std::vector<std::size_t> jobs;
    std::vector<std::string> read;  // the staged folders its survey read
    bool usable = true, tried = false, moved = false;
  };

  enum class Seen { There, Missing, Unusable };
  static std::string TopNewFolder(const std::string& folder, std::unordered_map<std::string, Seen>& seen);

  // What a read of staged folders expects: the staged files (their job) and the staged
  // folders on their way. Only read while the folders are read.
  struct Expected {
    std::unordered_map<std::string_view, std::size_t> files;
    std::unordered_set<std::string_view> folders;
  };
  bool SurveyGroup(Group& g, std::vector<struct stat>& status, std::vector<char>& there,
                   const std::function<bool()>& stopped);
  static bool ReadTree(int fd, std::string& path, const Expected& expected, std::vector<struct stat>& status,
                       std::vector<char>& there, std::vector<std::string>& read, const std::function<bool()>& stopped);
  static bool ReadFolder(int fd, const std::string& folder, const Expected& expected, std::vector<struct stat>& status,
                         std::vector<char>& there, std::vector<std::string>& below);
  bool Move(const Group& group, const std::vector<std::string>& reasons);

  std::string staging_;
  const std::vector<std::string_view>& targets_;
  const std::vector<std::string>& staged_;
  std::vector<int> groupOf_;  // each job's group, -1 when its folder exists
  std::vector<Group> groups_;
};

// Removes a staging folder with everything in it now.
void RemoveStaging(const std::filesystem::path& staging);

// The private work folder of one 7-Zip extraction, made in its target folder for this
// user alone under the staged form of name (StagedFile.h: ".veldane-7za.veldane-new-"
// and six letters or digits): 7-Zip writes into Out() and reads its list of names from
// Names(). It is held by a lock, which the system lets go however the program ends, for
// as long as it is there: when a run ends early (a kill), the next run that writes in
// that folder removes it as a leftover (fileops::ClearLeftoversBeside), never while a
// live run holds it. Made, the leftovers of ended runs in that folder go first.
class WorkFolder {
 public:
  WorkFolder() = default;
  // Made in the native folder `folder`; none (Made() false, errno set) when it cannot be.
  static WorkFolder In(const std::filesystem::path& folder);
  // Removes it with everything in it, then lets the lock go.
  ~WorkFolder();
  WorkFolder(WorkFolder&& other) noexcept;
  WorkFolder& operator=(WorkFolder&& other) noexcept;
  WorkFolder(const WorkFolder&) = delete;
  WorkFolder& operator=(const WorkFolder&) = delete;

  bool Made() const { return lock_ >= 0; }
  const std::filesystem::path& Path() const { return path_; }
  std::filesystem::path Out() const { return path_ / "out"; }
  std::filesystem::path Names() const { return path_ / "names"; }

 private:
  std::filesystem::path path_;
  int lock_ = -1;
};

// For tests: called as each staged folder of a new folder's survey is read, on the
// thread that reads it (`callersThread` false: a thread of the shared pool). Empty: none.
void SetSurveyWatchForTests(std::function<void(bool callersThread)> watch);

// Work folders being removed on the shared pool (after a stop). The owner waits for
// them before it starts another extraction, closes or ends.
class Leftovers {
 public:
  Leftovers();
  ~Leftovers() { WaitForAll(); }
  Leftovers(const Leftovers&) = delete;
  Leftovers& operator=(const Leftovers&) = delete;

  // Removes `work`: now, or on the pool when `later`.
  void Remove(WorkFolder work, bool later);
  // Waits until every removal begun is done.
  void WaitForAll();

 private:
  struct Pending {
    std::mutex lock;
    std::condition_variable done;
    int running = 0;
  };
  std::shared_ptr<Pending> pending_;
};

}  // namespace archive::staged

// ./scripts/run says what it does: a start with nothing changed builds nothing and says
// no build is coming; a first build says how long a cold build takes; a later one that
// something changed rebuilds what changed. Run on a small copy of the checkout whose
// package check, build and program are stand-ins that record their calls.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>

#include "support/TempFolders.h"

namespace fs = std::filesystem;

namespace {

// A checkout with the real scripts/run and stand-ins for what it calls.
class RunScript : public ::testing::Test {
 protected:
  void SetUp() override {
    root_ = folders_.Root() / "checkout";
    for (const char* folder : {"src", "tools", "data", "docs", "scripts", "build"})
      fs::create_directories(root_ / folder);
    TempFolders::WriteFile(root_ / "CMakeLists.txt", "project(x)\n");
    fs::copy_file(fs::path(VELDANE_SOURCE_DIR) / "scripts" / "run", root_ / "scripts" / "run");
    Script("scripts/deps", "echo deps >> calls.txt\n");
    // The build makes the program, a stand-in that says it started.
    Script("scripts/build",
           "echo \"build $*\" >> calls.txt\nmkdir -p build/program\n"
           "printf '#!/usr/bin/env bash\\necho started\\n' > build/program/veldane\nchmod +x build/program/veldane\n");
  }
  void Script(const std::string& relative, const std::string& body) {
    TempFolders::WriteFile(root_ / relative, "#!/usr/bin/env bash\n" + body);
    fs::permissions(root_ / relative, fs::perms::owner_all, fs::perm_options::add);
  }
  // Every file of the checkout dated an hour back, the stamp of the last build now.
  void BuiltBefore() {
    const auto earlier = fs::file_time_type::clock::now() - std::chrono::hours(1);
    for (const auto& e : fs::recursive_directory_iterator(root_)) fs::last_write_time(e.path(), earlier);
    fs::last_write_time(root_, earlier);
    TempFolders::WriteFile(root_ / "build" / ".program-built", "");
  }
  // What the script printed, and the calls of its stand-ins.
  std::string Run() {
    fs::remove(root_ / "calls.txt");
    const std::string command = "cd '" + root_.string() + "' && VELDANE_SIMULATOR=/nowhere scripts/run 2>&1";
    std::string out;
    if (FILE* pipe = ::popen(command.c_str(), "r")) {
      char buffer[512];
      while (size_t got = std::fread(buffer, 1, sizeof buffer, pipe)) out.append(buffer, got);
      ::pclose(pipe);
    }
    return out;
  }
  std::string Calls() const {
    return fs::exists(root_ / "calls.txt") ? TempFolders::ReadFile(root_ / "calls.txt") : std::string();
  }
  static bool Has(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

  TempFolders folders_;
  fs::path root_;
};

TEST_F(RunScript, SaysWhatItBuildsAndWhatAColdBuildTakes) {
  // A first start: no program yet. It builds, saying what a cold build takes.
  std::string out = Run();
  EXPECT_EQ(Calls(), "build veldane_program\n");
  EXPECT_TRUE(Has(out, "about 35 minutes on two cores")) << out;
  EXPECT_TRUE(Has(out, "started")) << out;

  // Nothing changed since: nothing is built and nothing says a build is coming.
  BuiltBefore();
  out = Run();
  EXPECT_EQ(Calls(), "deps\n");
  EXPECT_TRUE(Has(out, "nothing changed since the last build")) << out;
  EXPECT_FALSE(Has(out, "building")) << out;
  EXPECT_FALSE(Has(out, "first build")) << out;
  EXPECT_TRUE(Has(out, "started")) << out;

  // A source changed: only a rebuild, without the cold build's time.
  TempFolders::WriteFile(root_ / "src" / "new.cpp", "int x;\n");
  out = Run();
  EXPECT_EQ(Calls(), "build veldane_program\n");
  EXPECT_TRUE(Has(out, "rebuilding what changed")) << out;
  EXPECT_FALSE(Has(out, "35 minutes")) << out;
}

}  // namespace

#pragma once
// A temporary program folder with the stand-in converter and the language files, a
// temporary simulator folder, an empty Wine prefix and home folder (so no registry of
// the user's is read), and helpers to start the windows as the program does.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTextEdit>
#include <QTreeWidget>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>

#include "foundation/Converter.h"
#include "foundation/SharedState.h"
#include "platform/Cp1252.h"
#include "platform/Paths.h"
#include "platform/widgets/FlexGrid.h"
#include "platform/widgets/TabPages.h"
#include "platform/widgets/TextBox.h"
#include "platform/Registry.h"
#include "shell/Preferences.h"
#include "shell/frmAbout.h"
#include "shell/frmEditor.h"
#include "support/TempFolders.h"

// Sets an environment variable for the life of the guard; the old value comes back.
class EnvGuard {
 public:
  EnvGuard(const char* name, const std::optional<std::string>& value) : name_(name) {
    if (const char* old = std::getenv(name)) old_ = old;
    if (value) setenv(name, value->c_str(), 1);
    else unsetenv(name);
  }
  ~EnvGuard() {
    if (old_) setenv(name_, old_->c_str(), 1);
    else unsetenv(name_);
  }

 private:
  const char* name_;
  std::optional<std::string> old_;
};

// A small simulator file as the converter writes it, naming `name`; `withAccents` adds a
// line of UTF-8 accented letters.
inline std::string SampleXml(const std::string& name, bool withAccents = false) {
  return "<?xml version=\"1.0\" encoding=\"utf-8\"?>\r\n"
         "<cRecordSet xmlns:d=\"http://www.kuju.com/TnT/2003/Delta\" d:version=\"1.0\" d:id=\"7\">\r\n"
         "\t<Record>\r\n"
         "\t\t<Name d:type=\"cDeltaString\">" + name + "</Name>\r\n" +
         (withAccents ? "\t\t<Note d:type=\"cDeltaString\">Caf\xC3\xA9 \xC3\xA0 la gare</Note>\r\n" : "") +
         "\t</Record>\r\n"
         "</cRecordSet>\r\n";
}

// Replaces the first `from` in a text box by `to`, as a user's edit (one undo step).
inline void ReplaceInBox(TextBox* box, const std::string& from, const std::string& to) {
  const std::string text = box->Bytes();
  const size_t at = text.find(from);
  ASSERT_NE(at, std::string::npos) << from;
  box->Select(static_cast<int>(at), static_cast<int>(at + from.size()));
  box->ReplaceSelectionBytes(to);
}

class EditorTest : public ::testing::Test {
 protected:
  EditorTest()
      : home_("HOME", (folders_.Root() / "home").string()),
        wine_("WINEPREFIX", (folders_.Root() / "wine").string()),
        demo_("VELDANE_SIMULATOR", std::nullopt) {
    std::filesystem::create_directories(folders_.Root() / "home");
    std::filesystem::create_directories(folders_.Root() / "wine");
    registry::ClearCache();
    ResetSharedState();
    QApplication::setQuitOnLastWindowClosed(false);
  }

  ~EditorTest() override {
    if (frmAbout* about = frmAbout::Existing()) delete about;
    frmEditor::Unload();
    ResetSharedState();
    registry::ClearCache();
  }

  std::filesystem::path Program() const { return folders_.ProgramNative(); }
  std::filesystem::path Sim() const { return folders_.SimulatorNative(); }
  std::string Internal(const std::filesystem::path& native) const { return paths::ToInternal(native); }

  // The stand-in converter (and, unless asked otherwise, the marker file that keeps the
  // start-up from copying the converter out of the simulator folder).
  void InstallConverter(bool withDll = true) {
    std::filesystem::copy_file(std::filesystem::path(VELDANE_PROGRAM_DIR) / "serz.exe", Program() / "serz.exe",
                               std::filesystem::copy_options::overwrite_existing);
    if (withDll) TempFolders::WriteFile(Program() / "zlibwapi.dll", "dll");
  }
  void InstallLanguage() {
    std::filesystem::copy(std::filesystem::path(VELDANE_PROGRAM_DIR) / "Language", Program() / "Language",
                          std::filesystem::copy_options::recursive | std::filesystem::copy_options::overwrite_existing);
  }
  // The usual program folder: converter, language, and a simulator folder from the
  // environment so that no dialog asks for it.
  void StandardProgram() {
    InstallConverter();
    InstallLanguage();
    setenv("VELDANE_SIMULATOR", Sim().c_str(), 1);
  }

  // A binary simulator file made by the converter from XML text.
  void MakeBinary(const std::filesystem::path& native, const std::string& xml) {
    std::filesystem::create_directories(native.parent_path());
    const std::filesystem::path source = folders_.Root() / "source.xml";
    TempFolders::WriteFile(source, xml);
    ASSERT_TRUE(converter::ToBin(Internal(source), Internal(native))) << native;
  }
  // The XML of a binary file, read back through the converter.
  std::string XmlOf(const std::filesystem::path& native) {
    const std::filesystem::path out = folders_.Root() / "readback.xml";
    if (!converter::ToXml(Internal(native), Internal(out))) return "<not convertible>";
    return TempFolders::ReadFile(out);
  }

  // Writes the preferences file from the shared values, then forgets them all.
  void StorePreferences() {
    WritePreferences(Preference14Holder::StartWindow);
    ResetSharedState();
  }

  // Starts the main window as the start window's OK does.
  frmEditor& StartEditor() {
    frmEditor& e = frmEditor::Get();
    e.Form_Load();
    e.show();
    return e;
  }

  TempFolders folders_;
  EnvGuard home_, wine_, demo_;
};

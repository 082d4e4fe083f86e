// Times the asset editor's "Clone Selected rolling-stock" on one generated vehicle folder
// of 2,000 files (the blueprint, its shape and textures, sounds, cab files), answered
// with a new folder in the naming dialog, beside `cp -r` of the same vehicle folder.
// The folder is made once in the work folder and reused; each run's copies are removed.
//   bench_asset_clone [work folder]
#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "BenchSupport.h"
#include "FreezeMeter.h"
#include "assets/dlgNewName.h"
#include "assets/frmAssets.h"
#include "foundation/SharedState.h"
#include "platform/Cp1252.h"
#include "platform/Dialogs.h"
#include "platform/widgets/FlexGrid.h"
#include "platform/Paths.h"
#include "platform/codec/SerzCodec.h"
#include "platform/SingleWindow.h"

namespace fs = std::filesystem;

namespace {

// Counts the blueprint too: the loop in main adds files 1 to 1999 beside it. A work folder already
// marked complete keeps its old files, so a new value here takes effect only once that folder is
// removed.
constexpr int kFiles = 2000;

using bench::Seconds;

void Write(const fs::path& file, const std::string& bytes) {
  fs::create_directories(file.parent_path());
  std::ofstream(file, std::ios::binary) << bytes;
}

// The geometry and sound paths name Bench\Locos\Class66, the provider, product and vehicle folders
// that main builds under Assets; the two must change together.
std::string LocoXml() {
  std::string names;
  for (const char* l : {"English", "French", "Italian", "German", "Spanish"})
    names += std::string("\t\t\t\t\t<") + l + " d:type=\"cDeltaString\">Class 66</" + l + ">\r\n";
  return "<?xml version=\"1.0\" encoding=\"utf-8\"?>\r\n"
         "<cBlueprintLoader xmlns:d=\"http://www.kuju.com/TnT/2003/Delta\" d:version=\"1.0\">\r\n"
         "\t<Blueprint>\r\n\t\t<cEngineBlueprint>\r\n"
         "\t\t\t<Name d:type=\"cDeltaString\">Class 66</Name>\r\n"
         "\t\t\t<DisplayName>\r\n\t\t\t\t<Localisation-cUserLocalisedString>\r\n" + names +
         "\t\t\t\t</Localisation-cUserLocalisedString>\r\n\t\t\t</DisplayName>\r\n"
         "\t\t\t<GeometryID d:type=\"cDeltaString\">Bench\\Locos\\Class66\\Engine\\[00]class66</GeometryID>\r\n"
         "\t\t\t<SoundID d:type=\"cDeltaString\">Bench\\Locos\\Class66\\Sounds\\engine.xml</SoundID>\r\n"
         "\t\t</cEngineBlueprint>\r\n\t</Blueprint>\r\n</cBlueprintLoader>\r\n";
}

// Counts regular files at any depth, not folders. A folder that is missing or can't be opened sets
// ec and gives 0 instead of throwing, so a clone that was never made shows up as a count of 0.
std::size_t CountFiles(const fs::path& folder) {
  std::size_t n = 0;
  std::error_code ec;
  for (fs::recursive_directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec))
    if (it->is_regular_file()) ++n;
  return n;
}

}  // namespace

int main(int argc, char** argv) {
  // Has to come before QApplication is constructed, which reads the variable; a platform the
  // caller has set is kept.
  if (!std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
  QApplication app(argc, argv);
  const fs::path work = argc > 1 ? fs::path(argv[1]) : fs::temp_directory_path() / "veldane-bench-asset-clone";
  const fs::path sim = work / "RailWorks";
  const fs::path product = sim / "Assets" / "Bench" / "Locos";
  const fs::path vehicle = product / "Class66";
  const fs::path program = work / "program";
  fs::create_directories(program);
  paths::SetProgramFolder(paths::ToInternal(program));
  // The marker is written last, so a generation that was interrupted leaves none and the next run
  // starts again from an emptied product folder.
  if (!fs::exists(work / "complete")) {
    std::printf("generating a vehicle folder of %d files in %s ...\n", kFiles, vehicle.c_str());
    fs::remove_all(product);
    Write(vehicle / "Engine" / "class66.bin", serz::Encode(LocoXml()));
    const char* folders[] = {"Engine/Textures", "Sounds", "CabView", "Engine/Wipers", "Engine/Numbers"};
    char name[64];
    for (int i = 1; i < kFiles; ++i) {
      const fs::path folder = vehicle / folders[i % 5];
      std::snprintf(name, sizeof name, "file%04d.%s", i, i % 5 == 1 ? "wav" : "TgPcDx");
      // Sizes run from 4096 to 36863 bytes and depend only on i, so each generation gives the same
      // files. For i = 6: 6 % 5 = 1 picks Sounds and "wav", and 47514 % 32768 = 14746 makes
      // file0006.wav 18842 bytes of 'g'.
      Write(folder / name, std::string(static_cast<size_t>(4096 + (i * 7919) % 32768), static_cast<char>('a' + i % 26)));
    }
    Write(work / "complete", "");
  }
  SimulatorPath = paths::ToInternal(sim);
  LanguageName = "English";
  bench::PlaceholderLanguage();
  const std::size_t files = CountFiles(vehicle);
  const fs::path clone = product / "Class66b";
  // A clone left by an interrupted run would otherwise be counted with this run's files.
  fs::remove_all(clone);

  frmAssets* w = ui::ShowModeless<frmAssets>();
  w->VSFG1->AddItem("Bench\tLocos\tClass66\\Engine\\class66.bin\tClass 66\tYes\tLocomotives\tcEngineBlueprint\t1");
  w->VSFG1->SetIsSelected(1, true);
  QApplication::processEvents();
  // The naming dialog is answered as it shows: the new vehicle folder, OK.
  QTimer answer;
  // The click handler below doesn't return until the clone is done, so the answer has to come from
  // a timer that fires while the dialog handles events. Ticks before the dialog is visible do
  // nothing; the first one after that stops the timer, so OK is pressed once.
  answer.setInterval(5);
  QObject::connect(&answer, &QTimer::timeout, [&] {
    dlgNewName* d = ui::OpenWindow<dlgNewName>();
    if (!d || !d->isVisible()) return;
    answer.stop();
    d->Text3->setText(cp1252::ToQString(paths::ToInternal(clone)));
    d->OKButton->click();
  });
  answer.start();
  double tClone = 0;
  long long freezeMs = 0;
  {
    ui::Script script;
    script.Answer(ui::vbOK, "text 445");
    FreezeMeter freeze;
    freeze.Reset();
    // The time includes opening the dialog and the wait for the tick that answers it.
    tClone = Seconds([&] { w->mnuCloneDefault_Click(); });
    freezeMs = freeze.WorstMs();
  }
  const std::size_t cloned = CountFiles(clone);
  // The clone's blueprint must carry the new name with the underscore and the old name must be
  // gone; both are tested before the clone is removed.
  const bool made = fs::exists(clone / "Engine" / "class66_.bin") && !fs::exists(clone / "Engine" / "class66.bin");
  fs::remove_all(clone);

  const fs::path cpTarget = work / "cp-copy";
  // If the target existed, cp -r would put the vehicle folder inside it instead of creating it
  // under that name.
  fs::remove_all(cpTarget);
  const std::string cp = "cp -r " + bench::Quote(vehicle.string()) + " " + bench::Quote(cpTarget.string());
  int status = 0;
  const double tCp = Seconds([&] { status = std::system(cp.c_str()); });
  fs::remove_all(cpTarget);

  std::printf("%-64s %9s\n", "", "seconds");
  std::printf("%-64s %9.3f  (%zu of %zu files%s)\n", "Clone Selected rolling-stock (do_clone.bat, new blueprint)",
              tClone, cloned, files, made ? "" : ", clone blueprint MISSING");
  std::printf("%-64s %9lld ms\n", "  longest stretch without window events", freezeMs);
  std::printf("%-64s %9.3f%s\n", "cp -r of the same vehicle folder", tCp, status == 0 ? "" : "  (failed)");
  std::printf("%-64s %9.2fx\n", "clone / cp -r", tCp > 0 ? tClone / tCp : 0.0);
  w->close();
  // No event loop runs after this point, so deletions that closing the window has queued are
  // delivered here, while the application object still exists.
  QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  // The renamed blueprint replaces the old one, so a full clone has exactly as many files as its
  // source.
  return made && cloned == files && status == 0 ? 0 : 1;
}

// Times the asset window's row clones over many selected rows, each row's naming dialog
// answered as it shows: "Clone Selected rolling-stock" (each row's vehicle folder of four
// files copied under a new name, its blueprint renamed and re-pointed) and "Clone Scenery
// for ReSkinning" (each row's blueprint, shape and three textures copied, the textures
// found through the shape). Beside each, in the same run: the anchor, the same
// blueprints as XML rewritten by pugixml keeping the old one (and the shapes parsed;
// bench/PlainAnchors.h) plus a plain copy of the same files; and the naming dialog alone, shown and answered as often. Also the longest
// stretch without window events, and how soon a Cancel in a late row's dialog ends the
// command. The clones take no Stop: a row's Cancel ends them.
//   bench_clone_rows [rows ...]     (default 1250 5000)
#include <QApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>
#include <unistd.h>

#include "BenchSupport.h"
#include "PlainAnchors.h"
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

using bench::Seconds;

const std::string& kHead = bench::kBlueprintHead;

std::string Names(const std::string& name) {
  std::string names = "\t\t\t<Name d:type=\"cDeltaString\">" + name + "</Name>\r\n"
                      "\t\t\t<DisplayName>\r\n\t\t\t\t<Localisation-cUserLocalisedString>\r\n";
  for (const char* l : {"English", "French", "Italian", "German", "Spanish"})
    names += std::string("\t\t\t\t\t<") + l + " d:type=\"cDeltaString\">" + name + "</" + l + ">\r\n";
  return names + "\t\t\t\t</Localisation-cUserLocalisedString>\r\n\t\t\t</DisplayName>\r\n";
}

std::string LocoXml(const std::string& product, int n) {
  const std::string own = "Bench\\" + product + "\\L" + std::to_string(n);
  return kHead + "\t\t<cEngineBlueprint>\r\n" + Names("Loco " + std::to_string(n)) +
         "\t\t\t<GeometryID d:type=\"cDeltaString\">" + own + "\\Engine\\[00]loco</GeometryID>\r\n"
         "\t\t\t<SoundID d:type=\"cDeltaString\">" + own + "\\Sounds\\engine.xml</SoundID>\r\n"
         "\t\t\t<Mass d:type=\"sFloat32\">22.5</Mass>\r\n"
         "\t\t</cEngineBlueprint>\r\n\t</Blueprint>\r\n</cBlueprintLoader>\r\n";
}

std::string SceneryXml(const std::string& product, int n) {
  return kHead + "\t\t<cSceneryBlueprint>\r\n" + Names("Shed " + std::to_string(n)) +
         "\t\t\t<RenderComponent>\r\n\t\t\t\t<GeometryID d:type=\"cDeltaString\">Bench\\" + product + "\\S" +
         std::to_string(n) + "\\[00]shed</GeometryID>\r\n\t\t\t</RenderComponent>\r\n"
         "\t\t</cSceneryBlueprint>\r\n\t</Blueprint>\r\n</cBlueprintLoader>\r\n";
}

std::string ShapeXml() {
  return "<?xml version=\"1.0\" encoding=\"utf-8\"?>\r\n"
         "<cHcRGeometry xmlns:d=\"http://www.kuju.com/TnT/2003/Delta\" d:version=\"1.0\">\r\n"
         "\t<Materials>\r\n\t\t<cMaterial>\r\n\t\t\t<TextureByName>\r\n"
         "\t\t\t\t<e d:type=\"cDeltaString\">[00]Textures\\walls</e>\r\n"
         "\t\t\t\t<e d:type=\"cDeltaString\">Textures\\roof</e>\r\n"
         "\t\t\t</TextureByName>\r\n\t\t</cMaterial>\r\n\t</Materials>\r\n</cHcRGeometry>\r\n";
}

// One command's tree: `count` rows in ten products, each row's own folder with the files
// the command copies.
struct Tree {
  fs::path root, assets, scratch;
  std::vector<std::string> rows;
  std::vector<fs::path> blueprints, shapes, folders;
  std::vector<std::string> targets;  // the folder each row's clone goes to (native)

  Tree(bool scenery, int count) {
    root = fs::temp_directory_path() / ("veldane-bench-clone-rows-" + std::to_string(::getpid()));
    fs::remove_all(root);
    const fs::path sim = root / "RailWorks", program = root / "program";
    assets = sim / "Assets";
    scratch = root / "scratch";
    fs::create_directories(program);
    paths::SetProgramFolder(paths::ToInternal(program));
    SimulatorPath = paths::ToInternal(sim);
    const std::string bytes(2048, 'x');
    for (int n = 0; n < count; ++n) {
      const std::string product = (scenery ? "Scenery" : "Locos") + std::to_string(n % 10);
      const fs::path base = assets / "Bench" / product;
      if (scenery) {
        const fs::path folder = base / ("S" + std::to_string(n));
        const std::string name = "s" + std::to_string(n) + ".bin";
        bench::WriteFile(folder / name, serz::Encode(SceneryXml(product, n)));
        bench::WriteFile(folder / "shed.GeoPcDx", serz::Encode(ShapeXml()));
        for (const char* t : {"walls.TgPcDx", "walls_nm.tgpcdx", "roof.TgPcDx"})
          bench::WriteFile(folder / "Textures" / t, bytes);
        rows.push_back("Bench\t" + product + "\tS" + std::to_string(n) + "\\" + name + "\tShed " +
                       std::to_string(n) + "\tYes\tScenery\tcSceneryBlueprint\t" + std::to_string(n + 1));
        blueprints.push_back(folder / name);
        shapes.push_back(folder / "shed.GeoPcDx");
        folders.push_back(folder);
        targets.push_back((base / ("S" + std::to_string(n) + "b")).string());
      } else {
        const fs::path folder = base / ("L" + std::to_string(n));
        const std::string name = "loco" + std::to_string(n) + ".bin";
        bench::WriteFile(folder / "Engine" / name, serz::Encode(LocoXml(product, n)));
        bench::WriteFile(folder / "Engine" / "loco.GeoPcDx", bytes);
        bench::WriteFile(folder / "Textures" / "body.TgPcDx", bytes);
        bench::WriteFile(folder / "Sounds" / "engine.xml", bytes);
        rows.push_back("Bench\t" + product + "\tL" + std::to_string(n) + "\\Engine\\" + name + "\tLoco " +
                       std::to_string(n) + "\tYes\tLocomotives\tcEngineBlueprint\t" + std::to_string(n + 1));
        blueprints.push_back(folder / "Engine" / name);
        folders.push_back(folder);
        targets.push_back((base / ("L" + std::to_string(n) + "b")).string());
      }
    }
  }
  ~Tree() {
    std::error_code ec;
    fs::remove_all(root, ec);
  }

  // The anchor: every blueprint as XML read, parsed and rewritten by pugixml beside itself
  // keeping the old one, and every shape as XML parsed (bench/PlainAnchors.h), plus a
  // plain copy of each row's folder. `made` counts the blueprints rewritten.
  double Anchor(long& made) const {
    const bench::Twins blueprintTwins(blueprints, root / "anchor-blueprints");
    const bench::Twins shapeTwins(shapes, root / "anchor-shapes");
    const double codec = Seconds([&] {
      made += blueprintTwins.Rewrite();
      made -= static_cast<long>(shapeTwins.Count()) - shapeTwins.Parse();
    });
    fs::create_directories(scratch);
    const double copy = Seconds([&] {
      for (size_t i = 0; i < folders.size(); ++i) fs::copy(folders[i], scratch / std::to_string(i), fs::copy_options::recursive);
    });
    fs::remove_all(scratch);
    return codec + copy;
  }

  // The asset editor showing every row, all selected.
  frmAssets* Listed() const {
    frmAssets* w = ui::ShowModeless<frmAssets>();
    for (const std::string& r : rows) w->VSFG1->AddItem(r);
    for (long r = 1; r < w->VSFG1->Rows(); ++r) w->VSFG1->SetIsSelected(r, true);
    return w;
  }
  static void Close(frmAssets* w) {
    w->close();
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }

  long Cloned(bool scenery) const {
    long n = 0;
    for (size_t i = 0; i < targets.size(); ++i) {
      const std::string stem = blueprints[i].stem().string() + "_.bin";
      n += fs::exists(scenery ? fs::path(targets[i]) / stem : fs::path(targets[i]) / "Engine" / stem) ? 1 : 0;
    }
    return n;
  }
};

// Answers each naming dialog as it shows: the next target folder and OK, or Cancel at
// the dialog numbered `cancelAt` (noting when it was pressed).
class Answers {
 public:
  Answers(const std::vector<std::string>& targets, size_t cancelAt = SIZE_MAX) : targets_(targets), cancelAt_(cancelAt) {
    look_.setInterval(1);
    QObject::connect(&look_, &QTimer::timeout, [this] {
      dlgNewName* d = ui::OpenWindow<dlgNewName>();
      if (!d || !d->isVisible()) return;
      if (next_ == cancelAt_) {
        cancelled_.start();
        d->CancelButton->click();
        return;
      }
      d->Text3->setText(cp1252::ToQString(targets_[next_++ % targets_.size()]));
      d->OKButton->click();
    });
    look_.start();
  }
  size_t Answered() const { return next_; }
  qint64 SinceCancelMs() const { return cancelled_.isValid() ? cancelled_.elapsed() : -1; }

 private:
  const std::vector<std::string>& targets_;
  size_t cancelAt_;
  size_t next_ = 0;
  QTimer look_;
  QElapsedTimer cancelled_;
};

struct Figures {
  double seconds = 0, anchor = 0, dialogs = 0;
  long made = 0, cloned = 0;
  long long freeze = 0, cancelMs = -1;
};

Figures Measure(bool scenery, int count) {
  Figures fig;
  {
    const Tree tree(scenery, count);
    fig.anchor = tree.Anchor(fig.made);
    // The naming dialog alone, shown and answered once for each row.
    {
      Answers answers(tree.targets);
      fig.dialogs = Seconds([&] {
        for (int i = 0; i < count; ++i)
          ui::ShowModalFor<dlgNewName>(dlgNewName::Request{.fileName = "x", .internalName = "X", .folder = "C:\\F"});
      });
    }
    frmAssets* w = tree.Listed();
    {
      ui::Script script;
      script.Answer(ui::vbOK, scenery ? "Text 487" : "Text 445");
      Answers answers(tree.targets);
      FreezeMeter meter;
      meter.Reset();
      fig.seconds = Seconds([&] { scenery ? w->mnuCloneReskin_Click() : w->mnuCloneDefault_Click(); });
      fig.freeze = meter.WorstMs();
    }
    fig.cloned = tree.Cloned(scenery);
    Tree::Close(w);
  }
  // Cancel in a late row's dialog, over a fresh tree: how soon the command has ended.
  {
    const Tree tree(scenery, std::min(count, 400));
    frmAssets* w = tree.Listed();
    Answers answers(tree.targets, tree.targets.size() - 50);
    scenery ? w->mnuCloneReskin_Click() : w->mnuCloneDefault_Click();
    fig.cancelMs = answers.SinceCancelMs();
    Tree::Close(w);
  }
  return fig;
}

}  // namespace

int main(int argc, char** argv) {
  if (!std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
  QApplication app(argc, argv);
  const std::vector<std::size_t> counts = bench::WindowBenchSizes(argc, argv, {1250, 5000});
  bench::PrintLoad("machine ");
  bool allCloned = true;
  for (const std::size_t rows : counts) {
    const int count = static_cast<int>(rows);
    if (count <= 0) {
      std::fprintf(stderr, "usage: bench_clone_rows [rows ...]\n");
      return 2;
    }
    std::printf("%d rows in 10 products (built-in codec), each row's dialog answered as it shows\n", count);
    for (const bool scenery : {false, true}) {
      const Figures f = Measure(scenery, count);
      const double perRow = 1000.0 * f.seconds / count;
      std::printf("  %-34s %8.3f s (%5.2f ms a row)  %5ld of %d cloned  longest stall %4lld ms\n",
                  scenery ? "Clone Scenery for ReSkinning" : "Clone Selected rolling-stock", f.seconds, perRow,
                  f.cloned, count, f.freeze);
      std::printf("    anchor: pugixml rewrite + plain copy  %8.3f s (%5.2f ms a row)   %5.2fx\n", f.anchor,
                  1000.0 * f.anchor / count, f.anchor > 0 ? f.seconds / f.anchor : 0.0);
      std::printf("    the naming dialog alone              %8.3f s (%5.2f ms a row)\n", f.dialogs,
                  1000.0 * f.dialogs / count);
      std::printf("    clone / (anchor + dialog)            %8.2fx   Cancel in a late row ended it after %lld ms\n",
                  f.anchor + f.dialogs > 0 ? f.seconds / (f.anchor + f.dialogs) : 0.0, f.cancelMs);
      std::fflush(stdout);
      allCloned = allCloned && f.cloned == count;
    }
  }
  bench::PrintLoad("machine ");
  return allCloned ? 0 : 1;
}

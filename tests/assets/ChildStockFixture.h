#pragma once
// A fixture for the asset editor's lamp and child-entry commands: a program folder with
// the converter, the test language ("text N"), the shipped templates and light pack, and
// an empty simulator Assets folder to put blueprints in.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QEvent>
#include <QTimer>
#include <functional>
#include <algorithm>
#include <memory>
#include <filesystem>
#include <string>
#include <vector>

#include "assets/AssetsState.h"
#include "assets/BlueprintText.h"
#include "assets/frmAssets.h"
#include "platform/FlexGrid.h"
#include "platform/SingleWindow.h"
#include "shell/EditorFixture.h"
#include "support/WindowHelpers.h"

class ChildStockTest : public EditorTest {
 protected:
  void SetUp() override {
    StandardProgram();
    AssetsWindowState() = frmAssetsState{};
    std::filesystem::create_directories(Assets());
    for (const char* data : {"Templates", "TamselLights"})
      std::filesystem::copy(std::filesystem::path(VELDANE_PROGRAM_DIR) / data, Program() / data,
                            std::filesystem::copy_options::recursive | std::filesystem::copy_options::overwrite_existing);
    StartEditor();
    LoadTestLanguage({});
  }
  void TearDown() override {
    if (frmAssets* w = ui::OpenWindow<frmAssets>()) CloseForGood(w);
    for (int i = 0; i < 3; ++i) {
      QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
      QCoreApplication::processEvents();
    }
    AssetsWindowState() = frmAssetsState{};
    ConverterChoice.clear();
  }

  std::filesystem::path Assets() const { return Sim() / "Assets"; }
  std::filesystem::path At(const std::string& relative) const {
    std::string r = relative;
    std::replace(r.begin(), r.end(), '\\', '/');
    return Assets() / r;
  }
  void Stock(const std::string& relative, const std::string& xml) { MakeBinary(At(relative), xml); }
  std::string Xml(const std::string& relative) { return XmlOf(At(relative)); }
  std::string Bytes(const std::string& relative) { return TempFolders::ReadFile(At(relative)); }
  bool Exists(const std::string& relative) const { return std::filesystem::exists(At(relative)); }

  frmAssets& Open(const std::vector<std::string>& rows) {
    frmEditor::Get().Entry("mnuAE")->trigger();
    frmAssets* w = ui::OpenWindow<frmAssets>();
    if (!w) throw std::runtime_error("the asset editor did not open");
    for (const std::string& r : rows) w->VSFG1->AddItem(r);
    return *w;
  }
  static void SelectAll(frmAssets& w) {
    for (long r = 1; r < w.VSFG1->Rows(); ++r) w.VSFG1->SetIsSelected(r, true);
  }
  static bool Busy(const frmAssets& w) { return w.cursor().shape() == Qt::WaitCursor; }
  void Template(const std::string& name, const std::string& text) {
    TempFolders::WriteFile(Program() / "Templates" / name, text);
  }
};

// Acts on the dialog D once it shows (modal commands let events run before they show
// their dialog, so the answer waits for it). A dialog that never shows within ten
// seconds fails the test.
template <class D>
void WhenShown(std::function<void(D&)> act) {
  auto* timer = new QTimer;
  auto ticks = std::make_shared<int>(0);
  timer->setInterval(5);
  QObject::connect(timer, &QTimer::timeout, [timer, act, ticks] {
    D* d = ui::OpenWindow<D>();
    if (!d || !d->isVisible()) {
      if (++*ticks < 2000) return;
      ADD_FAILURE() << "the dialog did not show";
    } else {
      act(*d);
    }
    timer->stop();
    timer->deleteLater();
  });
  timer->start();
}

inline std::string Row(const std::string& provider, const std::string& product, const std::string& path,
                       const std::string& name = "Item") {
  return provider + "\t" + product + "\t" + path + "\t" + name + "\tYes\tx\tcEngineBlueprint\t1";
}

inline bool Has(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// One child entry as the converter writes it.
inline std::string ChildBlock(const std::string& name, const std::string& blueprint = "Scenery\\lamp.xml") {
  return "\t\t\t\t\t\t<cEntityContainerBlueprint-sChild>\r\n"
         "\t\t\t\t\t\t\t<ChildName d:type=\"cDeltaString\">" + name + "</ChildName>\r\n"
         "\t\t\t\t\t\t\t<BlueprintID d:type=\"cDeltaString\">" + blueprint + "</BlueprintID>\r\n"
         "\t\t\t\t\t\t</cEntityContainerBlueprint-sChild>\r\n";
}

// A locomotive named `name` in all six name elements whose container component holds
// `children` (each a ChildBlock); with `emptyList` its child list is written <Children/>.
inline std::string Loco(const std::string& name, const std::vector<std::string>& children, bool emptyList = false,
                        const std::string& blueprintClass = "cEngineBlueprint") {
  std::string names = "\t\t\t<Name d:type=\"cDeltaString\">" + name + "</Name>\r\n"
                      "\t\t\t<Localisation-cUserLocalisedString>\r\n";
  for (const char* lang : {"English", "French", "Italian", "German", "Spanish"})
    names += std::string("\t\t\t\t<") + lang + " d:type=\"cDeltaString\">" + name + "</" + lang + ">\r\n";
  names += "\t\t\t</Localisation-cUserLocalisedString>\r\n";
  std::string list;
  if (emptyList) {
    list = "\t\t\t\t\t<Children/>\r\n";
  } else {
    list = "\t\t\t\t\t<Children>\r\n";
    for (const std::string& c : children) list += c;
    list += "\t\t\t\t\t</Children>\r\n";
  }
  return Blueprint(blueprintClass, names + RailVehicle() +
                                       "\t\t\t<ContainerComponent>\r\n\t\t\t\t<cEntityContainerBlueprint>\r\n" + list +
                                       "\t\t\t\t</cEntityContainerBlueprint>\r\n\t\t\t</ContainerComponent>\r\n");
}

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

#include "assets/AssetWindowFixture.h"
#include "assets/AssetsShared.h"
#include "assets/BlueprintText.h"
#include "assets/frmAssets.h"
#include "platform/widgets/FlexGrid.h"
#include "platform/SingleWindow.h"
#include "shell/EditorFixture.h"
#include "support/WindowHelpers.h"

class ChildStockTest : public AssetWindowTest {
 protected:
  void SetUp() override { SetUpWith({"Templates", "TamselLights"}); }
  void TearDown() override {
    AssetWindowTest::TearDown();
  }

  bool Exists(const std::string& relative) const { return std::filesystem::exists(At(relative)); }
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

#pragma once
// The fixture the texture tools' tests share: a program folder with the converter and
// the test language ("text N"), a simulator Assets folder, the main window started, and
// helpers to make textures and pictures and to open the picture viewer as the user does.
#include <gtest/gtest.h>

#include <QAction>
#include <QCoreApplication>
#include <QImage>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/SingleWindow.h"
#include "shell/EditorFixture.h"
#include "shell/ShellShared.h"
#include "support/PictureChecks.h"
#include "support/TextureXml.h"
#include "support/WindowHelpers.h"
#include "textures/frmGFX2.h"

class TexturesTest : public EditorTest {
 protected:
  void SetUp() override {
    StandardProgram();
    DontAskOnExit = true;
    std::filesystem::create_directories(Assets());
    StartEditor();
    LoadTestLanguage({});
  }
  void TearDown() override {
    if (frmGFX2* w = ui::OpenWindow<frmGFX2>()) CloseForGood(w);
    Settle();
  }

  static void Settle() {
    for (int i = 0; i < 3; ++i) {
      QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
      QCoreApplication::processEvents();
    }
  }

  std::filesystem::path Assets() const { return Sim() / "Assets"; }
  std::filesystem::path TempDds() const { return Program() / "TempDDS"; }
  frmEditor& Editor() { return frmEditor::Get(); }

  // A texture file made by the converter from generated pixels (DXT1 blocks).
  std::filesystem::path Texture(const std::filesystem::path& file, int width = 16, int height = 8) {
    const picture_checks::Pixels px = picture_checks::Blocks(width, height, true);
    MakeBinary(file, texture_xml::Xml("HC_IMAGE_FORMAT_COMPRESSED", width, height,
                                      {texture_xml::Compress(px, squish::kDxt1)}));
    return file;
  }

  // A picture file written by Qt in the format its ending names.
  static std::filesystem::path Picture(const std::filesystem::path& file, const QImage& image) {
    std::filesystem::create_directories(file.parent_path());
    if (!image.save(QString::fromStdString(file.string()))) throw std::runtime_error("picture not written");
    return file;
  }

  // Runs an entry of the main menu as the user does; false when it is not enabled.
  bool Menu(const std::string& entry) {
    QAction* action = Editor().Entry(entry);
    if (!action || !action->isEnabled()) return false;
    action->trigger();
    return true;
  }

  // Opens the picture viewer from "TgPcDx/DDS Viewer".
  frmGFX2& OpenViewer() {
    if (!Menu("mnuTgpcdx")) throw std::runtime_error("TgPcDx/DDS Viewer is not enabled");
    frmGFX2* w = ui::OpenWindow<frmGFX2>();
    if (!w) throw std::runtime_error("the viewer did not open");
    return *w;
  }
};

// Veldane: tools for Train Simulator content. The start window opens first and leads to
// the main window, whose load runs the start-up.
#include <QApplication>
#include <QStringList>

#include "platform/Cp1252.h"
#include "platform/ScreenFit.h"
#include "platform/Worker.h"
#include "shell/frmAbout.h"
#include "shell/frmEditor.h"

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  app.setApplicationName("Veldane");
  // Windows designed for a large screen open inside this one.
  ui::FitWindowsToScreen();
  // The whole argument text, as the start-up reads its command line.
  QStringList words = app.arguments();
  if (!words.isEmpty()) words.removeFirst();
  frmEditor::CommandLine = words.join(' ').toLocal8Bit().toStdString();
  // When the main window has closed the program ends, whatever tool windows are open.
  frmEditor::ProgramEnd = [] { QCoreApplication::quit(); };
  frmAbout::ShowAtStart();
  const int code = app.exec();
  // A job a window let go of after a stop (a stopped clone removing its incomplete copy)
  // ends before the program does.
  work::WaitForJobsLeft();
  frmEditor::Unload();
  return code;
}

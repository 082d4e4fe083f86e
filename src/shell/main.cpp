// Veldane: tools for Train Simulator content. Start-up lives in the shell's windows.
#include <QApplication>
#include <QMainWindow>

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  app.setApplicationName("Veldane");
  QMainWindow window;
  window.setWindowTitle("Veldane editor");
  window.resize(900, 600);
  window.show();
  return app.exec();
}

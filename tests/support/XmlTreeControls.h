#pragma once
// The XML tree tab's controls as plain widgets in one window, for the tab's tests and
// its benchmark (the main window builds its own).
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTreeView>

#include "shell/XmlTreeTab.h"

inline XmlTreeControls MakeXmlTreeControls(QWidget& window) {
  XmlTreeControls c;
  c.window = &window;
  c.trevwContents = new QTreeView(&window);
  c.fraAttribs = new QWidget(&window);
  c.lblNames = new QLabel(&window);
  c.lstAttributes = new QListWidget(&window);
  c.lblValue = new QLabel(&window);
  c.txtAttributeValue = new QLineEdit(&window);
  c.fraChars = new QWidget(&window);
  c.lblText = new QLabel(&window);
  c.txtCharacters = new QPlainTextEdit(&window);
  c.Text2 = new QLineEdit(&window);
  c.Command2 = new QPushButton(&window);
  c.Command3 = new QPushButton(&window);
  c.Command4 = new QPushButton(&window);
  return c;
}

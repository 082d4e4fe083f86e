#pragma once
// What a user sees of a window's layout: each visible control lies inside its container
// (so inside the window), no two visible controls of one container overlap, no control
// of a tab page lies under the tab strip, and no button, check box or one-line label has
// its text cut. Problems(window) lists what is wrong, one line each.
#include <QAbstractButton>
#include <QAbstractItemView>
#include <QImage>
#include <QCheckBox>
#include <QCoreApplication>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QStyleOptionButton>
#include <QSize>
#include <QWidget>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "platform/widgets/TabPages.h"

namespace layoutcheck {

inline std::string Name(const QWidget* w) {
  std::string name = w->objectName().toStdString();
  if (name.empty()) name = w->metaObject()->className();
  if (auto* b = qobject_cast<const QAbstractButton*>(w)) name += " \"" + b->text().toStdString() + "\"";
  else if (auto* l = qobject_cast<const QLabel*>(w)) name += " \"" + l->text().toStdString() + "\"";
  return name;
}

inline std::string Text(const QRect& r) {
  return "(" + std::to_string(r.x()) + "," + std::to_string(r.y()) + " " + std::to_string(r.width()) + "x" +
         std::to_string(r.height()) + ")";
}

// Containers whose children are the window's own controls; every other widget (buttons,
// boxes, lists, grids) is one control with its own insides.
inline bool IsContainer(const QWidget* w) {
  const std::string kind = w->metaObject()->className();
  return kind == "QWidget" || kind == "QGroupBox" || kind == "QFrame" || kind == "TabPages" ||
         kind == "QStackedWidget";
}

inline QString WithoutMnemonic(QString text) {
  text.replace(QStringLiteral("&&"), QStringLiteral("\x01"));
  text.remove(u'&');
  text.replace(u'\x01', u'&');
  return text;
}

// Whether the control shows its whole text in its size.
inline bool TextCut(const QWidget* w) {
  if (auto* b = qobject_cast<const QPushButton*>(w)) {
    QStyleOptionButton option;
    option.initFrom(b);
    option.text = b->text();
    option.features = b->isDefault() ? QStyleOptionButton::DefaultButton : QStyleOptionButton::None;
    const QRect room = b->style()->subElementRect(QStyle::SE_PushButtonContents, &option, b);
    const QSize text = b->fontMetrics().size(Qt::TextShowMnemonic, b->text());
    return text.width() > room.width() || text.height() > room.height();
  }
  if (qobject_cast<const QCheckBox*>(w) || qobject_cast<const QRadioButton*>(w)) {
    return w->sizeHint().width() > w->width() || w->fontMetrics().height() > w->height();
  }
  if (auto* l = qobject_cast<const QLabel*>(w)) {
    if (l->wordWrap() || l->text().isEmpty() || !l->pixmap().isNull()) return false;
    const QSize text = l->fontMetrics().size(0, WithoutMnemonic(l->text()));
    const QRect room = l->contentsRect();
    return text.width() > room.width() || text.height() > room.height() + 2;
  }
  return false;
}

inline void Check(QWidget* window, QWidget* container, std::vector<std::string>& problems) {
  std::vector<QWidget*> shown;
  for (QObject* o : container->children()) {
    auto* w = qobject_cast<QWidget*>(o);
    if (!w || w->isWindow() || !w->isVisibleTo(window)) continue;
    shown.push_back(w);
  }
  const auto* tabs = qobject_cast<const TabPages*>(container);
  for (size_t i = 0; i < shown.size(); ++i) {
    QWidget* w = shown[i];
    const QRect g = w->geometry();
    if (!container->rect().contains(g))
      problems.push_back(Name(w) + " " + Text(g) + " is not inside " + Name(container) + " " +
                         Text(container->rect()));
    if (TextCut(w)) problems.push_back(Name(w) + " " + Text(g) + " has its text cut");
    for (size_t j = i + 1; j < shown.size(); ++j) {
      // A tab page covers the whole tab control, its strip included, by design.
      if (tabs && (shown[i] == tabs->Bar() || shown[j] == tabs->Bar())) continue;
      if (g.intersects(shown[j]->geometry()))
        problems.push_back(Name(w) + " " + Text(g) + " overlaps " + Name(shown[j]) + " " +
                           Text(shown[j]->geometry()));
    }
    if (tabs && w != tabs->Bar()) {
      // The controls of a page lie below the tab strip.
      const QRect strip = tabs->Bar()->geometry();
      for (QObject* o : w->children()) {
        auto* c = qobject_cast<QWidget*>(o);
        if (c && c->isVisibleTo(window) && c->geometry().intersects(strip))
          problems.push_back(Name(c) + " " + Text(c->geometry()) + " lies under the tab strip");
      }
    }
    if (IsContainer(w)) Check(window, w, problems);
  }
}

// The problems of a window as it is shown now.
inline std::vector<std::string> Problems(QWidget* window) {
  window->show();
  for (int i = 0; i < 3; ++i) QCoreApplication::processEvents();
  std::vector<std::string> problems;
  Check(window, window, problems);
  return problems;
}

inline std::string Joined(const std::vector<std::string>& lines) {
  std::string out;
  for (const std::string& l : lines) out += "\n  " + l;
  return out;
}

// The problems of a window at its smallest size and at a large one, each line headed by
// the size it was seen at; empty when both hold.
inline std::string AtSmallestAndLargeSize(QWidget* window) {
  std::string out;
  for (const QSize size : {window->minimumSizeHint(), QSize(1900, 1000)}) {
    window->resize(size);
    for (int i = 0; i < 3; ++i) QCoreApplication::processEvents();
    for (const std::string& line : Problems(window))
      out += "\n  at " + std::to_string(size.width()) + "x" + std::to_string(size.height()) + ": " + line;
  }
  return out;
}

// The rows of a list showing two columns under two headings, as drawn: in each row shown,
// the second column's text starts where `heading`'s text starts, and the first column's
// text ends before it, a few pixels apart. Empty when every row holds.
inline std::string ColumnProblems(QAbstractItemView* list, const QLabel* heading) {
  QWidget* view = list->viewport();
  QCoreApplication::processEvents();
  const QImage drawn = view->grab().toImage();
  const int column = view->mapFrom(heading->window(), heading->mapTo(heading->window(), heading->contentsRect().topLeft())).x();
  auto ink = [&](int x, int top, int bottom, QRgb ground) {
    if (x < 0 || x >= drawn.width()) return false;
    for (int y = top; y <= bottom; ++y) {
      const QRgb p = drawn.pixel(x, y);
      if (std::abs(qRed(p) - qRed(ground)) + std::abs(qGreen(p) - qGreen(ground)) + std::abs(qBlue(p) - qBlue(ground)) > 90)
        return true;
    }
    return false;
  };
  std::string out;
  for (int row = 0; row < list->model()->rowCount(); ++row) {
    const QModelIndex index = list->model()->index(row, 0);
    QRect r = list->visualRect(index).intersected(view->rect());
    if (r.height() < 4) continue;
    // The row's ground: its most common colour along its middle (the current row's focus
    // frame, on its edges, is left out of the look below).
    std::map<QRgb, int> colours;
    for (int x = r.left(); x <= r.right(); ++x) ++colours[drawn.pixel(x, r.center().y())];
    QRgb ground = drawn.pixel(r.left() + 1, r.center().y());
    int most = 0;
    for (const auto& [colour, count] : colours)
      if (count > most) most = count, ground = colour;
    r.adjust(0, 2, 0, -2);
    bool before = false, at = false;
    // A pixel of slack either way: a glyph's edge may be drawn a fraction early.
    for (int x = column - 6; x < column - 1; ++x) before |= ink(x, r.top(), r.bottom(), ground);
    for (int x = column - 1; x < column + 12; ++x) at |= ink(x, r.top(), r.bottom(), ground);
    const std::string text = index.data().toString().toStdString();
    if (before) out += "\n  row " + std::to_string(row) + " \"" + text + "\": its first column runs up to the second, at x " + std::to_string(column);
    if (!at) out += "\n  row " + std::to_string(row) + " \"" + text + "\": its second column does not start under its heading, at x " + std::to_string(column);
  }
  return out;
}

}  // namespace layoutcheck

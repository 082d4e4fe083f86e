/*
 * Draws list entries holding a tab as two columns and lines up heading labels with them.
 * ShowTabColumns installs a delegate that splits the text at its first tab while painting and
 * leaves the model's text alone; HeadingsOverPaddedColumn serves rows padded with spaces and
 * installs none. Painting, size hints and heading positions all use TextMargin, so they agree on
 * where a row's text starts.
 */
#include "platform/widgets/TabColumns.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QHelpEvent>
#include <QLabel>
#include <QListWidget>
#include <QPainter>
#include <QStyle>
#include <QStyledItemDelegate>
#include <QToolTip>
#include <algorithm>

namespace ui {
namespace {

// The margin Qt's common style leaves beside an item's text, so split rows line up with rows drawn
// the normal way.
int TextMargin(const QWidget* list) {
  return list->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, list) + 1;
}

class TabColumnsDelegate : public QStyledItemDelegate {
 public:
  TabColumnsDelegate(QListWidget* list, int stop) : QStyledItemDelegate(list), stop_(stop) {}

  void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    QStyleOptionViewItem item = option;
    initStyleOption(&item, index);
    const qsizetype tab = item.text.indexOf(u'\t');
    if (tab < 0) {
      QStyledItemDelegate::paint(painter, option, index);
      return;
    }
    const QString first = item.text.left(tab), second = item.text.mid(tab + 1);
    const QWidget* view = option.widget;
    QStyle* style = view ? view->style() : QApplication::style();
    // Cleared so that the style does not draw the whole entry beneath the two parts, which have
    // been copied out already.
    item.text.clear();
    style->drawControl(QStyle::CE_ItemViewItem, &item, painter, view);  // ground, selection, focus
    const QPalette::ColorGroup group = !(item.state & QStyle::State_Enabled) ? QPalette::Disabled
                                       : (item.state & QStyle::State_Active) ? QPalette::Normal
                                                                               : QPalette::Inactive;
    painter->save();
    painter->setFont(item.font);
    painter->setPen(item.palette.color(group, (item.state & QStyle::State_Selected) ? QPalette::HighlightedText
                                                                                     : QPalette::Text));
    const int left = item.rect.left() + TextMargin(view);
    // Keeps the first part clear of the second: with a stop of 100 and an average character of 7
    // pixels, the first part is cut at 93.
    const int gap = std::max(4, item.fontMetrics.averageCharWidth());
    const QRect firstRoom(left, item.rect.top(), std::max(0, stop_ - gap), item.rect.height());
    painter->drawText(firstRoom, Qt::AlignLeft | Qt::AlignVCenter,
                      item.fontMetrics.elidedText(first, Qt::ElideRight, firstRoom.width()));
    // QRect::right() is the last pixel inside the rectangle, hence the + 1.
    const QRect secondRoom(left + stop_, item.rect.top(), std::max(0, item.rect.right() - left - stop_ + 1),
                           item.rect.height());
    painter->drawText(secondRoom, Qt::AlignLeft | Qt::AlignVCenter, second);
    painter->restore();
  }

  QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    QSize size = QStyledItemDelegate::sizeHint(option, index);
    const QString text = index.data(Qt::DisplayRole).toString();
    const qsizetype tab = text.indexOf(u'\t');
    // The first part's own width does not count, since it is cut at the stop. A margin of 3, a
    // stop of 100 and a second part of 80 give 186.
    if (tab >= 0)
      size.setWidth(2 * TextMargin(option.widget) + stop_ + option.fontMetrics.horizontalAdvance(text.mid(tab + 1)));
    return size;
  }

  bool helpEvent(QHelpEvent* event, QAbstractItemView* view, const QStyleOptionViewItem& option,
                 const QModelIndex& index) override {
    if (event->type() == QEvent::ToolTip && index.isValid()) {
      QString text = index.data(Qt::DisplayRole).toString();
      text.replace(u'\t', QStringLiteral("    "));
      QToolTip::showText(event->globalPos(), text, view);
      return true;
    }
    return QStyledItemDelegate::helpEvent(event, view, option, index);
  }

 private:
  int stop_;
};

}  // namespace

// Multiplying before dividing keeps the precision: 7 pixels and 90 units give 630 / 4 = 157, where
// 7 / 4 first would give 90.
int ColumnStop(const QListWidget* list, int dialogUnits) {
  return list->fontMetrics().averageCharWidth() * dialogUnits / 4;
}

int ListTextStart(const QListWidget* list) { return list->frameWidth() + TextMargin(list); }

void ShowTabColumns(QListWidget* list, QLabel* firstHeading, int stop) {
  // The list does not take ownership in setItemDelegate; the delegate is freed with the list
  // because its constructor makes the list its parent.
  list->setItemDelegate(new TabColumnsDelegate(list, stop));
  firstHeading->setFixedWidth(stop);
}

void HeadingsOverPaddedColumn(QHBoxLayout* headings, const QListWidget* list, QLabel* firstHeading, int column) {
  headings->setContentsMargins(ListTextStart(list), 0, 0, 0);
  headings->setSpacing(0);
  // Measured as a run of spaces, which equals the padded part's width when the list's font gives
  // every character the same width.
  firstHeading->setFixedWidth(QFontMetrics(list->font()).horizontalAdvance(QString(column, u' ')));
}

}  // namespace ui

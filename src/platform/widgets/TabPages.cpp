/*
 * Keeps a tab bar and a stack of full-size pages in step, page i belonging to tab i. A user's
 * choice and SetTab both go through the bar's currentChanged signal, which updates current_, shows
 * the page and then emits Click.
 */
#include "platform/widgets/TabPages.h"

#include <QResizeEvent>
#include <QTabBar>

TabPages::TabPages(QWidget* parent) : QWidget(parent), bar_(new QTabBar(this)) {
  bar_->setExpanding(false);
  bar_->setDrawBase(true);
  connect(bar_, &QTabBar::currentChanged, this, [this](int index) {
    const int previous = current_;
    current_ = index;
    ShowCurrent();
    // Sent last, so a handler finds the new page current; the first tab sends none, as previous is
    // -1.
    if (previous != index && previous >= 0) emit Click(previous);
  });
}

QWidget* TabPages::AddPage(const QString& caption) {
  auto* page = new QWidget(this);
  page->setGeometry(0, 0, width(), height());
  // Stored before addTab, which for the first tab emits currentChanged and so runs ShowCurrent.
  pages_.push_back(page);
  bar_->addTab(caption);
  if (current_ < 0) current_ = 0;
  bar_->raise();
  ShowCurrent();
  return page;
}

QWidget* TabPages::Page(int index) const {
  return index >= 0 && index < Count() ? pages_[static_cast<size_t>(index)] : nullptr;
}

int TabPages::Tab() const { return current_; }

void TabPages::SetTab(int index) {
  if (index < 0 || index >= Count()) return;
  bar_->setCurrentIndex(index);
}

QString TabPages::TabCaption(int index) const { return bar_->tabText(index); }
void TabPages::SetTabCaption(int index, const QString& caption) { bar_->setTabText(index, caption); }

void TabPages::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  for (QWidget* page : pages_) page->setGeometry(0, 0, width(), height());
  bar_->setGeometry(0, 0, width(), bar_->sizeHint().height());
  bar_->raise();
}

void TabPages::ShowCurrent() {
  for (int i = 0; i < Count(); ++i) pages_[static_cast<size_t>(i)]->setVisible(i == current_);
  bar_->raise();
}

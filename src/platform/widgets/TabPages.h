#pragma once
// A tabbed control in the classic style: a strip of tabs along the top and one page per
// tab, each page covering the whole control, so that a control placed on a page is
// positioned from the tab control's own top-left corner (tab strip included). Only the
// current page is visible.
#include <QWidget>
#include <vector>

class QTabBar;

class TabPages : public QWidget {
  Q_OBJECT
 public:
  explicit TabPages(QWidget* parent = nullptr);

  // Adds a page with its tab caption and returns the page, the parent of its controls.
  QWidget* AddPage(const QString& caption);
  QWidget* Page(int index) const;
  int Count() const { return static_cast<int>(pages_.size()); }

  int Tab() const;                 // index of the current page
  void SetTab(int index);          // makes `index` current (raises Click when it changes)
  QString TabCaption(int index) const;
  void SetTabCaption(int index, const QString& caption);
  QTabBar* Bar() const { return bar_; }

 signals:
  // The current page changed; `previousTab` is the page that was current before.
  void Click(int previousTab);

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  void ShowCurrent();

  QTabBar* bar_;
  std::vector<QWidget*> pages_;
  int current_ = -1;
};

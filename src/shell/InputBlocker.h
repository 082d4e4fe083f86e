#pragma once
// While a long operation lets window events run (so the window repaints and stays
// responsive), the user's input must not start other commands in the middle of it: an
// InputBlocker swallows mouse, key and close events for its lifetime, except those of a
// modal dialog or message box the work itself shows.
#include <QObject>

class InputBlocker : public QObject {
 public:
  InputBlocker();
  ~InputBlocker() override;
  InputBlocker(const InputBlocker&) = delete;
  InputBlocker& operator=(const InputBlocker&) = delete;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
};

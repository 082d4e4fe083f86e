#pragma once
// Kept for callers not yet moved to ui::BusyScope (platform/BusyScope.h), which is the
// one busy guard: an InputBlocker is a busy scope without the wait cursor whose input
// rule a subclass may widen by overriding eventFilter.
#include <QObject>

#include "platform/BusyScope.h"

class InputBlocker : public QObject {
 public:
  InputBlocker();
  ~InputBlocker() override;
  InputBlocker(const InputBlocker&) = delete;
  InputBlocker& operator=(const InputBlocker&) = delete;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  ui::BusyScope scope_;
};

#pragma once
// Answers a modal window once it is open: the commands let events run before they show
// it, so a plain zero timer could fire too early.
#include <gtest/gtest.h>

#include <QTimer>
#include <functional>

#include "platform/SingleWindow.h"

template <class W>
void WhenOpen(std::function<void(W*)> answer, int triesLeft = 500) {
  QTimer::singleShot(triesLeft == 500 ? 0 : 10, [=] {
    if (W* w = ui::OpenWindow<W>(); w && w->isVisible()) answer(w);
    else if (triesLeft > 0) WhenOpen<W>(answer, triesLeft - 1);
    else ADD_FAILURE() << "the window never opened";
  });
}

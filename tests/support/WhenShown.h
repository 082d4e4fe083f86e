#pragma once
// Answers a modal window from a test: looks for the window every few milliseconds until
// it is shown, then acts on it once. A command may let events run before it opens its
// window (while it converts on a worker, say); a single early look from a zero-time timer
// would then find nothing and leave the modal window waiting for nobody.
//
//   WhenShown<dlgMass> answer([](dlgMass& d) { d.OKButton->click(); });
//   w.mnuMass_Click();
//
// The looking stops when the value goes out of scope, so an answer meant for one command
// never reaches a window of the next; a window that was never shown by then is a test
// failure unless the value was made with `Shown::Maybe`.
#include <QTimer>
#include <functional>
#include <memory>

#include <gtest/gtest.h>

#include "platform/SingleWindow.h"

enum class Shown { Must, Maybe };

template <class W>
class WhenShown {
 public:
  explicit WhenShown(std::function<void(W&)> act, Shown shown = Shown::Must)
      : look_(std::make_unique<QTimer>()), acted_(std::make_shared<bool>(false)), shown_(shown) {
    look_->setInterval(5);
    QTimer* look = look_.get();
    QObject::connect(look, &QTimer::timeout, [look, acted = acted_, act = std::move(act)] {
      W* window = ui::OpenWindow<W>();
      if (!window || !window->isVisible()) return;
      look->stop();
      *acted = true;
      act(*window);
    });
    look_->start();
  }
  WhenShown(WhenShown&&) = default;
  WhenShown& operator=(WhenShown&&) = default;
  ~WhenShown() {
    if (!look_) return;  // moved from
    look_->stop();
    if (shown_ == Shown::Must && !*acted_) ADD_FAILURE() << "the window to answer was never shown";
  }

  bool Acted() const { return *acted_; }

 private:
  std::unique_ptr<QTimer> look_;
  std::shared_ptr<bool> acted_;
  Shown shown_;
};

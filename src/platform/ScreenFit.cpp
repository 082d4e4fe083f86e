#include "platform/ScreenFit.h"

#include <QApplication>
#include <QDialog>
#include <QEvent>
#include <QMargins>
#include <QObject>
#include <QResizeEvent>
#include <QScreen>
#include <QWidget>
#include <algorithm>
#include <functional>
#include <utility>

namespace ui {
namespace {

// Moves a window placed by its inside, before it had a frame, so that its frame's
// top-left corner is at `corner` as soon as the frame is known; then it is gone (where
// the user moves the window later is the user's). A window manager frames the window
// before it is drawn or made active, and may give it no event of its own for that.
class FrameCorner : public QObject {
 public:
  FrameCorner(QWidget* window, QPoint corner) : QObject(window), window_(window), corner_(corner) {
    for (QObject* other : window->children())
      if (auto* earlier = dynamic_cast<FrameCorner*>(other); earlier && earlier != this) earlier->Done();
    window->installEventFilter(this);
  }

  bool eventFilter(QObject* watched, QEvent* event) override {
    if (watched == window_ && !done_ &&
        (event->type() == QEvent::Show || event->type() == QEvent::Move || event->type() == QEvent::Resize ||
         event->type() == QEvent::Paint || event->type() == QEvent::WindowActivate) &&
        window_->isVisible() && window_->frameGeometry().size() != window_->size()) {
      Done();
      if (window_->frameGeometry().topLeft() != corner_) window_->move(corner_);
    }
    return false;
  }

 private:
  void Done() {
    done_ = true;
    window_->removeEventFilter(this);
    deleteLater();
  }
  QWidget* window_;
  QPoint corner_;
  bool done_ = false;
};

QRect& FittingArea() {
  static QRect area;
  return area;
}

std::function<void(QWidget*)>& StandIn() {
  static std::function<void(QWidget*)> place;
  return place;
}

// The area a window is fitted into: the test's, else its screen's available area.
QRect AreaFor(const QWidget* window) {
  if (!FittingArea().isNull()) return FittingArea();
  const QScreen* screen = window->screen() ? window->screen() : QGuiApplication::primaryScreen();
  return screen ? screen->availableGeometry() : QRect();
}

// The margins of the window's frame, at least those of the usual frame (borders, title
// bar): a platform that draws a thinner frame still leaves room for a real one's title.
QMargins AssumedFrame(const QWidget* window) {
  const QRect frame = window->frameGeometry(), inside = window->geometry();
  const int side = kFrameAllowanceWidth / 2;
  return QMargins(std::max(inside.left() - frame.left(), side),
                  std::max(inside.top() - frame.top(), kFrameAllowanceHeight - side),
                  std::max(frame.right() - inside.right(), side), std::max(frame.bottom() - inside.bottom(), side));
}

// Looks at a window once more when it is first drawn, where the window manager has
// placed and framed it: a frame (at least the usual one) that reaches past the area is
// moved onto it, the window made smaller where it must. Then it is gone: where the user
// moves the window later is the user's.
class FrameOnScreen : public QObject {
 public:
  explicit FrameOnScreen(QWidget* window) : QObject(window), window_(window) { window->installEventFilter(this); }

  bool eventFilter(QObject* watched, QEvent* event) override {
    if (watched == window_ && (event->type() == QEvent::Paint || event->type() == QEvent::WindowActivate) &&
        window_->isVisible()) {
      window_->removeEventFilter(this);
      deleteLater();
      Keep();
    }
    return false;
  }

 private:
  void Keep() {
    const QRect area = AreaFor(window_);
    const QMargins margins = AssumedFrame(window_);
    const QRect framed = window_->geometry().marginsAdded(margins);
    if (area.isNull() || area.contains(framed)) return;
    const QSize frame(margins.left() + margins.right(), margins.top() + margins.bottom());
    const QRect fitted = FittedGeometry(area, framed.topLeft(), window_->size(), frame);
    const QSize minimum = window_->minimumSize();
    window_->setMinimumSize(std::min(minimum.width(), fitted.width()), std::min(minimum.height(), fitted.height()));
    window_->resize(fitted.size());
    // move() places the frame the window has: its inside lands where the assumed frame
    // leaves it.
    const QPoint drawn = window_->geometry().topLeft() - window_->frameGeometry().topLeft();
    window_->move(fitted.topLeft() + QPoint(margins.left(), margins.top()) - drawn);
  }

  QWidget* window_;
};

}  // namespace

void SetFittingArea(const QRect& area) { FittingArea() = area; }

void SetWindowManagerStandIn(std::function<void(QWidget*)> place) { StandIn() = std::move(place); }

QRect FittedGeometry(const QRect& available, QPoint position, QSize size, QSize frame) {
  const int width = std::max(1, std::min(size.width(), available.width() - frame.width()));
  const int height = std::max(1, std::min(size.height(), available.height() - frame.height()));
  // The frame's top-left corner stays inside the area, and so does its far corner.
  int left = std::clamp(position.x(), available.left(), std::max(available.left(), available.right() + 1 - width - frame.width()));
  int top = std::clamp(position.y(), available.top(), std::max(available.top(), available.bottom() + 1 - height - frame.height()));
  return QRect(left, top, width, height);
}

void FitToScreen(QWidget* window) {
  if (!window || !window->isWindow()) return;
  const QRect area = AreaFor(window);
  if (area.isNull()) return;
  FitToArea(window, area);
}

void FitToArea(QWidget* window, const QRect& available) {
  if (!window || !window->isWindow()) return;
  // Before the first show the window has no frame yet: allow for a usual one.
  QSize frame = window->frameGeometry().size() - window->geometry().size();
  const bool framed = frame.width() > 0 || frame.height() > 0;
  if (!framed) frame = QSize(kFrameAllowanceWidth, kFrameAllowanceHeight);
  const QRect fitted = FittedGeometry(available, window->frameGeometry().topLeft(), window->size(), frame);
  if (fitted.size() == window->size() && fitted.topLeft() == window->frameGeometry().topLeft()) return;
  const QSize minimum = window->minimumSize();
  window->setMinimumSize(std::min(minimum.width(), fitted.width()), std::min(minimum.height(), fitted.height()));
  if (framed) {
    window->resize(fitted.size());
    window->move(fitted.topLeft());
  } else {
    // Placed by its inside: the frame the window manager adds (borders, title bar) lands
    // at the fitted corner, not above the screen's top. A frame other than the usual one
    // would put it elsewhere (below a thinner title bar, its bottom edge off the screen):
    // once the window manager has framed it, its frame goes to that corner.
    window->setGeometry(QRect(fitted.topLeft() + QPoint(frame.width() / 2, frame.height() - frame.width() / 2),
                              fitted.size()));
    new FrameCorner(window, fitted.topLeft());
  }
}

namespace {

// A dialog of a window (a message box, a question) that nobody placed is shown over the
// middle of that window, as a window manager places a dialog: fitted where it stood
// before its first show, it would open in the screen's corner.
void CentreOverOwner(QWidget* widget) {
  const auto* dialog = qobject_cast<QDialog*>(widget);
  if (!dialog || !dialog->parentWidget() || dialog->testAttribute(Qt::WA_Moved)) return;
  const QWidget* owner = dialog->parentWidget()->window();
  if (!owner->isVisible()) return;
  const QSize size = widget->size().expandedTo(widget->sizeHint());
  const QPoint centre = owner->frameGeometry().center();
  widget->move(centre - QPoint(size.width() / 2, size.height() / 2));
}

class ScreenFitter : public QObject {
 public:
  using QObject::QObject;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::Show) {
      auto* widget = qobject_cast<QWidget*>(watched);
      // Each window once, at its first show: a size the user gives it later stays.
      if (widget && widget->isWindow() && !widget->property("veldaneFitted").toBool()) {
        widget->setProperty("veldaneFitted", true);
        CentreOverOwner(widget);
        FitToScreen(widget);
        new FrameOnScreen(widget);
        if (StandIn()) StandIn()(widget);
      }
    } else if (event->type() == QEvent::Resize) {
      // A fitted window that grows because its layout needs more room (controls shown or
      // filled after the show) is fitted again when it now reaches past the screen.
      auto* widget = qobject_cast<QWidget*>(watched);
      const auto* resize = static_cast<QResizeEvent*>(event);
      if (widget && widget->isWindow() && widget->isVisible() && widget->property("veldaneFitted").toBool() &&
          resize->oldSize().isValid() &&
          (resize->size().width() > resize->oldSize().width() ||
           resize->size().height() > resize->oldSize().height())) {
        const QRect area = AreaFor(widget);
        if (!area.isNull() && !area.contains(widget->frameGeometry())) FitToScreen(widget);
      }
    } else if (event->type() == QEvent::Move) {
      // A fitted window whose frame comes to lie above the area, however it got there (a
      // window manager's placement after the window was first drawn), has its title bar
      // out of reach and cannot be moved: it goes down onto the area at once, and onto it
      // from the left too where it reaches past that side (a box whose inside was put in
      // the screen's corner, its frame drawn around it, lay at (-1, 0)).
      auto* widget = qobject_cast<QWidget*>(watched);
      if (widget && widget->isWindow() && widget->isVisible() && widget->property("veldaneFitted").toBool()) {
        const QRect area = AreaFor(widget);
        const int above = area.isNull() ? 0 : area.top() - widget->frameGeometry().top();
        const int left = area.isNull() ? 0 : std::max(0, area.left() - widget->frameGeometry().left());
        if (above > 0) widget->move(widget->pos() + QPoint(left, above));
      }
    }
    return QObject::eventFilter(watched, event);
  }
};

ScreenFitter*& Fitter() {
  static ScreenFitter* fitter = nullptr;
  return fitter;
}

}  // namespace

void FitWindowsToScreen(bool on) {
  if (!QCoreApplication::instance()) return;
  if (on && !Fitter()) {
    Fitter() = new ScreenFitter(QCoreApplication::instance());
    QCoreApplication::instance()->installEventFilter(Fitter());
  } else if (!on && Fitter()) {
    QCoreApplication::instance()->removeEventFilter(Fitter());
    delete Fitter();
    Fitter() = nullptr;
  }
}

}  // namespace ui

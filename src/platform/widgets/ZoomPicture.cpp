/*
 * Paints one image scaled by a percentage and turns input into signals for the owner. Wheel and
 * button zooming never changes the zoom here: it passes through RequestZoomIn or RequestZoomOut as
 * a signal, and the owner answers with SetZoom. The image, the zoom and the two scroll bar values
 * are the shared state; ScaledSize and PictureRect derive all geometry from them, so nothing is
 * cached. After a change of image, zoom or viewport size, UpdateScrollBars has to run before the
 * picture's position is relied on.
 */
#include "platform/widgets/ZoomPicture.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QImageReader>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QToolButton>
#include <QWheelEvent>
#include <algorithm>

#include "platform/Cp1252.h"
#include "platform/Paths.h"
#include "platform/Ui.h"

namespace ui {

ZoomPicture::ZoomPicture(QWidget* parent) : QAbstractScrollArea(parent) {
  setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  viewport()->setCursor(Qt::OpenHandCursor);
  setFocusPolicy(Qt::StrongFocus);

  // The bar is a child of the control, not of the viewport, so it stays put while the picture
  // scrolls.
  quickBar_ = new QWidget(this);
  auto* row = new QHBoxLayout(quickBar_);
  row->setContentsMargins(2, 2, 2, 2);
  row->setSpacing(2);
  zoomInButton_ = new QToolButton(quickBar_);
  zoomInButton_->setText("+");
  zoomInButton_->setToolTip("Zoom in");
  zoomOutButton_ = new QToolButton(quickBar_);
  zoomOutButton_->setText("-");
  zoomOutButton_->setToolTip("Zoom out");
  row->addWidget(zoomInButton_);
  row->addWidget(zoomOutButton_);
  row->addStretch(1);
  quickBar_->setVisible(false);
  // The buttons share the wheel's request path, so both obey the same permission flags.
  connect(zoomInButton_, &QToolButton::clicked, this, [this] { RequestZoomIn(); });
  connect(zoomOutButton_, &QToolButton::clicked, this, [this] { RequestZoomOut(); });
}

bool ZoomPicture::ShowPictureFile(const std::string& internalPath) {
  QImageReader reader(paths::ToNativeQ(internalPath));
  // Applies the orientation stored in the file's metadata, so a photo taken sideways is shown
  // upright.
  reader.setAutoTransform(true);
  QImage image;
  const bool ok = reader.read(&image);
  ShowImage(ok ? image : QImage());
  return ok;
}

// The zoom is kept from the picture before; only the scroll position returns to the top left.
void ZoomPicture::ShowImage(const QImage& image) {
  image_ = image;
  horizontalScrollBar()->setValue(0);
  verticalScrollBar()->setValue(0);
  UpdateScrollBars();
  viewport()->update();
}

void ZoomPicture::SetZoom(int percent) {
  // Clamping comes before the comparison, so SetZoom(0) at 1 percent counts as no change and
  // raises no ZoomChanged. An owner that sets the same zoom again from that signal therefore
  // causes no loop.
  percent = std::max(1, percent);
  if (percent == zoom_) return;
  // Keep the picture point in the middle of the view where it is.
  const QSize before = ScaledSize();
  // The view's middle as a fraction of the scaled picture. A 1000 pixel wide picture at 100
  // percent, scrolled to 300 in a 400 pixel view, gives (300 + 200) / 1000 = 0.5; at 200 percent
  // the new value is 0.5 * 2000 - 200 = 800.
  const double cx = before.width() ? (horizontalScrollBar()->value() + viewport()->width() / 2.0) / before.width() : 0;
  const double cy = before.height() ? (verticalScrollBar()->value() + viewport()->height() / 2.0) / before.height() : 0;
  zoom_ = percent;
  // The ranges must grow first, since setValue clamps to them: in the example above the old
  // maximum of 600 would cut off the 800.
  UpdateScrollBars();
  const QSize after = ScaledSize();
  horizontalScrollBar()->setValue(static_cast<int>(cx * after.width() - viewport()->width() / 2.0));
  verticalScrollBar()->setValue(static_cast<int>(cy * after.height() - viewport()->height() / 2.0));
  viewport()->update();
  emit ZoomChanged(zoom_);
}

void ZoomPicture::SetZoomInAllowed(bool allowed) {
  zoomInAllowed_ = allowed;
  zoomInButton_->setEnabled(allowed);
}

void ZoomPicture::SetZoomOutAllowed(bool allowed) {
  zoomOutAllowed_ = allowed;
  zoomOutButton_->setEnabled(allowed);
}

void ZoomPicture::SetPanningMode(bool on) {
  panning_ = on;
  // Ends a drag in progress, so later moves no longer pan.
  dragging_ = false;
  viewport()->setCursor(on ? Qt::OpenHandCursor : Qt::ArrowCursor);
}

void ZoomPicture::SetQuickBar(bool on) {
  quickBarOn_ = on;
  quickBar_->setVisible(on);
  PlaceQuickBar();
}

// Reserves a strip above the viewport as high as the bar and lays the bar into it. The margin
// alters the viewport's height, so the scroll ranges are computed last.
void ZoomPicture::PlaceQuickBar() {
  const int height = quickBarOn_ ? quickBar_->sizeHint().height() : 0;
  setViewportMargins(0, height, 0, 0);
  if (quickBarOn_) {
    const QRect frame = contentsRect();
    quickBar_->setGeometry(frame.left(), frame.top(), frame.width(), height);
  }
  UpdateScrollBars();
}

void ZoomPicture::RequestZoomIn() {
  if (zoomInAllowed_) emit ZoomInRequested();
}

void ZoomPicture::RequestZoomOut() {
  if (zoomOutAllowed_) emit ZoomOutRequested();
}

QSize ZoomPicture::ScaledSize() const {
  if (image_.isNull()) return {};
  // The product is taken in 64 bits so that a large picture at a high zoom cannot overflow. A side
  // never falls below one pixel: 50 pixels at 1 percent would otherwise round down to 0.
  const auto scale = [this](int n) { return static_cast<int>(std::max<qint64>(1, qint64(n) * zoom_ / 100)); };
  return {scale(image_.width()), scale(image_.height())};
}

QRect ZoomPicture::PictureRect() const {
  const QSize size = ScaledSize();
  const QSize view = viewport()->size();
  // A picture smaller than the view stands in its middle; a larger one scrolls.
  const int x = size.width() < view.width() ? (view.width() - size.width()) / 2 : -horizontalScrollBar()->value();
  const int y = size.height() < view.height() ? (view.height() - size.height()) / 2 : -verticalScrollBar()->value();
  return {QPoint(x, y), size};
}

void ZoomPicture::UpdateScrollBars() {
  const QSize size = ScaledSize();
  const QSize view = viewport()->size();
  // The range is the part that does not fit: 1000 pixels in a 400 pixel view give 0 to 600, and a
  // picture that fits gives 0, which hides the bar under the as-needed policy.
  horizontalScrollBar()->setRange(0, std::max(0, size.width() - view.width()));
  horizontalScrollBar()->setPageStep(std::max(1, view.width()));
  horizontalScrollBar()->setSingleStep(std::max(1, view.width() / 20));
  verticalScrollBar()->setRange(0, std::max(0, size.height() - view.height()));
  verticalScrollBar()->setPageStep(std::max(1, view.height()));
  verticalScrollBar()->setSingleStep(std::max(1, view.height() / 20));
}

void ZoomPicture::paintEvent(QPaintEvent* /*event*/) {
  PaintPicture();
  emit Painted();
}

void ZoomPicture::PaintPicture() {
  QPainter painter(viewport());
  painter.fillRect(viewport()->rect(), palette().color(QPalette::Base));
  if (image_.isNull()) return;
  const QRect picture = PictureRect();
  const QRect visible = picture.intersected(viewport()->rect());
  if (visible.isEmpty()) return;
  // Only the visible part of the picture is scaled and drawn.
  const double scale = zoom_ / 100.0;
  // Maps the visible part back to image pixels. At 200 percent with the picture's left edge at
  // -300, a 400 pixel wide view starts at image column 150 and covers 200 columns.
  const QRectF source((visible.left() - picture.left()) / scale, (visible.top() - picture.top()) / scale,
                      visible.width() / scale, visible.height() / scale);
  // Smoothing is for shrinking only; enlarged pixels keep their hard edges.
  painter.setRenderHint(QPainter::SmoothPixmapTransform, zoom_ < 100);
  painter.drawImage(QRectF(visible), image_, source);
}

void ZoomPicture::resizeEvent(QResizeEvent* event) {
  QAbstractScrollArea::resizeEvent(event);
  PlaceQuickBar();
}

void ZoomPicture::wheelEvent(QWheelEvent* event) {
  // Without Ctrl the base class scrolls as usual. With it, each event makes at most one request,
  // however large its delta.
  if (!(event->modifiers() & Qt::ControlModifier)) return QAbstractScrollArea::wheelEvent(event);
  const int delta = event->angleDelta().y();
  if (delta > 0) RequestZoomIn();
  else if (delta < 0) RequestZoomOut();
  event->accept();
}

void ZoomPicture::mousePressEvent(QMouseEvent* event) {
  const QPointF at = event->position();
  // Raised before the panning test, so the owner hears of every press that arrives here, including
  // those that start a drag.
  emit MouseDown(ui::MouseButtonCode(event->button()), ui::ShiftCode(event->modifiers()), static_cast<float>(at.x()),
                 static_cast<float>(at.y()));
  if (event->button() != Qt::LeftButton || !panning_) return QAbstractScrollArea::mousePressEvent(event);
  dragging_ = true;
  dragFrom_ = event->position().toPoint();
  viewport()->setCursor(Qt::ClosedHandCursor);
}

void ZoomPicture::mouseMoveEvent(QMouseEvent* event) {
  const QPointF at = event->position();
  // A move reports the button held down, as a press does.
  const Qt::MouseButton held = event->buttons() & Qt::LeftButton    ? Qt::LeftButton
                               : event->buttons() & Qt::RightButton ? Qt::RightButton
                               : event->buttons() & Qt::MiddleButton ? Qt::MiddleButton
                                                                     : Qt::NoButton;
  emit MouseMove(ui::MouseButtonCode(held), ui::ShiftCode(event->modifiers()), static_cast<float>(at.x()),
                 static_cast<float>(at.y()));
  if (!dragging_) return QAbstractScrollArea::mouseMoveEvent(event);
  const QPoint point = at.toPoint();
  const QPoint moved = point - dragFrom_;
  // Moving the anchor along makes each step relative to the last move. Dragging right by 10 lowers
  // the scroll value by 10, so the picture follows the pointer.
  dragFrom_ = point;
  horizontalScrollBar()->setValue(horizontalScrollBar()->value() - moved.x());
  verticalScrollBar()->setValue(verticalScrollBar()->value() - moved.y());
}

void ZoomPicture::mouseReleaseEvent(QMouseEvent* event) {
  const QPointF at = event->position();
  emit MouseUp(ui::MouseButtonCode(event->button()), ui::ShiftCode(event->modifiers()), static_cast<float>(at.x()),
               static_cast<float>(at.y()));
  if (event->button() == Qt::LeftButton) emit Click();
  if (event->button() != Qt::LeftButton || !dragging_) return QAbstractScrollArea::mouseReleaseEvent(event);
  dragging_ = false;
  viewport()->setCursor(Qt::OpenHandCursor);
}

// Qt delivers the second press of a double click here instead of to mousePressEvent, so it raises
// no MouseDown and starts no drag; its release still raises MouseUp and Click.
void ZoomPicture::mouseDoubleClickEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton) emit DblClick();
}

void ZoomPicture::keyPressEvent(QKeyEvent* event) {
  emit KeyDown(ui::KeyCode(event->key()), ui::ShiftCode(event->modifiers()));
  const std::string typed = cp1252::FromQString(event->text());
  // Keys without text, such as the arrows, raise no KeyPress. The cast keeps codes above 127
  // positive: an e with acute accent is 233, not -23.
  if (!typed.empty()) emit KeyPress(static_cast<unsigned char>(typed[0]));
  QAbstractScrollArea::keyPressEvent(event);
}

void ZoomPicture::keyReleaseEvent(QKeyEvent* event) {
  emit KeyUp(ui::KeyCode(event->key()), ui::ShiftCode(event->modifiers()));
  QAbstractScrollArea::keyReleaseEvent(event);
}

void ZoomPicture::focusInEvent(QFocusEvent* event) {
  QAbstractScrollArea::focusInEvent(event);
  emit GotFocus();
}

void ZoomPicture::focusOutEvent(QFocusEvent* event) {
  QAbstractScrollArea::focusOutEvent(event);
  emit LostFocus();
}

// The picture's position is read from the scroll bars while painting, so a repaint is all that
// scrolling needs; this also serves the setValue calls of a drag.
void ZoomPicture::scrollContentsBy(int /*dx*/, int /*dy*/) { viewport()->update(); }

}  // namespace ui

#pragma once
// A picture control with zoom and pan, for previews and the picture viewer: it shows one
// picture file at a zoom value in percent (100 = one picture pixel per screen pixel),
// lets the user scroll to pan it (and, in panning mode, drag it), and asks its owner to
// zoom (Ctrl + mouse wheel, or the "+" and "-" buttons of its quick bar). The owner
// decides: it answers a request by setting the zoom, and it says whether zooming in and
// out is permitted at all (a request that is not permitted is never raised).
// It reports the user's clicks, keys, mouse moves, focus and paints as events, in the
// numbers of ui::MouseButtonCode, ui::ShiftCode and ui::KeyCode (platform/Ui.h); mouse
// positions are in the control's pixels.
// Large pictures are drawn only where they are visible, so a 4096x4096 texture at
// 1000% costs no more than at 100%.
#include <QAbstractScrollArea>
#include <QImage>
#include <string>

class QToolButton;

namespace ui {

class ZoomPicture : public QAbstractScrollArea {
  Q_OBJECT

 public:
  explicit ZoomPicture(QWidget* parent = nullptr);

  // Reads and shows the picture file at `internalPath`; on failure the control shows
  // nothing (never the picture before) and answers false.
  bool ShowPictureFile(const std::string& internalPath);
  void ShowImage(const QImage& image);
  void Clear() { ShowImage(QImage()); }
  const QImage& Image() const { return image_; }

  int Zoom() const { return zoom_; }
  // Sets the zoom (at least 1 percent); ZoomChanged follows a change. The point in the
  // middle of the view stays in the middle.
  void SetZoom(int percent);
  bool ZoomInAllowed() const { return zoomInAllowed_; }
  void SetZoomInAllowed(bool allowed);
  bool ZoomOutAllowed() const { return zoomOutAllowed_; }
  void SetZoomOutAllowed(bool allowed);

  // Panning mode: dragging with the left button pans the picture (on at first).
  bool PanningMode() const { return panning_; }
  void SetPanningMode(bool on);

  // The quick bar: a row of zoom buttons above the picture.
  bool QuickBar() const { return quickBarOn_; }
  void SetQuickBar(bool on);
  QToolButton* ZoomInButton() const { return zoomInButton_; }
  QToolButton* ZoomOutButton() const { return zoomOutButton_; }

  // Where the picture's top left corner is drawn in the viewport, and its drawn size.
  QRect PictureRect() const;

 signals:
  void ZoomInRequested();
  void ZoomOutRequested();
  void ZoomChanged(int zoom);
  void DblClick();
  void Click();
  void GotFocus();
  void LostFocus();
  void Painted();
  void KeyDown(int keyCode, int shift);
  void KeyUp(int keyCode, int shift);
  void KeyPress(int keyAscii);
  void MouseDown(int button, int shift, float x, float y);
  void MouseMove(int button, int shift, float x, float y);
  void MouseUp(int button, int shift, float x, float y);

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void wheelEvent(QWheelEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void scrollContentsBy(int dx, int dy) override;
  void keyPressEvent(QKeyEvent* event) override;
  void keyReleaseEvent(QKeyEvent* event) override;
  void focusInEvent(QFocusEvent* event) override;
  void focusOutEvent(QFocusEvent* event) override;

 private:
  void PaintPicture();
  QSize ScaledSize() const;
  void UpdateScrollBars();
  void PlaceQuickBar();
  void RequestZoomIn();
  void RequestZoomOut();

  QImage image_;
  int zoom_ = 100;
  bool zoomInAllowed_ = true;
  bool zoomOutAllowed_ = true;
  bool quickBarOn_ = false;
  QWidget* quickBar_ = nullptr;
  QToolButton* zoomInButton_ = nullptr;
  QToolButton* zoomOutButton_ = nullptr;
  bool panning_ = true;
  bool dragging_ = false;
  QPoint dragFrom_;
};

}  // namespace ui

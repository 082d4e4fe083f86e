#pragma once
// UltraBox: the owner-drawn list control. A surface (picMain) that the list paints row
// by row into a kept image, with a vertical (VS) and a horizontal (HS) scroll bar laid
// over it when needed. The items, selection and input rules are UltraBoxModel's; this
// class measures and draws them and turns Qt's input into the model's calls. The
// control's events are the signals below.
//
// Item texts may carry format codes: "}0"-"}9" colours, "}i" "}b" "}u" italic, bold,
// underline on, "}n" styles off, "}r" back to the item's text colour.
#include <QFont>
#include <QFontMetrics>
#include <QImage>
#include <QVariant>
#include <QWidget>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "foundation/UltraBoxModel.h"

class QScrollBar;
class QPainter;

// The named values a window keeps for a control it holds, in the order written.
class PropertyBag {
 public:
  bool Contains(const std::string& name) const;
  QVariant Read(const std::string& name) const;  // invalid when absent
  void Write(const std::string& name, const QVariant& value);
  const std::vector<std::pair<std::string, QVariant>>& Values() const { return values_; }

 private:
  std::vector<std::pair<std::string, QVariant>> values_;
};

class UltraBox : public QWidget, public UltraBoxModel {
  Q_OBJECT

 public:
  explicit UltraBox(QWidget* parent = nullptr);
  ~UltraBox() override;

  // The list font: rows are measured and drawn with it.
  QFont Font() const { return listFont_; }
  void SetFont(const QFont& f);

  // The eight saved settings: "Style", "Color", "Fill", "Font", "Mult", "Sort",
  // "BACKPICTURE", "SELECTSTYLE".
  void ReadProperties(const PropertyBag& bag);
  void WriteProperties(PropertyBag& bag) const;

  // The drawing surface, its kept image and the two scroll bars.
  QWidget* picMain() const { return picMain_; }
  const QImage& SurfaceImage() const { return image_; }
  QScrollBar* VS() const { return vs_; }
  QScrollBar* HS() const { return hs_; }

 signals:
  void Click();
  void DoubleClick();
  void MouseDown(int Index);
  void ItemChecked(int Index);
  void ItemClicked(int Button, int Shift, float x, float y);
  void MouseUp(int Button, int Shift, float x, float y);
  void MouseMove(int Button, int Shift, float x, float y);
  void VerticalScroll(int lValue);
  void HorizontalScroll(int lValue);
  void ItemAdded();
  void Ctrl(int value);

 protected:
  void resizeEvent(QResizeEvent* event) override;

  // Model hooks.
  void RenderSurface() override;
  void PaintRow(DrawPass& pass, int r, int i) override;
  double ListTextWidthTwips(std::string_view text) const override;
  double MeasuringTextWidthTwips(std::string_view text, TextStyle style) const override;
  double FontLineHeightTwips() const override;
  void CopyListFontToMeasuringFont() override;
  int SystemColor(int index) const override;
  int SystemMetric(int index) const override;
  bool SurfaceEnabled() const override;
  void SetSurfaceEnabled(bool b) override;
  bool HasBackPicture() const override { return !backPicture_.isNull(); }
  void ScrollBarsChanged() override;

  void RaiseClick() override { emit Click(); }
  void RaiseDoubleClick() override { emit DoubleClick(); }
  void RaiseMouseDown(int Index) override { emit MouseDown(Index); }
  void RaiseItemChecked(int Index) override { emit ItemChecked(Index); }
  void RaiseItemClicked(int Button, int Shift, float x, float y) override {
    emit ItemClicked(Button, Shift, x, y);
  }
  void RaiseMouseUp(int Button, int Shift, float x, float y) override {
    emit MouseUp(Button, Shift, x, y);
  }
  void RaiseMouseMove(int Button, int Shift, float x, float y) override {
    emit MouseMove(Button, Shift, x, y);
  }
  void RaiseVerticalScroll(int lValue) override { emit VerticalScroll(lValue); }
  void RaiseHorizontalScroll(int lValue) override { emit HorizontalScroll(lValue); }
  void RaiseItemAdded() override { emit ItemAdded(); }
  void RaiseCtrl(int value) override { emit Ctrl(value); }

 private:
  friend class UltraBoxSurface;

  // Input arriving on the surface.
  void SurfaceMousePress(QMouseEvent* e);
  void SurfaceMouseRelease(QMouseEvent* e);
  void SurfaceMouseMove(QMouseEvent* e);
  void SurfaceDoubleClick(QMouseEvent* e);
  void SurfaceKeyPress(QKeyEvent* e);
  void SurfaceKeyRelease(QKeyEvent* e);

  // Drawing steps.
  void DrawBackground(QPainter& p);
  void DrawBorder(QPainter& p);
  void DrawGlyph(QPainter& p, const PixelRect& box, const UltraBoxItem& it);
  void DrawItemPicture(QPainter& p, UltraBoxItem& it, const PixelRect& rc, int stripe);
  void DrawProgressBar(QPainter& p, const PixelRect& rc, const DrawPass& pass, int value,
                       int maximum, int colour, int pictureFlag);
  void DrawRowText(QPainter& p, const UltraBoxItem& it, const PixelRect& rc, int colour);
  void DrawFormattedText(QPainter& p, std::string_view text, PixelRect rc, int resetColour,
                         int textFormat, int colour);
  const QFontMetrics& MeasuringMetricsWith(TextStyle style) const;
  void SetListFont(const QFont& f);

  QWidget* picMain_ = nullptr;
  QScrollBar* vs_ = nullptr;
  QScrollBar* hs_ = nullptr;
  QImage image_;        // the kept drawing of the surface
  QImage backPicture_;  // from the saved settings only
  QFont listFont_;
  QFontMetrics listMetrics_{QFont()};
  QFont measuringFont_;
  // Metrics of the measuring font in each combination of bold, italic and underline.
  mutable std::optional<QFontMetrics> measuringMetrics_[8];
  QPainter* painter_ = nullptr;  // set while a repaint runs
};

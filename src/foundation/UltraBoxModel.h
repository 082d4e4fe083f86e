#pragma once
// The list behind the owner-drawn list control UltraBox: its items, selection, check
// boxes, option buttons and progress bars, sorting, searching, the format codes inside
// item texts, the scroll-bar and row geometry, hit testing and the mouse and keyboard
// rules. It draws nothing itself: the widget (UltraBox.h) overrides the surface hooks
// below to measure text, paint rows and deliver the events.
//
// Items are numbered from 1 to ListCount(); ListIndex() is -1 when no item is current.
// Lengths are in twips (15 per pixel) unless a name says pixels. Colours are
// 0x00BBGGRR values; -1 in an argument means "the default".
#include <QImage>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

// One row of the list.
struct UltraBoxItem {
  std::string Text;  // CR LF pairs removed by AddItem; format codes kept
  bool Selected = false;
  int HCOLOR = 0;  // row background when selected
  int FCOLOR = 0;  // text colour, and the colour "}r" returns to
  int BCOLOR = 0;  // row background when not selected
  int HTEXT = 0;   // text colour when selected
  bool UseCheckBox = false;
  bool UseOptionBox = false;
  int16_t CheckValue = 0;   // 1 checked
  int16_t OptionValue = 0;  // 1 chosen
  int OptionGroup = 0;      // at most one chosen option button per group number
  bool Enabled = false;
  bool UseProgressBar = false;
  int ProgressBarMax = 0;
  int ProgressBarValue = 0;
  int ProgressBarProgressColor = 0;
  int TextFormat = 0;  // 0 left, 1 centred, 2 right
  int HideFocus = 0;   // 1: no focus rectangle on this row
  QImage Picture;      // null: none
  int TRANSColor = 0;  // transparent colour of Picture, -1 none
  // Positions of Picture's transparent pixels, found on its first drawing.
  std::vector<std::pair<int, int>> TransparentPixels;
  bool TransparentPixelsReady = false;
  bool SavedEnabled = false;  // Enabled, kept while the whole control is disabled
};

// The optional arguments of AddItem; callers name the ones they pass:
//   box.AddItem("Class 66", {.FCOLOR = 255, .BCOLOR = 0xFFFFFF});
struct AddItemArgs {
  int Alignment = 0;  // 0 left, 1 right, 2 centred
  QImage pPicture{};
  int TRANSColor = -1;
  bool Enabled = true;
  int FCOLOR = -1;
  int BCOLOR = -1;
  int HCOLOR = -1;
  int HTEXT = -1;
  bool UseCheckBox = false;
  bool UseOptionBox = false;
  int OptionGroup = 0;
  bool UseProgressBar = false;
  int ProgressBarMax = 100;
  int ProgressBarValue = 1;
  int ProgressBarProgressColor = -1;
};

// A rectangle in pixels; right and bottom are exclusive, as the drawing calls take them.
struct PixelRect {
  int left = 0, top = 0, right = 0, bottom = 0;
  int Width() const { return right - left; }
  int Height() const { return bottom - top; }
};

// State of one of the two scroll bars (positions and sizes in pixels).
struct ScrollBarState {
  bool visible = false;
  int value = 0;
  int max = 0;
  int left = 0, top = 0, width = 0, height = 0;
};

// Font styles switched by the format codes.
struct TextStyle {
  bool bold = false;
  bool italic = false;
  bool underline = false;
};

// One run of a text with format codes: the style and colour code in force, then the text.
struct FormatRun {
  int code = -1;  // CodeValue of the code that starts the run; -1 none
  std::string text;
};

class UltraBoxModel {
 public:
  UltraBoxModel();
  virtual ~UltraBoxModel();
  UltraBoxModel(const UltraBoxModel&) = delete;
  UltraBoxModel& operator=(const UltraBoxModel&) = delete;

  // ---- queries -------------------------------------------------------------------
  // First enabled item whose text (codes included) begins with / contains `s`, letter
  // case ignored; -1 when none matches.
  int Find(std::string_view s) const;
  int FindInStr(std::string_view s) const;
  int GetItemOptGrp(int Index) const;     // error 9 on a bad index
  int GetProgressMax(int Index) const;    // 0 without a bar or on a bad index
  int GetProgressValue(int Index) const;  // 0 without a bar or on a bad index
  bool IsSelected(int Index, bool CheckAndOptionOnly = false,
                  bool NoCheckAndOption = false) const;
  bool ItemEnabled(int Index) const;              // error 9 on a bad index
  std::string ItemText(bool KeepTags = false) const;  // current item; "" when none
  int ItemTypeX(int Index) const;  // 1 check box, 0 option button, 2 progress bar, 3 plain
  std::string List(int Index, bool KeepTags = false) const;  // "" on a bad index
  int ListCount() const { return static_cast<int>(items_.size()) - 1; }
  int ListIndex() const { return listIndex_; }

  // ---- properties ----------------------------------------------------------------
  int Color() const { return color_; }
  void SetColor(int NewColor);
  bool Enabled() const { return SurfaceEnabled(); }
  void SetEnabled(bool b);
  int FillView() const { return fillView_; }
  void SetFillView(int f);
  bool MultiSelect() const { return multiSelect_; }
  void SetMultiSelect(bool b);
  bool Paint() const { return paint_; }
  void SetPaint(bool b);
  bool Sorted() const { return sorted_; }
  void SetSorted(bool b);
  int Style() const { return style_; }
  void SetStyle(int NewStyle);
  int SelectStyle() const { return selectStyle_; }
  void SetSelectStyle(int sty);

  // ---- operations ----------------------------------------------------------------
  void AddItem(std::string_view sText, const AddItemArgs& args = {});
  void AddItemCheck(std::string_view sText, int Alignment = 0, bool Enabled = true,
                    int FCOLOR = -1, int BCOLOR = -1, int HCOLOR = -1, int HTEXT = -1);
  void AddItemOption(std::string_view sText, int Alignment = 0, bool Enabled = true,
                     int FCOLOR = -1, int BCOLOR = -1, int HCOLOR = -1, int HTEXT = -1,
                     int OptionGroup = 0);
  void AddItemProgressBar(std::string_view sText, int Alignment = 0, bool Enabled = true,
                          int FCOLOR = -1, int BCOLOR = -1, int HCOLOR = -1, int HTEXT = -1,
                          int ProgressBarMax = 100, int ProgressBarValue = 1,
                          int ProgressBarProgressColor = -1);
  void Clear();
  // wch: 0 option button, 1 check box, 2 progress bar, 3 plain.
  void MakeItemX(int Index, int wch, int OptGrp = 0, int lPrgBaMa = 0, int lPrgBaCol = 0);
  void Refresh();
  void RemoveItem(int Index);
  void SetEnabled(int Index, bool Enabled);
  void SetItemColors(int Index, int eWhich, int lCol);  // 0 HCOLOR 1 FCOLOR 2 BCOLOR 3 HTEXT
  void SetItemPicture(int Index, const QImage& sPic, int Trans = -1);
  void SetItemText(int Index, std::string_view NewText);
  void SetProgressValue(int Index, int NewValue);
  void SetSelected(int Index, bool Selected, bool MoveSelectionToTop = false,
                   bool justselect = false);

  // ---- text rules ----------------------------------------------------------------
  static std::string StripCodes(std::string_view text);
  // Colour (0 or more) or style code of the character after "}": -2 italic, -3 bold,
  // -4 underline, -5 styles off, -6 back to the item's colour, -1 no code.
  static int CodeValue(char c);
  // The runs a text with format codes is drawn in (empty runs dropped).
  static std::vector<FormatRun> SplitFormatted(std::string_view text);

  // ---- geometry, hit testing and input (the widget forwards its events here) -------
  const UltraBoxItem& Item(int Index) const;  // error 9 on a bad index
  int TopIndex() const { return topIndex_; }
  int MaxItemWidth() const { return maxItemWidth_; }
  int LineHeightTwips() const { return lineHeightTwips_; }
  int LineHeightPixels() const { return lineHeightPixels_; }
  int ModifierHeld() const { return modifierHeld_; }
  int VerticalBarWidth() const { return verticalBarWidth_; }
  int HorizontalBarHeight() const { return horizontalBarHeight_; }
  const ScrollBarState& VerticalBarState() const { return vs_; }
  const ScrollBarState& HorizontalBarState() const { return hs_; }
  int SurfaceWidthTwips() const { return surfaceWidth_; }
  int SurfaceHeightTwips() const { return surfaceHeight_; }
  bool SettingsChanged() const { return settingsChanged_; }

  bool NeedsHorizontalBar(bool v) const;
  bool NeedsVerticalBar(bool h) const;
  int VisibleRows(bool v) const;
  // Item under a point of the surface (twips), 0 for none; a press on a glyph toggles
  // its check box or chooses its option button.
  int HitTest(float x, float y);

  // Mouse and keys: Button 1 left, 2 right, 4 middle; Shift 1 Shift, 2 Ctrl, 4 Alt;
  // key codes 16 Shift, 17 Ctrl, 32 Space, 38 Up, 40 Down.
  void MousePress(int Button, int Shift, float x, float y);
  void MouseRelease(int Button, int Shift, float x, float y);
  void MouseMoveOver(int Button, int Shift, float x, float y);
  void KeyDown(int KeyCode, int Shift, bool autoRepeat = false);
  void KeyUp(int KeyCode, int Shift);
  void FocusGained();
  void FocusLost();
  // A scroll bar moved by the user or by the list: redraw, then the scroll event.
  void SetVerticalPosition(int value);
  void SetHorizontalPosition(int value);

  // Full repaint when Paint is True; a repaint asked for during one is skipped.
  void Redraw();

 protected:
  // Start-up: metrics, default colours, an empty list, Paint True, one repaint.
  void Start();
  // Row height from the list font: start-up form or the form used after a font change.
  void RecomputeLineMetrics(bool atStart);
  void SetSurfaceSize(int widthTwips, int heightTwips);
  void MarkSettingsChanged() { settingsChanged_ = true; }
  // The saved settings as they are held, set without redrawing or sorting.
  struct Settings {
    int style = 0;
    int color = 0xFFFFFF;
    int fillView = 0;
    int selectStyle = 0;
    bool multiSelect = false;
    bool sorted = false;
  };
  Settings CurrentSettings() const {
    return {style_, color_, fillView_, selectStyle_, multiSelect_, sorted_};
  }
  void RestoreSettings(const Settings& s) {
    style_ = s.style;
    color_ = s.color;
    fillView_ = s.fillView;
    selectStyle_ = s.selectStyle;
    multiSelect_ = s.multiSelect;
    sorted_ = s.sorted;
  }
  UltraBoxItem& MutableItem(int Index);

  // One drawing pass over the visible rows.
  struct DrawPass {
    bool V = false;      // vertical bar shown
    bool H = false;      // horizontal bar shown
    int offset = 0;      // horizontal scroll offset, pixels (0 or negative)
    int stripe = 0;      // alternates white and grey rows when FillView is set
  };
  // Lays out the bars and paints the visible rows through PaintRow. A failure stops
  // the pass (propagated to the caller, which goes on with the border).
  void DrawItems();
  PixelRect GlyphBox(int r, const DrawPass& pass) const;
  PixelRect TextRect(int r, const DrawPass& pass, bool afterGlyph) const;

  // ---- surface hooks --------------------------------------------------------------
  // Clears the surface, draws the background, DrawItems, the border, and presents it.
  virtual void RenderSurface();
  virtual void PaintRow(DrawPass& pass, int r, int i);
  // Width of a text in the list font as it is, or in the measuring font with styles.
  virtual double ListTextWidthTwips(std::string_view text) const = 0;
  virtual double MeasuringTextWidthTwips(std::string_view text, TextStyle style) const = 0;
  // Height of one line of the list font in twips.
  virtual double FontLineHeightTwips() const = 0;
  virtual void CopyListFontToMeasuringFont() {}
  // System colours 8 window text, 13 highlight, 14 highlighted text, 17 grey text.
  virtual int SystemColor(int index) const;
  // System metrics 2 (vertical bar width) and 3 (horizontal bar height), pixels.
  virtual int SystemMetric(int index) const;
  virtual bool SurfaceEnabled() const { return surfaceEnabled_; }
  virtual void SetSurfaceEnabled(bool b) { surfaceEnabled_ = b; }
  virtual bool HasBackPicture() const { return false; }
  virtual void ScrollBarsChanged() {}

  // ---- events ---------------------------------------------------------------------
  virtual void RaiseClick() {}
  virtual void RaiseDoubleClick() {}
  virtual void RaiseMouseDown(int /*Index*/) {}
  virtual void RaiseItemChecked(int /*Index*/) {}
  virtual void RaiseItemClicked(int /*Button*/, int /*Shift*/, float /*x*/, float /*y*/) {}
  virtual void RaiseMouseUp(int /*Button*/, int /*Shift*/, float /*x*/, float /*y*/) {}
  virtual void RaiseMouseMove(int /*Button*/, int /*Shift*/, float /*x*/, float /*y*/) {}
  virtual void RaiseVerticalScroll(int /*lValue*/) {}
  virtual void RaiseHorizontalScroll(int /*lValue*/) {}
  virtual void RaiseItemAdded() {}
  virtual void RaiseCtrl(int /*value*/) {}

 private:
  bool ValidIndex(int Index) const { return Index >= 1 && Index <= ListCount(); }
  void RedrawIfPainting() {
    if (paint_) Redraw();
  }
  void MeasureItem(std::string_view text, bool hasPicture);
  void SortItems();
  void DecideBars(bool& V, bool& H, bool setTopIndex) const;
  void LayoutVerticalBar();
  void LayoutHorizontalBar();
  void HideBar(ScrollBarState& bar);
  void SetBarMax(ScrollBarState& bar, int max, bool vertical);
  void ChooseOption(int Index);
  void ToggleCheck(int Index);
  void SelectByKey(int oldIndex, int j);
  int MetricIndex(int number) const;

  std::vector<UltraBoxItem> items_;  // slot 0 never holds an item
  int style_ = 0;
  int color_ = 0xFFFFFF;
  int fillView_ = 0;
  int selectStyle_ = 0;
  bool multiSelect_ = false;
  bool sorted_ = false;
  bool paint_ = false;
  int listIndex_ = -1;
  mutable int topIndex_ = 1;
  int maxItemWidth_ = 0;
  int lineHeightTwips_ = 0;
  int lineHeightPixels_ = 0;
  int modifierHeld_ = 0;
  int defaultForeColor_ = 0;
  int defaultHighlightTextColor_ = 0xFFFFFF;
  int verticalBarWidth_ = 17;
  int horizontalBarHeight_ = 17;
  int surfaceWidth_ = 0;
  int surfaceHeight_ = 0;
  bool surfaceEnabled_ = true;
  bool settingsChanged_ = false;
  ScrollBarState vs_;
  ScrollBarState hs_;
};

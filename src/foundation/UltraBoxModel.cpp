/*
 * Keeps the rows of a list control and the rules for measuring, sorting, scrolling, selecting and
 * hit testing them, leaving pixels, fonts and event delivery to virtual hooks. Item numbers start
 * at 1, because slot 0 of items_ is a placeholder. Changes to the items end in a repaint request;
 * Redraw then goes through RenderSurface to DrawItems, which settles the two scroll bars and hands
 * the visible rows to PaintRow. Mouse and key input changes the same item flags and then raises
 * events. The scroll position vs_.value, topIndex_, listIndex_ and paint_ are shared by nearly all
 * of this, so the order in which they are updated matters.
 */
#include "foundation/UltraBoxModel.h"

#include <algorithm>

#include "platform/Cp1252.h"
#include "platform/RuntimeError.h"
#include "platform/Ui.h"
#include "platform/VbHelpers.h"

namespace {

// Surface sizes, maxItemWidth_ and mouse positions are in twips, while scroll bar geometry and the
// drawing rectangles are in pixels. This factor converts between the two.
constexpr int kTw = ui::kTwipsPerPixel;
// Loops over every item let pending window events run every so many items: once per
// item made a click in a list of 100,000 items take a quarter of a second.

int Round(double v) { return static_cast<int>(vb::BankersRound(v)); }

// The sort key of a text: its codes removed, upper-cased, as UTF-16 code units so that
// the characters 80-9F of the code page order as their Unicode values do.
std::u16string SortKey(std::string_view text) {
  // The codes must go before the upper-casing: StripCodes knows "}b" but not "}B", so the other
  // order would leave codes in the key.
  const std::string upper = cp1252::Upper(UltraBoxModel::StripCodes(text));
  std::u16string key;
  key.reserve(upper.size());
  // The loop variable is unsigned so that bytes from 80 up do not turn negative before the
  // conversion.
  for (unsigned char c : upper) key.push_back(cp1252::ToUnicode(c));
  return key;
}

// Restores Paint to True when a repaint ends, also when a drawing step fails.
struct PaintGuard {
  explicit PaintGuard(bool& flag) : flag_(flag) {}
  // Setting the flag to true, rather than back to an earlier value, is enough because Redraw
  // creates the guard only after finding paint_ true.
  ~PaintGuard() { flag_ = true; }
  bool& flag_;
};

}  // namespace

// The one element is the placeholder in slot 0, which lets an item number be used directly as a
// vector index.
UltraBoxModel::UltraBoxModel() : items_(1) {}

UltraBoxModel::~UltraBoxModel() = default;

// ---- start-up and metrics ------------------------------------------------------------

void UltraBoxModel::Start() {
  // Metrics and colours come from virtual hooks. While the base constructor runs, a derived
  // class's overrides cannot be reached, so this work needs a separate call once the object is
  // complete.
  RecomputeLineMetrics(true);
  defaultForeColor_ = SystemColor(8);
  defaultHighlightTextColor_ = SystemColor(14);
  listIndex_ = -1;
  // Must be true before the Redraw below, which otherwise returns without drawing.
  paint_ = true;
  verticalBarWidth_ = SystemMetric(MetricIndex(2));
  horizontalBarHeight_ = SystemMetric(MetricIndex(3));
  vs_.width = verticalBarWidth_;
  hs_.height = horizontalBarHeight_;
  items_.assign(1, UltraBoxItem{});
  Redraw();
}

// Measures several lines at once and divides, so that less is lost to rounding. With a 240-twip
// line and 15 twips to a pixel, the start gives 960 twips, 64 pixels, hence 18 pixels and 270
// twips a row; the later form gives 720 twips, 48 pixels, hence 16 pixels and 240 twips.
void UltraBoxModel::RecomputeLineMetrics(bool atStart) {
  const double line = FontLineHeightTwips();
  if (atStart) {
    // Four lines "X", "W", "y", "g", and two pixels of air.
    const int h4 = Round(4 * line);
    const int h4px = Round(static_cast<double>(h4) / kTw);
    lineHeightPixels_ = h4px / 4 + 2;
    lineHeightTwips_ = Round(2 * kTw + h4 / 4);
  } else {
    const int h3 = Round(3 * line);
    const int h3px = Round(static_cast<double>(h3) / kTw);
    lineHeightPixels_ = h3px / 3;
    lineHeightTwips_ = h3 / 3;
  }
}

// Only stores the size. The bars and rows follow it at the next repaint, so the caller has to ask
// for one.
void UltraBoxModel::SetSurfaceSize(int widthTwips, int heightTwips) {
  surfaceWidth_ = widthTwips;
  surfaceHeight_ = heightTwips;
}

// Fixed fallback colours for use without a platform behind the model. An index not listed gives 0,
// the same value as window text.
int UltraBoxModel::SystemColor(int index) const {
  switch (index) {
    case 8: return 0x000000;    // window text
    case 13: return 0xD77800;   // highlight
    case 14: return 0xFFFFFF;   // highlighted text
    case 17: return 0x6D6D6D;   // grey text
    default: return 0;
  }
}

int UltraBoxModel::SystemMetric(int index) const { return index == 2 || index == 3 ? 17 : 0; }

// Translates a compact numbering into system metric indexes: 2 stays 2, 25 becomes 29, 30 becomes
// 36, and 39 to 53 go through the table, whose fifteen entries match that range exactly. Other
// numbers give 0.
int UltraBoxModel::MetricIndex(int number) const {
  static const int kHigh[] = {67, 61, 59, 71, 54, 57, 62, 60, 72, 55, 58, 51, 74, 63, 73};
  if (number >= 0 && number <= 23) return number;
  if (number >= 24 && number <= 27) return number + 4;
  if (number >= 28 && number <= 38) return number + 6;
  if (number >= 39 && number <= 53) return kHigh[number - 39];
  return 0;
}

// ---- items ---------------------------------------------------------------------------

const UltraBoxItem& UltraBoxModel::Item(int Index) const {
  // Here a bad index throws, while many setters and queries below ignore it or return an empty
  // value. Callers of Item and MutableItem must be ready for the error.
  if (!ValidIndex(Index)) throw RuntimeError(errnum::kSubscriptOutOfRange);
  return items_[static_cast<size_t>(Index)];
}

// The reference points into items_, so it must not be kept across a call that adds, removes or
// sorts items.
UltraBoxItem& UltraBoxModel::MutableItem(int Index) {
  if (!ValidIndex(Index)) throw RuntimeError(errnum::kSubscriptOutOfRange);
  return items_[static_cast<size_t>(Index)];
}

void UltraBoxModel::AddItem(std::string_view sText, const AddItemArgs& a) {
  // The slot is appended first, so ListCount already includes it and n is the new item's number.
  items_.emplace_back();
  const int n = ListCount();
  std::string text = vb::Replace(sText, "\r\n", "");
  // Has to come before the text is moved into the item below, which leaves the local string
  // without dependable contents.
  MeasureItem(text, !a.pPicture.isNull());

  UltraBoxItem& it = items_[static_cast<size_t>(n)];
  it.Text = std::move(text);
  // A colour of -1 means the default, resolved now and stored as a plain value. SetColor later
  // recognises such items by comparing that value.
  it.BCOLOR = a.BCOLOR == -1 ? color_ : a.BCOLOR;
  it.FCOLOR = a.FCOLOR == -1 ? defaultForeColor_ : a.FCOLOR;
  it.HTEXT = a.HTEXT == -1 ? defaultHighlightTextColor_ : a.HTEXT;
  it.HCOLOR = a.HCOLOR == -1 ? SystemColor(13) : a.HCOLOR;
  it.UseCheckBox = a.UseCheckBox;
  it.UseOptionBox = a.UseOptionBox;
  it.UseProgressBar = a.UseProgressBar;
  it.ProgressBarMax = a.ProgressBarMax;
  it.ProgressBarValue = a.ProgressBarValue;
  // Falls back on the item's own highlight colour, so HCOLOR must already be filled in.
  it.ProgressBarProgressColor =
      a.ProgressBarProgressColor == -1 ? it.HCOLOR : a.ProgressBarProgressColor;
  // Alignment 0 left, 1 right, 2 centred; as a drawing format 0 left, 2 right, 1 centre.
  it.TextFormat = a.Alignment == 1 ? 2 : a.Alignment == 2 ? 1 : 0;
  it.OptionGroup = a.OptionGroup;
  it.Enabled = a.Enabled;
  // Kept in step so that enabling the control after adding items while it was
  // disabled gives each item its own state back.
  it.SavedEnabled = a.Enabled;
  // An item shows one kind of box; when both are asked for, the check box wins.
  if (it.UseCheckBox && it.UseOptionBox) it.UseOptionBox = false;
  it.Picture = a.pPicture;
  it.TRANSColor = a.TRANSColor;

  // Sorting is skipped while painting is off, which spares a full sort for each item of a batch.
  // SetPaint(true) only redraws, so a sorted list filled that way needs Refresh or SetSorted(true)
  // afterwards. The reference taken above is stale once the sort has run.
  if (sorted_ && paint_) SortItems();
  RaiseItemAdded();
  RedrawIfPainting();
}

void UltraBoxModel::AddItemCheck(std::string_view sText, int Alignment, bool Enabled,
                                 int FCOLOR, int BCOLOR, int HCOLOR, int HTEXT) {
  // Fields left out keep the defaults of AddItemArgs. Designated initialisers have to follow the
  // order in which the struct declares its fields, so reordering the struct breaks these three
  // helpers.
  AddItem(sText, {.Alignment = Alignment, .Enabled = Enabled, .FCOLOR = FCOLOR,
                  .BCOLOR = BCOLOR, .HCOLOR = HCOLOR, .HTEXT = HTEXT, .UseCheckBox = true});
}

void UltraBoxModel::AddItemOption(std::string_view sText, int Alignment, bool Enabled,
                                  int FCOLOR, int BCOLOR, int HCOLOR, int HTEXT,
                                  int OptionGroup) {
  AddItem(sText, {.Alignment = Alignment, .Enabled = Enabled, .FCOLOR = FCOLOR,
                  .BCOLOR = BCOLOR, .HCOLOR = HCOLOR, .HTEXT = HTEXT,
                  .UseOptionBox = true, .OptionGroup = OptionGroup});
}

void UltraBoxModel::AddItemProgressBar(std::string_view sText, int Alignment, bool Enabled,
                                       int FCOLOR, int BCOLOR, int HCOLOR, int HTEXT,
                                       int ProgressBarMax, int ProgressBarValue,
                                       int ProgressBarProgressColor) {
  AddItem(sText, {.Alignment = Alignment, .Enabled = Enabled, .FCOLOR = FCOLOR,
                  .BCOLOR = BCOLOR, .HCOLOR = HCOLOR, .HTEXT = HTEXT,
                  .UseProgressBar = true, .ProgressBarMax = ProgressBarMax,
                  .ProgressBarValue = ProgressBarValue,
                  .ProgressBarProgressColor = ProgressBarProgressColor});
}

void UltraBoxModel::Clear() {
  // Emptied first, because resetting the scroll positions below can repaint and raise scroll
  // events, and both must already find no items.
  items_.assign(1, UltraBoxItem{});
  maxItemWidth_ = 0;
  topIndex_ = 1;
  SetVerticalPosition(0);
  SetHorizontalPosition(0);
  HideBar(vs_);
  HideBar(hs_);
  ScrollBarsChanged();
  listIndex_ = -1;
  RedrawIfPainting();
}

void UltraBoxModel::MakeItemX(int Index, int wch, int OptGrp, int lPrgBaMa, int lPrgBaCol) {
  UltraBoxItem& it = MutableItem(Index);
  // The kinds have the numbers that ItemTypeX returns: 0 option, 1 check, 2 progress bar, 3 plain.
  // Any other number leaves the item alone and skips the repaint.
  switch (wch) {
    case 0:
      it.UseCheckBox = false;
      it.UseOptionBox = true;
      it.OptionGroup = OptGrp;
      break;
    case 1:
      it.UseCheckBox = true;
      it.UseOptionBox = false;
      it.OptionValue = 0;
      break;
    case 2:
      it.UseProgressBar = true;
      it.ProgressBarProgressColor = lPrgBaCol;
      it.ProgressBarMax = lPrgBaMa;
      break;
    case 3:
      it.UseCheckBox = false;
      it.UseOptionBox = false;
      it.OptionValue = 0;
      break;
    default:
      return;
  }
  RedrawIfPainting();
}

void UltraBoxModel::Refresh() {
  // Line height and measuring font are renewed before the loop because MeasureItem depends on
  // both.
  RecomputeLineMetrics(false);
  CopyListFontToMeasuringFont();
  const int n = ListCount();
  for (int k = 1; k <= n; ++k) {
    const UltraBoxItem& it = items_[static_cast<size_t>(k)];
    MeasureItem(it.Text, !it.Picture.isNull());
  }
  if (sorted_) SortItems();
  RedrawIfPainting();
}

void UltraBoxModel::RemoveItem(int Index) {
  // An index that names no item removes nothing (rather than dropping the last item).
  if (!ValidIndex(Index)) return;
  // The placeholder in slot 0 makes begin() + Index the right element. Later items move down by
  // one number and listIndex_ is not adjusted, which is why the key and focus handlers check it
  // again before using it.
  items_.erase(items_.begin() + Index);
  RedrawIfPainting();
}

void UltraBoxModel::SetEnabled(int Index, bool Enabled) {
  if (!ValidIndex(Index)) return;
  UltraBoxItem& it = items_[static_cast<size_t>(Index)];
  it.Enabled = Enabled;
  // Disabling also drops the selection and both ticks; enabling the item again does not bring them
  // back.
  if (!Enabled) {
    it.Selected = false;
    it.CheckValue = 0;
    it.OptionValue = 0;
  }
  RedrawIfPainting();
}

void UltraBoxModel::SetItemColors(int Index, int eWhich, int lCol) {
  UltraBoxItem& it = MutableItem(Index);
  switch (eWhich) {
    case 0: it.HCOLOR = lCol; break;
    case 1: it.FCOLOR = lCol; break;
    case 2: it.BCOLOR = lCol; break;
    case 3: it.HTEXT = lCol; break;
    default: break;
  }
  RedrawIfPainting();
}

void UltraBoxModel::SetItemPicture(int Index, const QImage& sPic, int Trans) {
  UltraBoxItem& it = MutableItem(Index);
  it.Picture = sPic;
  it.TRANSColor = Trans;
  // The stored transparent pixels belong to the previous picture and colour, so they are discarded
  // and marked as not ready.
  it.TransparentPixels.clear();
  it.TransparentPixelsReady = false;
  RedrawIfPainting();
}

void UltraBoxModel::SetItemText(int Index, std::string_view NewText) {
  if (!ValidIndex(Index)) return;
  items_[static_cast<size_t>(Index)].Text = std::string(NewText);
  RedrawIfPainting();
}

void UltraBoxModel::SetProgressValue(int Index, int NewValue) {
  if (!ValidIndex(Index)) return;
  UltraBoxItem& it = items_[static_cast<size_t>(Index)];
  // Values above the maximum are cut to it: with a maximum of 100, 130 is stored as 100. Items
  // without a progress bar keep their value.
  if (it.UseProgressBar) it.ProgressBarValue = NewValue > it.ProgressBarMax ? it.ProgressBarMax : NewValue;
  RedrawIfPainting();
}

void UltraBoxModel::SetSelected(int Index, bool Selected, bool MoveSelectionToTop,
                                bool justselect) {
  if (!ValidIndex(Index)) return;
  {
    UltraBoxItem& it = items_[static_cast<size_t>(Index)];
    // With justselect only the highlight moves, and check and option marks stay as they are.
    if (!justselect) {
      if (it.UseCheckBox) it.CheckValue = Selected ? 1 : 0;
      if (it.UseOptionBox) it.OptionValue = Selected ? 1 : 0;
    }
    it.Selected = Selected;
  }
  listIndex_ = Index;
  if (Selected) {
    const int n = ListCount();
    for (int k = 1; k <= n; ++k) {
      if (!ValidIndex(k) || !ValidIndex(Index)) return;
      if (k != Index) {
        UltraBoxItem& other = items_[static_cast<size_t>(k)];
        // Options exclude one another within a group, so selecting one clears the mark of the
        // others that share its OptionGroup.
        if (!justselect && other.OptionGroup == items_[static_cast<size_t>(Index)].OptionGroup)
          other.OptionValue = 0;
        // While a modifier key is held the other items keep their selection; otherwise the new one
        // replaces it.
        if (modifierHeld_ == 0) other.Selected = false;
      }
    }
  }
  const int vmax = vs_.max;
  // Position p shows item p + 1 at the top. With topIndex_ 1 and a maximum of 90, item 95 scrolls
  // to 90; item 50 scrolls to 49 only when MoveSelectionToTop is set. An item at or above the top
  // row is always brought to the top.
  if (Index > topIndex_) {
    if (Index - 1 > vmax)
      SetVerticalPosition(vmax);
    else if (MoveSelectionToTop)
      SetVerticalPosition(Index - 1);
  } else {
    SetVerticalPosition(Index - 1);
  }
  RedrawIfPainting();
}

// ---- queries -------------------------------------------------------------------------

int UltraBoxModel::Find(std::string_view s) const {
  // Finds the first enabled item whose text begins with s, ignoring case. The stored text is
  // compared with its format codes, so "abc" does not match "}bAbc". Gives -1 when nothing
  // matches.
  const std::string want = cp1252::Lower(s);
  for (int i = 0; i <= ListCount(); ++i) {
    const UltraBoxItem& it = items_[static_cast<size_t>(i)];
    if (!it.Enabled) continue;
    const std::string text = cp1252::Lower(it.Text);
    if (text.compare(0, want.size(), want) == 0 && text.size() >= want.size()) return i;
  }
  return -1;
}

int UltraBoxModel::FindInStr(std::string_view s) const {
  // As in Find, case is ignored, codes count as text and disabled items are passed over, but the
  // match may start anywhere.
  const std::string want = cp1252::Lower(s);
  for (int i = 0; i <= ListCount(); ++i) {
    const UltraBoxItem& it = items_[static_cast<size_t>(i)];
    if (!it.Enabled) continue;
    if (cp1252::Lower(it.Text).find(want) != std::string::npos) return i;
  }
  return -1;
}

int UltraBoxModel::GetItemOptGrp(int Index) const { return Item(Index).OptionGroup; }

int UltraBoxModel::GetProgressMax(int Index) const {
  if (!ValidIndex(Index)) return 0;
  const UltraBoxItem& it = items_[static_cast<size_t>(Index)];
  return it.UseProgressBar ? it.ProgressBarMax : 0;
}

int UltraBoxModel::GetProgressValue(int Index) const {
  if (!ValidIndex(Index)) return 0;
  const UltraBoxItem& it = items_[static_cast<size_t>(Index)];
  return it.UseProgressBar ? it.ProgressBarValue : 0;
}

bool UltraBoxModel::IsSelected(int Index, bool CheckAndOptionOnly, bool NoCheckAndOption) const {
  if (!ValidIndex(Index)) return false;
  const UltraBoxItem& it = items_[static_cast<size_t>(Index)];
  // A tick of either kind counts. CheckAndOptionOnly is tested first, so it prevails when both
  // flags are set.
  const bool ticked = it.CheckValue == 1 || it.OptionValue == 1;
  if (CheckAndOptionOnly) return ticked;
  if (NoCheckAndOption) return it.Selected;
  return it.Selected || ticked;
}

bool UltraBoxModel::ItemEnabled(int Index) const { return Item(Index).Enabled; }

std::string UltraBoxModel::ItemText(bool KeepTags) const {
  // No current item gives an empty string, but a listIndex_ that no longer names an item makes
  // Item throw.
  if (listIndex_ == -1) return {};
  const std::string& text = Item(listIndex_).Text;
  return KeepTags ? text : StripCodes(text);
}

int UltraBoxModel::ItemTypeX(int Index) const {
  const UltraBoxItem& it = Item(Index);
  // Later tests overwrite earlier ones, so a progress bar outranks an option box and an option box
  // outranks a check box. An item with a check box and a progress bar reports 2.
  int kind = 3;
  if (it.UseCheckBox) kind = 1;
  if (it.UseOptionBox) kind = 0;
  if (it.UseProgressBar) kind = 2;
  return kind;
}

std::string UltraBoxModel::List(int Index, bool KeepTags) const {
  if (!ValidIndex(Index)) return {};
  const std::string& text = items_[static_cast<size_t>(Index)].Text;
  return KeepTags ? text : StripCodes(text);
}

// ---- properties ----------------------------------------------------------------------

void UltraBoxModel::SetColor(int NewColor) {
  const int old = color_;
  const int n = ListCount();
  for (int k = 1; k <= n; ++k) {
    if (!ValidIndex(k)) break;
    UltraBoxItem& it = items_[static_cast<size_t>(k)];
    // Only items still showing the old list colour follow the change. An item that was explicitly
    // given that same colour cannot be told apart and changes too.
    if (it.BCOLOR == old) it.BCOLOR = NewColor;
  }
  color_ = NewColor;
  RedrawIfPainting();
}

void UltraBoxModel::SetEnabled(bool b) {
  // Read before the surface is switched, since the comparison below needs the earlier state.
  const bool was = SurfaceEnabled();
  SetSurfaceEnabled(b);
  // Only a change of state touches the items: disabling twice must not lose their own
  // Enabled values, and enabling an enabled list must not reset them.
  if (b != was) {
    for (size_t k = 1; k < items_.size(); ++k) {
      UltraBoxItem& it = items_[k];
      if (!b) {
        // Only Enabled is remembered. The selection cleared here does not return when the control
        // is enabled again.
        it.SavedEnabled = it.Enabled;
        it.Enabled = false;
        it.Selected = false;
      } else {
        it.Enabled = it.SavedEnabled;
      }
    }
  }
  RedrawIfPainting();
}

void UltraBoxModel::SetFillView(int f) {
  fillView_ = f;
  MarkSettingsChanged();
  RedrawIfPainting();
}

void UltraBoxModel::SetMultiSelect(bool b) {
  multiSelect_ = b;
  MarkSettingsChanged();
}

void UltraBoxModel::SetPaint(bool b) {
  // Turn this off around a batch of changes and on again at the end, which paints the result once.
  paint_ = b;
  if (b) Redraw();
}

void UltraBoxModel::SetSorted(bool b) {
  // Switching sorting off keeps the present order; items added afterwards go to the end.
  sorted_ = b;
  MarkSettingsChanged();
  if (b) SortItems();
}

void UltraBoxModel::SetStyle(int NewStyle) {
  style_ = NewStyle;
  MarkSettingsChanged();
  RedrawIfPainting();
}

void UltraBoxModel::SetSelectStyle(int sty) {
  selectStyle_ = sty;
  MarkSettingsChanged();
  RedrawIfPainting();
}

// ---- text rules ----------------------------------------------------------------------

std::string UltraBoxModel::StripCodes(std::string_view text) {
  if (text.find('}') == std::string_view::npos) return std::string(text);
  std::string s(text);
  // Codes are removed one kind at a time, digits first, so a removal can bring a new code
  // together: "}}0b" becomes "}b" and then an empty text. A "}" followed by any other character
  // stays.
  for (char c : std::string_view("0123456789ibunr")) {
    const char code[2] = {'}', c};
    s = vb::Replace(s, std::string_view(code, 2), "");
  }
  return s;
}

int UltraBoxModel::CodeValue(char c) {
  static const int kColours[10] = {0x808000, 0x000000, 0xFFFFFF, 0x0000FF, 0xFF0000,
                                   0x00FF00, 0x00FFFF, 0xC0C0C0, 0x0080FF, 0x800080};
  // Colours are zero or above and styles run from -2 to -6, so the sign tells them apart; -1 means
  // the character is no code. Letters count in lower case only.
  if (c >= '0' && c <= '9') return kColours[c - '0'];
  switch (c) {
    case 'i': return -2;
    case 'b': return -3;
    case 'u': return -4;
    case 'n': return -5;
    case 'r': return -6;
    default: return -1;
  }
}

// Cuts the text at each "}" and reads the character after it as a code. "a}1b}xc" gives "a"
// without a code, "b" with colour 0x000000, and "xc" as plain text, its brace dropped. A code
// followed by no text still yields a run, so its effect is not lost.
std::vector<FormatRun> UltraBoxModel::SplitFormatted(std::string_view text) {
  std::vector<FormatRun> out;
  size_t start = 0;
  bool first = true;
  while (true) {
    const size_t brace = text.find('}', start);
    const std::string_view part =
        text.substr(start, brace == std::string_view::npos ? std::string_view::npos : brace - start);
    if (!part.empty()) {
      FormatRun p;
      // The part is known not to be empty here, so reading its first character is valid. Text
      // before the first brace never holds a code.
      const int code = first ? -1 : CodeValue(part[0]);
      if (code == -1) {
        // The first run, or a "}" followed by no code: the text as it stands.
        p.text = std::string(part);
      } else {
        p.code = code;
        p.text = std::string(part.substr(1));
      }
      out.push_back(std::move(p));
    }
    if (brace == std::string_view::npos) break;
    // A brace at the very end makes start equal to the length, which substr accepts; the part is
    // then empty and the loop stops.
    start = brace + 1;
    first = false;
  }
  return out;
}

// Raises maxItemWidth_ if this text is wider than what was measured before. It never lowers it;
// Clear is what sets it back to 0.
void UltraBoxModel::MeasureItem(std::string_view text, bool hasPicture) {
  double w = 0;
  if (text.find('}') != std::string_view::npos) {
    TextStyle style;
    for (const FormatRun& p : SplitFormatted(text)) {
      // Styles add up from run to run until "}n" resets them. Colour codes and "}r" do not affect
      // the width.
      switch (p.code) {
        case -2: style.italic = true; break;
        case -3: style.bold = true; break;
        case -4: style.underline = true; break;
        case -5: style = TextStyle{}; break;
        default: break;
      }
      w = Round(MeasuringTextWidthTwips(p.text, style) + w);
    }
  } else {
    w = Round(ListTextWidthTwips(text));
  }
  if (hasPicture) {
    // A picture takes room beside the text: with rows of 18 pixels it adds 33 pixels, or 495 twips
    // at 15 to a pixel.
    const double sum = (2.0 * lineHeightPixels_ - 3) * kTw + w;
    if (sum > maxItemWidth_) maxItemWidth_ = Round(sum);
  } else if (w > maxItemWidth_) {
    maxItemWidth_ = static_cast<int>(w);
  }
}

// Sorts by bubble passes over a shrinking gap; ten items use gaps 4, 2 and 1. Equal keys are not
// exchanged directly, yet passes with a wide gap can still change their order, so another sorting
// algorithm could arrange duplicates differently.
void UltraBoxModel::SortItems() {
  const int n = ListCount();
  if (n < 1) return;
  // The passes move positions in `order` (keys alongside); the records are put in
  // place once at the end, which gives the same order as swapping them each time.
  std::vector<std::u16string> keys(static_cast<size_t>(n) + 1);
  std::vector<int> order(static_cast<size_t>(n) + 1);
  for (int k = 1; k <= n; ++k) {
    keys[static_cast<size_t>(k)] = SortKey(items_[static_cast<size_t>(k)].Text);
    order[static_cast<size_t>(k)] = k;
  }

  int gap = (n - 1) / 2;
  // Two items would give a gap of 0 and never be compared.
  if (n >= 2 && gap < 1) gap = 1;
  while (gap >= 1) {
    int limit = n - gap;
    bool swapped = true;
    while (swapped) {
      swapped = false;
      int last = 0;
      for (int j = 1; j <= limit; ++j) {
        const size_t a = static_cast<size_t>(j), b = static_cast<size_t>(j + gap);
        if (keys[a] > keys[b]) {
          std::swap(keys[a], keys[b]);
          std::swap(order[a], order[b]);
          last = j;
          swapped = true;
        }
      }
      // Beyond the last exchange the pairs are already in order, so the next pass can stop one gap
      // before it. Without an exchange the limit falls below zero and the loop ends.
      limit = last - gap;
    }
    gap /= 2;
  }

  std::vector<UltraBoxItem> sorted;
  sorted.reserve(items_.size());
  sorted.emplace_back();
  // Each number occurs once in order, so no record is moved from twice. Slot 0 was refilled just
  // before, which keeps the numbering from 1.
  for (int k = 1; k <= n; ++k) sorted.push_back(std::move(items_[static_cast<size_t>(order[static_cast<size_t>(k)])]));
  items_.swap(sorted);
  RedrawIfPainting();
}

// ---- scroll bars and geometry --------------------------------------------------------

bool UltraBoxModel::NeedsHorizontalBar(bool v) const {
  // A vertical bar takes its own width and two pixels from the space for text, so the answer
  // depends on whether one is shown.
  const int width = surfaceWidth_ - (v ? (verticalBarWidth_ + 2) * kTw : 0);
  return width < maxItemWidth_;
}

bool UltraBoxModel::NeedsVerticalBar(bool h) const {
  // Computed in 64 bits: ten million rows of 18 pixels at 15 twips come to 2.7 billion, more than
  // an int holds. Rows that fill the surface exactly already call for the bar.
  long long t = static_cast<long long>(ListCount()) * lineHeightPixels_;
  if (h) t += horizontalBarHeight_ + 2;
  return t * kTw >= surfaceHeight_;
}

int UltraBoxModel::VisibleRows(bool v) const {
  double h = surfaceHeight_;
  if (NeedsHorizontalBar(v)) h -= hs_.height * kTw;
  // Three pixels at the top and three at the bottom stay free of rows. A surface of 3000 twips
  // without a horizontal bar leaves 2910, and with rows of 270 twips that makes 10 whole rows.
  h -= 6 * kTw;
  // Guards the division below until a line height has been measured.
  if (lineHeightTwips_ <= 0) return 0;
  return Round(h) / lineHeightTwips_;
}

// Each bar takes space that can make the other necessary, so the choice is made in steps: if a
// horizontal bar brings on a vertical one, the horizontal one is judged again at the reduced
// width. With setTopIndex, a visible vertical bar also dictates topIndex_.
void UltraBoxModel::DecideBars(bool& V, bool& H, bool setTopIndex) const {
  V = NeedsVerticalBar(false);
  if (V) {
    H = NeedsHorizontalBar(true);
    if (setTopIndex) topIndex_ = vs_.value + 1;
    return;
  }
  H = NeedsHorizontalBar(false);
  V = NeedsVerticalBar(H);
  if (V) {
    H = NeedsHorizontalBar(true);
    if (setTopIndex) topIndex_ = vs_.value + 1;
  }
}

void UltraBoxModel::HideBar(ScrollBarState& bar) { bar.visible = false; }

void UltraBoxModel::SetBarMax(ScrollBarState& bar, int max, bool vertical) {
  // The new maximum is stored first because the position setters clamp to it. If 100 items become
  // 50 with 10 rows visible, the maximum drops from 90 to 40, and a position of 90 follows it and
  // raises a scroll event.
  bar.max = std::max(0, max);
  if (bar.value > bar.max) {
    if (vertical)
      SetVerticalPosition(bar.max);
    else
      SetHorizontalPosition(bar.max);
  }
}

void UltraBoxModel::LayoutVerticalBar() {
  const int surfaceWpx = Round(static_cast<double>(surfaceWidth_) / kTw);
  const int surfaceHpx = Round(static_cast<double>(surfaceHeight_) / kTw);
  vs_.visible = true;
  vs_.top = 3;
  vs_.height = surfaceHpx - 6;
  vs_.width = verticalBarWidth_;
  vs_.left = surfaceWpx - vs_.width - 2;
  // Thirty-two bits: a long list must still reach its last rows.
  SetBarMax(vs_, ListCount() - VisibleRows(true), true);
  ScrollBarsChanged();
}

void UltraBoxModel::LayoutHorizontalBar() {
  // Whether a vertical bar is present is worked out afresh, because it shortens the horizontal
  // bar.
  bool V = NeedsVerticalBar(false);
  if (V) {
    topIndex_ = vs_.value + 1;
    LayoutVerticalBar();
  } else {
    const bool H = NeedsHorizontalBar(false);
    V = NeedsVerticalBar(H);
  }
  const int surfaceWpx = Round(static_cast<double>(surfaceWidth_) / kTw);
  const int surfaceHpx = Round(static_cast<double>(surfaceHeight_) / kTw);
  hs_.visible = true;
  hs_.width = surfaceWpx - 6 - (V ? verticalBarWidth_ + 1 : 0);
  hs_.height = horizontalBarHeight_;
  hs_.top = surfaceHpx - hs_.height - 3;
  hs_.left = 3;
  // The overflow in pixels plus room for the vertical bar and a margin. Text 400 pixels wide on a
  // surface of 300 with a bar of 17 gives 125.
  SetBarMax(hs_, Round(static_cast<double>(maxItemWidth_) / kTw - surfaceWpx + verticalBarWidth_ + 8),
            false);
  ScrollBarsChanged();
}

void UltraBoxModel::SetVerticalPosition(int value) {
  // The clamp needs a maximum of at least 0, which SetBarMax ensures.
  value = std::clamp(value, 0, vs_.max);
  // An unchanged position raises no event, so a handler that sets the same position again does not
  // loop.
  if (value == vs_.value) return;
  vs_.value = value;
  ScrollBarsChanged();
  RedrawIfPainting();
  // Raised last, when the position is stored. During a repaint Redraw returns at once, but this
  // event still goes out, so a handler can run in the middle of a drawing pass.
  RaiseVerticalScroll(value);
}

void UltraBoxModel::SetHorizontalPosition(int value) {
  value = std::clamp(value, 0, hs_.max);
  if (value == hs_.value) return;
  hs_.value = value;
  ScrollBarsChanged();
  RedrawIfPainting();
  RaiseHorizontalScroll(value);
}

PixelRect UltraBoxModel::GlyphBox(int r, const DrawPass& pass) const {
  const int L = lineHeightPixels_;
  const int off = pass.H ? pass.offset : 0;
  // With rows of 18 pixels, row 2 has its box from 39 to 60 and, unscrolled, from 3 to 15 across.
  // HitTest works out the same box on its own, so both must change together.
  return {3 + off, L * r + 3, 15 + off, L * r + 3 + L + 3};
}

PixelRect UltraBoxModel::TextRect(int r, const DrawPass& pass, bool afterGlyph) const {
  const int L = lineHeightPixels_;
  const int off = pass.H ? pass.offset : 0;
  PixelRect rc;
  rc.left = (afterGlyph ? 16 : 3) + off;
  rc.top = L * r + 3;
  rc.bottom = rc.top + L;
  // The right edge does not move with the horizontal offset; only the left one does. A width of
  // 4500 twips at 15 to a pixel with a 17-pixel bar gives 280.9, rounded to 281.
  const double right = (surfaceWidth_ - 1.0) / kTw - (pass.V ? verticalBarWidth_ + 2 : 3);
  rc.right = Round(right);
  return rc;
}

// ---- drawing -------------------------------------------------------------------------

void UltraBoxModel::Redraw() {
  if (!paint_) return;
  // Laying out the bars can ask for another repaint. With paint_ false such a nested Redraw
  // returns immediately instead of recursing.
  paint_ = false;
  PaintGuard guard(paint_);
  RenderSurface();
}

void UltraBoxModel::RenderSurface() {
  try {
    DrawItems();
  } catch (const std::exception&) {
    // A failing row ends the pass; the rest of the repaint goes on.
  }
}

// The model itself draws nothing; UltraBox overrides this to paint the row.
void UltraBoxModel::PaintRow(DrawPass&, int, int) {}

void UltraBoxModel::DrawItems() {
  if (ListCount() == 0) {
    HideBar(hs_);
    HideBar(vs_);
    ScrollBarsChanged();
    return;
  }
  // Removals can leave the top row outside the list, so it is pulled back into range, and to 1
  // when everything fits.
  if (topIndex_ == 0) topIndex_ = 1;
  if (topIndex_ > ListCount()) topIndex_ = ListCount();
  if (ListCount() <= VisibleRows(NeedsVerticalBar(false))) topIndex_ = 1;

  DrawPass pass;
  DecideBars(pass.V, pass.H, true);
  if (pass.V) {
    LayoutVerticalBar();
  } else {
    HideBar(vs_);
    ScrollBarsChanged();
  }
  if (pass.H) {
    pass.offset = -hs_.value;
    LayoutHorizontalBar();
  } else {
    pass.offset = 0;
    HideBar(hs_);
    ScrollBarsChanged();
  }

  // r counts rows on the surface from 0 while i is the item number, so r decides where and i
  // decides what is drawn.
  int r = 0;
  for (int i = topIndex_; i <= ListCount() && r < VisibleRows(pass.V); ++i, ++r)
    PaintRow(pass, r, i);

  if (pass.H) LayoutHorizontalBar();
  if (pass.V) LayoutVerticalBar();
}

// ---- hit testing and input -----------------------------------------------------------

void UltraBoxModel::ToggleCheck(int Index) {
  UltraBoxItem& it = items_[static_cast<size_t>(Index)];
  if (it.CheckValue == 0) {
    it.CheckValue = 1;
    // Only ticking raises the event, not unticking. A handler may change the list, so the item
    // reference must not be used after this call.
    RaiseItemChecked(Index);
  } else if (it.CheckValue == 1) {
    it.CheckValue = 0;
  }
}

void UltraBoxModel::ChooseOption(int Index) {
  const int group = items_[static_cast<size_t>(Index)].OptionGroup;
  // The whole group is cleared before the one mark is set, so at most one option in it stays
  // chosen. The event comes last, when the marks are final.
  for (size_t k = 1; k < items_.size(); ++k)
    if (items_[k].UseOptionBox && items_[k].OptionGroup == group) items_[k].OptionValue = 0;
  items_[static_cast<size_t>(Index)].OptionValue = 1;
  RaiseItemChecked(Index);
}

// Gives the enabled item under a point in twips, or 0. It is more than a query: a hit on a check
// or option box changes the mark and raises ItemChecked, so call it once per click.
int UltraBoxModel::HitTest(float x, float y) {
  bool V = NeedsVerticalBar(false);
  bool H;
  if (V) {
    H = NeedsHorizontalBar(true);
    topIndex_ = vs_.value + 1;
  } else {
    H = NeedsHorizontalBar(false);
  }
  const int offset = H ? -hs_.value : 0;
  const double LT = lineHeightTwips_;
  const int rows = VisibleRows(V);
  int r = 0;
  for (int i = topIndex_; i <= ListCount(); ++i) {
    if (!ValidIndex(i)) return 0;
    const UltraBoxItem& it = items_[static_cast<size_t>(i)];
    // The box lies inside its row and is tested first. It reaches three pixels into the next row:
    // with rows of 18 pixels, the first box ends at 24 and the second starts at 21, so a click at
    // 22 goes to the first.
    if (it.Enabled && (it.UseCheckBox || it.UseOptionBox)) {
      const double lp = LT / kTw;
      const double topPx = Round(lp * r + 3);
      const double bottomPx = Round(lp + topPx + 3);
      const double rightPx = 15 + (H ? offset : 0);
      const double top = Round(topPx * kTw), bottom = Round(bottomPx * kTw);
      const double right = Round(rightPx * kTw);
      if (1 < x && x < right && top < y && y < bottom) {
        if (it.UseCheckBox) {
          ToggleCheck(i);
          return i;
        }
        // An option already chosen cannot be switched off by clicking it. The 0 also makes
        // MousePress leave the selection alone.
        if (it.OptionValue != 0) return 0;
        ChooseOption(i);
        return i;
      }
    }
    const double right = V ? Round(surfaceWidth_ - verticalBarWidth_ * kTw - 2 * kTw)
                           : Round(surfaceWidth_ - 3 * kTw);
    const double top = LT * r + 1;
    const double bottom = top + LT;
    if (1 < x && x < right && top < y && y < bottom && it.Enabled) return i;
    ++r;
    if (r >= rows) return 0;
  }
  return 0;
}

void UltraBoxModel::MousePress(int Button, int Shift, float x, float y) {
  // May already have raised ItemChecked, so the item count is read only afterwards.
  const int i = HitTest(x, y);
  if (i != 0) {
    const int n = ListCount();
    for (int k = 1; k <= n; ++k) {
      if (!ValidIndex(k)) break;  // a handler emptied the list meanwhile
      UltraBoxItem& it = items_[static_cast<size_t>(k)];
      if (k == i) {
        // With the modifier held, clicking a selected item deselects it; otherwise the click
        // selects it. The item becomes current in both cases.
        it.Selected = !(modifierHeld_ == 1 && it.Selected);
        listIndex_ = i;
      } else if (modifierHeld_ == 0) {
        it.Selected = false;
      }
    }
  }
  Redraw();
  // A click that hits nothing still reports, with the index that was current before, which may be
  // -1.
  RaiseMouseDown(listIndex_);
  RaiseItemClicked(Button, Shift, x, y);
}

void UltraBoxModel::MouseRelease(int Button, int Shift, float x, float y) {
  Redraw();
  RaiseMouseUp(Button, Shift, x, y);
}

void UltraBoxModel::MouseMoveOver(int Button, int Shift, float x, float y) {
  RaiseMouseMove(Button, Shift, x, y);
}

// Both indexes must name existing items, as they are not checked here. The caller updates
// listIndex_ and repaints.
void UltraBoxModel::SelectByKey(int oldIndex, int j) {
  if (modifierHeld_ == 0) {
    items_[static_cast<size_t>(oldIndex)].Selected = false;
    if (multiSelect_)
      for (int k = 1; k <= ListCount(); ++k)
        if (k != j && k != oldIndex) items_[static_cast<size_t>(k)].Selected = false;
  }
  UltraBoxItem& target = items_[static_cast<size_t>(j)];
  // Deselects only when multiple selection is on, the modifier is held and the target was already
  // selected.
  target.Selected = !(target.Selected && multiSelect_ && modifierHeld_ == 1);
}

void UltraBoxModel::KeyDown(int KeyCode, int /*Shift*/, bool autoRepeat) {
  // Keys are ignored during a repaint and while painting is switched off.
  if (!paint_) return;
  // Shift and Control share one flag and act alike. It is set only with multiple selection on, so
  // otherwise a click or arrow key replaces the selection.
  if ((KeyCode == 16 || KeyCode == 17) && multiSelect_) {
    if (modifierHeld_ == 1 || autoRepeat) return;  // the held key repeating
    modifierHeld_ = 1;
    RaiseCtrl(1);
  }
  if (listIndex_ < 1) return;
  if (!ValidIndex(listIndex_)) return;  // the current item was removed: nothing to move from

  const bool V = NeedsVerticalBar(false);
  const int R = VisibleRows(V);
  const int n = ListCount();
  switch (KeyCode) {
    case 40: {  // Down
      if (listIndex_ == n) break;
      int j = listIndex_ + 1;
      while (j < n && !items_[static_cast<size_t>(j)].Enabled) ++j;
      SelectByKey(listIndex_, j);
      // Scrolls by the distance moved, including skipped disabled items, so listIndex_ must still
      // hold the old number. With top item 1 and 10 rows, going from 10 to 11 scrolls by one.
      if (j > topIndex_ + R - 1) SetVerticalPosition(vs_.value + (j - listIndex_));
      listIndex_ = j;
      Redraw();
      break;
    }
    case 38: {  // Up
      if (listIndex_ == 1) break;
      int j = listIndex_ - 1;
      while (j >= 1 && !items_[static_cast<size_t>(j)].Enabled) --j;
      // No enabled item lies above, so the current item and the selection stay as they are.
      if (j < 1) {
        Redraw();
        break;
      }
      SelectByKey(listIndex_, j);
      if (j < topIndex_) SetVerticalPosition(vs_.value - (listIndex_ - j));
      listIndex_ = j;
      Redraw();
      break;
    }
    case 32: {  // Space
      const UltraBoxItem& it = items_[static_cast<size_t>(listIndex_)];
      if (it.UseCheckBox) {
        ToggleCheck(listIndex_);
      } else if (it.UseOptionBox) {
        // Space chooses an option but does not clear one already chosen, as with the mouse.
        if (it.OptionValue == 0) ChooseOption(listIndex_);
      } else {
        break;
      }
      Redraw();
      break;
    }
    default:
      break;
  }
  // Reached from every case, so Click is raised even when an arrow key could not move or the key
  // has no case of its own.
  RaiseClick();
}

void UltraBoxModel::KeyUp(int KeyCode, int /*Shift*/) {
  if (KeyCode != 16 && KeyCode != 17) return;
  modifierHeld_ = 0;
  RaiseCtrl(0);
}

void UltraBoxModel::FocusGained() {
  // A modifier released while another window had the focus sends no KeyUp here, so the flag is
  // cleared rather than left stuck.
  modifierHeld_ = 0;
  if (listIndex_ == -1) return;
  // The current item may have been removed meanwhile; a stale number is turned into "no current
  // item".
  if (!ValidIndex(listIndex_)) {
    listIndex_ = -1;
    return;
  }
  items_[static_cast<size_t>(listIndex_)].HideFocus = 0;
  RedrawIfPainting();
}

void UltraBoxModel::FocusLost() {
  modifierHeld_ = 0;
  if (!ValidIndex(listIndex_)) return;
  // The item stays current without the focus; only its focus mark is hidden until FocusGained
  // shows it again.
  items_[static_cast<size_t>(listIndex_)].HideFocus = 1;
  RedrawIfPainting();
}

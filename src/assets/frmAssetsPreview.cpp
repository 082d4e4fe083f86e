// The asset editor's grid interaction and previews: a press on the grid empties the work
// folder; a right click shows a cell's whole text over it (and copies a Path cell); a
// left click on a Name cell previews the item in Picture1 from the first source that
// exists: its thumbnail, the picture beside its blueprint, the first texture its
// geometry names, else the no-picture image. Every picture reaches Picture1 through the
// bitmap at TempBitmapPath.
#include <QApplication>
#include <QClipboard>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QStyle>
#include <QTableView>
#include <functional>

#include "assets/AssetPreview.h"
#include "assets/AssetsShared.h"
#include "assets/TextureListers.h"
#include "assets/frmAssets.h"
#include "foundation/Converter.h"
#include "foundation/PictureFiles.h"
#include "foundation/SharedState.h"
#include "foundation/StockPicture.h"
#include "foundation/myfile.h"
#include "platform/Cp1252.h"
#include "platform/Dialogs.h"
#include "platform/widgets/FlexGrid.h"
#include "platform/Paths.h"
#include "platform/WorkFolder.h"
#include "platform/PlainName.h"
#include "foundation/ErrorModule.h"
#include "platform/RuntimeError.h"
#include "platform/Ui.h"
#include "platform/VbHelpers.h"
#include "platform/widgets/ZoomPicture.h"
#include "platform/BusyScope.h"
#include "platform/Worker.h"

namespace {

constexpr long kPathColumn = 2;
constexpr long kNameColumn = 3;

// The grid handler reports nothing: a failing step is passed over and the next one runs.
void Quietly(const std::function<void()>& step) { RunQuietly(step); }

std::string WorkFolder() { return workfolder::Ensure(kAssetPreviewWorkFolder); }

}  // namespace

// ---- events ----------------------------------------------------------------------------

void frmAssets::ConnectPreviewEvents() {
  // Queued: the grid first makes the pressed cell current, then the window sees the press.
  connect(VSFG1, &FlexGrid::MouseDown, this,
          [this](int button, int shift, int x, int y) { VSFG1_MouseDown(button, shift, x, y); },
          Qt::QueuedConnection);
  connect(VSFG1, &FlexGrid::AfterScroll, this, [this] { VSFG1_AfterScroll(); });
  connect(VSFG1, &FlexGrid::AfterUserResize, this, [this] { VSFG1_AfterUserResize(); });
  connect(VSFG1, &FlexGrid::SelChange, this, [this] { VSFG1_SelChange(); });
  // The grid tells its view about added and removed rows once per pass of the event loop.
  QAbstractItemModel* model = VSFG1->View()->model();
  connect(model, &QAbstractItemModel::rowsInserted, this, [this] { VSFG1_RowCountChanged(); });
  connect(model, &QAbstractItemModel::rowsRemoved, this, [this] { VSFG1_RowCountChanged(); });
  connect(model, &QAbstractItemModel::modelReset, this, [this] { VSFG1_RowCountChanged(); });
  connect(Picture1, &ui::ZoomPicture::DblClick, this, [this] { Picture1_DblClick(); });
  connect(Picture1, &ui::ZoomPicture::ZoomInRequested, this, [this] { Picture1_ZoomIn(); });
  connect(Picture1, &ui::ZoomPicture::ZoomOutRequested, this, [this] { Picture1_ZoomOut(); });
  connect(Picture1, &ui::ZoomPicture::ZoomChanged, this, [this](int zoom) { Picture1_ZoomChanged(zoom); });
}

void frmAssets::VSFG1_AfterScroll() { txtScroll->setVisible(false); }

void frmAssets::VSFG1_AfterUserResize() {
  if (txtScroll->isVisible()) PositionScrollBox();
}

void frmAssets::VSFG1_SelChange() { Label11->setText(QString::number(VSFG1->SelectedRows())); }

void frmAssets::VSFG1_RowCountChanged() {
  // The list commands set the label themselves; here it follows the grid whenever its
  // number of rows has changed.
  const long rows = VSFG1->Rows();
  if (rows == shownRowCount_) return;
  shownRowCount_ = rows;
  Label5->setText(QString::number(rows - 1));
}

void frmAssets::PositionScrollBox() {
  // The box is as wide as the cell plus a scroll-bar arrow, so its text can be scrolled
  // sideways, and one pixel less high than the cell.
  const int arrow = VSFG1->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, VSFG1);
  ui::PlaceTwips(txtScroll, VSFG1->CellLeft(), VSFG1->CellTop(), VSFG1->CellWidth() + ui::PixelsToTwips(arrow),
                 VSFG1->CellHeight() - ui::PixelsToTwips(1));
}

// ---- the picture control --------------------------------------------------------------

void frmAssets::Picture1_DblClick() { assets::ShowPreviewBitmap(*Picture1); }

void frmAssets::Picture1_ZoomIn() { assets::PreviewZoomIn(*Picture1); }

void frmAssets::Picture1_ZoomOut() { assets::PreviewZoomOut(*Picture1); }

void frmAssets::Picture1_ZoomChanged(int newZoom) { assets::PreviewZoomChanged(*Picture1, newZoom); }

// ---- a press on the grid --------------------------------------------------------------

void frmAssets::VSFG1_MouseDown(int button, int /*shift*/, int /*x*/, int /*y*/) {
  // A press while an earlier one still builds its preview (or while a scan walks) is
  // ignored: emptying the work folder would pull the files from under that work.
  if (pressRunning_ || scanning_) return;
  pressRunning_ = true;
  struct Done {
    frmAssets* w;
    ~Done() {
      w->pressRunning_ = false;
      w->unsetCursor();
    }
  } done{this};

  Quietly([&] { workfolder::Fresh(kAssetPreviewWorkFolder); });
  for (QListWidget* list : {List1, List2})
    for (int i = list->count() - 1; i >= 0; --i) delete list->takeItem(i);

  if (button == 2) {
    Quietly([&] {
      const long row = VSFG1->MouseRow(), col = VSFG1->MouseCol();
      if (row >= VSFG1->FixedRows() && col >= VSFG1->FixedCols()) {
        VSFG1->Select(row, col);
        txtScroll->setText(cp1252::ToQString(VSFG1->Text()));
        PositionScrollBox();
        txtScroll->setVisible(true);
        txtScroll->setFocus();
      }
    });
    Quietly([&] {
      if (VSFG1->Col() != kPathColumn) return;
      const std::string text = vb::Trim(VSFG1->Text());
      QClipboard* clipboard = QApplication::clipboard();
      clipboard->clear();
      clipboard->setText(cp1252::ToQString(text));
      ui::MsgBox("Data has been sent to clipboard.", ui::vbInformation + ui::vbOKOnly, ui::kProgramTitle);
    });
  }

  ThumbnailFolder = paths::ProgramFile("Thumbnails");
  Quietly([&] {
    if (!FolderExists(ThumbnailFolder)) ThumbnailFolder.clear();
  });
  if (button == 1 && VSFG1->Col() == kNameColumn && !ThumbnailFolder.empty()) {
    // The user's input waits while the preview converts and lets window events run.
    ui::BusyScope::Options hold;
    hold.waitCursor = false;
    const ui::BusyScope busy(std::move(hold));
    PreviewCurrentRow();
  }
}

bool frmAssets::DisplayPicture(const std::string& file, pictures::ImageInfo* info) {
  pictures::ImageInfo record;
  const bool converted = assets::PreviewBitmap(file, WorkFolder(), record);
  Picture1_DblClick();
  if (info) *info = record;
  return converted;
}

void frmAssets::PreviewCurrentRow() {
  auto showPreviewArea = [this] {
    for (QWidget* w : std::initializer_list<QWidget*>{List1, List2, Label3, Label4, Command12, Command7})
      w->setVisible(false);
    Picture1->setVisible(true);
    setCursor(Qt::WaitCursor);
  };
  showPreviewArea();
  const long row = VSFG1->Row();
  if (row < 0) return;

  // The thumbnail named after the item.
  if (const std::string thumbnail = assets::ThumbnailFile(ThumbnailFolder, VSFG1->TextMatrix(row, kNameColumn));
      !thumbnail.empty()) {
    DisplayPicture(thumbnail);
    return;
  }

  // The picture beside the blueprint.
  Quietly([&] { VSFG1->Select(row, 1); });
  const std::string key = vb::Trim(VSFG1->TextMatrix(row, 0)) + "\\" + vb::Trim(VSFG1->TextMatrix(row, 1)) + "\\" +
                          vb::Trim(VSFG1->TextMatrix(row, kPathColumn));
  if (const std::string itemPicture = assets::ItemPictureFile(key); !itemPicture.empty()) {
    DisplayPicture(itemPicture);
    return;
  }

  // The first texture the geometry names, else the no-picture image.
  showPreviewArea();
  PreviewGeometryTexture(key);
}

void frmAssets::PreviewGeometryTexture(const std::string& itemKey) {
  // The blueprint and its geometry are converted on a worker while the window stays
  // painted (a press meanwhile is ignored).
  const std::string texture = assets::GeometryTextureFile(itemKey, WorkFolder());
  pictures::ImageInfo info;
  if (texture.empty() || !DisplayPicture(texture, &info)) {
    DisplayPicture(paths::ProgramFile("NoPicture.jpg"));
    return;
  }
  setWindowTitle(cp1252::ToQString("Assets Listing " + pictures::CaptionText(info)));
}

// The archive asset browser's asset grid press and preview: a press empties the
// window's preview folder and the two lists; a right press makes the pressed cell
// current; a left press on a Name cell shows the first picture of the row's asset that
// exists (thumbnail, the picture beside the blueprint, the first texture of its
// geometry, else the no-picture image) through the bitmap at TempBitmapPath. Also the
// picture control's zoom and the row count in Label5.
#include <QAbstractItemModel>
#include <QLabel>
#include <QListWidget>
#include <QTableView>

#include "archives/frmAssetsAP.h"
#include "assets/AssetPreview.h"
#include "assets/AssetsShared.h"
#include "foundation/ErrorModule.h"
#include "foundation/PictureFiles.h"
#include "foundation/SharedState.h"
#include "foundation/StockPicture.h"
#include "foundation/myfile.h"
#include "platform/BusyScope.h"
#include "platform/Cp1252.h"
#include "platform/widgets/FlexGrid.h"
#include "platform/Paths.h"
#include "platform/VbHelpers.h"
#include "platform/widgets/ZoomPicture.h"

namespace {

constexpr long kNameColumn = 3;

}  // namespace

void frmAssetsAP::ConnectPreviewEvents() {
  // Queued: the grid first makes the pressed cell current, then the window sees the press.
  connect(VSFG1, &FlexGrid::MouseDown, this, [this](int button, int, int, int) { VSFG1_MouseDown(button); },
          Qt::QueuedConnection);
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

void frmAssetsAP::VSFG1_RowCountChanged() {
  const long rows = VSFG1->Rows();
  if (rows == shownRowCount_) return;
  shownRowCount_ = rows;
  Label5->setText(QString::number(rows - 1));
}

void frmAssetsAP::Picture1_DblClick() { assets::ShowPreviewBitmap(*Picture1); }

void frmAssetsAP::Picture1_ZoomIn() { assets::PreviewZoomIn(*Picture1); }

void frmAssetsAP::Picture1_ZoomOut() { assets::PreviewZoomOut(*Picture1); }

void frmAssetsAP::Picture1_ZoomChanged(int newZoom) { assets::PreviewZoomChanged(*Picture1, newZoom); }

void frmAssetsAP::VSFG1_MouseDown(int button) {
  // A press while a preview, an extraction or a search runs is ignored: emptying the
  // work folder would pull the files from under that work.
  if (Working()) return;
  WorkScope work(*this, ui::BusyScope::Options{.waitCursor = false});
  RunQuietly([] {
    DeleteFolder(PreviewFolder());
    MakeFolderPath(PreviewFolder());
  });
  for (QListWidget* list : {List1, List2})
    for (int i = list->count() - 1; i >= 0; --i) delete list->takeItem(i);
  if (button == 2) {
    RunQuietly([&] {
      const long row = VSFG1->MouseRow(), col = VSFG1->MouseCol();
      if (row >= VSFG1->FixedRows() && col >= VSFG1->FixedCols()) VSFG1->Select(row, col);
    });
  }
  ThumbnailFolder = paths::ProgramFile("Thumbnails");
  RunQuietly([&] {
    std::string probe = ThumbnailFolder;
    if (!FolderExists(probe)) ThumbnailFolder.clear();
  });
  if (button == 1 && VSFG1->Col() == kNameColumn && !ThumbnailFolder.empty()) PreviewCurrentRow();
}

void frmAssetsAP::PreviewCurrentRow() {
  List1->setVisible(false);
  List2->setVisible(false);
  Picture1->setVisible(true);
  setCursor(Qt::WaitCursor);
  const long row = VSFG1->Row();
  if (row < VSFG1->FixedRows()) return;
  // Each picture, and the blueprint and geometry that name a texture, are converted on a
  // worker under the press's busy guard: the window stays painted, a press meanwhile is
  // ignored.
  auto display = [this](const std::string& file, pictures::ImageInfo* info) {
    pictures::ImageInfo record;
    const bool converted = assets::PreviewBitmap(file, PreviewFolder(), record);
    Picture1_DblClick();
    if (info) *info = record;
    return converted;
  };
  const std::string noPicture = paths::ProgramFile("NoPicture.jpg");

  if (const std::string thumbnail = assets::ThumbnailFile(ThumbnailFolder, VSFG1->TextMatrix(row, kNameColumn));
      !thumbnail.empty()) {
    display(thumbnail, nullptr);
    return;
  }
  RunQuietly([&] { VSFG1->Select(row, 1); });
  const std::string key = vb::Trim(VSFG1->TextMatrix(row, 0)) + "\\" + vb::Trim(VSFG1->TextMatrix(row, 1)) + "\\" +
                          vb::Trim(VSFG1->TextMatrix(row, 2));
  if (const std::string itemPicture = assets::ItemPictureFile(key); !itemPicture.empty()) {
    display(itemPicture, nullptr);
    return;
  }
  const std::string texture = assets::GeometryTextureFile(key, PreviewFolder());
  pictures::ImageInfo info;
  if (texture.empty() || !display(texture, &info)) {
    display(noPicture, nullptr);
    return;
  }
  setWindowTitle(cp1252::ToQString("Assets Listing " + pictures::CaptionText(info)));
}

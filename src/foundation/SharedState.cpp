#include "foundation/SharedState.h"

namespace {

// Raises the upper bound of both archive lists by 100 until `index` lies within it.
void GrowArchiveLists(long index) {
  FoundArchives.GrowToFit(index, 100);
  if (!FoundArchiveStates.Dimensioned() || FoundArchiveStates.UBound() < FoundArchives.UBound())
    FoundArchiveStates.ReDimPreserve(FoundArchives.UBound());
}

}  // namespace

void StoreFoundArchive(long index, const std::string& path, const std::string& state) {
  GrowArchiveLists(index);
  FoundArchives(index) = path;
  FoundArchiveStates(index) = state;
  // The finder grows the lists as soon as the count of entries passes the bound, so
  // storing the entry at the last index makes room for the next one at once.
  GrowArchiveLists(index + 1);
}

void ResetSharedState() {
  CurrentProcedureName.clear();
  LanguageText.Erase();
  LanguageName.clear();
  LanguageFileName.clear();
  SimulatorPath.clear();
  TextureEditorPath.clear();
  TextureViewerPath.clear();
  PdfReaderPath.clear();
  KelvashPath.clear();
  BackupFolder.clear();
  PreloadFolder.clear();
  EditorFontSize.clear();
  EditorWidth = 0;
  EditorHeight = 0;
  EditorTop = 0;
  EditorLeft = 0;
  EditorWindowState = 0;
  ScenarioEditorWidth = 0;
  ScenarioEditorHeight = 0;
  ScenarioEditorTop = 0;
  ScenarioEditorLeft = 0;
  ListWindowWidth = 0;
  ListWindowHeight = 0;
  ListWindowTop = 0;
  ListWindowLeft = 0;
  SkipStartWindow = false;
  StoredSkipStartWindow = false;
  DontAskOnExit = false;
  WarnIfNotSaved = false;
  NoNewVersionAdvice = false;
  KeptPreference8 = false;
  KeptPreference24 = false;
  KeptPreference27 = false;
  KeptPreference9.clear();
  KeptPreference17.clear();
  ConverterChoice.clear();
  TempBitmapPath.clear();
  AboutFromMenu = false;
  CurrentFile.clear();
  CurrentFileExtension.clear();
  OpenedFromCommandLine = false;
  OpenWithoutDialog = false;
  ProductFolder.clear();
  AssetItemName.clear();
  RoutePath.clear();
  FindItemName.clear();
  ListWindowMode = 0;
  MarkerMode = 0;
  FolderWindowMode = 0;
  PackageRouteMode = false;
  AssetsFolderMode = false;
  InvalidScenarioMode = false;
  OpenSavedReport = false;
  OpenCsvReport = false;
  OpenExcelReport = false;
  ContentRoutesMode = false;
  SteamPhysics = false;
  ScenarioPropertiesText.clear();
  ScenarioXml.clear();
  ScenarioFolder.clear();
  SelectedRoutePath.clear();
  StockListBuilt = false;
  ScenarioStockText.clear();
  SelectedListItem.clear();
  ReportRouteName.clear();
  QDConsistText.clear();
  IndexProvider.clear();
  IndexProduct.clear();
  IndexBlueprintPath.clear();
  IndexField3.clear();
  IndexField5.clear();
  PhysicsStockName.clear();
  PhysicsBlueprintPath.clear();
  PhysicsBlueprintXml.clear();
  PhysicsXmlStem.clear();
  MixMapFolder.clear();
  ChosenFolder.clear();
  DlgFolderPath.clear();
  PackageFolder.clear();
  LightPackNeeded = false;
  RouteTilesEdited = false;
  UnpackMode.clear();
  ScratchText.clear();
  RouteNames.Erase();
  RouteFolders.Erase();
  RouteIndexNames.Erase();
  RouteIndexFolders.Erase();
  RouteIndexCount = 0;
  FoundArchives.Erase();
  FoundArchiveStates.Erase();
  FoundArchiveCount = 0;
  StockEntries.Erase();
  StockEntryCount = 0;
  StockList.Erase();
  StockListCount = 0;
  GeometryFiles.Erase();
  GeometryFileCount = 0;
  UsedItems.Erase();
  UsedItemCount = 0;
  ListGridReturned = false;
  ScenarioListText.Erase();
  ScenarioListValues.Erase();
  NewFileName.clear();
  NewInternalName.clear();
  MassValue = 0;
  CapacityValue = 0;
  MassCancelled = false;
  ExhaustNames = {};
  LocoScriptPath.clear();
  NewFolderName.clear();
  NewAssetCategory.clear();
  DialogCancelled = false;
  AddBogieAudio = false;
  AddWagonSound = false;
  BogieAudioName.clear();
  SearchFoundPos = 0;
  SearchStartPos = 0;
  PrintSource = 0;
  PrintText.clear();
  PrintHeading.clear();
  PrintOrientation = 0;
  ScanPattern.clear();
  CategoryFilter.clear();
  LimitScan = false;
  GridFromFullScan = false;
  MissingAssetsMode = false;
  GridItemsRemoved = false;
  ThumbnailFolder.clear();
  ReportText.clear();
  ReportFileStem.clear();
  ReportFileSuffix.clear();
  SaveAsBatch = false;
  ListedRouteName.clear();
  ScanAborted = false;
  DetailsRouteName.clear();
  DetailsRoutePath.clear();
  GeoPositionStart = 0;
  BrowseFilterBlock.clear();
  DescriptionFolder.clear();
  DescriptionWindow = nullptr;
  TracksBinPath.clear();
  ListedProvider.clear();
  ListedProduct.clear();
  ListedBlueprintID.clear();
  ListedItemKind = 0;
  ItemProvider.clear();
  ItemProduct.clear();
  ItemBlueprintID.clear();
  SubstituteProvider.clear();
  SubstituteProduct.clear();
  SubstituteBlueprintID.clear();
  TileFolder.clear();
  SubstituteCancelled = false;
  TrackItemChosen = false;
}

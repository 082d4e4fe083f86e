// The text work of the route window's scans, without a window: references out of
// converted tiles, positions, track ribbons, provider items, geometry slots and sounds.
#include <gtest/gtest.h>

#include "foundation/SharedState.h"
#include "platform/Dialogs.h"
#include "routetools/RouteScanText.h"

using namespace routescan;

namespace {

// Builds one absolute blueprint reference. Provider, product and identifier each get a line of
// their own ending in CRLF, which matters to the tests that read references line by line. Nothing
// is escaped, so arguments must not contain markup. Passing "" or " " makes the blank references
// that the readers are expected to pass over or stop at.
std::string Ref(const std::string& provider, const std::string& product, const std::string& id) {
  return "<iBlueprintLibrary-cAbsoluteBlueprintID>\r\n<BlueprintSetID>\r\n<iBlueprintLibrary-cBlueprintSetID>\r\n"
         "<Provider d:type=\"cDeltaString\">" + provider + "</Provider>\r\n<Product d:type=\"cDeltaString\">" +
         product + "</Product>\r\n</iBlueprintLibrary-cBlueprintSetID>\r\n</BlueprintSetID>\r\n"
         "<BlueprintID d:type=\"cDeltaString\">" + id + "</BlueprintID>\r\n</iBlueprintLibrary-cAbsoluteBlueprintID>\r\n";
}

// Writes an X and a Z position holding offsets only, with no route coordinate. One call therefore
// supplies both positions a placed item needs before its reference.
std::string Tile(const std::string& x, const std::string& z) {
  return "<X><cTileCoordinate><Distance d:type=\"sFloat32\">" + x + "</Distance></cTileCoordinate></X>"
         "<Z><cTileCoordinate><Distance d:type=\"sFloat32\">" + z + "</Distance></cTileCoordinate></Z>\r\n";
}

// Writes a position with a tile number and an offset on each axis. The arguments run tile then
// offset, X before Z, and the route coordinate precedes the tile coordinate in the text.
std::string Far(const std::string& tx, const std::string& ox, const std::string& tz, const std::string& oz) {
  auto axis = [](const std::string& t, const std::string& o) {
    return "<cRouteCoordinate><Distance d:type=\"sInt32\">" + t + "</Distance></cRouteCoordinate>"
           "<cTileCoordinate><Distance d:type=\"sFloat32\">" + o + "</Distance></cTileCoordinate>";
  };
  return "<cFarVector2><X>" + axis(tx, ox) + "</X><Z>" + axis(tz, oz) + "</Z></cFarVector2>\r\n";
}

class RouteScanText : public ::testing::Test {
 protected:
  // Resetting both before and after keeps state left by an earlier test from reaching this one,
  // and state left by this one from reaching the next, so the tests can run in any order.
  void SetUp() override { ResetSharedState(); }
  void TearDown() override { ResetSharedState(); }
};

TEST_F(RouteScanText, SharedRules) {
  // The percentage is index over count minus one, so the last index reaches 100: 4 of 5 is 4/4.
  // The halves pin the rounding to the even neighbour: 1/8 is 12.5 and gives 12, while 3/8 is 37.5
  // and gives 38. With a count of 1 or 0 there is no usable divisor, and the result is nullopt.
  struct P {
    long index, count;
    std::optional<int> percent;
  } progress[] = {{0, 5, 0}, {1, 5, 25}, {4, 5, 100}, {1, 9, 12}, {3, 9, 38}, {0, 1, std::nullopt},
                  {0, 0, std::nullopt}};
  for (const P& p : progress) EXPECT_EQ(ProgressPercent(p.index, p.count), p.percent) << p.index << "/" << p.count;

  // The last row differs from the first only in the case of one letter and yields empty strings,
  // so the lookup is case-sensitive and an unknown kind gives blanks.
  struct K {
    const char *kind, *subfolder, *label;
  } kinds[] = {{"(Scenery Item)", "Scenery\\", "Scenery "},
               {"(Loft Item)", "Networks\\Loft Tiles\\", "Loft items "},
               {"(Road Item)", "Networks\\Road Tiles\\", "Roads "},
               {"(Track Item)", "Networks\\", "Tracks "},
               {"(Scenery item)", "", ""}};
  for (const K& k : kinds) {
    EXPECT_EQ(KindOf(k.kind).subfolder, k.subfolder) << k.kind;
    EXPECT_EQ(KindOf(k.kind).label, k.label) << k.kind;
  }

  EXPECT_EQ(BlueprintFile("Z:\\RW", "Kuju", "RailSimulator", "Scenery\\Trees\\Oak.xml"),
            "Z:\\RW\\Assets\\Kuju\\RailSimulator\\Scenery\\Trees\\Oak.bin");
  // The extension is recognised in either letter case and replaced by .bin; the rest of the path
  // keeps its case.
  EXPECT_EQ(BlueprintFile("Z:\\RW", "Kuju", "RailSimulator", "Scenery\\Trees\\Oak.XML"),
            "Z:\\RW\\Assets\\Kuju\\RailSimulator\\Scenery\\Trees\\Oak.bin");
  // The stem keeps its trailing dot, so an extension can be appended directly. A name without a
  // dot has an empty stem, not the whole name.
  EXPECT_EQ(StemOf("+000012-000034.bin"), "+000012-000034.");
  EXPECT_EQ(StemOf("Tracks"), "");

  // The digits are padded to six behind an explicit sign, so "-3" becomes "-000003". Seven digits
  // are kept whole instead of cut, and text that is no number only gains a plus sign.
  struct T {
    const char *in, *out;
  } tiles[] = {{"12", "+000012"}, {"-3", "-000003"}, {"0", "+000000"}, {"1234567", "+1234567"}, {"x", "+x"}};
  for (const T& t : tiles) EXPECT_EQ(SignedTile(t.in), t.out) << t.in;
}

TEST_F(RouteScanText, ReferenceLinesPassOverBlankProvidersAndEmptyIdentifiers) {
  // Five references go in and two come out: the blank, the empty and the one lacking an identifier
  // are dropped without a fault, and reading carries on to the last one.
  const std::string xml = "<cRecordSet>\r\n" + Ref("Kuju", "RailSimulator", "Scenery\\Oak.xml") + Ref(" ", "", "") +
                          Ref("", "", "") + Ref("Kuju", "RailSimulator", "") +
                          Ref("Acme", "Pack", "Track\\Rail.xml") + "</cRecordSet>\r\n";
  const LineScan scan = ReadReferenceLines(xml);
  EXPECT_EQ(scan.fault, LineScan::Fault::None);
  ASSERT_EQ(scan.references.size(), 2u);
  EXPECT_EQ(scan.references[0].blueprintId, "Scenery\\Oak.xml");
  EXPECT_EQ(scan.references[1].provider, "Acme");
  EXPECT_EQ(scan.references[1].product, "Pack");
  EXPECT_EQ(ReadReferenceLines("").references.size(), 0u);
}

TEST_F(RouteScanText, ReferenceLineFaultsStopTheTile) {
  const std::string good = Ref("Kuju", "RS", "A.xml");
  const std::string badProvider = "<Provider d:type=\"cDeltaString\">Kuju\r\n";
  const std::string badProduct = "<Provider d:type=\"cDeltaString\">Kuju</Provider>\r\n<Product>RS\r\n";
  // The line ends before the closing tag, which is a fault. The reference read before it is kept,
  // while the valid one after it is not reached, hence a size of 1.
  LineScan a = ReadReferenceLines(good + badProvider + good);
  EXPECT_EQ(a.fault, LineScan::Fault::Provider);
  EXPECT_EQ(a.references.size(), 1u);
  LineScan b = ReadReferenceLines(good + badProduct + good);
  EXPECT_EQ(b.fault, LineScan::Fault::Product);
  EXPECT_EQ(b.references.size(), 1u);
  EXPECT_EQ(FaultMessage(LineScan::Fault::Provider, "Scenery ", "+000001+000002.bin"),
            "There is an error in a Provider description in tile\r\nScenery  - +000001+000002.bin\r\n"
            "This may/may not cause TS2019 to fail.\r\n");
}

TEST_F(RouteScanText, PlacedItemsTakeTheFirstReferenceAfterTwoPositions) {
  // Four elements give two items. The first has two references and keeps only the first, so
  // Child.xml is absent. The second has a blank provider and is dropped together with its
  // position, which is why items[1] carries x "3" and not "1".
  const std::string text = "<cDynamicEntity>" + Tile("10.5", "-20") + Ref("Kuju", "RS", "A.xml") +
                           Ref("Kuju", "RS", "Child.xml") + "</cDynamicEntity><cDynamicEntity>" + Tile("1", "2") +
                           Ref(" ", "", "") + "</cDynamicEntity><cDynamicEntity>" + Tile("3", "4") +
                           Ref("Kuju", "RS", "B.xml") + "</cDynamicEntity>" +
                           "<cDynamicEntity>" + Tile("5", "6") + "</cDynamicEntity>";  // nothing after the last
  const std::vector<PlacedItem> items = ReadPlacedItems(text, "<cDynamicEntity");
  ASSERT_EQ(items.size(), 2u);
  EXPECT_EQ(items[0].ref.blueprintId, "A.xml");
  EXPECT_EQ(items[0].x, "10.5");
  EXPECT_EQ(items[0].z, "-20");
  EXPECT_EQ(items[1].ref.blueprintId, "B.xml");
  EXPECT_EQ(items[1].x, "3");
  EXPECT_TRUE(ReadPlacedItems("", "<cDynamicEntity").empty());
}

TEST_F(RouteScanText, MalformedElementsEndWithoutLooping) {
  // An element whose position has no second coordinate, and one whose provider never
  // closes: both end the reading instead of starting the text over.
  const std::string noZ = "<cDynamicEntity>" + Tile("1", "2") + Ref("K", "P", "A.xml") + "<cDynamicEntity>" +
                          "<cTileCoordinate><Distance>7</Distance>" + Ref("K", "P", "B.xml");
  const std::vector<PlacedItem> items = ReadPlacedItems(noZ, "<cDynamicEntity");
  ASSERT_EQ(items.size(), 1u);
  EXPECT_EQ(items[0].ref.blueprintId, "A.xml");
  const std::string unclosed = "<Network-cRoadRibbon>" + Tile("3", "4") + Ref("K", "P", "C.xml") +
                               "<Network-cRoadRibbon>" + Tile("1", "2") + "<Provider>K<Product>P</Product>";
  const std::vector<PlacedItem> road = ReadPlacedItems(unclosed, "<Network-cRoadRibbon");
  ASSERT_EQ(road.size(), 1u);
  EXPECT_EQ(road[0].ref.blueprintId, "C.xml");
}

TEST_F(RouteScanText, TrackRibbonsKeepTheirTileAndItems) {
  // The first ribbon keeps its three references in full. In the second, After.xml follows an empty
  // reference and is left out, though the third ribbon is still found. The third has no references
  // and is listed all the same with an empty item list.
  const std::string text = "<Network-cTrackRibbon d:id=\"1\">" + Far("-3", "250.5", "12", "17.25") +
                           Ref("K", "T", "Rail.xml") + Ref("K", "T", "Missing.xml") + Ref("K", "T", "Sleeper.xml") +
                           "</Network-cTrackRibbon>\r\n<Network-cTrackRibbon d:id=\"2\">" + Far("0", "1", "0", "2") +
                           Ref("K", "T", "Rail.xml") + Ref("", "", "") + Ref("K", "T", "After.xml") +
                           "</Network-cTrackRibbon>\r\n<Network-cTrackRibbon d:id=\"3\">" + Far("4", "0", "5", "0") +
                           "</Network-cTrackRibbon>\r\n";
  const std::vector<TrackRibbon> ribbons = ReadTrackRibbons(text);
  ASSERT_EQ(ribbons.size(), 3u);
  // Tile numbers come back in the padded, signed form of SignedTile, while offsets stay exactly as
  // written in the text.
  EXPECT_EQ(ribbons[0].xTile, "-000003");
  EXPECT_EQ(ribbons[0].zTile, "+000012");
  EXPECT_EQ(ribbons[0].xOffset, "250.5");
  EXPECT_EQ(ribbons[0].zOffset, "17.25");
  EXPECT_EQ(ribbons[0].items.size(), 3u);
  ASSERT_EQ(ribbons[1].items.size(), 1u);  // the empty reference ends the ribbon
  EXPECT_TRUE(ribbons[2].items.empty());   // the last ribbon, no provider after it
  const TrackRibbon& r = ribbons[0];
  // The fields are separated by tabs: file, kind with tile file, then tile and offset for X, then
  // the same pair for Z.
  EXPECT_EQ(TrackReportLine("P.bin", "(Track Item)", r),
            "P.bin\t(Track Item) on tile Tracks.bin\t-000003\t250.5\t+000012\t17.25\r\n");
}

TEST_F(RouteScanText, ProductItemsMatchProviderAndProductExactly) {
  const std::string text =
      Ref("Kuju", "RailSimulator", "A.xml") + Ref("Kuju", "Other", "B.xml") + Ref("Acme", "RailSimulator", "C.xml") +
      Ref("Kuju", "RailSimulator", "D.xml");
  bool holds = false;
  EXPECT_EQ(ReadProductItems(text, "Kuju", "RailSimulator", &holds), (std::vector<std::string>{"A.xml", "D.xml"}));
  EXPECT_TRUE(holds);
  // The flag was left true by the call before, so the reader must write false itself and not
  // merely set it on success.
  EXPECT_TRUE(ReadProductItems(text, "kuju", "RailSimulator", &holds).empty());
  EXPECT_FALSE(holds);  // only in another letter case: the tile is passed over
  // The flag and the list answer different questions. "Rail" is only the beginning of a product
  // name in the text, so no item matches exactly, yet the flag is true. A caller can't take true
  // to mean that items were found.
  EXPECT_TRUE(ReadProductItems(text, "Kuju", "Rail", &holds).empty());
  EXPECT_TRUE(holds);
}

TEST_F(RouteScanText, TransferReferencesFollowTheContainer) {
  // The reference inside the container, Box.xml, is not reported; those after it are, except the
  // one with an empty identifier. Without a container element the result is empty even when
  // references exist.
  const std::string text = "<ContainerBlueprintID>" + Ref("K", "P", "Box.xml") + "</ContainerBlueprintID>" +
                           Ref("K", "P", "Crate.xml") + Ref("K", "P", "") + Ref("K", "Q", "Sack.xml");
  const std::vector<Reference> refs = ReadTransferReferences(text);
  ASSERT_EQ(refs.size(), 2u);
  EXPECT_EQ(refs[0].blueprintId, "Crate.xml");
  EXPECT_EQ(refs[1].product, "Q");
  EXPECT_TRUE(ReadTransferReferences(Ref("K", "P", "A.xml")).empty());
}

TEST_F(RouteScanText, GeometrySlots) {
  const std::string A = "Z:\\RW\\Assets";
  // Wraps a reference in a named geometry element, so the path is expected to be built from
  // provider, product and identifier, as in Kuju\Track\Rail.
  auto group = [](const char* tag, const std::string& id) {
    return std::string("<") + tag + ">" + Ref("Kuju", "Track", id) + "</" + tag + ">";
  };
  struct Case {
    const char* what;
    std::string text;
    GeometrySlots want;
  };
  GeometrySlots barn;
  // The [00] prefix is removed, the assets root is put in front and the shape extension is added.
  // The animation name gets the same root with .ban.
  barn.GeoFile = A + "\\Kuju\\Scenery\\Houses\\Barn.GeoPcDx";
  barn.AnimFile1 = A + "\\Kuju\\Door.ban";
  GeometrySlots plain;
  // An identifier without a bracketed variant is kept as read, with neither root nor extension.
  // The later animation name is not expected in any slot, because the empty name before it ends
  // the list.
  plain.GeoFile = "Kuju\\Scenery\\Barn";
  GeometrySlots rail;
  // Start, middle and end name the same shape, so three slots share one path; the [00] on the end
  // reference is stripped. The cross section and .bin slots are expected for the start only.
  rail.GeoFile = rail.MidGeoFile = rail.EndGeoFile = A + "\\Kuju\\Track\\Rail.GeoPcDx";
  rail.StartXSec = A + "\\Kuju\\Track\\Rail.XSec";
  rail.StartBinFile = A + "\\Kuju\\Track\\Rail.bin";
  GeometrySlots withEnd;
  withEnd.GeoFile = A + "\\Kuju\\Shape.GeoPcDx";
  // Here the shape comes from a GeometryID, and the end geometry fills its own shape and cross
  // section slots.
  withEnd.EndGeoFile = A + "\\Kuju\\Track\\End.GeoPcDx";
  withEnd.EndXSec = A + "\\Kuju\\Track\\End.XSec";
  withEnd.ScriptFile = A + "\\Kuju\\Shape.lua";
  GeometrySlots section;
  section.SectionXSec = A + "\\Kuju\\Section.XSec";
  // With no dot there is no extension to replace, so the identifier stands alone, and the start
  // cross section and .bin slots stay empty.
  section.GeoFile = "NoDot";
  const Case cases[] = {
      {"variant shape, one animation",
       "<GeometryID>Kuju\\Scenery\\Houses\\[00]Barn</GeometryID><AnimSet><AnimationName>Kuju\\Door</AnimationName>"
       "</AnimSet>",
       barn},
      {"no variant: as read", "<GeometryID>Kuju\\Scenery\\Barn</GeometryID><AnimSet><AnimationName></AnimationName>"
                              "<AnimationName>Kuju\\Late</AnimationName></AnimSet>",
       plain},
      {"start, middle and end", group("StartGeometry", "Rail.xml") + group("MiddleGeometry", "Rail.xml") +
                                    group("EndGeometry", "[00]Rail.xml"),
       rail},
      {"end geometry beside a GeometryID", "<GeometryID>Kuju\\[01]Shape</GeometryID><_script><Name>Kuju\\Shape</Name>"
                                           "</_script>" + group("EndGeometry", "End.xml"),
       withEnd},
      {"section cross section, identifier without a dot",
       "<cSectionRenderBlueprint><CrossSectionID>Kuju\\Section</CrossSectionID></cSectionRenderBlueprint>" +
           group("StartGeometry", "NoDot"),
       section},
  };
  for (const Case& c : cases) {
    const GeometrySlots got = ReadGeometry(c.text, A);
    // Both sides are walked by the same index, so the slot number in a failure message is the
    // position in InOrder.
    const auto g = got.InOrder(), w = c.want.InOrder();
    for (std::size_t i = 0; i < g.size(); ++i) EXPECT_EQ(*g[i], *w[i]) << c.what << " slot " << i;
  }
  EXPECT_EQ(WithoutVariant("Scenery\\Houses\\[00]Barn"), "Scenery\\Houses\\Barn");
}

TEST_F(RouteScanText, AudioReferencesAndProxyFiles) {
  const std::string bp = "<SoundComponent><ProxyName>A\\One</ProxyName></SoundComponent>"
                         "<SoundComponent><ProxyName>A\\Two</ProxyName></SoundComponent>"
                         "<cTrackSoundBlueprint><RumbleAudioControlName>A\\Rumble</RumbleAudioControlName>"
                         "<TingleAudioControlName></TingleAudioControlName><JunctionAudioControlName>"
                         "</JunctionAudioControlName><DerailmentAudioControlName></DerailmentAudioControlName>"
                         "</cTrackSoundBlueprint>";
  const AudioReferences a = ReadAudio(bp);
  EXPECT_EQ(a.componentProxies, (std::vector<std::string>{"A\\One", "A\\Two"}));
  EXPECT_TRUE(a.trackSounds);
  // Empty names keep their places, giving four entries for the four control names, so an entry's
  // position still carries meaning.
  EXPECT_EQ(a.trackProxies, (std::vector<std::string>{"A\\Rumble", "", "", ""}));
  EXPECT_FALSE(ReadAudio("").trackSounds);
  const std::string proxy = "<Pathname><Filename>a.wav</Filename></Pathname><Pathname><Filename></Filename>"
                            "</Pathname><Pathname><Filename>b.wav</Filename></Pathname>";
  // With false the empty file name stays in the list as a blank entry; with true it is dropped and
  // the order of the others is unchanged.
  EXPECT_EQ(ReadProxyFiles(proxy, false), (std::vector<std::string>{"a.wav", "", "b.wav"}));
  EXPECT_EQ(ReadProxyFiles(proxy, true), (std::vector<std::string>{"a.wav", "b.wav"}));
  EXPECT_EQ(CalledByLine("x.wav", "B.bin"), "x.wav Called by B.bin\r\n");
}

}  // namespace

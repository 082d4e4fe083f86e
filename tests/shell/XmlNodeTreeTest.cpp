/*
 * Parses small XML documents and checks the clsNode tree that results, the keyed lists holding its
 * nodes and attributes, and the flat XmlTreeLayout built from it. Tests on files write into a
 * TempFolders root, parse, and walk down from the document node, whose first child is the top
 * element. List positions count from 1, while layout entries and rows count from 0. Ownership runs
 * downwards: a held node keeps its branch alive but not its parent, whose link then reads null.
 */
#include <gtest/gtest.h>

#include "platform/Paths.h"
#include "platform/RuntimeError.h"
#include "shell/XmlTreeModel.h"
#include "shell/clsXMLParse.h"
#include "support/TempFolders.h"

namespace {

// Writes the text to t.xml, replacing an earlier one in the same folder, and parses it. The parser
// dies on return, so the returned document node is what keeps the tree alive; a caller that drops
// it loses every node it does not hold itself. Parse errors pass through to the test.
std::shared_ptr<clsNode> Parse(TempFolders& folders, const std::string& xml) {
  TempFolders::WriteFile(folders.Root() / "t.xml", xml);
  clsXMLParse parser;
  ParseXmlFile(folders.Internal("t.xml"), parser);
  return parser.DocumentNode();
}

}  // namespace

TEST(XmlNodeTree, KeysFollowDocumentOrderAndAttributesKeepTheirOrder) {
  TempFolders folders;
  auto document = Parse(folders,
                        "<?xml version=\"1.0\" encoding=\"utf-8\"?>\r\n"
                        "<root xmlns:d=\"http://x\" d:id=\"7\">\r\n"
                        "\t<a c=\"3\" a=\"1\" b=\"2\"/>\r\n"
                        "\t<b><inner>x</inner></b>\r\n"
                        "\t<d:c>tail</d:c>\r\n"
                        "</root>\r\n");
  ASSERT_TRUE(document);
  // The document node stands above the top element and has neither name nor key, so numbering
  // starts with the root at nod1.
  EXPECT_EQ(document->NodeName(), "");
  EXPECT_EQ(document->NodeKey(), "");
  ASSERT_EQ(document->ChildCount(), 1);
  auto root = document->ChildNodes()->Item(1);
  EXPECT_EQ(root->NodeKey(), "nod1");
  EXPECT_EQ(root->NodeName(), "root");
  EXPECT_EQ(root->ParentNode(), document);
  // The namespace declaration is not an attribute; the prefixed one keeps its prefix.
  ASSERT_EQ(root->AttributeCount(), 1);
  EXPECT_EQ(root->NodeAttributes()->Item(1)->AttribName(), "d:id");
  EXPECT_EQ(root->NodeAttributes()->Item(1)->AttribValue(), "7");

  ASSERT_EQ(root->ChildCount(), 3);
  auto a = root->ChildNodes()->Item(1);
  auto b = root->ChildNodes()->Item(2);
  auto c = root->ChildNodes()->Item(3);
  EXPECT_EQ(a->NodeKey(), "nod2");
  EXPECT_EQ(b->NodeKey(), "nod3");
  // Keys are given out as start tags are met, not level by level: inner, inside b, takes nod4
  // before b's next sibling takes nod5.
  EXPECT_EQ(b->ChildNodes()->Item(1)->NodeKey(), "nod4");
  EXPECT_EQ(c->NodeKey(), "nod5");
  EXPECT_EQ(c->NodeName(), "c");  // local name, without its prefix
  // The key is found whatever its letter case, here "NOD3" for nod3.
  EXPECT_EQ(root->ChildNodes()->Item("NOD3"), b);  // child lists are keyed by NodeKey

  ASSERT_EQ(a->AttributeCount(), 3);
  EXPECT_EQ(a->NodeAttributes()->Item(1)->AttribName(), "c");
  EXPECT_EQ(a->NodeAttributes()->Item(2)->AttribName(), "a");
  EXPECT_EQ(a->NodeAttributes()->Item(3)->AttribName(), "b");
  // Attributes are stored without keys.
  try {
    a->NodeAttributes()->Item("a");
    ADD_FAILURE() << "an attribute was found by its name";
  } catch (const RuntimeError& e) {
    EXPECT_EQ(e.Number(), 5);
  }
  EXPECT_THROW(a->NodeAttributes()->Item(4), RuntimeError);

  // Text between child elements belongs to the enclosing element; line ends as the
  // reader reports them.
  EXPECT_EQ(root->NodeCharacters(), "\n\t\n\t\n\t\n");
  EXPECT_EQ(c->NodeCharacters(), "tail");
}

TEST(XmlNodeTree, EntityReferencesAreResolvedAndTextComesOutWhole) {
  TempFolders folders;
  auto document = Parse(folders, "<r a=\"x &amp; y\">one &lt;two&gt; &#233;three<![CDATA[ <4> ]]></r>");
  auto root = document->ChildNodes()->Item(1);
  // The tree holds é as the single byte E9, not as UTF-8, and the CDATA text joins the text before
  // it without a break.
  EXPECT_EQ(root->NodeCharacters(), "one <two> \xE9three <4> ");
  EXPECT_EQ(root->NodeAttributes()->Item(1)->AttribValue(), "x & y");
  EXPECT_EQ(root->ChildCount(), 0);
}

TEST(XmlNodeTree, OneElementFileHasOneChildlessNode) {
  TempFolders folders;
  auto document = Parse(folders, "<only/>");
  ASSERT_EQ(document->ChildCount(), 1);
  EXPECT_EQ(document->ChildNodes()->Item(1)->NodeKey(), "nod1");
  EXPECT_EQ(document->ChildNodes()->Item(1)->ChildCount(), 0);
}

TEST(XmlNodeTree, ReaderFailuresReachTheCaller) {
  TempFolders folders;
  TempFolders::WriteFile(folders.Root() / "bad.xml", "<a><b></a>");
  clsXMLParse parser;
  try {
    ParseXmlFile(folders.Internal("bad.xml"), parser);
    ADD_FAILURE() << "a file that does not parse was read";
  } catch (const RuntimeError& e) {
    EXPECT_NE(std::string(e.what()).find("line 1"), std::string::npos) << e.what();
  }
  clsXMLParse other;
  try {
    ParseXmlFile(folders.Internal("missing.xml"), other);
    ADD_FAILURE() << "a missing file was read";
  } catch (const RuntimeError& e) {
    EXPECT_EQ(e.Number(), 53);
  }
}

TEST(XmlNodeTree, KeyedListsRefuseDuplicateKeysAndRemoveByPositionOrKey) {
  clsNodes nodes;
  auto parent = NewEmptyNode();
  nodes.Add("a", "", nullptr, nullptr, parent, "nod1");
  nodes.Add("b", "", nullptr, nullptr, parent, "nod2");
  nodes.Add("c", "", nullptr, nullptr, parent, "nod3");
  try {
    // Differs from nod2 only in case, so it counts as the same key. The refused entry must leave
    // the list as it was, which the count of 2 after one removal confirms.
    nodes.Add("d", "", nullptr, nullptr, parent, "NOD2");
    ADD_FAILURE() << "a key was added twice";
  } catch (const RuntimeError& e) {
    EXPECT_EQ(e.Number(), 457);
  }
  nodes.Remove("nod2");
  ASSERT_EQ(nodes.Count(), 2);
  EXPECT_EQ(nodes.Item(2)->NodeName(), "c");
  // A number removes by position, a string by key. This takes out "a", leaving "c" alone.
  nodes.Remove(1);
  EXPECT_EQ(nodes.Item("nod3")->NodeName(), "c");
  EXPECT_THROW(nodes.Item("nod1"), RuntimeError);
  std::string names;
  for (const auto& node : nodes) names += node->NodeName();
  EXPECT_EQ(names, "c");
}

TEST(XmlNodeTree, LongListsFindRefuseAndRemoveKeysAsShortOnes) {
  clsNodes nodes;
  auto parent = NewEmptyNode();
  // Forty entries make the list long enough for its key map, so the rules of the short list are
  // checked again on that path.
  for (int i = 1; i <= 40; ++i) {
    nodes.Add("n" + std::to_string(i), "", nullptr, nullptr, parent, "nod" + std::to_string(i));
  }
  try {
    nodes.Add("again", "", nullptr, nullptr, parent, "NOD30");
    ADD_FAILURE() << "a key was added twice to a long list";
  } catch (const RuntimeError& e) {
    EXPECT_EQ(e.Number(), 457);
  }
  EXPECT_EQ(nodes.Item("NOD35")->NodeName(), "n35");
  nodes.Remove("nod20");
  EXPECT_THROW(nodes.Item("nod20"), RuntimeError);
  // Removing nod20 moves each later entry down one place, so n21 is now at position 20 and its key
  // must still lead to it.
  EXPECT_EQ(nodes.Item("nod21")->NodeName(), "n21");
  EXPECT_EQ(nodes.Item(20)->NodeName(), "n21");
  nodes.Remove(1);
  EXPECT_THROW(nodes.Item("nod1"), RuntimeError);
  nodes.Add("back", "", nullptr, nullptr, parent, "nod20");  // a removed key is free again
  // Forty entries less two removed leave 38, so the new one lands at position 39: a reused key
  // goes to the end, not to its old place.
  EXPECT_EQ(nodes.Item(39)->NodeName(), "back");
  EXPECT_EQ(nodes.Item("nod20")->NodeName(), "back");
}

TEST(XmlNodeTree, NodesOutliveTheParseThatMadeThem) {
  TempFolders folders;
  std::shared_ptr<clsNode> kept;
  {
    std::string xml = "<r>";
    for (int i = 0; i < 5000; ++i) xml += "<e a=\"value number " + std::to_string(i) + "\">text</e>";
    xml += "</r>";
    auto document = Parse(folders, xml);
    // Position 4321 is the element made with i = 4320, since i starts at 0. Its key is nod4322
    // because the root took nod1. The end of this block releases the document and with it
    // everything except this node.
    kept = document->ChildNodes()->Item(1)->ChildNodes()->Item(4321);
  }
  EXPECT_EQ(kept->NodeKey(), "nod4322");
  EXPECT_EQ(kept->NodeAttributes()->Item(1)->AttribValue(), "value number 4320");
  EXPECT_EQ(kept->NodeCharacters(), "text");
  EXPECT_EQ(kept->ParentNode(), nullptr);  // the parent went with the rest of the tree
}

TEST(XmlNodeTree, ListsMixingEntriesWithAndWithoutKeysFindTheKeyedOnes) {
  // `before` is the number of entries without a key ahead of the keyed one, which therefore starts
  // at position before + 1.
  for (const int before : {2, 20}) {  // a short list, and one long enough for its key map
    clsNodeAttributes attributes;
    for (int i = 1; i <= before; ++i) attributes.Add("plain" + std::to_string(i), "v");
    attributes.Add("keyed", "k", "Key1");
    attributes.Add("after", "a");
    EXPECT_EQ(attributes.Item("KEY1")->AttribName(), "keyed");
    EXPECT_THROW(attributes.Item("plain1"), RuntimeError);
    attributes.Remove(1);  // an entry without a key, before the keyed one
    EXPECT_EQ(attributes.Item("key1")->AttribName(), "keyed");
    // With 2 plain entries the keyed one moved from position 3 to 2, which is `before` again. Once
    // it is removed, "after" takes that same position.
    EXPECT_EQ(attributes.Item(before)->AttribName(), "keyed");
    attributes.Remove("key1");
    EXPECT_THROW(attributes.Item("key1"), RuntimeError);
    EXPECT_EQ(attributes.Item(before)->AttribName(), "after");
    attributes.Add("again", "g", "key1");  // the key is free again
    EXPECT_EQ(attributes.Item("Key1")->AttribName(), "again");
    // One plain entry was removed, so before - 1 of them remain, with "after" and the second key1
    // entry added: before + 1.
    EXPECT_EQ(attributes.Count(), before + 1);
  }
}

TEST(XmlNodeTree, TheLayoutFromTheParseOrderIsTheLayoutOfTheTree) {
  TempFolders folders;
  TempFolders::WriteFile(folders.Root() / "t.xml",
                         "<r><a><b/><c><d/></c></a><e/><f><g/><h/><i><j/></i></f></r>");
  clsXMLParse parser;
  ParseXmlFile(folders.Internal("t.xml"), parser);
  const std::shared_ptr<clsNode> root = parser.DocumentNode()->ChildNodes()->Item(1);
  // Built by walking the tree, this layout is the standard that the one built from the parser's
  // recorded element order must match entry by entry.
  const XmlTreeLayout walked(root);
  const XmlTreeLayout ordered(root, parser.TakeElementOrder());
  ASSERT_EQ(ordered.Count(), 11);
  ASSERT_EQ(walked.Count(), 11);
  std::string names;
  for (int32_t e = 0; e < walked.Count(); ++e) {
    const XmlTreeLayout::Entry& w = walked.At(e);
    const XmlTreeLayout::Entry& o = ordered.At(e);
    names += o.node->NodeName();
    EXPECT_EQ(o.node, w.node);
    EXPECT_EQ(o.parent, w.parent);
    EXPECT_EQ(o.row, w.row);
    // Stops on a mismatch, because the loop below asks both layouts for every child row up to this
    // count.
    ASSERT_EQ(o.childCount, w.childCount) << e;
    for (int32_t row = 0; row < w.childCount; ++row) EXPECT_EQ(ordered.Child(e, row), walked.Child(e, row));
  }
  // The elements are named in document order, so the joined names show the order of the entries
  // directly.
  EXPECT_EQ(names, "rabcdefghij");
  EXPECT_EQ(ordered.At(9).parent, 6);  // i under f
  EXPECT_EQ(ordered.At(9).row, 2);
  // The order is handed over once.
  EXPECT_TRUE(parser.TakeElementOrder().nodes.empty());
}

namespace {

// "<r>", then "<N>" `depth` times around "<V>5</V>", then the closing tags.
std::string NestedDocument(int depth) {
  std::string xml = "<r>";
  for (int i = 0; i < depth; ++i) xml += "<N>";
  xml += "<V>5</V>";
  for (int i = 0; i < depth; ++i) xml += "</N>";
  return xml + "</r>";
}

}  // namespace

// At this depth, code that called itself once per level could exhaust the stack while building,
// walking or freeing the tree.
TEST(XmlNodeTree, ATreeNestedAHundredThousandDeepIsBuiltWalkedAndFreed) {
  constexpr int kDepth = 100000;
  const std::string xml = NestedDocument(kDepth);
  TempFolders folders;
  TempFolders::WriteFile(folders.Root() / "deep.xml", xml);
  std::shared_ptr<clsNode> middle;
  {
    clsXMLParse parser;
    ParseXmlFile(folders.Internal("deep.xml"), parser);
    const std::shared_ptr<clsNode> root = parser.DocumentNode()->ChildNodes()->Item(1);
    const XmlTreeLayout walked(root);
    const XmlTreeLayout ordered(root, parser.TakeElementOrder());
    for (const XmlTreeLayout* layout : {&walked, &ordered}) {
      // The root and V add two to the nested N elements. Entry 0 is the root, 1 to kDepth are the
      // N elements and kDepth + 1 is V, whose parent is thus entry kDepth.
      ASSERT_EQ(layout->Count(), kDepth + 2);
      EXPECT_EQ(layout->Levels(), kDepth + 2);
      const XmlTreeLayout::Entry& last = layout->At(kDepth + 1);
      EXPECT_EQ(last.node->NodeName(), "V");
      EXPECT_EQ(last.node->NodeCharacters(), "5");
      EXPECT_EQ(last.parent, kDepth);
    }
    middle = root;
    // Each step goes down one level, ending at the 50000th N. `root` still holds the tree
    // meanwhile, so nothing is freed until the block ends.
    for (int i = 0; i < kDepth / 2; ++i) middle = middle->ChildNodes()->Item(1);
  }
  // The tree went with its parser, but for the node kept from the middle and its branch.
  EXPECT_EQ(middle->ParentNode(), nullptr);
  std::shared_ptr<clsNode> below = middle;
  int levels = 0;
  while (below->ChildCount() > 0) below = below->ChildNodes()->Item(1), ++levels;
  // Below the kept node are the other 50000 N elements and then V, so 50001 steps reach the leaf.
  EXPECT_EQ(levels, kDepth / 2 + 1);
  EXPECT_EQ(below->NodeName(), "V");
  // Frees the kept half of the chain in one go; `below` still holds V, the leaf.
  middle.reset();
  // The general reader builds the same depth, and its tree goes as well.
  clsXMLParse reader;
  ParseXmlTextWithReader(xml, reader);
  EXPECT_EQ(XmlTreeLayout(reader.DocumentNode()->ChildNodes()->Item(1)).Levels(), kDepth + 2);
}

// Levels counts the deepest path, with the root as level 1. In the third document c comes last at
// level 2, yet the answer is 3, from r, a and b. Both ways of building the layout must give the
// same number.
TEST(XmlNodeTree, ShallowLayoutsCountTheirLevels) {
  struct Case {
    const char* xml;
    int32_t levels;
  };
  for (const Case& c : {Case{"<r/>", 1}, Case{"<r><a/><b/></r>", 2}, Case{"<r><a><b/></a><c/></r>", 3}}) {
    SCOPED_TRACE(c.xml);
    clsXMLParse parser;
    ParseXmlTextWithReader(c.xml, parser);
    const std::shared_ptr<clsNode> root = parser.DocumentNode()->ChildNodes()->Item(1);
    EXPECT_EQ(XmlTreeLayout(root).Levels(), c.levels);
    EXPECT_EQ(XmlTreeLayout(root, parser.TakeElementOrder()).Levels(), c.levels);
  }
}

// The fast scanner against the general XML reader: on every document the scanner takes,
// the node tree must be the one the reader builds; what it leaves alone must come out of
// ParseXmlFile as the reader gives it (tree or error).
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "platform/RuntimeError.h"
#include "shell/XmlTreeScanner.h"
#include "shell/clsXMLParse.h"
#include "shell/XmlTreeDescribe.h"
#include "support/TempFolders.h"

namespace {

using xmltree::ByReader;
using xmltree::ByScanner;
using xmltree::Describe;
using xmltree::Escaped;

const char* const kDeclaration = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\r\n";

}  // namespace

TEST(XmlTreeScanner, BuildsTheReadersTreeOnDocumentsItTakes) {
  const std::vector<std::string> documents = {
      std::string(kDeclaration) +
          "<cRecordSet xmlns:d=\"http://www.kuju.com/TnT/2003/Delta\" d:version=\"1.0\" d:id=\"38462304\">\r\n"
          "\t<Record>\r\n\t\t<cDynamicEntity d:id=\"100001\">\r\n"
          "\t\t\t<Name d:type=\"cDeltaString\">Wagon 1</Name>\r\n"
          "\t\t\t<!-- position of wagon 1 -->\r\n"
          "\t\t\t<Position d:type=\"sFloat32\" d:alt_encoding=\"000000000000F03F\" "
          "d:precision=\"string\">1.25</Position>\r\n"
          "\t\t\t<Flags>\r\n\t\t\t\t<e d:type=\"bool\">1</e>\r\n\t\t\t</Flags>\r\n"
          "\t\t</cDynamicEntity>\r\n\t</Record>\r\n</cRecordSet>\r\n",
      // Both quote kinds, each holding the other.
      "<r a='x \"y\"' b=\"p 'q'\" c='' d=\"\"/>",
      // Entities and character references, in text and values.
      "<r a=\"&lt;&gt;&amp;&quot;&apos;&#65;&#x42;&#xe9;&#233;&#x20AC;&#x1F600;\">"
      "&lt;b&gt; &amp;amp; &quot;&apos; &#10;&#13;&#9; &#x10000; &#8364; &#0065;</r>",
      // Line ends: CR LF and a CR alone become LF in text; tab and line ends a space in a
      // value, where references keep their characters.
      "<r a=\"1\t2\n3\r\n4\r5&#10;&#13;&#9;6\">a\r\nb\rc\n\rd\r\n\r\n</r>",
      // CDATA, empty, with markup, brackets and line ends inside.
      "<r>a<![CDATA[]]>b<![CDATA[ <x> & ]] ]> ]]>c<![CDATA[1\r\n2\r3]]></r>",
      // Comments and processing instructions anywhere they may be.
      "<!-- before --><?pi data?>\n<r><!----><!-- - a - --><?pi?><?xml-stylesheet href=\"a\"?>x</r>"
      "<!-- after -->\n<?end?>\n",
      // Self-closing elements, white space in tags.
      "<r ><a/><b x = \"1\"\t\ny='2' /><c></c ><d\n></d></r>",
      // UTF-8 text and values, some outside 1252.
      std::string(kDeclaration) + "<r n=\"G\xC3\xBCterzug \xE2\x82\xAC \xE4\xB8\xAD\">"
                                  "Caf\xC3\xA9 \xC5\x92 \xF0\x9F\x98\x80 \xC2\x80\xC2\xA0</r>",
      // White space alone, in elements with and without other children.
      "<r>\r\n\t<a>  </a>\r\n\t<b>\t</b>\r\n\t<c/>\r\n</r>",
      // Namespaces: declared on the element itself or above, default namespace, xml:.
      "<d:r xmlns:d=\"u\" xmlns=\"v\" xml:lang=\"en\"><d:a d:x=\"1\"><b xmlns:e=\"w\" e:y=\"2\"/></d:a>"
      "<c xmlns:d=\"other\" d:z=\"3\"/></d:r>",
      // Names with digits, dots, dashes and underscores; an attribute prefixed alike on
      // two elements.
      "<_r><a.b-c_1 x.y-z_2=\"v\"/><A1><B2/></A1></_r>",
      // Declarations in other forms, a byte order mark.
      "<?xml version='1.0'?><r/>",
      "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\" ?>\n<r/>",
      "\xEF\xBB\xBF<?xml version=\"1.0\" encoding=\"utf-8\"?><r>x</r>",
      "<r/>",
      "<r>]</r>",
      "<r>]]</r>",
      "<r>a > b ] c</r>",
      "<r a=\">\"/>",
      // A byte order mark inside text and values is a character, kept.
      "<R>\xEF\xBB\xBF</R>",
      "<r a=\"\xEF\xBB\xBFx\">\xEF\xBB\xBFy&amp;\xEF\xBB\xBF<![CDATA[\xEF\xBB\xBF]]></r>",
  };
  for (const std::string& xml : documents) {
    const std::string reader = ByReader(xml);
    ASSERT_EQ(reader.rfind("error", 0), std::string::npos) << reader << "\n" << xml;
    EXPECT_EQ(reader.find("(not its parent's child)"), std::string::npos) << reader;
    EXPECT_EQ(ByScanner(xml), reader) << xml;
  }
}

TEST(XmlTreeScanner, LeavesFaultsAndRareFormsToTheReader) {
  const std::vector<std::string> documents = {
      // Not well-formed.
      "<r><a></r>", "<r>", "<r/><s/>", "<r/>x", "x<r/>", "", "  ", "<r a=\"1\" a=\"2\"/>",
      "<r a=\"1\"b=\"2\"/>", "<r a=\"<\"/>", "<r a=1/>", "<r>a]]>b</r>", "<r>&foo;</r>", "<r>&amp</r>",
      "<r>&#0;</r>", "<r>&#xD800;</r>", "<r>&#xFFFE;</r>", "<r>&#x110000;</r>", "<r>&#12a;</r>",
      "<r>&#x;</r>", "<r>\x01</r>", "<r>\xEF\xBF\xBE</r>", "<r>\xC3\x28</r>", "<r>\xED\xA0\x80</r>",
      "<r>\xC0\xAF</r>", "<r>\xE0\x80\xAF</r>", "<r>\xF4\x90\x80\x80</r>", "<r>\xF0\x9F\x98</r>",
      "<r/>\xC3", "<r><!-- a -- b --></r>", "<r><!-- a ---></r>", "<1r/>", "<:r/>", "<r:>x</r:>",
      "<a:b:c xmlns:a=\"u\"/>", "<d:r/>", "<r d:a=\"1\"/>", "<r xmlns:d=\"\"/>",
      "<r xmlns:x=\"u\" xmlns:y=\"u\" x:a=\"1\" y:a=\"2\"/>", "<r><?xml version=\"1.0\"?></r>",
      "<r><?XmL x?></r>", "<r>\t</r>\x0C", "<r></R>", "<r><![CDATA[x]]</r>", "<r><!-- x</r>",
      " <?xml version=\"1.0\"?><r/>", "<?xml version=\"1.1\"?><r/>", "<r><?pi?x?></r>",
      // Well-formed, but read by the reader: another encoding, a document type, names
      // outside ASCII, an unusual namespace declaration.
      "<?xml version=\"1.0\" encoding=\"windows-1252\"?><r>\xE9</r>",
      "<!DOCTYPE r [<!ENTITY e \"text\">]><r>&e;</r>", "<\xC3\xA9 a=\"1\"/>", "<r \xC3\xA9=\"1\"/>",
      "<r xmlns:x=\"u\" xmlns:x=\"v\"/>", "<r xmlns:xml=\"http://www.w3.org/XML/1998/namespace\"/>",
  };
  TempFolders folders;
  for (const std::string& xml : documents) {
    EXPECT_EQ(ByScanner(xml), "left to the reader") << xml;
    // The file's tree or error is the reader's.
    TempFolders::WriteFile(folders.Root() / "t.xml", xml);
    clsXMLParse parser;
    std::string got;
    try {
      ParseXmlFile(folders.Internal("t.xml"), parser);
      got = Describe(parser);
    } catch (const RuntimeError& e) {
      got = std::string("error: ") + e.what();
    }
    EXPECT_EQ(got, ByReader(xml)) << xml;
  }
}

// Single changes to a small document in the converter's layout: wherever the scanner
// takes the result, the reader must build the same tree from it.
TEST(XmlTreeScanner, AgreesWithTheReaderOnChangedDocuments) {
  const std::string base = std::string(kDeclaration) +
                           "<cRecordSet xmlns:d=\"http://x\" d:version=\"1.0\">\r\n"
                           "\t<a d:type=\"cDeltaString\" b='&amp;x'>Wagon &lt;1&gt; \xC3\xA9</a>\r\n"
                           "\t<!-- note -->\r\n\t<c/><?p q?>\r\n"
                           "\t<e><![CDATA[ <y> ]]>&#233;</e>\r\n"
                           "</cRecordSet>\r\n";
  const std::string alphabet = std::string("<>/?!-=\"'&;#:[] \t\r\nxad\x01\xC3\xA9") + '\0';
  uint32_t seed = 12345;
  auto next = [&seed] {
    seed = seed * 1664525u + 1013904223u;
    return seed >> 8;
  };
  int taken = 0;
  for (int round = 0; round < 6000; ++round) {
    std::string xml = base;
    for (int changes = 1 + static_cast<int>(next() % 2); changes > 0; --changes) {
      const size_t at = next() % xml.size();
      const char byte = alphabet[next() % alphabet.size()];
      switch (next() % 3) {
        case 0: xml[at] = byte; break;
        case 1: xml.insert(at, 1, byte); break;
        default: xml.erase(at, 1); break;
      }
    }
    const std::string scanned = ByScanner(xml);
    if (scanned == "left to the reader") continue;
    ++taken;
    ASSERT_EQ(scanned, ByReader(xml)) << Escaped(xml);
  }
  // Most changes inside text and values leave a document the scanner takes.
  EXPECT_GT(taken, 1000);
}

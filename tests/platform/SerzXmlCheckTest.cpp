#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "platform/codec/SerzCodec.h"
#include "platform/codec/SerzXmlCheck.h"
#include "platform/codec/SerzXmlReader.h"

namespace {

using namespace std::string_view_literals;

// The encoder's reader with nothing taken from the document: what the check must agree
// with.
bool ReaderTakes(std::string_view text) {
  class Nothing : public serz::detail::XmlHandler {
   public:
    bool Start(std::string_view, const serz::detail::Attribute*, std::size_t, std::uint64_t) override {
      return false;
    }
    void Text(std::string_view, bool, std::uint64_t) override {}
    void End(std::uint64_t) override {}
  } nothing;
  try {
    serz::detail::ReadXml(text, nothing);
  } catch (const serz::FormatError&) {
    return false;
  }
  return true;
}

// The check fed `text` in pieces of `size` bytes.
bool CheckInPieces(std::string_view text, std::size_t size) {
  serz::XmlFormCheck check;
  for (std::size_t at = 0; at < text.size(); at += size)
    if (!check.Add(text.substr(at, size))) return false;
  return check.End();
}

// The check's verdict on `text`, whole and in pieces of every size that cuts its
// markups; the same each way, else a note of how it differs.
testing::AssertionResult Verdict(std::string_view text, bool& takes) {
  takes = serz::IsWellFormedXml(text);
  for (std::size_t size : {1, 2, 3, 5, 8, 13, 64})
    if (CheckInPieces(text, size) != takes)
      return testing::AssertionFailure() << "in pieces of " << size << " the check says " << !takes;
  return testing::AssertionSuccess();
}

struct Case {
  std::string_view text;
  bool takes;
};

// Each text with the verdict both the reader and the check give.
constexpr Case kCases[] = {
    {"<a/>", true},
    {"\xEF\xBB\xBF<a/>", true},
    {"\xEF\xBB<a/>", false},
    {"\xEF", false},
    {"<?xml version=\"1.0\" encoding=\"utf-8\"?>\r\n<a>\r\n\t<b x=\"1\" y='2'>t &amp; u</b>\r\n</a>\r\n", true},
    {"<!-- note --><a x=\"1\"/><?pi x?>", true},
    {"<?><a/>", true},
    {"<!----><a/>", true},
    {"<!---><a/>", false},
    {"<!- x --><a/>", false},
    {"<a><![CDATA[<b>&x;]]></a>", true},
    {"<![CDATA[x]]><a/>", false},
    {"<a><![CDATX[x]]></a>", false},
    {"<!DOCTYPE a><a/>", false},
    {"", false},
    {"   ", false},
    {"<a><b>t</b>", false},
    {"<a/><b/>", false},
    {"<a></a><a/>", false},
    {"text<a/>", false},
    {"<a/>trailing", false},
    {"<a/>&#32;&#x0A;&#13;\t", true},
    {"<a/>&#65;", false},
    {"<a/>&amp;", false},
    {"<a x=1/>", false},
    {"<a x=\"1\"y=\"2\"/>", false},
    {"<a x=\"1\" x=\"2\"/>", false},
    {"<a x=\"1\" xx=\"2\"/>", true},
    {"<a x = \"1\" />", true},
    {"<a x=\"a<b\"/>", false},
    {"<a x=\"a>b\"/>", true},
    {"<a x=\"&quot;&apos;&#0;\"/>", true},
    {"<a x=\"&amp\"/>", false},
    {"<a x=\"1\"/ >", false},
    {"<a =\"1\"/>", false},
    {"< a/>", false},
    {"<>", false},
    {"<a", false},
    {"<", false},
    {"<a></b>", false},
    {"<a></ab>", false},
    {"<ab></a>", false},
    {"<a></a >", true},
    {"<a></a/>", false},
    {"</a>", false},
    {"<a>&amp;&lt;&gt;&#13;&#x1F600;</a>", true},
    {"<a>&nbsp;</a>", false},
    {"<a>&#X41;</a>", false},
    {"<a>&#x;</a>", false},
    {"<a>&#;</a>", false},
    {"<a>&#xD800;</a>", false},
    {"<a>&#x110000;</a>", false},
    {"<a>&#99999999999;</a>", false},
    {"<a>&#x0000000041;</a>", true},
    {"<a>&#x00000000041;</a>", false},
    {"<a>&am<p;</a>", false},
    {"<a>x > y ]]> z</a>", true},
    {"<a:b-c.d1>\x80\xFF</a:b-c.d1>", true},
    {"<1a/>", true},
    {"<a/>\0\0"sv, false},
    // Text that ends within eight bytes of its start, a reference or none before its end.
    {"<a>\r\n\t<b/>\r\n</a>", true},
    {"<a>1234567&amp;<b/></a>", true},
    {"<a>123456&amp<b/></a>", false},
    {"<a>\r\n\t&bad;<b/></a>", false},
    {"<a>12345678<b/>123</a>", true},
    {"<a>&#65;<b/>\r\n\t</a>", true},
    {"<a>x</a>trailing", false},
};

TEST(SerzXmlCheck, TakesWhatTheReaderTakes) {
  for (const Case& c : kCases) {
    // The literal's bytes, zeros included.
    const std::string_view text = c.text;
    EXPECT_EQ(ReaderTakes(text), c.takes) << "the reader on " << text;
    bool takes = false;
    EXPECT_TRUE(Verdict(text, takes)) << text;
    EXPECT_EQ(takes, c.takes) << text;
  }
}

// Every text one byte away from a document that uses each form: the byte removed, or
// replaced by (or put before it) one of the bytes the markup turns on. The check and the
// reader agree on each, and the check's verdict does not depend on where pieces end.
TEST(SerzXmlCheck, AgreesWithTheReaderOnEveryNearText) {
  const std::string doc =
      "\xEF\xBB\xBF<?xml version=\"1.0\"?>\r\n<!-- c -->\r\n<r d:id=\"1\" e='&#x41;'>\r\n"
      "\t<v t=\"a&amp;b\">x &lt; y&#10;</v>\r\n\t<w/><![CDATA[z]]>\r\n</r>\r\n&#32;";
  ASSERT_TRUE(ReaderTakes(doc));
  constexpr std::string_view bytes = "<>/!?-[]=\"'&;#x \t\r\n:a1\0\xEF"sv;
  int texts = 0, taken = 0;
  const auto compare = [&](const std::string& text) {
    bool takes = false;
    ASSERT_TRUE(Verdict(text, takes)) << text;
    ASSERT_EQ(takes, ReaderTakes(text)) << text;
    ++texts;
    taken += takes;
  };
  for (std::size_t at = 0; at < doc.size(); ++at) {
    compare(std::string(doc).erase(at, 1));
    for (char b : bytes) {
      std::string replaced = doc;
      replaced[at] = b;
      compare(replaced);
      compare(std::string(doc).insert(at, 1, b));
    }
  }
  // Both verdicts were given many times each.
  EXPECT_GT(taken, 1000);
  EXPECT_GT(texts - taken, 1000);
}

}  // namespace

/*
 * Builds a clsNode tree from XML events, which come either from ScanXmlText or, when that declines
 * the text, from QXmlStreamReader. Each open element is a level: its finished children wait in
 * pending_ and its text in texts_ until CloseLevel hands both to the node. The events must come as
 * startDocument, balanced startElement and endElement calls, then endDocument, which puts the
 * finished tree in documentNode_.
 */
#include "shell/clsXMLParse.h"

#include <QElapsedTimer>
#include <QFile>
#include <QXmlStreamReader>
#include <charconv>
#include <memory>

#include "platform/Cp1252.h"
#include "platform/LargeBlocks.h"
#include "platform/Paths.h"
#include "shell/XmlTreeScanner.h"

// Both lists exist from the start, so they can be read without a null check. Call it with no arena
// open: the lists would keep their entries in the arena, while these heap objects do not keep it
// alive.
std::shared_ptr<clsNode> NewEmptyNode() {
  auto node = std::make_shared<clsNode>();
  node->NodeAttributes(std::make_shared<clsNodeAttributes>());
  node->ChildNodes(std::make_shared<clsNodes>());
  return node;
}

void clsXMLParse::startDocument() {
  currentNode_ = MakeNodeObject<clsNode>();
  currentNode_->ChildNodes(MakeNodeObject<clsNodes>());
  // Children refer to their parent weakly, so without this hold the document node would be gone as
  // soon as currentNode_ moves to the first element.
  documentHeld_ = currentNode_;
  elementCounter_ = 1;
  order_ = {};
  currentElement_ = -1;
  pending_.clear();
  // One entry per open level: where its children start in pending_. For a holding b and c, the
  // entries are 0, 1 once a opens; closing b and c leaves both in pending_ after a, and closing a
  // takes those from position 1 on.
  firstPending_.assign(1, 0);
  if (texts_.empty()) texts_.emplace_back();
  texts_[0].clear();
  // Only meaningful once the document has ended (made apart from the tree's arena, as
  // it is let go again then).
  documentNode_ = std::make_shared<clsNode>();
}

void clsXMLParse::startElement(std::string_view /*namespaceUri*/, std::string_view localName,
                               std::string_view /*qName*/, const std::vector<SaxAttribute>& attributes) {
  // The position counter of the attribute loop is a 16-bit number.
  if (attributes.size() > 32767) throw RuntimeError(errnum::kOverflow);
  auto attributeList = MakeNodeObject<clsNodeAttributes>();
  attributeList->Reserve(attributes.size());
  for (const SaxAttribute& attribute : attributes) attributeList->AddUnkeyed(attribute.qName, attribute.value);

  char key[16] = "nod";
  // The longest key, "nod2147483647", has 13 characters and fits the 16; the key is cut by length,
  // not by a closing zero.
  char* keyEnd = std::to_chars(key + 3, key + sizeof key, elementCounter_).ptr;
  auto node = MakeNodeObject<clsNode>();
  node->NodeName(std::string(localName));
  node->NodeAttributes(std::move(attributeList));
  node->ChildNodes(MakeNodeObject<clsNodes>());
  node->ParentNode(currentNode_);
  node->NodeKey(std::string(key, static_cast<size_t>(keyEnd - key)));
  pending_.push_back(node);
  firstPending_.push_back(pending_.size());
  // Text buffers are kept per depth and only cleared, so siblings reuse the space of those before
  // them.
  if (texts_.size() < firstPending_.size()) texts_.emplace_back();
  texts_[firstPending_.size() - 1].clear();
  // Plain pointers in document order, valid only while the tree lives; parents holds positions in
  // the same list, -1 for the root. For a holding b and c it reads -1, 0, 0.
  order_.nodes.push_back(node.get());
  order_.parents.push_back(currentElement_);
  currentElement_ = static_cast<int32_t>(order_.nodes.size() - 1);
  currentNode_ = std::move(node);
  // Checked before the increment, which would overflow a signed number.
  if (elementCounter_ == INT32_MAX) throw RuntimeError(errnum::kOverflow);
  ++elementCounter_;
}

void clsXMLParse::characters(std::string_view text) {
  if (firstPending_.empty()) {  // outside a document
    currentNode_->AppendCharacters(text);
    return;
  }
  // Pieces around child elements join up: in an element holding x, a child and y, the text becomes
  // "xy".
  texts_[firstPending_.size() - 1] += text;
}

void clsXMLParse::CloseLevel() {
  if (firstPending_.empty()) return;
  clsNode& node = *currentNode_;
  const size_t first = firstPending_.back();
  if (first < pending_.size()) {
    clsNodes& children = *node.ChildNodes();
    // Reserved in one go, as the arena does not take back the storage a growing list leaves
    // behind.
    children.Reserve(static_cast<size_t>(children.Count()) + (pending_.size() - first));
    // The numbered keys are new to every list and in lower case already.
    for (size_t i = first; i < pending_.size(); ++i) children.AddNewKey(std::move(pending_[i]));
    pending_.resize(first);
  }
  const std::string& text = texts_[firstPending_.size() - 1];
  if (!text.empty()) node.AppendCharacters(text);
  firstPending_.pop_back();
}

void clsXMLParse::endElement(std::string_view, std::string_view, std::string_view) {
  // Must run before currentNode_ moves up, since it fills the node that currentNode_ still points
  // at.
  CloseLevel();
  if (currentElement_ >= 0) currentElement_ = order_.parents[static_cast<size_t>(currentElement_)];
  currentNode_ = currentNode_->ParentNode();
}

void clsXMLParse::endDocument() {
  CloseLevel();
  documentNode_ = currentNode_;
}

namespace {

// Most of a simulator file is plain ASCII: such a text is copied straight across;
// anything else goes through the full 1252 conversion.
std::string Text(QStringView view) {
  std::string out(static_cast<size_t>(view.size()), '\0');
  const char16_t* from = view.utf16();
  for (qsizetype i = 0; i < view.size(); ++i) {
    // The first character beyond ASCII drops the partial copy and converts the whole view anew.
    if (from[i] >= 0x80) return cp1252::FromQString(view.toString());
    out[static_cast<size_t>(i)] = static_cast<char>(from[i]);
  }
  return out;
}

}  // namespace

void ParseXmlTextWithReader(std::string_view text, clsXMLParse& handler, const std::function<void()>& pump) {
  // The tree's objects come from one arena, let go whole with the tree.
  const NodeArena::Scope arena(std::make_shared<NodeArena>());
  // The bytes are not copied, so the text must stay in place until the reader is done.
  QXmlStreamReader reader(QByteArray::fromRawData(text.data(), static_cast<qsizetype>(text.size())));
  QElapsedTimer sincePump;
  sincePump.start();
  std::vector<std::string> texts;  // what the attributes' views show
  std::vector<SaxAttribute> attributes;
  long tokens = 0;
  while (!reader.atEnd()) {
    const QXmlStreamReader::TokenType token = reader.readNext();
    switch (token) {
      case QXmlStreamReader::StartDocument:
        handler.documentLocator();
        handler.startDocument();
        break;
      case QXmlStreamReader::EndDocument:
        handler.endDocument();
        break;
      case QXmlStreamReader::StartElement: {
        for (const auto& declaration : reader.namespaceDeclarations()) {
          handler.startPrefixMapping(Text(declaration.prefix()), Text(declaration.namespaceUri()));
        }
        // The texts are all gathered before any view is taken: a growing vector moves its strings,
        // and views into them would dangle. Names stand at even positions, each value right after
        // its name.
        texts.clear();
        for (const QXmlStreamAttribute& attribute : reader.attributes()) {
          texts.push_back(Text(attribute.qualifiedName()));
          texts.push_back(Text(attribute.value()));
        }
        attributes.clear();
        for (size_t i = 0; i < texts.size(); i += 2) attributes.push_back({texts[i], texts[i + 1]});
        handler.startElement(Text(reader.namespaceUri()), Text(reader.name()),
                             Text(reader.qualifiedName()), attributes);
        break;
      }
      case QXmlStreamReader::EndElement:
        handler.endElement(Text(reader.namespaceUri()), Text(reader.name()),
                           Text(reader.qualifiedName()));
        break;
      case QXmlStreamReader::Characters:
        handler.characters(Text(reader.text()));
        break;
      case QXmlStreamReader::ProcessingInstruction:
        handler.processingInstruction(Text(reader.processingInstructionTarget()),
                                      Text(reader.processingInstructionData()));
        break;
      case QXmlStreamReader::EntityReference:
        handler.skippedEntity(Text(reader.name()));
        break;
      default:
        break;
    }
    // The clock is read only at each 1024th token, and pump runs no more often than every 50 ms.
    if (pump && (++tokens & 1023) == 0 && sincePump.elapsed() >= 50) {
      pump();
      sincePump.restart();
    }
  }
  // A syntax error also makes atEnd true, so the loop simply ends and the error is raised here,
  // with its position.
  if (reader.hasError()) {
    throw RuntimeError(-2147467259, reader.errorString().toStdString() + " (line " +
                                        std::to_string(reader.lineNumber()) + ", column " +
                                        std::to_string(reader.columnNumber()) + ")");
  }
}

void ParseXmlFile(const std::string& internalPath, clsXMLParse& handler,
                  const std::function<void()>& pump) {
  QFile file(paths::ToNativeQ(internalPath));
  if (!file.exists()) throw RuntimeError(errnum::kFileNotFound);
  if (!file.open(QIODevice::ReadOnly)) throw RuntimeError(errnum::kPathFileAccess);
  // Read whole into a block the system backs with large pages: page by page, taking
  // in a scenario's tens of megabytes cost more than scanning them.
  const qint64 size = file.size();
  if (size < 0) throw RuntimeError(errnum::kPathFileAccess);
  const auto bytes = static_cast<size_t>(size);
  // The release needs the same size as the request, so the deleter keeps it; it also runs when
  // reading or parsing throws. The added byte keeps the request above zero for an empty file.
  const std::unique_ptr<char, std::function<void(char*)>> block(
      static_cast<char*>(platform::AllocateLargeBlock(bytes + 1)),
      [bytes](char* start) { platform::FreeLargeBlock(start, bytes + 1); });
  if (file.read(block.get(), size) != size) throw RuntimeError(errnum::kPathFileAccess);
  file.close();
  const std::string_view text(block.get(), bytes);
  {
    // The tree's objects come from one arena, let go whole with the tree.
    const NodeArena::Scope arena(std::make_shared<NodeArena>());
    // Only a false result leads to the general reader; an exception leaves at once. The inner
    // block closes the scope first, so the reader's own arena is not nested in this one.
    if (ScanXmlText(text, handler, pump)) return;
  }
  // Left to the general reader: what the scanner built goes, the reader starts afresh.
  handler = clsXMLParse();
  ParseXmlTextWithReader(text, handler, pump);
}

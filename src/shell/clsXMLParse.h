#pragma once
// The builder of the node tree: a content handler that an event-driven XML reader calls
// while it reads a file. Elements are numbered in the order they start, from 1 for the
// root element, and each gets the key "nod" & number; the tree view uses the same keys.
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "shell/clsNode.h"

// One attribute as the reader reports it: qualified name and resolved value (both
// valid during the event only).
struct SaxAttribute {
  std::string_view qName;
  std::string_view value;
};

// The elements of a parse in document order (element n at n - 1) with the position of
// each one's parent (-1 for the root element): what the tree view needs to lay the tree
// out without walking it again.
struct XmlElementOrder {
  std::vector<clsNode*> nodes;
  std::vector<int32_t> parents;
};

class clsXMLParse {
 public:
  // After a complete parse: the document node, whose single child is the root element.
  const std::shared_ptr<clsNode>& DocumentNode() const { return documentNode_; }
  void DocumentNode(std::shared_ptr<clsNode> node) { documentNode_ = std::move(node); }
  // The elements built so far, handed over (the parser keeps none afterwards). Valid
  // as long as the tree holds its nodes and nothing is added or removed.
  XmlElementOrder TakeElementOrder() { return std::exchange(order_, {}); }

  // ---- content-handler events ---------------------------------------------------------
  void characters(std::string_view text);
  void documentLocator() {}
  void endDocument();
  void endElement(std::string_view namespaceUri, std::string_view localName, std::string_view qName);
  void endPrefixMapping(std::string_view) {}
  void ignorableWhitespace(std::string_view) {}
  void processingInstruction(std::string_view, std::string_view) {}
  void skippedEntity(std::string_view) {}
  void startDocument();
  void startElement(std::string_view namespaceUri, std::string_view localName, std::string_view qName,
                    const std::vector<SaxAttribute>& attributes);
  void startPrefixMapping(std::string_view, std::string_view) {}

 private:
  std::shared_ptr<clsNode> documentNode_;
  int32_t elementCounter_ = 0;
  std::shared_ptr<clsNode> currentNode_;
  // Keeps the document node alive while the parse is below it (parents are held by
  // their children only weakly).
  std::shared_ptr<clsNode> documentHeld_;
  XmlElementOrder order_;
  int32_t currentElement_ = -1;  // position of the open element in order_, -1 for none

  // An element's children and text are put in when it ends, each list and text at its
  // final size: until then its children wait in pending_ (which holds them), from
  // firstPending_ of its level on, and its text in texts_ of its level (the document
  // node is level 0).
  void CloseLevel();
  std::vector<std::shared_ptr<clsNode>> pending_;
  std::vector<size_t> firstPending_;
  std::vector<std::string> texts_;
};

// A new empty node with an empty attribute list and an empty child list.
std::shared_ptr<clsNode> NewEmptyNode();

// Reads the XML file at an internal path and sends its events to `handler`. A missing
// file is error 53; XML that does not parse is error -2147467259 with the reader's
// description, line and column. `pump` (optional) is called now and then during long
// reads so the window can let events run.
//
// The file is read whole; the fast scanner (XmlTreeScanner.h) builds the tree, and what
// it leaves alone is read again by the general reader into a fresh handler.
void ParseXmlFile(const std::string& internalPath, clsXMLParse& handler,
                  const std::function<void()>& pump = {});

// The general reader alone over a document in memory (the encoding as the document
// declares it), with the same events and errors as ParseXmlFile.
void ParseXmlTextWithReader(std::string_view text, clsXMLParse& handler,
                            const std::function<void()>& pump = {});

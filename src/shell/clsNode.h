#pragma once
// The in-memory model behind the XML tree tab: one clsNode per element (and one for the
// document itself), each with its ordered attributes, its character data and its
// ordered children. Nothing in it is ever written back to a file.
//
// Texts are 1252 strings like all simulator text. A node owns its attribute list and its
// child list (shared references: handing a list to another node shares it, it is not
// copied); ParentNode is a back reference that does not own.
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/Cp1252.h"
#include "platform/RuntimeError.h"

class clsNode;
class clsNodeAttribute;
class clsNodeAttributes;
class clsNodes;

// An ordered list with optional unique string keys, positions from 1, as the classic
// keyed collection: a missing position is error 9, a missing key error 5 and a key added
// twice error 457. Keys compare without regard to case.
template <typename T>
class KeyedList {
 public:
  using Item = std::shared_ptr<T>;
  using const_iterator = typename std::vector<Item>::const_iterator;

  void Append(Item item, const std::string& key);
  const Item& ByPosition(long position) const;
  const Item& ByKey(const std::string& key) const;
  long Count() const { return static_cast<long>(items_.size()); }
  void RemoveAt(long position);
  void RemoveKey(const std::string& key);
  const_iterator begin() const { return items_.begin(); }
  const_iterator end() const { return items_.end(); }

 private:
  static std::string Fold(const std::string& key);
  std::vector<Item> items_;
  std::vector<std::string> keys_;                 // folded key per position, "" for none
  std::unordered_map<std::string, Item> byKey_;   // folded key -> entry
};

class clsNodeAttribute {
 public:
  const std::string& AttribValue() const { return value_; }
  void AttribValue(const std::string& value) { value_ = value; }
  const std::string& AttribName() const { return name_; }
  void AttribName(const std::string& name) { name_ = name; }

 private:
  std::string name_;   // the qualified name as written, prefix included
  std::string value_;  // entity and character references resolved
};

// What both node lists offer: an item by position (from 1) or key, the count, removal,
// and enumeration in order (the NewEnum of the list).
template <typename T>
class KeyedCollection {
 public:
  const std::shared_ptr<T>& Item(long position) const { return list_.ByPosition(position); }
  const std::shared_ptr<T>& Item(const std::string& key) const { return list_.ByKey(key); }
  long Count() const { return list_.Count(); }
  void Remove(long position) { list_.RemoveAt(position); }
  void Remove(const std::string& key) { list_.RemoveKey(key); }
  auto begin() const { return list_.begin(); }
  auto end() const { return list_.end(); }

 protected:
  KeyedList<T> list_;
};

class clsNodeAttributes : public KeyedCollection<clsNodeAttribute> {
 public:
  // Appends an attribute; stored under `key` when it is not empty.
  std::shared_ptr<clsNodeAttribute> Add(const std::string& name, const std::string& value,
                                        const std::string& key = "");
};

class clsNodes : public KeyedCollection<clsNode> {
 public:
  // Creates a node from the arguments and appends it under `key` (always given).
  std::shared_ptr<clsNode> Add(const std::string& name, const std::string& characters,
                               std::shared_ptr<clsNodeAttributes> attributes,
                               std::shared_ptr<clsNodes> children,
                               const std::shared_ptr<clsNode>& parent, const std::string& key);
};

class clsNode {
 public:
  const std::shared_ptr<clsNodes>& ChildNodes() const { return children_; }
  void ChildNodes(std::shared_ptr<clsNodes> children) { children_ = std::move(children); }
  std::shared_ptr<clsNode> ParentNode() const { return parent_.lock(); }
  void ParentNode(const std::shared_ptr<clsNode>& parent) { parent_ = parent; }
  const std::shared_ptr<clsNodeAttributes>& NodeAttributes() const { return attributes_; }
  void NodeAttributes(std::shared_ptr<clsNodeAttributes> attributes) {
    attributes_ = std::move(attributes);
  }
  const std::string& NodeCharacters() const { return characters_; }
  void NodeCharacters(const std::string& characters) { characters_ = characters; }
  void AppendCharacters(const std::string& piece) { characters_ += piece; }
  const std::string& NodeName() const { return name_; }
  void NodeName(const std::string& name) { name_ = name; }
  const std::string& NodeKey() const { return key_; }
  void NodeKey(const std::string& key) { key_ = key; }

  // Number of children; 0 when the node has no child list.
  long ChildCount() const { return children_ ? children_->Count() : 0; }
  long AttributeCount() const { return attributes_ ? attributes_->Count() : 0; }

 private:
  std::string name_;
  std::string characters_;
  std::shared_ptr<clsNodeAttributes> attributes_;
  std::shared_ptr<clsNodes> children_;
  std::weak_ptr<clsNode> parent_;
  std::string key_;
};

// ---- KeyedList ------------------------------------------------------------------------

template <typename T>
std::string KeyedList<T>::Fold(const std::string& key) {
  return cp1252::Lower(key);
}

template <typename T>
void KeyedList<T>::Append(Item item, const std::string& key) {
  std::string folded;
  if (!key.empty()) {
    folded = Fold(key);
    if (byKey_.count(folded)) {
      throw RuntimeError(457, "This key is already associated with an element of this collection");
    }
    byKey_.emplace(folded, item);
  }
  items_.push_back(std::move(item));
  keys_.push_back(std::move(folded));
}

template <typename T>
const typename KeyedList<T>::Item& KeyedList<T>::ByPosition(long position) const {
  if (position < 1 || position > Count()) throw RuntimeError(9);
  return items_[static_cast<size_t>(position - 1)];
}

template <typename T>
const typename KeyedList<T>::Item& KeyedList<T>::ByKey(const std::string& key) const {
  auto found = byKey_.find(Fold(key));
  if (key.empty() || found == byKey_.end()) throw RuntimeError(5);
  return found->second;
}

template <typename T>
void KeyedList<T>::RemoveAt(long position) {
  if (position < 1 || position > Count()) throw RuntimeError(9);
  const size_t i = static_cast<size_t>(position - 1);
  if (!keys_[i].empty()) byKey_.erase(keys_[i]);
  items_.erase(items_.begin() + static_cast<long>(i));
  keys_.erase(keys_.begin() + static_cast<long>(i));
}

template <typename T>
void KeyedList<T>::RemoveKey(const std::string& key) {
  const std::string folded = Fold(key);
  if (key.empty() || !byKey_.count(folded)) throw RuntimeError(5);
  for (size_t i = 0; i < keys_.size(); ++i) {
    if (keys_[i] == folded) {
      RemoveAt(static_cast<long>(i) + 1);
      return;
    }
  }
}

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
#include <memory_resource>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/Cp1252.h"
#include "platform/RuntimeError.h"

class clsNode;
class clsNodeAttribute;

// Where the objects of one node tree come from while it is built: one arena per parse,
// filled from front to back and let go whole with the last object of the tree. A
// scenario's tree has hundreds of thousands of nodes, lists and attributes; taking them
// one by one from the general heap, and giving them back one by one, took seconds.
class NodeArena : public std::pmr::memory_resource {
 public:
  NodeArena() = default;
  ~NodeArena() override;
  NodeArena(const NodeArena&) = delete;
  NodeArena& operator=(const NodeArena&) = delete;

  void* Allocate(size_t bytes, size_t alignment);

  // While a scope is open, the node objects made on its thread come from its arena.
  class Scope {
   public:
    explicit Scope(std::shared_ptr<NodeArena> arena);
    ~Scope();
    Scope(const Scope&) = delete;
    Scope& operator=(const Scope&) = delete;

   private:
    std::shared_ptr<NodeArena> arena_;
    const std::shared_ptr<NodeArena>* outer_;
  };
  // The arena of the scope open on this thread, or nullptr.
  static const std::shared_ptr<NodeArena>* Current();
  // Where the lists inside node objects keep their entries: the open arena, or the
  // general heap.
  static std::pmr::memory_resource* CurrentResource();

 private:
  void* do_allocate(size_t bytes, size_t alignment) override { return Allocate(bytes, alignment); }
  void do_deallocate(void*, size_t, size_t) override {}  // given back whole
  bool do_is_equal(const std::pmr::memory_resource& other) const noexcept override {
    return this == &other;
  }

  struct Block {
    void* start;
    size_t size;
  };
  std::vector<Block> blocks_;
  char* next_ = nullptr;
  char* end_ = nullptr;
};

// Hands out arena memory to one shared object; its copy in the object's control block
// keeps the arena alive as long as the object.
template <typename T>
struct NodeArenaAllocator {
  using value_type = T;
  explicit NodeArenaAllocator(std::shared_ptr<NodeArena> a) : arena(std::move(a)) {}
  template <typename U>
  NodeArenaAllocator(const NodeArenaAllocator<U>& other) : arena(other.arena) {}
  T* allocate(size_t n) { return static_cast<T*>(arena->Allocate(n * sizeof(T), alignof(T))); }
  void deallocate(T*, size_t) noexcept {}  // the arena gives its memory back whole
  template <typename U>
  bool operator==(const NodeArenaAllocator<U>& other) const { return arena == other.arena; }
  std::shared_ptr<NodeArena> arena;
};

// A new shared node object, from the thread's open arena if there is one.
template <typename T>
std::shared_ptr<T> MakeNodeObject() {
  if (const std::shared_ptr<NodeArena>* arena = NodeArena::Current()) {
    return std::allocate_shared<T>(NodeArenaAllocator<T>(*arena));
  }
  return std::make_shared<T>();
}
class clsNodeAttributes;
class clsNodes;

// An ordered list with optional unique string keys, positions from 1, as the classic
// keyed collection: a missing position is error 9, a missing key error 5 and a key added
// twice error 457. Keys compare without regard to case.
template <typename T>
class KeyedList {
 public:
  using Item = std::shared_ptr<T>;
  using const_iterator = typename std::pmr::vector<Item>::const_iterator;

  // A list made while a node arena is open keeps its entries there: only node
  // objects of that arena, which keep it alive, may hold such a list.
  KeyedList() : resource_(NodeArena::CurrentResource()) {}
  ~KeyedList();
  KeyedList(const KeyedList&) = delete;
  KeyedList& operator=(const KeyedList&) = delete;

  void Append(Item item, const std::string& key);
  // Appends an item under a folded key that the caller knows no entry holds (the
  // tree builder's numbered keys): the key is not looked up.
  void AppendNewKey(Item item, std::string folded);
  void Reserve(size_t count) {
    if (count > 0) Grow().items.reserve(count);
  }
  const Item& ByPosition(long position) const;
  const Item& ByKey(const std::string& key) const;
  long Count() const { return body_ ? static_cast<long>(body_->items.size()) : 0; }
  void RemoveAt(long position);
  void RemoveKey(const std::string& key);
  const_iterator begin() const { return Items().begin(); }
  const_iterator end() const { return Items().end(); }
  // Lets go of the second hold the key map keeps on each entry of a long list, so that
  // an entry held by nothing else has one owner: only for a list about to go.
  void ForgetKeyMap() { byKey_.reset(); }

 private:
  static std::string Fold(const std::string& key);
  // Lists longer than this find their keys through byKey_; shorter ones (nearly all
  // lists of a tree) look along their keys and need no map.
  static constexpr size_t kMapFrom = 16;
  long FindKey(const std::string& folded) const;  // position from 0, -1 when absent

  // The entries, made with the first of them: most lists of a tree stay empty (the
  // children of a leaf, the attributes of most elements) and then cost a pointer.
  struct Body {
    explicit Body(std::pmr::memory_resource* resource) : items(resource), keys(resource) {}
    std::pmr::vector<Item> items;
    // Folded key per position, "" for none; positions past its end have none (a list
    // without keys, such as an attribute list, keeps no key at all).
    std::pmr::vector<std::string> keys;
  };
  Body& Grow();
  const std::pmr::vector<Item>& Items() const;

  std::pmr::memory_resource* resource_;  // where the body and its entries are kept
  Body* body_ = nullptr;
  // Folded key -> entry, made once the list is long; then it holds every key.
  std::unique_ptr<std::unordered_map<std::string, Item>> byKey_;
};

class clsNodeAttribute {
 public:
  const std::string& AttribValue() const { return value_; }
  void AttribValue(std::string value) { value_ = std::move(value); }
  const std::string& AttribName() const { return name_; }
  void AttribName(std::string name) { name_ = std::move(name); }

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
  // Room for `count` attributes in all (the tree builder knows them before adding).
  void Reserve(size_t count) { list_.Reserve(count); }
  // Appends an attribute without a key.
  void AddUnkeyed(std::string_view name, std::string_view value);
};

class clsNodes : public KeyedCollection<clsNode> {
 public:
  // Creates a node from the arguments and appends it under `key` (always given).
  std::shared_ptr<clsNode> Add(const std::string& name, const std::string& characters,
                               std::shared_ptr<clsNodeAttributes> attributes,
                               std::shared_ptr<clsNodes> children,
                               const std::shared_ptr<clsNode>& parent, const std::string& key);
  // Appends a node made by the caller under its NodeKey, which the caller knows to be
  // new to the list and in lower case (the tree builder's "nod" & number).
  void AddNewKey(std::shared_ptr<clsNode> node);
  // Room for `count` nodes in all.
  void Reserve(size_t count) { list_.Reserve(count); }

 private:
  friend class clsNode;
  void ForgetKeyMap() { list_.ForgetKeyMap(); }
};

class clsNode {
 public:
  clsNode() = default;
  // Frees the nodes below that nothing else holds level by level, not one call deeper
  // per level: a file nested a hundred thousand deep would overrun the stack.
  ~clsNode();
  clsNode(const clsNode&) = delete;
  clsNode& operator=(const clsNode&) = delete;

  const std::shared_ptr<clsNodes>& ChildNodes() const { return children_; }
  void ChildNodes(std::shared_ptr<clsNodes> children) { children_ = std::move(children); }
  std::shared_ptr<clsNode> ParentNode() const { return parent_.lock(); }
  void ParentNode(const std::shared_ptr<clsNode>& parent) { parent_ = parent; }
  const std::shared_ptr<clsNodeAttributes>& NodeAttributes() const { return attributes_; }
  void NodeAttributes(std::shared_ptr<clsNodeAttributes> attributes) {
    attributes_ = std::move(attributes);
  }
  const std::string& NodeCharacters() const { return characters_; }
  void NodeCharacters(std::string characters) { characters_ = std::move(characters); }
  void AppendCharacters(std::string_view piece) { characters_ += piece; }
  const std::string& NodeName() const { return name_; }
  void NodeName(std::string name) { name_ = std::move(name); }
  const std::string& NodeKey() const { return key_; }
  void NodeKey(std::string key) { key_ = std::move(key); }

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
KeyedList<T>::~KeyedList() {
  if (body_) std::pmr::polymorphic_allocator<Body>(resource_).delete_object(body_);
}

template <typename T>
typename KeyedList<T>::Body& KeyedList<T>::Grow() {
  if (!body_) body_ = std::pmr::polymorphic_allocator<Body>(resource_).template new_object<Body>(resource_);
  return *body_;
}

template <typename T>
const std::pmr::vector<typename KeyedList<T>::Item>& KeyedList<T>::Items() const {
  static const std::pmr::vector<Item> kNone;
  return body_ ? body_->items : kNone;
}

template <typename T>
long KeyedList<T>::FindKey(const std::string& folded) const {
  if (byKey_) {
    if (!byKey_->count(folded)) return -1;
  }
  if (!body_) return -1;
  const std::pmr::vector<std::string>& keys = body_->keys;
  for (size_t i = 0; i < keys.size(); ++i) {
    if (keys[i] == folded) return static_cast<long>(i);
  }
  return -1;
}

template <typename T>
void KeyedList<T>::Append(Item item, const std::string& key) {
  std::string folded;
  if (key.empty()) {
    Grow().items.push_back(std::move(item));
    return;
  }
  folded = Fold(key);
  const bool taken = byKey_ ? byKey_->count(folded) != 0 : FindKey(folded) >= 0;
  if (taken) {
    throw RuntimeError(457, "This key is already associated with an element of this collection");
  }
  AppendNewKey(std::move(item), std::move(folded));
}

template <typename T>
void KeyedList<T>::AppendNewKey(Item item, std::string folded) {
  if (byKey_) byKey_->emplace(folded, item);
  Body& body = Grow();
  body.items.push_back(std::move(item));
  body.keys.resize(body.items.size() - 1);
  body.keys.push_back(std::move(folded));
  if (!byKey_ && body.items.size() >= kMapFrom) {
    byKey_ = std::make_unique<std::unordered_map<std::string, Item>>();
    for (size_t i = 0; i < body.keys.size(); ++i) {
      if (!body.keys[i].empty()) byKey_->emplace(body.keys[i], body.items[i]);
    }
  }
}

template <typename T>
const typename KeyedList<T>::Item& KeyedList<T>::ByPosition(long position) const {
  if (position < 1 || position > Count()) throw RuntimeError(errnum::kSubscriptOutOfRange);
  return body_->items[static_cast<size_t>(position - 1)];
}

template <typename T>
const typename KeyedList<T>::Item& KeyedList<T>::ByKey(const std::string& key) const {
  if (key.empty()) throw RuntimeError(errnum::kInvalidProcedureCall);
  const std::string folded = Fold(key);
  if (byKey_) {
    auto found = byKey_->find(folded);
    if (found == byKey_->end()) throw RuntimeError(errnum::kInvalidProcedureCall);
    return found->second;
  }
  const long position = FindKey(folded);
  if (position < 0) throw RuntimeError(errnum::kInvalidProcedureCall);
  return body_->items[static_cast<size_t>(position)];
}

template <typename T>
void KeyedList<T>::RemoveAt(long position) {
  if (position < 1 || position > Count()) throw RuntimeError(errnum::kSubscriptOutOfRange);
  const size_t i = static_cast<size_t>(position - 1);
  std::pmr::vector<std::string>& keys = body_->keys;
  if (i < keys.size()) {
    if (byKey_ && !keys[i].empty()) byKey_->erase(keys[i]);
    keys.erase(keys.begin() + static_cast<long>(i));
  }
  body_->items.erase(body_->items.begin() + static_cast<long>(i));
}

template <typename T>
void KeyedList<T>::RemoveKey(const std::string& key) {
  if (key.empty()) throw RuntimeError(errnum::kInvalidProcedureCall);
  const long position = FindKey(Fold(key));
  if (position < 0) throw RuntimeError(errnum::kInvalidProcedureCall);
  RemoveAt(position + 1);
}

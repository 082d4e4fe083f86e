/*
 * Gives out a node tree's memory from large blocks and builds and takes down the nodes and lists
 * kept there. An open Scope sets a thread-local pointer to its arena; MakeNodeObject and new lists
 * read it and use the general heap when it is null. Scopes on one thread must close in reverse
 * order of opening, since closing one puts back the pointer it found.
 */
#include "shell/clsNode.h"

#include <algorithm>

#include "platform/LargeBlocks.h"

namespace {

// Points at the arena_ member of the innermost open Scope, so it holds no share of the arena
// itself.
thread_local const std::shared_ptr<NodeArena>* currentArena = nullptr;

constexpr size_t kFirstBlock = size_t{2} << 20;  // a large page
constexpr size_t kLargestBlock = size_t{64} << 20;

}  // namespace

NodeArena::~NodeArena() {
  for (const Block& block : blocks_) platform::FreeLargeBlock(block.start, block.size);
}

void* NodeArena::Allocate(size_t bytes, size_t alignment) {
  auto at = reinterpret_cast<uintptr_t>(next_);
  // Rounds up to a multiple of the alignment, which must be a power of two: address 13 with
  // alignment 8 gives 20 & ~7 = 16.
  at = (at + alignment - 1) & ~(uintptr_t{alignment} - 1);
  if (!next_ || at + bytes > reinterpret_cast<uintptr_t>(end_)) {
    // Blocks double from 2 MB to at most 64 MB, unless one request needs more; the unused end of
    // the previous block is given up.
    size_t size = blocks_.empty() ? kFirstBlock : std::min(blocks_.back().size * 2, kLargestBlock);
    size = std::max(size, bytes + alignment);
    void* start = platform::AllocateLargeBlock(size);
    blocks_.push_back({start, size});
    next_ = static_cast<char*>(start);
    end_ = next_ + size;
    at = (reinterpret_cast<uintptr_t>(next_) + alignment - 1) & ~(uintptr_t{alignment} - 1);
  }
  next_ = reinterpret_cast<char*>(at + bytes);
  return reinterpret_cast<void*>(at);
}

NodeArena::Scope::Scope(std::shared_ptr<NodeArena> arena)
    : arena_(std::move(arena)), outer_(currentArena) {
  currentArena = &arena_;
}

NodeArena::Scope::~Scope() { currentArena = outer_; }

const std::shared_ptr<NodeArena>* NodeArena::Current() { return currentArena; }

std::pmr::memory_resource* NodeArena::CurrentResource() {
  return currentArena ? currentArena->get() : std::pmr::new_delete_resource();
}

std::shared_ptr<clsNodeAttribute> clsNodeAttributes::Add(const std::string& name,
                                                         const std::string& value,
                                                         const std::string& key) {
  auto attribute = MakeNodeObject<clsNodeAttribute>();
  attribute->AttribName(name);
  attribute->AttribValue(value);
  list_.Append(attribute, key);
  return attribute;
}

std::shared_ptr<clsNode> clsNodes::Add(const std::string& name, const std::string& characters,
                                       std::shared_ptr<clsNodeAttributes> attributes,
                                       std::shared_ptr<clsNodes> children,
                                       const std::shared_ptr<clsNode>& parent,
                                       const std::string& key) {
  auto node = MakeNodeObject<clsNode>();
  node->NodeName(name);
  node->NodeCharacters(characters);
  node->NodeAttributes(std::move(attributes));
  node->ChildNodes(std::move(children));
  node->ParentNode(parent);
  node->NodeKey(key);
  list_.Append(node, key);
  return node;
}

void clsNodeAttributes::AddUnkeyed(std::string_view name, std::string_view value) {
  auto attribute = MakeNodeObject<clsNodeAttribute>();
  attribute->AttribName(std::string(name));
  attribute->AttribValue(std::string(value));
  list_.Append(std::move(attribute), {});
}

clsNode::~clsNode() {
  if (!children_) return;
  // A list this node alone holds goes with it, and so do its nodes that nothing else
  // holds: their own lists are taken out first and let go here in turn, so each node
  // goes with no list below it.
  std::vector<std::shared_ptr<clsNodes>> lists;
  lists.push_back(std::move(children_));
  while (!lists.empty()) {
    std::shared_ptr<clsNodes> list = std::move(lists.back());
    lists.pop_back();
    if (list.use_count() != 1) continue;  // another node shares it: it stays
    // In a list of 16 or more the key map holds each keyed node a second time; the count of 2
    // would hide nodes that can go, and their children would be freed by recursion.
    list->ForgetKeyMap();
    for (const std::shared_ptr<clsNode>& node : *list) {
      if (node.use_count() == 1 && node->children_) lists.push_back(std::move(node->children_));
    }
  }
}

void clsNodes::AddNewKey(std::shared_ptr<clsNode> node) {
  // The key is copied first, because the node is moved away in the next call.
  std::string key = node->NodeKey();
  list_.AppendNewKey(std::move(node), std::move(key));
}

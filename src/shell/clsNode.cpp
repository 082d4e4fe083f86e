#include "shell/clsNode.h"

std::shared_ptr<clsNodeAttribute> clsNodeAttributes::Add(const std::string& name,
                                                         const std::string& value,
                                                         const std::string& key) {
  auto attribute = std::make_shared<clsNodeAttribute>();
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
  auto node = std::make_shared<clsNode>();
  node->NodeName(name);
  node->NodeCharacters(characters);
  node->NodeAttributes(std::move(attributes));
  node->ChildNodes(std::move(children));
  node->ParentNode(parent);
  node->NodeKey(key);
  list_.Append(node, key);
  return node;
}

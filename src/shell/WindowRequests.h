#pragma once
// The requests one subsystem hands to a window of another (launch::Open, shell/Launchers.h):
// here, below both, so neither includes the other's folder. Each window takes its struct
// as its own `Request`.
#include <string>
#include <variant>

#include "platform/codec/SerzTypes.h"

namespace launch {

// The scenario finder ("Where is it used"): searches every scenario for the item; an open
// finder only takes the item for its own later searches.
struct FindLocoRequest {
  std::string itemName;
};
// The physics window, on one blueprint converted by the opener.
struct PhysicsRequest {
  std::string stockName;      // the grid row's name
  std::string blueprintPath;  // the blueprint the window saves over
  std::string blueprintXml;   // its text as converted
  std::string xmlStem;        // the work file's stem, up to and including its "."
  bool steam = false;         // opened by the steam command
  serz::Kept blueprintKept{}; // what the blueprint's conversion kept of it, for its save
};
// The picture viewer on one file, shown modal: Open returns when it has closed.
struct PictureRequest {
  std::string path;
};
struct Request : std::variant<FindLocoRequest, PhysicsRequest, PictureRequest> {
  using variant::variant;
};

}  // namespace launch

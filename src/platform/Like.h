#pragma once
// The classic Like operator: "*" any run of characters, "?" any one character, "#" any
// one digit, "[abc]" / "[a-z]" one listed character, "[!abc]" one character not listed,
// "[]" nothing at all. With Compare::Text letters match without regard to case (1252).
// A bracket list without its closing "]" or with a reversed range raises error 93
// "Invalid pattern string".
#include <string_view>

#include "platform/VbHelpers.h"

namespace vb {

bool Like(std::string_view text, std::string_view pattern, Compare mode = Compare::Binary);

}  // namespace vb

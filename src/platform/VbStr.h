#pragma once
// Str of a single-precision number, as the classic Str writes it: a blank before a
// value not below zero or a minus sign before a negative one, no zero before the point
// of a value between -1 and 1 (" .5"), at most seven significant digits, and the
// exponent form (" 1.234568E+07", " 1E-05") below 1E-04 and from 1E+07 on.
#include <string>

namespace vb {

std::string Str(float value);

}  // namespace vb

#pragma once
// The rows of the result grid's rolling-stock list of a scenario (mode 6).
#include <atomic>
#include <string>
#include <vector>

namespace work {
using StopFlag = std::atomic<bool>;
}

// Each blueprint reference of a scenario's text as "provider\\product\\blueprint" (".xml"
// read as ".bin"), in the text's order; a reference whose provider cannot be read takes
// the one read before it. Reads no shared value, so a worker may call it; ends early,
// with the rows so far, once `stop` is set.
std::vector<std::string> ScenarioStockRows(const std::string& text, const work::StopFlag* stop = nullptr);

#pragma once

#include <string>

// A deliberately plain weighted-ratio scorer: full matrices, no shortcuts, no pruning.
// The optimised scorer in app/core must give exactly the same integers.
namespace pickora::reference {

int simpleRatio(const std::u16string& a, const std::u16string& b);
int partialRatio(const std::u16string& a, const std::u16string& b);
int weightedRatio(const std::u16string& a, const std::u16string& b);

} // namespace pickora::reference

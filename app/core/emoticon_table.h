#pragma once

#include <string_view>
#include <vector>

namespace pickora {

// One described group of the emoticon table, in display order.
struct EmoticonRow {
    std::u16string_view description;
    std::vector<std::u16string_view> emoticons;
};

// The built-in table: 123 rows, 440 emoticons, in display order.
const std::vector<EmoticonRow>& emoticonTable();

} // namespace pickora

/*
 * Keeps the included rows private to this unit, exposing them only as a non-owning span.
 */
#include "core/emoji_table.h"

namespace pickora {
namespace {
#include "emoji_table_data.inc"
} // namespace

std::span<const EmojiEntry> emojiTable() {
    return kEmojiTable;
}

} // namespace pickora

#pragma once

#include "collections/emoji.h"
#include "components/root/picker_tab.h"

#include <memory>
#include <vector>

namespace pickora {

// The emoji tab: the built-in emoji table ranked against the search, drawn as Twemoji pictures.
class Emoji : public PickerTab {
    Q_OBJECT
public:
    static constexpr int kMaxCellExtent = 40;
    static constexpr qreal kPictureSize = 30;
    static constexpr qreal kNoticePictureSize = 20;

    explicit Emoji(QWidget* parent = nullptr);
    const std::vector<EmojiEntry>& results() const { return *results_; }

private:
    Emoji(QWidget* parent, std::shared_ptr<std::vector<EmojiEntry>> results);
    std::shared_ptr<std::vector<EmojiEntry>> results_; // shared with the cells' drawing
};

} // namespace pickora

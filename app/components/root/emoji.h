#pragma once

#include "collections/emoji_table.h"
#include "components/root/picker_tab.h"

#include <memory>
#include <vector>

namespace pickora {

class TwemojiPrefetcher;

using EmojiResults = RankedTableModel<EmojiEntry>;

// The emoji tab: the built-in emoji table ranked against the search, drawn as Twemoji pictures.
class Emoji : public PickerTab {
    Q_OBJECT
  public:
    static constexpr int kMaxCellExtent = 40;
    static constexpr qreal kPictureSize = 30;
    static constexpr qreal kNoticePictureSize = 20;

    explicit Emoji(QWidget* parent = nullptr);
    ~Emoji() override;
    const std::vector<EmojiEntry>& results() const { return results_->rows(); }

  protected:
    void paintCell(QPainter& painter, const QRectF& cell, int row, bool highlighted) const override;
    void prefetch(int first, int last, int firstVisible, int lastVisible) const override;
    std::function<QWidget*(QWidget* parent)> noticeFor(int row) const override;

  private:
    Emoji(EmojiResults* results, QWidget* parent);
    EmojiResults* results_;
    // Decodes the pictures near the view ahead of their first paint.
    std::unique_ptr<TwemojiPrefetcher> prefetcher_;
};

} // namespace pickora

#pragma once

#include "collections/emoji_table.h"
#include "components/root/picker_tab.h"

#include <memory>
#include <string>
#include <unordered_map>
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
    // The entry as the grid shows and a pick copies it: with the chosen skin tone when it takes
    // one and the picture set draws it so.
    QString shownEmoji(const EmojiEntry& entry) const;

  protected:
    void paintCell(QPainter& painter, const QRectF& cell, int row, bool highlighted) const override;
    void prefetch(int first, int last, int firstVisible, int lastVisible) const override;
    std::function<QWidget*(QWidget* parent)> noticeFor(int row) const override;
    void paintRecentCell(QPainter& painter, const QRectF& cell, int row, bool highlighted) const override;
    std::function<QWidget*(QWidget* parent)> noticeForRecent(int row) const override;

  private:
    void paintEntry(QPainter& painter, const QRectF& cell, const EmojiEntry& entry) const;
    std::function<QWidget*(QWidget* parent)> noticeForEntry(const EmojiEntry& entry) const;
    struct Shown {
        QString text;
        std::string key;
    };
    Emoji(EmojiResults* results, EmojiResults* recent, QWidget* parent);
    const Shown& shown(const EmojiEntry& entry) const;

    EmojiResults* results_;
    EmojiResults* recent_;
    // Toned texts and their picture keys, by entry, for the tone they were made for.
    mutable std::unordered_map<const char16_t*, Shown> toned_;
    mutable int tonedFor_ = -1;
    // Decodes the pictures near the view ahead of their first paint.
    std::unique_ptr<TwemojiPrefetcher> prefetcher_;
};

} // namespace pickora

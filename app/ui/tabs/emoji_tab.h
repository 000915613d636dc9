#pragma once

#include "core/emoji_table.h"
#include "ui/tabs/picker_tab.h"

#include <QElapsedTimer>

#include <chrono>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace pickora {

class LocalNames;
class TwemojiPrefetcher;

using EmojiResults = RankedTableModel<EmojiEntry>;

// The emoji tab: the built-in emoji table ranked against the search, drawn as Twemoji pictures.
class EmojiTab : public PickerTab {
    Q_OBJECT
  public:
    static constexpr int kMaxCellExtent = 40;
    static constexpr qreal kPictureSize = 30;
    static constexpr qreal kNoticePictureSize = 20;

    explicit EmojiTab(QWidget* parent = nullptr);
    ~EmojiTab() override;
    const std::vector<EmojiEntry>& results() const { return results_->rows(); }
    // The entry as the grid shows and a pick copies it: with the chosen skin tone when it takes
    // one and the picture set draws it so.
    QString shownEmoji(const EmojiEntry& entry) const;
    // How long one paint of the grid may spend decoding pictures itself. Past it, the cells whose
    // pictures are not decoded yet are left to the prefetcher's workers and the grid paints again
    // shortly, so that a frame stays short however slow decoding is. The grid's first paint has no
    // budget: the window first shows whole.
    static constexpr std::chrono::milliseconds kDecodeBudget{8};
    void setDecodeBudget(std::chrono::milliseconds budget) { decodeBudget_ = budget; }
    // How many cells the last paint of the grid left empty for the workers.
    int cellsLeftToWorkers() const { return cellsLeft_; }

  protected:
    void paintCell(QPainter& painter, const QRectF& cell, int row, bool highlighted) const override;
    void prefetch(int first, int last, int firstVisible, int lastVisible) const override;
    std::function<QWidget*(QWidget* parent)> noticeFor(int row) const override;
    void paintRecentCell(QPainter& painter, const QRectF& cell, int row, bool highlighted) const override;
    std::function<QWidget*(QWidget* parent)> noticeForRecent(int row) const override;
    QString tooltip(int row, const QString& text) const override;
    QString recentTooltip(int row, const QString& text) const override;

  private:
    QString tooltipOf(const EmojiEntry& entry, const QString& description) const;
    void paintEntry(QPainter& painter, const QRectF& cell, const EmojiEntry& entry) const;
    bool leftToWorkers(const QPainter& painter, const std::string& key) const;
    std::function<QWidget*(QWidget* parent)> noticeForEntry(const EmojiEntry& entry) const;
    struct Shown {
        QString text;
        std::string key;
    };
    EmojiTab(EmojiResults* results, EmojiResults* recent, QWidget* parent);
    const Shown& shown(const EmojiEntry& entry) const;

    EmojiResults* results_;
    EmojiResults* recent_;
    // Toned texts and their picture keys, by entry, for the tone they were made for.
    mutable std::unordered_map<const char16_t*, Shown> toned_;
    mutable int tonedFor_ = -1;
    const LocalNames* rankedWith_ = nullptr; // the search language's names the results used
    // Decodes the pictures near the view ahead of their first paint.
    std::unique_ptr<TwemojiPrefetcher> prefetcher_;
    std::chrono::milliseconds decodeBudget_ = kDecodeBudget;
    mutable QElapsedTimer paintStarted_; // of the grid's paint under way
    mutable bool budgeted_ = false;      // whether that paint keeps to the budget
    mutable bool paintedOnce_ = false;
    mutable bool repaintAsked_ = false;
    mutable int cellsLeft_ = 0;
};

} // namespace pickora

#pragma once

#include "ui/tabs/gif_results.h"
#include "ui/tabs/gif_search.h"
#include "ui/tabs/result_grid.h"
#include "ui/theme.h"

#include <QElapsedTimer>
#include <QTimer>
#include <QWidget>
#include <qcoro/qcorotask.h>

class QLabel;
class QLineEdit;
class QPushButton;

namespace pickora {

class DebouncedText;
class GifTiles;
class ImageCache;
class Waypoint;

// The GIF tab: a search field whose text settles after half a second, a grid of playing GIFs
// from Tenor then Giphy (the featured ones for an empty or fruitless search) that grows page
// by page as the spinner at its end comes into view, and a credit line. A pick copies the GIF
// file as image data and an HTML image, shows a notice and hides the window unless a Control
// key is held.
class GifTab : public QWidget, protected CellPainter {
    Q_OBJECT
  public:
    static constexpr int kMaxTileExtent = 200;
    static constexpr int kTileMargin = 8;
    static constexpr qreal kTileRadius = 10;
    static constexpr int kCreditHeight = 20;
    static constexpr int kSpinnerSize = 50;
    static constexpr int kNoticePictureWidth = 35;

    explicit GifTab(QWidget* parent = nullptr);
    GifTab(GifSources sources, QWidget* parent = nullptr);
    ~GifTab() override;

    QLineEdit* searchField() const { return search_; }
    ResultGrid* grid() const { return grid_; }
    GifResults* results() const { return results_; }
    GifSearch* searchQueries() const { return queries_; }
    DebouncedText* searchText() const { return text_; }
    GifTiles* tiles() const { return tiles_; }
    Waypoint* waypoint() const { return waypoint_; }
    // The line shown instead of results when neither service has a key; null otherwise.
    QLabel* keyNotice() const { return keyNotice_; }
    // The quiet line of a service that could not be had, shown while it is so (saying whether it
    // could not be reached, refused the key or failed), and its retry.
    QWidget* failureLine(GifService service) const { return failure(service).line; }
    QString failureText(GifService service) const;
    // The line of a search that found nothing, over the featured list that shows instead.
    QLabel* nothingFoundLine() const { return nothingFound_; }
    QPushButton* retryButton(GifService service) const { return failure(service).retry; }
    // Whether something on screen moves now (placeholders, the spinner, a fade), so the tab
    // repaints on a timer.
    bool animating() const { return ticker_.isActive(); }

    // The pick of a tile: nothing until its GIF is cached; then the clipboard, the notice and,
    // without a Control key held, the window hides.
    QCoro::Task<> copyGif(int row);

  protected:
    void paintCell(QPainter& painter, const QRectF& cell, int row, bool highlighted) const override;
    bool isPickable(int row) const override;
    QColor highlightColor(const Theme& theme) const override;
    qreal highlightRadius() const override { return kTileRadius; }

    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

  private:
    struct FailureLine {
        QWidget* line = nullptr;
        QLabel* label = nullptr;
        QPushButton* retry = nullptr;
        QString name;
    };
    const FailureLine& failure(GifService service) const {
        return service == GifService::tenor ? tenorFailure_ : giphyFailure_;
    }
    FailureLine makeFailureLine(GifService service, const QString& name);
    void showSearchState();
    void followView();
    void updateTicker();
    QWidget* creditLine();
    void paintPlaceholder(QPainter& painter, const QRectF& cell) const;
    void paintSpinner(QPainter& painter, const QRectF& cell) const;
    void paintTile(QPainter& painter, const QRectF& cell, const QString& address) const;

    GifSources sources_;
    Theme theme_;
    QLineEdit* search_;
    ResultGrid* grid_;
    GifResults* results_;
    GifTiles* tiles_;
    Waypoint* waypoint_;
    DebouncedText* text_;
    QLabel* keyNotice_ = nullptr;
    FailureLine tenorFailure_, giphyFailure_;
    QLabel* nothingFound_ = nullptr;
    GifSearch* queries_;
    bool shownOnce_ = false;
    QTimer ticker_;
    QElapsedTimer clock_;
};

} // namespace pickora

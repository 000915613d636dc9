#pragma once

#include "gif/query_client.h"
#include "ui/tabs/result_grid.h"
#include "ui/theme.h"

#include <QAbstractListModel>
#include <QElapsedTimer>
#include <QPointer>
#include <QStringList>
#include <QTimer>
#include <QWidget>
#include <qcoro/qcorotask.h>

class QLabel;
class QLineEdit;

namespace pickora {

class DebouncedState;
class GifTiles;
class GiphyClient;
class ImageCache;
class TenorClient;
class Waypoint;

// Where the GIF tab gets its results: the two services' clients, and whether either has a key
// (without one no request can succeed, and the tab says so instead of waiting).
struct GifSources {
    const TenorClient* tenor = nullptr;
    const GiphyClient* giphy = nullptr;
    bool keyed = false;
    ImageCache* images = nullptr;

    // The process's clients with the keys of the build or the environment.
    static GifSources fromEnvironment();
};

// What the GIF grid holds: four loading placeholders, or the tiles of a list of addresses (the
// Tenor ones first) followed by the spinner that loads the next pages.
class GifResults : public QAbstractListModel {
    Q_OBJECT
  public:
    static constexpr int kPlaceholders = 4;
    enum Role { AddressRole = Qt::UserRole + 1 };

    using QAbstractListModel::QAbstractListModel;

    bool loading() const { return loading_; }
    void showPlaceholders();
    // Shows the lists of a kind (search or featured). Within the same kind, results added after
    // each service's part extend the grid in place; anything else starts it afresh.
    void showTiles(const QStringList& tenor, const QStringList& giphy, bool search);

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;

    bool isTile(int row) const { return !loading_ && row >= 0 && row < int(addresses().size()); }
    bool isSentinel(int row) const { return !loading_ && row == int(addresses().size()); }
    QString address(int row) const { return isTile(row) ? addresses()[row] : QString(); }
    QStringList addresses() const { return tenor_ + giphy_; }
    int tenorCount() const { return int(tenor_.size()); }
    // Whether the tiles are a search's results (else the featured ones).
    bool search() const { return search_; }

  private:
    bool loading_ = true;
    bool search_ = false;
    QStringList tenor_, giphy_;
};

// The GIF tab: a search field whose text settles after half a second, a grid of playing GIFs
// from Tenor then Giphy (the featured ones for an empty or fruitless search) that grows page
// by page as the spinner at its end comes into view, and a credit line. A pick copies the GIF
// file as image data and an HTML image, shows a notice and hides the window unless a Control
// key is held.
class Gif : public QWidget, protected CellPainter {
    Q_OBJECT
  public:
    static constexpr int kMaxTileExtent = 200;
    static constexpr int kTileMargin = 8;
    static constexpr qreal kTileRadius = 10;
    static constexpr int kCreditHeight = 20;
    static constexpr int kSpinnerSize = 50;
    static constexpr int kNoticePictureWidth = 35;

    explicit Gif(QWidget* parent = nullptr);
    Gif(GifSources sources, QWidget* parent = nullptr);
    ~Gif() override;

    QLineEdit* searchField() const { return search_; }
    ResultGrid* grid() const { return grid_; }
    GifResults* results() const { return results_; }
    DebouncedState* searchText() const { return text_; }
    GifTiles* tiles() const { return tiles_; }
    Waypoint* waypoint() const { return waypoint_; }
    // The line shown instead of results when neither service has a key; null otherwise.
    QLabel* keyNotice() const { return keyNotice_; }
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
    void build();
    void scheduleBuild();
    void loadNextPages();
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
    DebouncedState* text_;
    QLabel* keyNotice_ = nullptr;
    QPointer<QueryClient> client_;
    TenorQuery* tenorSearch_ = nullptr;
    TenorQuery* tenorGet_ = nullptr;
    GiphyQuery* giphySearch_ = nullptr;
    GiphyQuery* giphyGet_ = nullptr;
    QString builtText_;
    bool buildPending_ = false;
    bool shownOnce_ = false;
    QTimer ticker_;
    QElapsedTimer clock_;
};

} // namespace pickora

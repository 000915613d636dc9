#pragma once

#include <QAbstractListModel>
#include <QStringList>

namespace pickora {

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
    // Shows no cell at all: nothing is coming (both services failed).
    void showNothing();
    // Shows the lists of a kind (search or featured). Within the same kind, results added after
    // each service's part extend the grid in place; anything else starts it afresh.
    void showTiles(const QStringList& tenor, const QStringList& giphy, bool search);

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;

    bool isTile(int row) const { return !loading_ && row >= 0 && row < int(addresses().size()); }
    bool isSentinel(int row) const { return !loading_ && !nothing_ && row == int(addresses().size()); }
    QString address(int row) const { return isTile(row) ? addresses()[row] : QString(); }
    QStringList addresses() const { return tenor_ + giphy_; }
    int tenorCount() const { return int(tenor_.size()); }
    // Whether the tiles are a search's results (else the featured ones).
    bool search() const { return search_; }

  private:
    bool loading_ = true;
    bool nothing_ = false;
    bool search_ = false;
    QStringList tenor_, giphy_;
};

} // namespace pickora

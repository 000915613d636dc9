/*
 * Keeps the GIF grid in one of three states, placeholders, nothing or tiles, and tells the view of
 * each change. Changes of state reset the model, while pages appended to the same kind of list are
 * inserted as rows, so the cells already there stay. Two flags and two address lists hold the
 * state, and row counts and data are worked out from them on demand.
 */
#include "ui/tabs/gif_results.h"

namespace pickora {

void GifResults::showPlaceholders() {
    // Loading is also the initial state, so a first call changes nothing and sends no reset.
    if (loading_) return;
    beginResetModel();
    loading_ = true;
    nothing_ = false;
    tenor_.clear();
    giphy_.clear();
    endResetModel();
}

void GifResults::showNothing() {
    if (nothing_) return;
    beginResetModel();
    loading_ = false;
    nothing_ = true;
    tenor_.clear();
    giphy_.clear();
    endResetModel();
}

void GifResults::showTiles(const QStringList& tenor, const QStringList& giphy, bool search) {
    if (!loading_ && !nothing_ && search == search_ && tenor == tenor_ && giphy == giphy_) return;
    // Extending needs both old lists to be unchanged prefixes of the new ones: a, b to a, b, c
    // extends, but a, b to b, c resets.
    const bool extends = !loading_ && !nothing_ && search == search_ && tenor.size() >= tenor_.size() &&
                         giphy.size() >= giphy_.size() && tenor.mid(0, tenor_.size()) == tenor_ &&
                         giphy.mid(0, giphy_.size()) == giphy_;
    if (!extends) {
        beginResetModel();
        loading_ = false;
        nothing_ = false;
        search_ = search;
        tenor_ = tenor;
        giphy_ = giphy;
        endResetModel();
        return;
    }
    // A new page of one service: its rows go in at the end of that service's part.
    if (tenor.size() > tenor_.size()) {
        const int first = int(tenor_.size());
        beginInsertRows({}, first, int(tenor.size()) - 1);
        tenor_ = tenor;
        endInsertRows();
    }
    if (giphy.size() > giphy_.size()) {
        const int first = int(tenor_.size() + giphy_.size());
        beginInsertRows({}, first, first + int(giphy.size() - giphy_.size()) - 1);
        giphy_ = giphy;
        endInsertRows();
    }
}

int GifResults::rowCount(const QModelIndex& parent) const {
    if (parent.isValid()) return 0;
    if (nothing_) return 0;
    // Two empty lists outside the nothing state still give one row, the spinner.
    return loading_ ? kPlaceholders : int(tenor_.size() + giphy_.size()) + 1; // + the spinner
}

QVariant GifResults::data(const QModelIndex& index, int role) const {
    if (role == Qt::AccessibleTextRole && index.isValid()) {
        // The services give no title the grid keeps: a tile is told by its place.
        if (isTile(index.row())) return tr("GIF %1 of %2").arg(index.row() + 1).arg(addresses().size());
        if (loading_) return tr("Loading GIFs");
        if (isSentinel(index.row())) return tr("Loading more GIFs");
    }
    // Placeholders and the spinner have no address and answer with an invalid variant.
    if (!index.isValid() || !isTile(index.row())) return {};
    if (role == AddressRole || role == Qt::DisplayRole) return address(index.row());
    return {};
}

} // namespace pickora

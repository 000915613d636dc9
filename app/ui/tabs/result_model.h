#pragma once

#include <QAbstractListModel>
#include <QString>

#include <functional>
#include <string_view>
#include <vector>

namespace pickora {

// The results a picker tab shows for its search text. Every row answers the tooltip
// (Qt::ToolTipRole), what a screen reader says of it (Qt::AccessibleTextRole) and the text a pick
// copies (CopyTextRole); each tab's cell painter reads the rest from its own model.
class ResultModel : public QAbstractListModel {
    Q_OBJECT
  public:
    // CopyTextRole: what a pick copies; RecentKeyRole: what the recent picks keep of it (the
    // table's own text, without the skin tone it may be shown in).
    enum Role { CopyTextRole = Qt::UserRole + 1, RecentKeyRole };

    using QAbstractListModel::QAbstractListModel;

    // Shows the results for a search text. The results follow the text and only its changes:
    // asking again for the text already shown keeps them (and the grid's place in them).
    virtual void setQuery(const QString& query) = 0;
    // Takes the rows afresh for the text already shown: for rows that do not come from the text
    // alone (the recent picks).
    virtual void refresh() {}
};

// A built-in table ranked against the search text: the emoji and the emoticon tabs. `Entry` has
// a description (the tooltip) and the member `copied` names the text a pick copies.
template <typename Entry> class RankedTableModel final : public ResultModel {
  public:
    using Rank = std::function<std::vector<Entry>(std::u16string_view query)>;

    RankedTableModel(Rank rank, std::u16string_view Entry::*copied, QObject* parent = nullptr)
        : ResultModel(parent), rank_(std::move(rank)), copied_(copied) {}

    void setQuery(const QString& query) override {
        if (ranked_ && query == query_) return;
        beginResetModel();
        query_ = query;
        rows_ = rank_ ? rank_(query.toStdU16String()) : std::vector<Entry>();
        ranked_ = true;
        endResetModel();
    }

    void refresh() override {
        beginResetModel();
        rows_ = rank_ ? rank_(query_.toStdU16String()) : std::vector<Entry>();
        ranked_ = true;
        endResetModel();
    }

    int rowCount(const QModelIndex& parent = {}) const override {
        return parent.isValid() ? 0 : int(rows_.size());
    }

    QVariant data(const QModelIndex& index, int role) const override {
        if (!index.isValid() || index.row() < 0 || index.row() >= rowCount()) return {};
        const Entry& e = rows_[size_t(index.row())];
        switch (role) {
        case Qt::DisplayRole:
        case CopyTextRole:
            return copiedText(e);
        case RecentKeyRole:
            return text(e.*copied_);
        case Qt::ToolTipRole:
            return toolTip_ ? toolTip_(e) : text(e.description);
        case Qt::AccessibleTextRole: // what a screen reader says of the cell: the name, then the pick
            return (toolTip_ ? toolTip_(e) : text(e.description)) + QLatin1Char(' ') + copiedText(e);
        default:
            return {};
        }
    }

    const std::vector<Entry>& rows() const { return rows_; }
    // What a pick of the entry copies: its own text unless the tab shows it otherwise.
    QString copiedText(const Entry& e) const { return shownAs_ ? shownAs_(e) : text(e.*copied_); }
    void setShownAs(std::function<QString(const Entry&)> shownAs) { shownAs_ = std::move(shownAs); }
    // What the tooltip says of an entry, when not its description.
    void setToolTip(std::function<QString(const Entry&)> toolTip) { toolTip_ = std::move(toolTip); }
    // Replaces where the rows come from; the rows follow at the next query or refresh.
    void setRank(Rank rank) { rank_ = std::move(rank); }
    const Entry& entry(int row) const { return rows_[size_t(row)]; }

    static QString text(std::u16string_view s) { return QString::fromUtf16(s.data(), qsizetype(s.size())); }

  private:
    Rank rank_;
    std::u16string_view Entry::*copied_;
    std::function<QString(const Entry&)> shownAs_;
    std::function<QString(const Entry&)> toolTip_;
    QString query_;
    bool ranked_ = false;
    std::vector<Entry> rows_;
};

} // namespace pickora

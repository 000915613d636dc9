#pragma once

#include <QAbstractListModel>
#include <QString>

#include <string_view>
#include <vector>

namespace pickora {

// The results a picker tab shows for its search text. Every row answers the tooltip
// (Qt::ToolTipRole) and the text a pick copies (CopyTextRole); each tab's cell painter reads the
// rest from its own model.
class ResultModel : public QAbstractListModel {
    Q_OBJECT
  public:
    enum Role { CopyTextRole = Qt::UserRole + 1 };

    using QAbstractListModel::QAbstractListModel;

    // Shows the results for a search text. The results follow the text and only its changes:
    // asking again for the text already shown keeps them (and the grid's place in them).
    virtual void setQuery(const QString& query) = 0;
};

// A built-in table ranked against the search text: the emoji and the emoticon tabs. `Entry` has
// a description (the tooltip) and the member `copied` names the text a pick copies.
template <typename Entry> class RankedTableModel final : public ResultModel {
  public:
    using Rank = std::vector<Entry> (*)(std::u16string_view query);

    RankedTableModel(Rank rank, std::u16string_view Entry::*copied, QObject* parent = nullptr)
        : ResultModel(parent), rank_(rank), copied_(copied) {}

    void setQuery(const QString& query) override {
        if (ranked_ && query == query_) return;
        beginResetModel();
        query_ = query;
        rows_ = rank_(query.toStdU16String());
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
            return text(e.*copied_);
        case Qt::ToolTipRole:
            return text(e.description);
        default:
            return {};
        }
    }

    const std::vector<Entry>& rows() const { return rows_; }
    const Entry& entry(int row) const { return rows_[size_t(row)]; }

    static QString text(std::u16string_view s) { return QString::fromUtf16(s.data(), qsizetype(s.size())); }

  private:
    Rank rank_;
    std::u16string_view Entry::*copied_;
    QString query_;
    bool ranked_ = false;
    std::vector<Entry> rows_;
};

} // namespace pickora

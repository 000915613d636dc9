#pragma once

#include "ui/components/icons.h"

#include <QAbstractButton>
#include <optional>

class QHBoxLayout;
class QLabel;

namespace pickora {

class Twemoji;

// One compact row of a settings list: an optional icon, a title, and at its end a widget or a grey
// text; rounded at radius 5 and filled like content on a secondary surface. A click (or Space or
// Enter while it has the focus) runs it.
class SettingsRow : public QAbstractButton {
    Q_OBJECT
  public:
    static constexpr int kSpacing = 5;
    static constexpr int kRadius = 5;
    static constexpr int kPictureSize = 18;

    SettingsRow(std::optional<Icon> icon, const QString& title, QWidget* parent = nullptr);

    // Puts a widget at the end of the row.
    void setTrailing(QWidget* widget);
    // Shows a grey text at the end of the row.
    void setTrailingText(const QString& text);
    // Shows an emoji before the trailing text, drawn as our own picture: a system may lack any
    // font that has it.
    void setTrailingPicture(const QString& emoji);
    QString trailingPicture() const;
    QString trailingText() const;
    // Shows a second, small grey line under the title.
    void setNote(const QString& text);
    QString note() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

  protected:
    void keyPressEvent(QKeyEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

  private:
    std::optional<Icon> icon_;
    QHBoxLayout* layout_;
    QLabel* trailingText_ = nullptr;
    Twemoji* trailingPicture_ = nullptr;
    QLabel* note_ = nullptr;
};

} // namespace pickora

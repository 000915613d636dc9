#pragma once

#include <QFont>
#include <QPixmap>
#include <QString>
#include <QWidget>

#include <string>

class QPainter;

namespace pickora {

// Where the picture set lives: set once at start from the engine's asset folder.
void setTwemojiDirectory(const QString& directory);

// Draws emoji as Twemoji pictures: the picture named after the text's last emoji, scaled into
// the box, or the whole text in the colour-emoji typeface when there is no picture.
class TwemojiPainter {
  public:
    // The decoded picture for a key at a device size, or a null pixmap when there is none.
    // Decoded once per key and size for the whole program.
    static QPixmap picture(const std::string& key, QSize deviceSize);
    static void paint(QPainter& painter, const QRectF& box, const QString& text, const std::string& key);
    // Draws what has no picture: the colour-emoji typeface at 24 pixels.
    static QFont fallbackFont();
};

// An emoji drawn at a given logical size; the picture key is computed once per text.
class Twemoji : public QWidget {
  public:
    Twemoji(const QString& text, QSizeF size, QWidget* parent = nullptr);
    void setText(const QString& text);
    const std::string& key() const { return key_; }
    QSize sizeHint() const override { return size(); }

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    void fitSize();

    QString text_;
    std::string key_;
    QSizeF size_;
};

} // namespace pickora

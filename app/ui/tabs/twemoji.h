#pragma once

#include <QFont>
#include <QPixmap>
#include <QString>
#include <QWidget>

#include <memory>
#include <string>
#include <vector>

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
    // Whether picture() would answer at once (also for a key known to have no picture).
    static bool isDecoded(const std::string& key, QSize deviceSize);
    static void paint(QPainter& painter, const QRectF& box, const QString& text, const std::string& key);
    // Drops every decoded picture, so that the next paints start from the files again.
    static void forgetPictures();
    // Draws what has no picture: the colour-emoji typeface at 24 pixels.
    static QFont fallbackFont();
};

namespace detail {
struct PrefetchState;
}

// Decodes pictures on worker threads before their first paint, and hands the images to the
// picture cache on the UI thread (pixmaps are made there only). Painting never waits for it: a
// picture not handed over yet is decoded by picture() as before. Workers share only the decode
// state, never this object, so a prefetcher may be destroyed while they run; what they finish
// afterwards is dropped.
class TwemojiPrefetcher {
  public:
    TwemojiPrefetcher();
    ~TwemojiPrefetcher();
    TwemojiPrefetcher(const TwemojiPrefetcher&) = delete;
    TwemojiPrefetcher& operator=(const TwemojiPrefetcher&) = delete;

    // The pictures wanted next, most urgent first; replaces the earlier wishes not yet started.
    // Pictures already decoded or under way are skipped.
    void want(const std::vector<std::string>& keys, QSize deviceSize);
    // Moves the pictures decoded so far into the picture cache.
    void collect();
    // Whether every wish has been decoded (collected or not).
    bool idle() const;

  private:
    std::shared_ptr<detail::PrefetchState> state_;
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

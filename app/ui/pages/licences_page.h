#pragma once

#include <QString>
#include <QWidget>

class QPlainTextEdit;

namespace pickora {

// The third-party notices the product ships beside the program, read-only in a view that the
// keyboard scrolls; Escape or the back button returns. A file that is missing or cannot be shown
// leaves one line saying so.
class LicencesPage : public QWidget {
    Q_OBJECT
  public:
    // Shows the notices installed beside the program.
    explicit LicencesPage(QWidget* parent = nullptr);
    LicencesPage(const QString& path, QWidget* parent);

    // Where the notices are installed: beside the program, on every system.
    static QString installedNoticesPath();
    // Larger than any notices we ship by far; a file past it is not ours to show.
    static constexpr qint64 kMaxBytes = 1 << 20;

    QPlainTextEdit* view() const { return view_; }
    // Whether the view holds the notices (not the line that says why they are not there).
    bool showsNotices() const { return showsNotices_; }

  protected:
    void keyPressEvent(QKeyEvent* event) override;

  private:
    void load(const QString& path);

    QPlainTextEdit* view_;
    bool showsNotices_ = false;
};

} // namespace pickora

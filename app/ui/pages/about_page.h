#pragma once

#include "platform_services/platform_services.h"

#include <QUrl>
#include <QWidget>
#include <qcoro/qcorotask.h>

class QAbstractButton;
class QGridLayout;
class QLabel;

namespace pickora {

// The people and places the about page names; each comes from the build. An empty address leaves
// its row or badge out.
struct AboutLinks {
    QString founderName;
    QUrl founderProfile;
    QUrl repository;
    QUrl issueTracker;
    QUrl tipBadgeImage, tipPage;
    QUrl membershipBadgeImage, membershipPage;

    // The build's settings.
    static AboutLinks fromBuild();
};

// The version and build number as the page shows them: "Unknown" until known; the build number's
// dots become blanks.
struct AboutVersion {
    QString version = QStringLiteral("Unknown");
    QString buildNumber = QStringLiteral("Unknown");

    QString versionText() const { return QStringLiteral("v") + version; }
    QString buildNumberText() const {
        return QString(buildNumber).replace(QLatin1Char('.'), QLatin1Char(' '));
    }
};

// What the program is: the logo, its version and build number, the project's links, and the way
// to the licences of the parts of others it holds.
class AboutPage : public QWidget {
    Q_OBJECT
  public:
    explicit AboutPage(QWidget* parent = nullptr);
    explicit AboutPage(AboutLinks links, QWidget* parent = nullptr);

    // The value shown in the row of that caption; empty for a row that is not there.
    QString rowValue(const QString& caption) const;
    QWidget* rowValueWidget(const QString& caption) const;
    QList<QWidget*> badges() const { return badges_; }
    // Opens the page of the third-party notices.
    QAbstractButton* licencesRow() const { return licencesRow_; }

    // The program's information, asked once per process; forgets it (tests start afresh).
    static void forgetPackageInfo();

  signals:
    // The program's information is on display.
    void versionShown();

  protected:
    void resizeEvent(QResizeEvent* event) override;

  private:
    QCoro::Task<> loadVersion();
    void showVersion(const AboutVersion& version);
    void addRow(const QString& caption, QWidget* value);
    void placeBadges();

    QGridLayout* table_;
    QLabel* version_;
    QLabel* buildNumber_;
    QAbstractButton* licencesRow_;
    QWidget* badgeArea_;
    QList<QWidget*> badges_;
};

} // namespace pickora

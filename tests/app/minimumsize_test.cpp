/*
 * Opens the main window at its minimum size and checks what it shows. The status bar panels must
 * keep apart, and a long detail text must be shortened in the middle. Every visible button with a
 * caption must be at least its size hint, under two skins and a 14-point font, with each tool
 * opened in turn. Long paths in lvDCDrive must be shortened in the middle, with the whole path as
 * their tool tip. openAtMinimumSize and placeIn are shared by the tests.
 */
#include <QAbstractButton>
#include <QApplication>
#include <QHeaderView>
#include <QTest>
#include <QToolButton>
#include <QTreeView>

#include <string>

#include "cleaner/drivecleaner.h"
#include "common/registry/registry.h"
#include "config/checksettings.h"
#include "mainwindowsetup.h"
#include "ui/kit/busyindicator.h"
#include "ui/kit/elidedlabel.h"
#include "ui/kit/mainstatusbar.h"

using namespace tw;
using tw::test::MainWindowSetup;

namespace {

// The window at its minimum size, laid out.
TfrmMain& openAtMinimumSize(MainWindowSetup& setup)
{
    TfrmMain& window = setup.open();
    // The window is shrunk to its minimum and given time to lay out its lists before any checks.
    window.resize(window.minimumSize());
    MainWindowSetup::settle();
    return window;
}

QRect placeIn(QWidget* widget, QWidget* ancestor)
{
    // Gives the widget's rectangle in the ancestor's coordinates, so panels can be compared within
    // the bar.
    return QRect(widget->mapTo(ancestor, QPoint(0, 0)), widget->size());
}

} // namespace

// What the window shows at its smallest.
class MinimumSizeTest : public QObject {
    Q_OBJECT

private slots:
    void theStatusBarPanelsNeverOverlap()
    {
        MainWindowSetup setup;
        TfrmMain& window = openAtMinimumSize(setup);
        // The minimum size the other checks rely on.
        QCOMPARE(window.size(), QSize(600, 545));
        auto* bar = setup.find<MainStatusBar>("sBar");
        // The repeated part is 22 characters × 12 = 264, far wider than the bar, so the text must
        // be shortened.
        const QString folder = "C:\\users\\someone\\AppData\\Local\\" + QString("very long folder name ").repeated(12) +
                               "\\deepest\\";
        window.host().setStatusText(StatusPanel::State, "Search for junk file...");
        window.host().setStatusText(StatusPanel::Details, ("Searching in " + folder + "...").toStdString());
        window.host().setAnimationActive(true);
        QApplication::processEvents();

        const QRect panel0 = placeIn(bar->panelWidget(0), bar);
        const QRect panel1 = placeIn(bar->panelWidget(1), bar);
        const QRect panel2 = placeIn(bar->panelWidget(2), bar);
        const QRect animation = placeIn(setup.find<BusyIndicator>("Anim"), bar);
        // Panels 0 and 1 keep fixed widths of 150 and 30, and panel 2 takes the rest.
        QCOMPARE(panel0.width(), 150);
        QCOMPARE(panel1.width(), 30);
        const auto where = [&] {
            return qPrintable(QString("panels at %1..%2, %3..%4, %5..%6 in a bar of %7")
                                  .arg(panel0.left()).arg(panel0.right()).arg(panel1.left()).arg(panel1.right())
                                  .arg(panel2.left()).arg(panel2.right()).arg(bar->width()));
        };
        // right() is the last pixel inside the panel, so the strict comparison means the two
        // panels share no pixel.
        QVERIFY2(panel0.right() < panel1.left(), where());
        QVERIFY2(panel1.right() < panel2.left(), where());
        QVERIFY2(panel1.contains(animation), "the animation stays in its panel");
        QVERIFY(panel2.width() > 100);
        QVERIFY2(panel2.right() <= bar->width(), "panel 2 ends inside the bar");
        // The long text must not make the window grow.
        QCOMPARE(window.size(), QSize(600, 545));

        // The long path is shortened in its middle: start and end stay readable.
        auto* details = qobject_cast<ElidedLabel*>(bar->panel(2));
        QVERIFY(details);
        const QString shown = details->shownText();
        // QChar(0x2026) is the Unicode horizontal ellipsis, added where the middle of the text was
        // cut.
        QVERIFY2(shown.contains(QChar(0x2026)), qPrintable(shown));
        QVERIFY2(shown.startsWith("Searching in C:\\"), qPrintable(shown));
        // The text already ended in three dots, so they must still be there after shortening.
        QVERIFY2(shown.endsWith("\\deepest\\..."), qPrintable(shown));
        QVERIFY(details->fontMetrics().horizontalAdvance(shown) <= details->contentsRect().width());
        window.host().setAnimationActive(false);
    }

    void everyButtonShowsItsWholeCaption_data()
    {
        QTest::addColumn<QString>("skin");
        QTest::addColumn<int>("points");
        // 0 points keeps the window's own font; only the rows with 14 change it.
        QTest::newRow("Neutral") << "Neutral" << 0;
        QTest::newRow("Harbour") << "Harbour" << 0;
        // A font wider than the design's (what a display without Tahoma may give).
        QTest::newRow("large font") << "Neutral" << 14;
        QTest::newRow("large font, Harbour") << "Harbour" << 14;
    }
    void everyButtonShowsItsWholeCaption()
    {
        QFETCH(QString, skin);
        QFETCH(int, points);
        MainWindowSetup setup;
        // The skin is written into the settings key before the window opens, so the window starts
        // with that skin.
        EnsureSettingsKey(setup.prefix.env(), MainWindowSetup::ProgramFolder);
        setup.prefix.env().registry().openKeyForWrite(RegRoot::CurrentUser, SettingsKey)->writeString(
            "Skin name", skin.toStdString());
        TfrmMain& window = setup.open();
        // The font is set after opening, then the window is shrunk to its minimum again.
        if (points > 0)
            window.setFont(QFont(window.font().family(), points));
        MainWindowSetup::settle();
        window.resize(window.minimumSize());
        MainWindowSetup::settle();
        QCOMPARE(QString::fromStdString(window.skinEngine().activeSkinName()), skin);
        // The window is never smaller than its controls need.
        QVERIFY(window.minimumSize().width() >= window.minimumSizeHint().width());
        QVERIFY(window.minimumSize().height() >= window.minimumSizeHint().height());
        // Each tool in turn, so that every panel's buttons are laid out and shown.
        for (QToolButton* tool : setup.find("barMenu")->findChildren<QToolButton*>()) {
            tool->click();
            QApplication::processEvents();
            // Switching panels must not resize the window.
            QCOMPARE(window.size(), window.minimumSize());
            for (QAbstractButton* button : window.findChildren<QAbstractButton*>()) {
                // Hidden buttons, buttons without text, and section headers are skipped.
                if (!button->isVisible() || button->text().isEmpty() || button->inherits("QToolBoxButton"))
                    continue;
                const QSize needed = button->sizeHint();
                QVERIFY2(button->width() >= needed.width() && button->height() >= needed.height(),
                         qPrintable(QString("\"%1\" (%2) is %3x%4 but needs %5x%6 with %7 shown")
                                        .arg(button->text(), button->objectName())
                                        .arg(button->width())
                                        .arg(button->height())
                                        .arg(needed.width())
                                        .arg(needed.height())
                                        .arg(tool->text())));
            }
        }
    }

    void pathCellsAreShortenedInTheMiddleWithTheWholePathAsTooltip()
    {
        MainWindowSetup setup;
        // The base path holds 60 'y'-less 't' characters, so each path is much wider than the cell
        // at minimum size.
        const std::string base = "Z:\\tmp\\" + std::string(60, 't') + "\\";
        // Two lines separated by CRLF, so lvDCDrive gets two long rows that differ only at the
        // end.
        setup.prefix.writeFile(std::string(MainWindowSetup::ProgramFolder) + "\\config\\usrfldr.ini",
                               base + "first\r\n" + base + "second\r\n");
        openAtMinimumSize(setup);
        auto* view = setup.find<QTreeView>("lvDCDrive");
        QCOMPARE(view->textElideMode(), Qt::ElideMiddle);

        QStringList shown;
        for (int row = 0; row < view->model()->rowCount(); ++row) {
            const QModelIndex cell = view->model()->index(row, 0);
            const QString text = cell.data().toString();
            // Only the two written paths are checked; other rows are skipped.
            if (!text.startsWith("Z:\\tmp"))
                continue;
            QCOMPARE(cell.data(Qt::ToolTipRole).toString(), text);
            // Less the check box and the icon.
            const int room = view->visualRect(cell).width() - 40;
            // The path must really be too wide, or no shortening would happen and the test would
            // check nothing.
            QVERIFY2(view->fontMetrics().horizontalAdvance(text) > room, "the path is longer than its cell");
            // The text is shortened the way the view would, within the same room.
            shown << view->fontMetrics().elidedText(text, view->textElideMode(), room);
        }
        QCOMPARE(shown.size(), 2);
        // The ends survive middle elision, so "first" and "second" leave "st" and "nd".
        QVERIFY2(shown[0] != shown[1], qPrintable(shown.join(" | ")));
        QVERIFY2(shown[0].startsWith("Z:\\") && shown[0].endsWith("st") && shown[1].endsWith("nd"),
                 qPrintable(shown.join(" | ")));
    }
};

QTEST_MAIN(MinimumSizeTest)
#include "minimumsize_test.moc"

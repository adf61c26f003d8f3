/*
 * Drives the main window with keys only, over a temporary prefix whose message boxes are recorded
 * and answered automatically. tabTo presses Tab until a target widget has the focus, press sends
 * one key to the focused widget, and caption names a widget for checks and messages. One test runs
 * the drive cleaner from choosing C: to deleting the found files. Another walks the section
 * headers of barMenu with the arrow keys. The third checks, under two skins, that every focusable
 * control looks different with the focus.
 */
#include <QAbstractButton>
#include <QApplication>
#include <QImage>
#include <QPushButton>
#include <QTest>
#include <QToolBox>
#include <QToolButton>
#include <QTreeView>

#include "mainwindowsetup.h"
#include "cleaner/drivecleaner.h"
#include "ui/kit/skinengine.h"

using namespace tw;
using tw::test::MainWindowSetup;

namespace {

QWidget* focused()
{
    return QApplication::focusWidget();
}

// Presses Tab until the widget has the focus; false when it is never reached.
bool tabTo(QWidget* window, QWidget* target)
{
    // After 200 Tabs the loop stops, so a target that is never reached gives false. With nothing
    // focused, the key goes to the window.
    for (int i = 0; i < 200 && focused() != target; ++i)
        QTest::keyClick(focused() ? focused() : window, Qt::Key_Tab);
    return focused() == target;
}

void press(int key)
{
    QTest::keyClick(focused(), static_cast<Qt::Key>(key));
}

QString caption(QWidget* widget)
{
    auto* button = qobject_cast<QAbstractButton*>(widget);
    // Ampersand shortcut markers are removed, so "&Clean" compares as "Clean".
    if (button && !button->text().isEmpty())
        return button->text().remove('&');
    // A widget without button text is named by its class and object name; null gives "(nothing)".
    return widget ? QString("%1 %2").arg(widget->metaObject()->className(), widget->objectName()) : QString("(nothing)");
}

} // namespace

// The window used from the keyboard alone.
class KeyboardTest : public QObject {
    Q_OBJECT

private slots:
    void theDriveCleanerRunsFromTheKeyboardAlone()
    {
        MainWindowSetup setup;
        // Two small files under C:\junk, so a search of C: finds exactly two results.
        setup.prefix.writeFile("C:\\junk\\a.tmp", "aa");
        setup.prefix.writeFile("C:\\junk\\b.tmp", "bbb");
        TfrmMain& window = setup.open();
        DriveCleaner& tool = window.driveCleaner();

        // Check C: with Space in the path list.
        auto* drives = setup.find<QTreeView>("lvDCDrive");
        QVERIFY(tabTo(&window, drives));
        // Home makes the first row current, and the next check confirms that row is C:\.
        press(Qt::Key_Home);
        QCOMPARE(QString::fromStdString(std::string(tool.lvDCDrive().cell(0, 0))), QString("C:\\"));
        // Three presses show that Space checks and unchecks the box, and leave it checked for the
        // search.
        press(Qt::Key_Space);
        QVERIFY(tool.lvDCDrive().checked(0));
        press(Qt::Key_Space);
        QVERIFY(!tool.lvDCDrive().checked(0));
        press(Qt::Key_Space);
        QVERIFY(tool.lvDCDrive().checked(0));

        QVERIFY(tabTo(&window, setup.find<QPushButton>("btnDCSearch")));
        press(Qt::Key_Space);
        QVERIFY(setup.shown("Complete."));
        QCOMPARE(tool.lvDCResult().rowCount(), size_t(2));
        // The result view gets its rows in batches, so this waits before Tab moves into it.
        MainWindowSetup::settle();

        QVERIFY(tabTo(&window, setup.find<QPushButton>("sBitBtn15")));
        press(Qt::Key_Space);
        QCOMPARE(tool.lvDCResult().checkedCount(), size_t(2));

        // Space in the result list turns over the current row's box too.
        auto* results = setup.find<QTreeView>("lvDCResult");
        QVERIFY(tabTo(&window, results));
        press(Qt::Key_Home);
        // Row 0 is unchecked, leaving 1 of 2, then checked again for 2.
        press(Qt::Key_Space);
        QCOMPARE(tool.lvDCResult().checkedCount(), size_t(1));
        press(Qt::Key_Space);
        QCOMPARE(tool.lvDCResult().checkedCount(), size_t(2));

        // The earlier "Complete." is cleared so the next check sees only the delete confirmation.
        setup.boxes.clear();
        QVERIFY(tabTo(&window, setup.find<QPushButton>("btnDCDelete")));
        press(Qt::Key_Space);
        QVERIFY(setup.shown("Delete files?"));
        // The confirmation is answered Yes, so both rows and both files are gone.
        QCOMPARE(tool.lvDCResult().rowCount(), size_t(0));
        QVERIFY(!setup.prefix.env().fileSystem().FileExists("C:\\junk\\a.tmp"));
        QVERIFY(!setup.prefix.env().fileSystem().FileExists("C:\\junk\\b.tmp"));
    }

    void tabAndArrowsReachTheSectionHeadersAndTheirButtons()
    {
        MainWindowSetup setup;
        TfrmMain& window = setup.open();
        auto* bar = setup.find<QToolBox>("barMenu");
        QAbstractButton* cleaners = nullptr;
        // Section headers are QToolBoxButton children of the tool box, found by class name and
        // text.
        for (QAbstractButton* button : bar->findChildren<QAbstractButton*>())
            if (button->inherits("QToolBoxButton") && button->text() == "Cleaners")
                cleaners = button;
        QVERIFY(cleaners);
        QVERIFY2(tabTo(&window, cleaners), "Tab reaches the first section header");

        QStringList walked{caption(focused())};
        // Twelve presses of Down is more than the headers and buttons need. A caption is added
        // only when it changes, so presses at the last item add nothing.
        for (int i = 0; i < 12; ++i) {
            press(Qt::Key_Down);
            if (walked.last() != caption(focused()))
                walked << caption(focused());
        }
        const QStringList expected{"Cleaners",       "Disk clean", "System clean", "Internet clean",
                                   "Duplicate clean", "Registry clean", "System", "FilesFolders"};
        QVERIFY2(walked == expected, qPrintable(walked.join(", ")));

        // Enter on a header opens its section; its buttons follow it.
        press(Qt::Key_Up);
        // Up from FilesFolders comes back to System.
        QCOMPARE(caption(focused()), QString("System"));
        press(Qt::Key_Return);
        QCOMPARE(bar->currentWidget()->objectName(), QString("frmSystem"));
        press(Qt::Key_Down);
        QCOMPARE(caption(focused()), QString("Startup manager"));
        press(Qt::Key_Down);
        QCOMPARE(caption(focused()), QString("Uninstaller"));
        // Space clicks Uninstaller, which shows pnlUI and checks its navigation button.
        press(Qt::Key_Space);
        QVERIFY(setup.find("pnlUI")->isVisible());
        QVERIFY(setup.navigationButton("frmSystem", "sSpeedButton2")->isChecked());
        press(Qt::Key_Up);
        press(Qt::Key_Return);
        QVERIFY(setup.find("pnlSU")->isVisible());
    }

    void everyFocusableControlShowsItsFocus_data()
    {
        // Each row runs the test below once under the named skin.
        QTest::addColumn<QString>("skin");
        QTest::newRow("Neutral") << "Neutral";
        QTest::newRow("Harbour") << "Harbour";
    }
    void everyFocusableControlShowsItsFocus()
    {
        QFETCH(QString, skin);
        MainWindowSetup setup;
        TfrmMain& window = setup.open();
        QVERIFY(window.skinEngine().applySkin(skin.toStdString()));
        QApplication::processEvents();

        // A plain widget that takes the focus away from the one looked at.
        QWidget elsewhere(&window);
        elsewhere.setFocusPolicy(Qt::StrongFocus);
        elsewhere.setGeometry(0, 0, 1, 1);
        elsewhere.show();

        int looked = 0;
        for (QWidget* widget : window.findChildren<QWidget*>()) {
            // Skipped are hidden, disabled and non-tab-focusable widgets, and those with a focus
            // proxy, since the proxy would take the focus and hasFocus would fail.
            if (widget == &elsewhere || !widget->isVisible() || !widget->isEnabled() ||
                !(widget->focusPolicy() & Qt::TabFocus) || widget->focusProxy())
                continue;
            elsewhere.setFocus(Qt::OtherFocusReason);
            QApplication::processEvents();
            // The control is grabbed without the focus and then with it; the two images must
            // differ.
            const QImage without = widget->grab().toImage();
            widget->setFocus(Qt::TabFocusReason);
            QApplication::processEvents();
            QVERIFY2(widget->hasFocus(), qPrintable(caption(widget)));
            const QImage with = widget->grab().toImage();
            QVERIFY2(with != without, qPrintable(caption(widget) + " looks the same with the focus"));
            ++looked;
        }
        // More than ten controls must be checked, so the loop cannot pass by finding none.
        QVERIFY(looked > 10);
    }
};

QTEST_MAIN(KeyboardTest)
#include "keyboard_test.moc"

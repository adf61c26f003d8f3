/*
 * Checks that MainStatusBar lays out its three panels side by side: the state panel at 150 pixels,
 * the animation panel, found by the object name sBarPanel1, at 30, and the details panel taking
 * more than 300 of a 700-pixel window. It runs once without a style sheet and once with one giving
 * every widget an opaque background, then resets the application style sheet so later tests start
 * unstyled.
 */
#include <QApplication>
#include <QLabel>
#include <QMainWindow>
#include <QTest>

#include "ui/kit/mainstatusbar.h"

using namespace tw;

class MainStatusBarTest : public QObject {
    Q_OBJECT

private slots:
    void thePanelsLieSideBySideWithTheirWidths_data()
    {
        QTest::addColumn<QString>("styleSheet");
        QTest::newRow("plain look") << "";
        QTest::newRow("a skin with opaque panels") << "QWidget { background: #1e252b; color: #e6edf3; }";
    }
    void thePanelsLieSideBySideWithTheirWidths()
    {
        QFETCH(QString, styleSheet);
        qApp->setStyleSheet(styleSheet);
        QMainWindow window;
        auto* bar = new MainStatusBar(&window);
        window.setStatusBar(bar);
        window.resize(700, 600);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        bar->panel(0)->setText("Search for junk file...");
        bar->panel(2)->setText("Searching in C:\\windows\\temp...");
        // Lets the layout settle after the texts change, before geometries are read.
        QCoreApplication::processEvents();

        const QRect state = bar->panel(0)->geometry();
        const QRect animation = bar->findChild<QWidget*>("sBarPanel1")->geometry();
        const QRect details = bar->panel(2)->geometry();
        QCOMPARE(state.width(), 150);
        QCOMPARE(animation.width(), 30);
        // No panel lies over another one's text.
        QVERIFY2(animation.left() > state.right(), "the animation covers the state text");
        QVERIFY2(details.left() > animation.right(), "the details cover the animation");
        QVERIFY(details.width() > 300);
        qApp->setStyleSheet({});
    }
};

QTEST_MAIN(MainStatusBarTest)
#include "mainstatusbar_test.moc"

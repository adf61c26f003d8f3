/*
 * Tests SkinEngine on a temporary prefix's file system. The tests cover the names it lists: the
 * built-in Harbour, Midnight and Neutral merged with .qss files from the skin folder and the
 * installed folders, in case-insensitive order, with each name listed once. They also check how
 * applySkin sets the application style sheet and the active name, and that a failed apply changes
 * neither. Each test writes its skin files before building the engine, and cleanup clears qApp's
 * style sheet so the tests stay independent.
 */
#include <QApplication>
#include <QTest>

#include <string>
#include <vector>

#include "common/machine/environment.h"
#include "support/tempprefix.h"
#include "ui/kit/skinengine.h"

using namespace tw;

namespace {

// Path inside the temporary prefix; nothing in the real file system is touched.
const std::string SkinFolder = "C:\\Program Files\\Tidewick\\Skins";

// Converts to QStringList so a failing QCOMPARE prints readable lists.
QStringList toList(const std::vector<std::string>& names)
{
    QStringList list;
    for (const std::string& name : names)
        list << QString::fromStdString(name);
    return list;
}

} // namespace

class SkinEngineTest : public QObject {
    Q_OBJECT

private slots:
    void cleanup() { qApp->setStyleSheet({}); }

    void withoutASkinFolderTheBuiltInSkinsAreListed()
    {
        test::TempPrefix prefix;
        SkinEngine engine(prefix.env().fileSystem());
        // With no skin applied yet, the active name is Neutral.
        QCOMPARE(engine.activeSkinName(), std::string("Neutral"));
        QCOMPARE(toList(engine.skinNames()), (QStringList{"Harbour", "Midnight", "Neutral"}));
        engine.setSkinFolder(SkinFolder);
        QCOMPARE(engine.skinFolder(), SkinFolder);
        // Setting a folder that holds no .qss files leaves only the built-in names.
        QCOMPARE(toList(engine.skinNames()), (QStringList{"Harbour", "Midnight", "Neutral"}));
    }

    void skinFilesOfTheFolderAreListedSortedWithTheBuiltInOnes()
    {
        test::TempPrefix prefix;
        prefix.writeFile(SkinFolder + "\\Ocean.qss", "QWidget { color: navy; }");
        prefix.writeFile(SkinFolder + "\\aqua.qss", "QWidget { color: teal; }");
        // Named like a built-in skin: listed once.
        prefix.writeFile(SkinFolder + "\\neutral.qss", "QWidget { color: red; }");
        // Not skins: another extension, a longer one, a bare extension and a folder.
        prefix.writeFile(SkinFolder + "\\readme.txt", "");
        prefix.writeFile(SkinFolder + "\\old.qssx", "");
        // ".qss" has an empty base name, and folder.qss is a directory; neither is listed.
        prefix.writeFile(SkinFolder + "\\.qss", "");
        prefix.makeFolder(SkinFolder + "\\folder.qss");
        SkinEngine engine(prefix.env().fileSystem());
        engine.setSkinFolder(SkinFolder);
        // Sorted without regard to case, so "aqua" comes before "Harbour"; neutral.qss merges into
        // the built-in "Neutral" spelling.
        QCOMPARE(toList(engine.skinNames()), (QStringList{"aqua", "Harbour", "Midnight", "Neutral", "Ocean"}));
        // A trailing backslash names the same folder.
        engine.setSkinFolder(SkinFolder + "\\");
        QCOMPARE(toList(engine.skinNames()), (QStringList{"aqua", "Harbour", "Midnight", "Neutral", "Ocean"}));
    }

    void applyingASkinRestylesTheApplication_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("active");
        QTest::addColumn<QString>("styleSheet");  // "*" for any non-empty text
        // The files below are written with CRLF endings, yet the expected sheets end in a single
        // LF.
        QTest::newRow("a skin file") << "Ocean" << "Ocean" << "QWidget { color: navy; }\n";
        QTest::newRow("a skin file in other letter case") << "OCEAN" << "Ocean" << "QWidget { color: navy; }\n";
        QTest::newRow("built-in Harbour") << "harbour" << "Harbour" << "*";
        // The built-in Neutral takes precedence over Neutral.qss, and its sheet is empty.
        QTest::newRow("built-in Neutral, not the file of its name") << "Neutral" << "Neutral" << "";
    }
    void applyingASkinRestylesTheApplication()
    {
        QFETCH(QString, name);
        QFETCH(QString, active);
        QFETCH(QString, styleSheet);
        test::TempPrefix prefix;
        prefix.writeFile(SkinFolder + "\\Ocean.qss", "QWidget { color: navy; }\r\n");
        prefix.writeFile(SkinFolder + "\\Neutral.qss", "QWidget { color: red; }\r\n");
        SkinEngine engine(prefix.env().fileSystem());
        engine.setSkinFolder(SkinFolder);
        // A preset sheet shows that applySkin replaces the application sheet rather than appending
        // to it.
        qApp->setStyleSheet("QWidget { color: green; }");
        QVERIFY(engine.applySkin(name.toStdString()));
        QCOMPARE(QString::fromStdString(engine.activeSkinName()), active);
        if (styleSheet == "*")
            QVERIFY(!qApp->styleSheet().isEmpty());
        else
            QCOMPARE(qApp->styleSheet(), styleSheet);
    }

    void anUnknownOrUnreadableSkinLeavesTheLookAsItWas_data()
    {
        QTest::addColumn<QString>("name");
        QTest::newRow("first start's skin") << "opus.asz";
        QTest::newRow("empty name") << "";
        QTest::newRow("a file that is too large") << "Huge";
        QTest::newRow("a folder named like a skin") << "folder";
        QTest::newRow("a style sheet Qt rejects") << "Broken";
    }
    void anUnknownOrUnreadableSkinLeavesTheLookAsItWas()
    {
        QFETCH(QString, name);
        test::TempPrefix prefix;
        prefix.writeFile(SkinFolder + "\\Ocean.qss", "QWidget { color: navy; }");
        // One byte more than 1 MiB of spaces.
        prefix.writeFile(SkinFolder + "\\Huge.qss", std::string(1024 * 1024 + 1, ' '));
        prefix.makeFolder(SkinFolder + "\\folder.qss");
        // Unclosed braces make Qt reject the sheet.
        prefix.writeFile(SkinFolder + "\\Broken.qss", "QWidget { color: red; \r\nQPushButton { {");
        SkinEngine engine(prefix.env().fileSystem());
        engine.setSkinFolder(SkinFolder);
        // Ocean gives a known look that every failing apply must leave in place.
        QVERIFY(engine.applySkin("Ocean"));
        // A shown widget checks that the navy palette still holds, not just the stored sheet text.
        QWidget shown;
        shown.show();
        const QString before = qApp->styleSheet();
        QVERIFY(!engine.applySkin(name.toStdString()));
        QCOMPARE(engine.activeSkinName(), std::string("Ocean"));
        QCOMPARE(qApp->styleSheet(), before);
        QCOMPARE(shown.palette().color(QPalette::WindowText), QColor("navy"));
    }

    void installedSkinsAreListedAfterTheSkinFolderOnes()
    {
        test::TempPrefix prefix;
        const std::string installed = "C:\\share\\skins";
        prefix.writeFile(SkinFolder + "\\Ocean.qss", "QWidget { color: navy; }");
        // Both folders hold an Ocean skin: the skin-folder file wins, as the navy sheet shows, and
        // is listed once.
        prefix.writeFile(installed + "\\ocean.qss", "QWidget { color: red; }");
        prefix.writeFile(installed + "\\Paper.qss", "QWidget { color: black; }");
        SkinEngine engine(prefix.env().fileSystem());
        engine.setSkinFolder(SkinFolder);
        engine.setInstalledSkinFolders({installed});
        QCOMPARE(toList(engine.skinNames()), (QStringList{"Harbour", "Midnight", "Neutral", "Ocean", "Paper"}));
        QVERIFY(engine.applySkin("ocean"));
        QCOMPARE(qApp->styleSheet(), QString("QWidget { color: navy; }\n"));
        QVERIFY(engine.applySkin("Paper"));
        QCOMPARE(QString::fromStdString(engine.activeSkinName()), QString("Paper"));
        // Without a skin folder the installed ones are still there.
        engine.setSkinFolder("");
        // With the skin folder cleared, the installed file's own spelling "ocean" is listed.
        QCOMPARE(toList(engine.skinNames()), (QStringList{"Harbour", "Midnight", "Neutral", "ocean", "Paper"}));
    }
};

QTEST_MAIN(SkinEngineTest)
#include "skinengine_test.moc"

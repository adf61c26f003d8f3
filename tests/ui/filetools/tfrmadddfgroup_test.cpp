/*
 * Checks the duplicate-finder group dialog against a group file on a throw-away prefix. The dialog
 * reads the groups into its combo box, shows the chosen group's wildcards in its list and writes
 * every edit back to the file. Setup writes an INI-style file with a Text section holding two
 * wildcards and an Images section holding one, and only then builds the dialog, which reads the
 * file on construction. User prompts go through FakeHost: each test scripts the answer to the next
 * input or message box before clicking a tool button, then reads the file back line by line to
 * check what was written.
 */
#include <QComboBox>
#include <QListWidget>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

#include <filesystem>
#include <memory>

#include "common/base/text.h"
#include "common/fs/filesystem.h"
#include "support/fakehost.h"
#include "support/tempprefix.h"
#include "ui/filetools/tfrmadddfgroup.h"

using namespace tw;

// The group dialog over a throw-away prefix whose group file holds two groups.
class TfrmAddDFGroupTest : public QObject {
    Q_OBJECT

private:
    struct Setup {
        test::TempPrefix prefix;
        test::FakeHost host;
        std::string programFolder = "C:\\Program Files\\Tidewick";
        // The group file lives under config in the program folder the dialog is given. The error
        // text in the write-error test names this same path.
        std::string file = programFolder + "\\config\\dfext.ini";
        std::unique_ptr<TfrmAddDFGroup> dialog;

        Setup()
        {
            // CRLF line ends, as a Windows INI file would have. The file must exist before the
            // dialog is constructed.
            prefix.writeFile(file, joinLinesCrLf({"[Text]", "1=*.txt", "2=*.doc", "[Images]", "1=*.png"}));
            // Members are destroyed in reverse order, so the dialog goes before the host and
            // prefix it was built on.
            dialog = std::make_unique<TfrmAddDFGroup>(prefix.env(), host, programFolder);
        }
        QComboBox* combo() { return dialog->findChild<QComboBox*>("sComboBox1"); }
        QListWidget* list() { return dialog->findChild<QListWidget*>("sListBox1"); }
        // Clicks through QTest so the tool button's clicked signal fires as it would for a real
        // press.
        void click(const char* name) { QTest::mouseClick(dialog->findChild<QToolButton*>(name), Qt::LeftButton); }
        QStringList items()
        {
            QStringList texts;
            for (int i = 0; i < list()->count(); ++i)
                texts << list()->item(i)->text();
            return texts;
        }
        // A file that cannot be read gives an empty vector rather than an error, so it shows up as
        // a mismatch in the comparison.
        std::vector<std::string> lines() { return prefix.env().fileSystem().ReadLines(file).value_or(std::vector<std::string>{}); }
    };

private slots:
    // Object names and tooltips of the six tool buttons: the group buttons 1 to 3 come first, then
    // the wildcard buttons 4 to 6.
    void controlsCarryTheirNamesAndHints_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("hint");
        QTest::newRow("add group") << "sSpeedButton1" << "Add group";
        QTest::newRow("edit group") << "sSpeedButton2" << "Edit group";
        QTest::newRow("delete group") << "sSpeedButton3" << "Delete group";
        QTest::newRow("add wildcard") << "sSpeedButton4" << "Add wildcard";
        QTest::newRow("edit wildcard") << "sSpeedButton5" << "Edit wildcard";
        QTest::newRow("delete wildcard") << "sSpeedButton6" << "Delete wildcard";
    }

    // Besides the tooltip, checks the window title and that the sBitBtn1 push button exists.
    void controlsCarryTheirNamesAndHints()
    {
        QFETCH(QString, name);
        QFETCH(QString, hint);
        Setup setup;
        QCOMPARE(setup.dialog->windowTitle(), QString("Duplicate finder group"));
        auto* button = setup.dialog->findChild<QToolButton*>(name);
        QVERIFY(button);
        QCOMPARE(button->toolTip(), hint);
        QVERIFY(setup.dialog->findChild<QPushButton*>("sBitBtn1"));
    }

    // The dialog opens on the first section, Text. Setting index 1 and emitting activated, as a
    // user's pick would, switches the list to Images. Typing a name that matches no group empties
    // the list.
    void opensOnTheFirstGroupAndFollowsTheComboBox()
    {
        Setup setup;
        QCOMPARE(setup.combo()->count(), 2);
        QCOMPARE(setup.combo()->currentText(), QString("Text"));
        QCOMPARE(setup.items(), (QStringList{"*.txt", "*.doc"}));
        setup.combo()->setCurrentIndex(1);
        emit setup.combo()->activated(1);
        QCOMPARE(setup.items(), QStringList{"*.png"});
        setup.combo()->setEditText("nothing");
        QVERIFY(setup.items().isEmpty());
    }

    // The answered input becomes key 3 of the selected group, Text. In the file read back, Images
    // comes before Text, so the dialog rewrites whole sections rather than keeping the order Setup
    // wrote.
    void addingAWildcardWritesTheFileAndShowsIt()
    {
        Setup setup;
        setup.host.answerInput("*.rtf");
        setup.click("sSpeedButton4");
        QCOMPARE(setup.items(), (QStringList{"*.txt", "*.doc", "*.rtf"}));
        QCOMPARE(setup.combo()->currentText(), QString("Text"));
        QCOMPARE(setup.lines(), (std::vector<std::string>{"[Images]", "1=*.png", "[Text]", "1=*.txt", "2=*.doc", "3=*.rtf"}));
    }

    // Row 1 is edited in place from *.doc to *.docx. Deleting row 0 needs an Ok on the
    // confirmation, and afterwards the remaining wildcard is renumbered as key 1 in the file.
    void editAndDeleteWorkOnTheSelectedWildcard()
    {
        Setup setup;
        setup.list()->setCurrentRow(1);
        setup.host.answerInput("*.docx");
        setup.click("sSpeedButton5");
        QCOMPARE(setup.items(), (QStringList{"*.txt", "*.docx"}));
        setup.list()->setCurrentRow(0);
        setup.host.answerMessage(MessageAnswer::Ok);
        setup.click("sSpeedButton6");
        QCOMPARE(setup.items(), QStringList{"*.docx"});
        QCOMPARE(setup.lines(), (std::vector<std::string>{"[Images]", "1=*.png", "[Text]", "1=*.docx"}));
    }

    void aWriteErrorIsShownInAnErrorBox()
    {
        Setup setup;
        // The file is made read-only on the host so the save fails. Permissions are restored
        // before any check, because a failing QCOMPARE returns at once and would otherwise leave
        // the file locked for the prefix cleanup.
        std::filesystem::permissions(setup.prefix.host(setup.file), std::filesystem::perms::owner_read);
        setup.host.answerInput("*.rtf");
        setup.click("sSpeedButton4");
        std::filesystem::permissions(setup.prefix.host(setup.file), std::filesystem::perms::owner_all);
        QCOMPARE(setup.host.messages().size(), size_t(1));
        QVERIFY(setup.host.messages()[0].kind == MessageKind::Error);
        QCOMPARE(setup.host.messages()[0].text, "Unable to write to " + setup.file);
        // Exactly one error message names the file, yet the list still shows the new wildcard: a
        // failed write does not roll back what is displayed.
        QCOMPARE(setup.items(), (QStringList{"*.txt", "*.doc", "*.rtf"}));
    }

    void escapeClosesTheDialog()
    {
        Setup setup;
        setup.dialog->show();
        // The dialog must be exposed and focused for the Escape key event to reach it.
        QVERIFY(QTest::qWaitForWindowExposed(setup.dialog.get()));
        setup.dialog->setFocus();
        QTest::keyClick(setup.dialog.get(), Qt::Key_Escape);
        QVERIFY(!setup.dialog->isVisible());
    }
};

QTEST_MAIN(TfrmAddDFGroupTest)
#include "tfrmadddfgroup_test.moc"

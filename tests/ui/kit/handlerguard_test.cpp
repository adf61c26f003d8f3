/*
 * Tests runHandler, which runs a UI handler, turns any exception it throws into one error box on
 * the given QtHost and reports whether the handler completed. Recorder builds a QtHost over a
 * plain QWidget and replaces its message box with a function that records the box and the
 * runningHandlers() count at that moment, then answers Ok, so no dialog is ever shown.
 * runningHandlers() counts handlers in progress, nested ones included, and the tests check that it
 * returns to zero after both normal and failed runs.
 */
#include <QTest>
#include <QWidget>

#include <stdexcept>
#include <string>
#include <vector>

#include "common/base/platformerror.h"
#include "common/machine/environment.h"
#include "common/tool/handlerguard.h"
#include "support/tempprefix.h"
#include "ui/kit/qthost.h"

using namespace tw;

namespace {

// One recorded message box: its kind, text and buttons.
struct Box {
    MessageKind kind;
    std::string text;
    MessageButtons buttons;
};

// A window host whose message boxes are recorded instead of shown.
struct Recorder {
    test::TempPrefix prefix;
    QWidget window;
    // Declared after prefix and window, which it uses, so those are built first and destroyed
    // last.
    QtHost host{window, prefix.env().fileSystem()};
    std::vector<Box> boxes;
    // runningHandlers() as the error box saw it.
    std::vector<int> runningAtBox;

    Recorder()
    {
        QtHost::Replacements replacements;
        // The replacement captures this, so a Recorder must stay where it was built.
        replacements.messageBox = [this](MessageKind kind, std::string_view text, MessageButtons buttons) {
            boxes.push_back({kind, std::string(text), buttons});
            runningAtBox.push_back(runningHandlers());
            return MessageAnswer::Ok;
        };
        host.setReplacements(replacements);
    }
};

} // namespace

class HandlerGuardTest : public QObject {
    Q_OBJECT

private slots:
    // A handler that returns normally yields true and shows no box.
    void aHandlerThatEndsNormallyShowsNothing()
    {
        Recorder recorder;
        bool ran = false;
        QVERIFY(runHandler(recorder.host, [&] { ran = true; }));
        QVERIFY(ran);
        QVERIFY(recorder.boxes.empty());
    }

    void anErrorEndsTheHandlerAndIsShownInAnErrorBox_data()
    {
        QTest::addColumn<int>("which");
        QTest::addColumn<QString>("text");
        // The second PlatformError row carries a reason, which the box shows on a new line after
        // the message. A plain standard exception shows its what() text.
        QTest::newRow("platform error") << 0 << "Invalid data type for 'Remove method'";
        QTest::newRow("platform error with its reason") << 1 << "Failed to set data for 'Skin Name'\nuser.reg is read-only";
        QTest::newRow("other standard exception") << 2 << "vector::_M_range_check";
    }
    void anErrorEndsTheHandlerAndIsShownInAnErrorBox()
    {
        QFETCH(int, which);
        QFETCH(QString, text);
        Recorder recorder;
        bool after = false;
        // The line after the throw never runs. A single Ok-only error box shows the text, and
        // runningAtBox of {0} shows the count had dropped to zero before the box was shown.
        const bool completed = runHandler(recorder.host, [&] {
            if (which == 0)
                throw PlatformError("Invalid data type for 'Remove method'");
            if (which == 1)
                throw PlatformError("Failed to set data for 'Skin Name'", "user.reg is read-only");
            throw std::out_of_range("vector::_M_range_check");
            after = true;
        });
        QVERIFY(!completed);
        QVERIFY(!after);
        QCOMPARE(recorder.boxes.size(), size_t(1));
        QCOMPARE(int(recorder.boxes[0].kind), int(MessageKind::Error));
        QCOMPARE(int(recorder.boxes[0].buttons), int(MessageButtons::Ok));
        QCOMPARE(QString::fromStdString(recorder.boxes[0].text), text);
        // The box shows once the failed handler has ended.
        QCOMPARE(recorder.runningAtBox, std::vector<int>{0});
    }

    void theProgramGoesOnAfterAnError()
    {
        Recorder recorder;
        // A failed handler does not stop later ones: the next runHandler runs and returns true,
        // and only the failed one left a box.
        runHandler(recorder.host, [] { throw PlatformError("Unable to write to C:\\config\\usrfldr.ini"); });
        bool ran = false;
        QVERIFY(runHandler(recorder.host, [&] { ran = true; }));
        QVERIFY(ran);
        QCOMPARE(recorder.boxes.size(), size_t(1));
    }

    void runningHandlersCountsNestedHandlers()
    {
        Recorder recorder;
        QCOMPARE(runningHandlers(), 0);
        int outer = -1;
        int inner = -1;
        // The inner runHandler, inside the outer one, sees 2. The count is back to 0 after both,
        // and also after a handler that throws.
        runHandler(recorder.host, [&] {
            outer = runningHandlers();
            // A click handled while the first handler processes window messages.
            runHandler(recorder.host, [&] { inner = runningHandlers(); });
        });
        QCOMPARE(outer, 1);
        QCOMPARE(inner, 2);
        QCOMPARE(runningHandlers(), 0);
        runHandler(recorder.host, [] { throw PlatformError("x"); });
        QCOMPARE(runningHandlers(), 0);
    }
};

QTEST_MAIN(HandlerGuardTest)
#include "handlerguard_test.moc"

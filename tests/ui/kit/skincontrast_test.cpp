/*
 * Checks that text stays readable in each skin. For each skin and each widget part, a widget is
 * painted once with its text and once without, and the strongest contrast among the pixels the
 * text changed must reach 4.5:1. luminance and contrast turn two RGB pixels into that ratio, and
 * textContrast drives both paints and the pixel comparison. Each test row supplies a factory and
 * an area function: makeList and rowArea cover the list cases, and a dialog builder covers the
 * rest. Sandbar is copied into a temporary prefix as a file before each row, while Midnight and
 * Harbour are applied by name. A control test with a dull grey skin confirms that the sampling
 * does report a low ratio.
 */
#include <QApplication>
#include <QCheckBox>
#include <QDialog>
#include <QFile>
#include <QFrame>
#include <QListWidget>
#include <QRadioButton>
#include <QStatusBar>
#include <QHeaderView>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTest>
#include <QToolButton>
#include <QTreeView>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>

#include "support/tempprefix.h"
#include "ui/kit/skinengine.h"

using namespace tw;

namespace {

// Relative luminance of an sRGB colour.
double luminance(QRgb rgb)
{
    // Converts one 0–255 channel to linear light: fractions at or below 0.04045 use the straight
    // segment, the rest use the 2.4 power curve. For example, 128 gives 0.502, then (0.502 +
    // 0.055) / 1.055 = 0.528, and 0.528^2.4 ≈ 0.216.
    const auto channel = [](int value) {
        const double c = value / 255.0;
        return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
    };
    // The weights sum to 1, so white gives 1.0 and black gives 0.0; green weighs most, blue least.
    return 0.2126 * channel(qRed(rgb)) + 0.7152 * channel(qGreen(rgb)) + 0.0722 * channel(qBlue(rgb));
}

// Divides the lighter luminance by the darker, each offset by 0.05, so argument order does not
// matter; the result runs from 1 (equal colours) to 21 (white on black: 1.05 / 0.05).
double contrast(QRgb a, QRgb b)
{
    const double la = luminance(a);
    const double lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// Paints a widget made by make(withText) twice, with its text and without, and
// samples the text: of the pixels that the text changed inside area, the one
// that stands out most against the background painted there without the text
// (a pixel the glyphs cover fully) gives the text's contrast.
double textContrast(const std::function<QWidget*(bool withText)>& make, const std::function<QRect(QWidget*)>& area)
{
    // Indexed by the bool: images[0] is the paint without text, images[1] the paint with it.
    QImage images[2];
    QRect region;
    // A fresh widget per pass, so both paints share style and layout and differ only in the text.
    for (bool withText : {false, true}) {
        std::unique_ptr<QWidget> widget(make(withText));
        // Both widgets get the same size, so the two grabs have equal dimensions and the same
        // pixel coordinates.
        widget->resize(240, 120);
        widget->show();
        // Lets the style sheet polish and the layouts settle before the grab.
        QCoreApplication::processEvents();
        // RGB32 makes pixel() return opaque values that compare directly between the two images.
        images[withText] = widget->grab().toImage().convertToFormat(QImage::Format_RGB32);
        // Overwritten on each pass, so the area measured on the with-text widget is used; clipping
        // to the image keeps pixel() inside bounds.
        region = area(widget.get()).intersected(images[withText].rect());
    }
    // Anti-aliased glyph edges blend with the background and give lower ratios, so the maximum
    // over changed pixels picks a fully covered one.
    double best = 0;
    int changed = 0;
    for (int y = region.top(); y <= region.bottom(); ++y)
        for (int x = region.left(); x <= region.right(); ++x) {
            const QRgb plain = images[0].pixel(x, y);
            const QRgb text = images[1].pixel(x, y);
            if (plain == text)
                continue;
            ++changed;
            best = std::max(best, contrast(plain, text));
        }
    // When nothing changed, because no text was drawn or the area is empty, the result is 0, which
    // fails the 4.5 check.
    return changed > 0 ? best : 0;
}

// Builds a 3×2 tree view with alternating row colours and a bold 14-point font on both cells and
// header. withText false leaves every label empty, so the two paints differ only in text.
// selectedRow -1 selects nothing.
QWidget* makeList(bool withText, int selectedRow)
{
    auto* view = new QTreeView;
    auto* model = new QStandardItemModel(3, 2, view);
    model->setHorizontalHeaderLabels({withText ? "Wildcards" : "", withText ? "Description" : ""});
    for (int row = 0; row < 3; ++row)
        for (int column = 0; column < 2; ++column)
            model->setItem(row, column, new QStandardItem(withText ? "MWMW HHH" : ""));
    view->setModel(model);
    view->setRootIsDecorated(false);
    view->setAlternatingRowColors(true);
    // Large bold glyphs give solid pixels for the sampling to find.
    view->setFont(QFont(view->font().family(), 14, QFont::Bold));
    view->header()->setFont(view->font());
    // The row is made current before it is selected, so the selected row and the current row are
    // the same one.
    if (selectedRow >= 0)
        view->setCurrentIndex(model->index(selectedRow, 0));
    view->setSelectionBehavior(QAbstractItemView::SelectRows);
    // Rows together with ClearAndSelect selects the whole row, so both columns are painted in
    // selection colours.
    if (selectedRow >= 0)
        view->selectionModel()->select(model->index(selectedRow, 0),
                                       QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    view->clearFocus();
    return view;
}

// visualRect is in viewport coordinates, while the grab covers the whole view including its
// header. Translating by the viewport's offset puts the rectangle into grab coordinates; for
// example, a 25-pixel header moves row 0 down by 25.
QRect rowArea(QWidget* widget, int row)
{
    auto* view = static_cast<QTreeView*>(widget);
    QRect rect = view->visualRect(view->model()->index(row, 0));
    return rect.translated(view->viewport()->mapTo(view, QPoint()));
}

// The same 14-point bold used for the list, built on the application font for the other parts.
QFont bigFont()
{
    QFont font = QApplication::font();
    font.setPointSize(14);
    font.setBold(true);
    return font;
}

// Folder inside the temporary prefix where the skin files are written.
const std::string SkinFolder = "C:\\Skins";

// The example skin installed with the program, copied from the source tree.
void installSandbar(test::TempPrefix& prefix)
{
    // On failure, QVERIFY records the failure and returns from this helper only; the calling test
    // still runs.
    QFile file(QString(TIDEWICK_FIXTURE_DIR) + "/../../data/skins/Sandbar.qss");
    QVERIFY(file.open(QIODevice::ReadOnly));
    prefix.writeFile(SkinFolder + "\\Sandbar.qss", file.readAll().toStdString());
}

} // namespace

class SkinContrastTest : public QObject {
    Q_OBJECT

private slots:
    // Clears the application style sheet, so one row's skin does not carry into the next.
    void cleanup() { qApp->setStyleSheet({}); }

    // Three skins times sixteen parts gives 48 rows, each named "skin, part".
    void textStandsOutFromItsBackground_data()
    {
        QTest::addColumn<QString>("skin");
        QTest::addColumn<QString>("part");
        for (const char* skin : {"Midnight", "Harbour", "Sandbar"})
            for (const char* part :
                 {"list row", "alternate list row", "selected list row", "list header", "list box row", "push button",
                  "tool button", "label", "line edit", "check box", "radio button", "header title", "header button",
                  "navigation button", "navigation button down", "status bar"})
                QTest::addRow("%s, %s", skin, part) << skin << part;
    }
    void textStandsOutFromItsBackground()
    {
        QFETCH(QString, skin);
        QFETCH(QString, part);
        // Each row gets its own prefix, so Sandbar is installed again every time.
        test::TempPrefix prefix;
        installSandbar(prefix);
        SkinEngine engine(prefix.env().fileSystem());
        engine.setSkinFolder(SkinFolder);
        QVERIFY(engine.applySkin(skin.toStdString()));

        std::function<QWidget*(bool)> make;
        // Defaults to the whole widget; the list cases narrow it to a row or the header.
        std::function<QRect(QWidget*)> area = [](QWidget* widget) { return widget->rect(); };
        if (part == "list row" || part == "alternate list row" || part == "selected list row") {
            // Row 0 is a plain row and row 1 an alternate one. Row 2 is selected only for
            // "selected list row", so rows 0 and 1 are measured unselected.
            const int row = part == "list row" ? 0 : part == "alternate list row" ? 1 : 2;
            const int selected = part == "selected list row" ? 2 : -1;
            make = [selected](bool withText) { return makeList(withText, selected); };
            area = [row](QWidget* widget) { return rowArea(widget, row); };
        } else if (part == "list header") {
            make = [](bool withText) { return makeList(withText, -1); };
            // Header geometry is in view coordinates, which match the grabbed image.
            area = [](QWidget* widget) { return static_cast<QTreeView*>(widget)->header()->geometry(); };
        } else {
            // The returned dialog becomes the unique_ptr in textContrast, which deletes it
            // together with all its children.
            make = [part](bool withText) -> QWidget* {
                // The part inside a dialog, as the program shows it, in the
                // named containers the skins style (the header strip, the
                // navigation bar, the status bar).
                auto* dialog = new QDialog;
                auto* layout = new QVBoxLayout(dialog);
                const QString text = withText ? "MWMW HHH" : "";
                QWidget* parent = dialog;
                QLayout* into = layout;
                // Adds a named box to the dialog's layout and redirects both the parent and the
                // target layout into it, so the part sits inside the container that the skin's
                // selectors match.
                const auto container = [&](QWidget* box, const char* name) {
                    box->setObjectName(name);
                    layout->addWidget(box);
                    into = new QVBoxLayout(box);
                    parent = box;
                };
                if (part == "header button" || part == "header title")
                    container(new QFrame, "pnlHeader");
                else if (part == "navigation button" || part == "navigation button down")
                    container(new QWidget, "barMenu");
                // A status bar lays out its own children: it takes no second layout.
                QStatusBar* bar = nullptr;
                // The part is parented to the bar, and further down it is added with the bar's own
                // addWidget instead of a layout.
                if (part == "status bar") {
                    bar = new QStatusBar;
                    bar->setObjectName("sBar");
                    layout->addWidget(bar);
                    parent = bar;
                }
                QWidget* widget = nullptr;
                if (part == "push button") {
                    widget = new QPushButton(text, parent);
                } else if (part == "tool button" || part == "header button" || part.startsWith("navigation button")) {
                    auto* button = new QToolButton(parent);
                    button->setText(text);
                    button->setCheckable(true);
                    button->setChecked(part == "navigation button down");
                    widget = button;
                } else if (part == "label" || part == "header title" || part == "status bar") {
                    widget = new QLabel(text, parent);
                } else if (part == "check box") {
                    widget = new QCheckBox(text, parent);
                } else if (part == "radio button") {
                    widget = new QRadioButton(text, parent);
                } else if (part == "list box row") {
                    auto* list = new QListWidget(parent);
                    list->addItem(withText ? "MWMW HHH" : "");
                    widget = list;
                } else {
                    widget = new QLineEdit(text, parent);
                }
                widget->setFont(bigFont());
                // The minimum size keeps the sample text from being clipped.
                widget->setMinimumSize(200, 40);
                if (bar)
                    bar->addWidget(widget);
                else
                    into->addWidget(widget);
                return dialog;
            };
        }
        const double ratio = textContrast(make, area);
        // The failure message names the part and skin and gives the ratio to two decimals.
        QVERIFY2(ratio >= 4.5, qPrintable(QString("%1 of %2: contrast %3:1").arg(part, skin).arg(ratio, 0, 'f', 2)));
    }

    void theSamplingCatchesTextThatBlendsIn()
    {
        test::TempPrefix prefix;
        // Grey #5a5a5a on #404040: fully covered glyph pixels give (0.102 + 0.05) / (0.051 + 0.05)
        // ≈ 1.50, which lies inside the expected window.
        prefix.writeFile("C:\\Skins\\Murky.qss", "QWidget { background: #404040; color: #5a5a5a; }");
        SkinEngine engine(prefix.env().fileSystem());
        engine.setSkinFolder("C:\\Skins");
        QVERIFY(engine.applySkin("Murky"));
        const double ratio = textContrast([](bool withText) { return makeList(withText, -1); },
                                          [](QWidget* widget) { return rowArea(widget, 0); });
        // The lower bound shows that text was found at all; the upper bound shows that low
        // contrast is reported as low.
        QVERIFY2(ratio > 1.0 && ratio < 1.6, qPrintable(QString::number(ratio)));
    }
};

QTEST_MAIN(SkinContrastTest)
#include "skincontrast_test.moc"

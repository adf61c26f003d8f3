/*
 * Edits a ChangeAttribute core's options in a dialog with six check boxes and date and time
 * pickers for the created, modified and accessed times. The constructor copies the core's fields
 * into the widgets. OK copies them back, calls the core's sBitBtn1Click to apply them and then
 * accepts. Each Current button asks the core to set its time and shows the result at once. During
 * OK the dialog is disabled and m_changing is set, and both reject and a second OK respect that
 * flag.
 */
#include "ui/filetools/tfrmchangeattribute.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTimeEdit>
#include <QVBoxLayout>

#include "filetools/changeattribute.h"

namespace tw {

TfrmChangeAttribute::TfrmChangeAttribute(ChangeAttribute& core, QWidget* parent) : QDialog(parent), m_core(core)
{
    setObjectName("TfrmChangeAttribute");
    setWindowTitle("Change attribute");

    static const char* const boxNames[6] = {"sCheckBox1", "sCheckBox2", "sCheckBox3",
                                            "sCheckBox4", "sCheckBox5", "sCheckBox6"};
    static const char* const boxCaptions[6] = {"Include subfolders", "Read Only", "Archive",
                                               "System",             "Hidden",    "Use DateTime"};
    // The states are copied up front in the same order as the names and captions, so box i starts
    // with the core's sCheckBox(i + 1).
    const bool states[6] = {core.sCheckBox1, core.sCheckBox2, core.sCheckBox3,
                            core.sCheckBox4, core.sCheckBox5, core.sCheckBox6};
    for (int i = 0; i < 6; ++i) {
        m_boxes[i] = new QCheckBox(boxCaptions[i], this);
        m_boxes[i]->setObjectName(boxNames[i]);
        m_boxes[i]->setChecked(states[i]);
    }

    auto* attributeGroup = new QGroupBox("Attribute", this);
    auto* attributeLayout = new QGridLayout(attributeGroup);
    // Boxes 1 to 4 are the attributes, in a two by two grid. Box 0 (include subfolders) and box 5
    // (use DateTime) sit outside the groups.
    attributeLayout->addWidget(m_boxes[1], 0, 0);
    attributeLayout->addWidget(m_boxes[2], 0, 1);
    attributeLayout->addWidget(m_boxes[3], 1, 0);
    attributeLayout->addWidget(m_boxes[4], 1, 1);

    auto* timeGroup = new QGroupBox("DateTime", this);
    auto* timeLayout = new QGridLayout(timeGroup);
    static const char* const labels[3] = {"Created", "Modified", "Accessed"};
    const LocalDateTime* moments[3] = {&core.created, &core.modified, &core.accessed};
    for (int i = 0; i < 3; ++i) {
        MomentRow& row = m_rows[i];
        row.date = new QDateEdit(this);
        // Date pickers get the odd names and time pickers the even ones; for example, row 1
        // (modified) has DateTimePicker3 and DateTimePicker4.
        row.date->setObjectName(QString("DateTimePicker%1").arg(2 * i + 1));
        row.date->setDisplayFormat("yyyy-MM-dd");
        row.date->setCalendarPopup(true);
        row.time = new QTimeEdit(this);
        row.time->setObjectName(QString("DateTimePicker%1").arg(2 * i + 2));
        row.time->setDisplayFormat("HH:mm:ss");
        auto* current = new QPushButton("Current", this);
        current->setObjectName(QString("sButton%1").arg(i + 1));
        current->setToolTip("Set current DateTime");
        // i is copied into the lambda, so each button calls its own core handler and redraws its
        // own row from the matching core field.
        connect(current, &QPushButton::clicked, this, [this, i] {
            if (i == 0)
                m_core.sButton1Click();
            else if (i == 1)
                m_core.sButton2Click();
            else
                m_core.sButton3Click();
            showMoment(m_rows[i], i == 0 ? m_core.created : i == 1 ? m_core.modified : m_core.accessed);
        });
        timeLayout->addWidget(new QLabel(labels[i], this), i, 0);
        timeLayout->addWidget(row.date, i, 1);
        timeLayout->addWidget(row.time, i, 2);
        timeLayout->addWidget(current, i, 3);
        showMoment(row, *moments[i]);
    }

    auto* ok = new QPushButton("OK", this);
    ok->setObjectName("sBitBtn1");
    ok->setDefault(true);
    connect(ok, &QPushButton::clicked, this, [this] { sBitBtn1Click(); });
    auto* cancel = new QPushButton("Cancel", this);
    cancel->setObjectName("sBitBtn2");
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addWidget(cancel);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_boxes[0]);
    layout->addWidget(attributeGroup);
    layout->addWidget(m_boxes[5]);
    layout->addWidget(timeGroup);
    layout->addLayout(buttons);
    layout->setSizeConstraint(QLayout::SetFixedSize);
}

void TfrmChangeAttribute::showMoment(const MomentRow& row, const LocalDateTime& moment)
{
    row.date->setDate(QDate(moment.year, moment.month, moment.day));
    // The milliseconds go into the QTime even though the display format hides them, so readMoment
    // returns them along with the rest.
    row.time->setTime(QTime(moment.hour, moment.minute, moment.second, moment.millisecond));
}

LocalDateTime TfrmChangeAttribute::readMoment(const MomentRow& row) const
{
    const QDate date = row.date->date();
    const QTime time = row.time->time();
    // The fields follow LocalDateTime's order: year, month, day, hour, minute, second,
    // millisecond.
    return {date.year(), date.month(), date.day(), time.hour(), time.minute(), time.second(), time.msec()};
}

void TfrmChangeAttribute::reject()
{
    // Events keep being processed while a change runs, so Escape or the close box could reach here
    // mid-change; the flag makes them do nothing then.
    if (!m_changing)
        QDialog::reject();
}

void TfrmChangeAttribute::sBitBtn1Click()
{
    // A second OK delivered while the first is still applying returns here.
    if (m_changing)
        return;
    // The core receives every widget value before it applies anything.
    m_core.sCheckBox1 = m_boxes[0]->isChecked();
    m_core.sCheckBox2 = m_boxes[1]->isChecked();
    m_core.sCheckBox3 = m_boxes[2]->isChecked();
    m_core.sCheckBox4 = m_boxes[3]->isChecked();
    m_core.sCheckBox5 = m_boxes[4]->isChecked();
    m_core.sCheckBox6 = m_boxes[5]->isChecked();
    m_core.created = readMoment(m_rows[0]);
    m_core.modified = readMoment(m_rows[1]);
    m_core.accessed = readMoment(m_rows[2]);
    m_changing = true;
    setEnabled(false);
    // Restore's destructor re-enables the dialog and clears the flag on every exit from this
    // method. That includes an exception from the core, in which case accept is skipped and the
    // dialog stays open.
    struct Restore {
        TfrmChangeAttribute& dialog;
        ~Restore()
        {
            dialog.setEnabled(true);
            dialog.m_changing = false;
        }
    } restore {*this};
    m_core.sBitBtn1Click();
    // accept is reached while m_changing is still set. Only reject checks the flag, so accept goes
    // ahead, and Restore runs afterwards.
    accept();
}

} // namespace tw

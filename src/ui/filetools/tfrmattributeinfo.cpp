/*
 * Shows one item's details read from an AttributeInfo core: the location and size texts, four
 * attribute check boxes and three time labels. Nothing is filled at construction. The first
 * showEvent calls the core's FormShow and copies its results into the widgets, and later shows
 * leave them as they are. momentText turns the core's optional local times into locale text.
 */
#include "ui/filetools/tfrmattributeinfo.h"

#include <QCheckBox>
#include <QDateTime>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QRegularExpression>
#include <QVBoxLayout>

#include "filetools/attributeinfo.h"

namespace tw {

TfrmAttributeInfo::TfrmAttributeInfo(AttributeInfo& core, QWidget* parent) : QDialog(parent), m_core(core)
{
    setObjectName("TfrmAttributeInfo");
    setWindowTitle("Detail info");

    m_location = new QLineEdit(this);
    m_location->setObjectName("sEdit1");
    m_location->setReadOnly(true);
    m_location->setMinimumWidth(320);
    m_size = new QLabel(this);
    m_size->setObjectName("sLabel3");
    auto* top = new QFormLayout;
    top->addRow("Location:", m_location);
    top->addRow("Size:", m_size);

    auto* attributeGroup = new QGroupBox("Attribute", this);
    auto* attributeLayout = new QGridLayout(attributeGroup);
    static const char* const captions[4] = {"Read Only", "Archive", "System", "Hidden"};
    for (int i = 0; i < 4; ++i) {
        m_boxes[i] = new QCheckBox(captions[i], this);
        // The name is cbInfo plus the caption without spaces, e.g. "cbInfoReadOnly".
        m_boxes[i]->setObjectName(QString("cbInfo%1").arg(captions[i]).remove(' '));
        // Shown only: a click does not change the box.
        m_boxes[i]->setAttribute(Qt::WA_TransparentForMouseEvents);
        m_boxes[i]->setFocusPolicy(Qt::NoFocus);
        // Two boxes per row: Read Only and Archive on top, System and Hidden below.
        attributeLayout->addWidget(m_boxes[i], i / 2, i % 2);
    }

    auto* timeGroup = new QGroupBox("DateTime", this);
    auto* timeLayout = new QFormLayout(timeGroup);
    static const char* const timeLabels[3] = {"Created:", "Modified:", "Accessed:"};
    for (int i = 0; i < 3; ++i) {
        // "0" is also what momentText returns for no time, so a label never filled looks the same
        // as an absent time.
        m_times[i] = new QLabel("0", this);
        // The labels are named sLabel7 to sLabel9, for created, modified and accessed in that
        // order.
        m_times[i]->setObjectName(QString("sLabel%1").arg(7 + i));
        timeLayout->addRow(timeLabels[i], m_times[i]);
    }

    auto* ok = new QPushButton("OK", this);
    ok->setObjectName("sBitBtn1");
    ok->setDefault(true);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ok);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(attributeGroup);
    layout->addWidget(timeGroup);
    layout->addLayout(buttons);
    // The dialog takes its layout's size and cannot be resized.
    layout->setSizeConstraint(QLayout::SetFixedSize);
}

QString TfrmAttributeInfo::momentText(const std::optional<LocalDateTime>& moment)
{
    if (!moment)
        return "0";
    const QLocale locale;
    const QDate date(moment->year, moment->month, moment->day);
    QString text = locale.toString(date, QLocale::ShortFormat);
    // For example, 2021-03-04 00:00:00 shows only the date, while 00:00:01 adds the time.
    if (moment->hour != 0 || moment->minute != 0 || moment->second != 0)
    {
        // The long time format without its time-zone name, which a file time shown
        // in local time does not need.
        QString format = locale.timeFormat(QLocale::LongFormat);
        // Removes each run of t letters that stands as a word, together with the blanks before it,
        // so "HH:mm:ss t" becomes "HH:mm:ss".
        format.remove(QRegularExpression(QStringLiteral("\\s*\\bt+\\b")));
        text += ' ' + locale.toString(QTime(moment->hour, moment->minute, moment->second), format.trimmed());
    }
    return text;
}

void TfrmAttributeInfo::showEvent(QShowEvent* event)
{
    // Fills only on the first show, so the core's FormShow runs once per dialog.
    if (!m_filled) {
        m_filled = true;
        FormShow();
    }
    QDialog::showEvent(event);
}

void TfrmAttributeInfo::FormShow()
{
    // The core must compute its fields before the widgets read them.
    m_core.FormShow();
    m_location->setText(QString::fromStdString(m_core.sEdit1()));
    m_size->setText(QString::fromStdString(m_core.sLabel3()));
    m_boxes[0]->setChecked(m_core.readOnly);
    m_boxes[1]->setChecked(m_core.archive);
    m_boxes[2]->setChecked(m_core.system);
    m_boxes[3]->setChecked(m_core.hidden);
    // A time that cannot be read leaves its label as it is.
    if (m_core.sLabel7)
        m_times[0]->setText(momentText(m_core.sLabel7));
    if (m_core.sLabel8)
        m_times[1]->setText(momentText(m_core.sLabel8));
    if (m_core.sLabel9)
        m_times[2]->setText(momentText(m_core.sLabel9));
}

} // namespace tw

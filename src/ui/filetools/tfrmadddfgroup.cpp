/*
 * Shows a DFGroupDialog core as a modal dialog: an editable combo of group names above a list of
 * wildcards, each with three tool buttons. Each user action calls into the core through
 * runHandler, and refresh then rebuilds both widgets from the core's items, index and text. While
 * refresh rebuilds, m_refreshing is set, so the change signals Qt emits for those programmatic
 * edits do not feed back into the core. The core's FormCreate runs once in the constructor, before
 * the first refresh.
 */
#include "ui/filetools/tfrmadddfgroup.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

#include "common/tool/handlerguard.h"

namespace tw {

TfrmAddDFGroup::TfrmAddDFGroup(Environment& env, Host& host, std::string_view programFolder, QWidget* parent)
    : QDialog(parent), m_core(env, host, programFolder)
{
    setObjectName("TfrmAddDFGroup");
    setWindowTitle("Duplicate finder group");
    // Closing does not delete the dialog, so the owner can still reach core() after it closes.
    setAttribute(Qt::WA_DeleteOnClose, false);

    m_groups = new QComboBox(this);
    m_groups->setObjectName("sComboBox1");
    m_groups->setEditable(true);
    // Typed text never becomes a combo item; it reaches the core only through editTextChanged.
    m_groups->setInsertPolicy(QComboBox::NoInsert);
    m_wildcards = new QListWidget(this);
    m_wildcards->setObjectName("sListBox1");
    m_wildcards->setSelectionMode(QAbstractItemView::SingleSelection);

    // Each button calls run with its core handler, and run also refreshes afterwards.
    const auto button = [this](const char* name, const QString& caption, const QString& hint,
                               void (DFGroupDialog::*handler)()) {
        auto* b = new QToolButton(this);
        b->setObjectName(name);
        b->setText(caption);
        b->setToolTip(hint);
        connect(b, &QToolButton::clicked, this, [this, handler] { run(handler); });
        return b;
    };
    auto* groupRow = new QHBoxLayout;
    groupRow->addWidget(m_groups, 1);
    groupRow->addWidget(button("sSpeedButton1", "+", "Add group", &DFGroupDialog::sSpeedButton1Click));
    groupRow->addWidget(button("sSpeedButton2", "...", "Edit group", &DFGroupDialog::sSpeedButton2Click));
    groupRow->addWidget(button("sSpeedButton3", "-", "Delete group", &DFGroupDialog::sSpeedButton3Click));
    auto* wildcardButtons = new QVBoxLayout;
    wildcardButtons->addWidget(button("sSpeedButton4", "+", "Add wildcard", &DFGroupDialog::sSpeedButton4Click));
    wildcardButtons->addWidget(button("sSpeedButton5", "...", "Edit wildcard", &DFGroupDialog::sSpeedButton5Click));
    wildcardButtons->addWidget(button("sSpeedButton6", "-", "Delete wildcard", &DFGroupDialog::sSpeedButton6Click));
    wildcardButtons->addStretch();
    auto* listRow = new QHBoxLayout;
    listRow->addWidget(m_wildcards, 1);
    listRow->addLayout(wildcardButtons);

    auto* ok = new QPushButton("OK", this);
    ok->setObjectName("sBitBtn1");
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    auto* okRow = new QHBoxLayout;
    okRow->addStretch();
    okRow->addWidget(ok);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(groupRow);
    layout->addLayout(listRow, 1);
    layout->addLayout(okRow);

    connect(m_groups, &QComboBox::activated, this, [this](int index) {
        // The index is the row the user picked. Refresh runs even when the guard skips the core
        // call.
        if (!m_refreshing && index >= 0)
            runHandler(m_core.host(), [this, index] { m_core.selectGroup(static_cast<size_t>(index)); });
        refresh();
    });
    connect(m_groups, &QComboBox::editTextChanged, this, [this](const QString& text) {
        if (m_refreshing)
            return;
        // Every edit of the combo text goes to the core, and refresh then shows the core's
        // resulting items and text.
        runHandler(m_core.host(), [this, &text] { m_core.sComboBox1Change(text.toStdString()); });
        refresh();
    });
    connect(m_wildcards, &QListWidget::currentRowChanged, this, [this](int row) {
        // A row of -1, meaning no current wildcard, is passed as no selection. No refresh follows,
        // since only the selection changed.
        if (!m_refreshing)
            m_core.setListSelected(row >= 0 ? std::optional<size_t>(static_cast<size_t>(row)) : std::nullopt);
    });

    runHandler(m_core.host(), [this] { m_core.FormCreate(); });
    refresh();
    // The dialog is fixed at its layout's preferred size, but never smaller than 320 by 260.
    setFixedSize(sizeHint().expandedTo(QSize(320, 260)));
}

void TfrmAddDFGroup::run(void (DFGroupDialog::*handler)())
{
    runHandler(m_core.host(), m_core, handler);
    refresh();
}

void TfrmAddDFGroup::refresh()
{
    m_refreshing = true;
    m_groups->clear();
    for (const std::string& name : m_core.comboItems())
        m_groups->addItem(QString::fromStdString(name));
    // The edit text is set after the current index because, on an editable combo, setting the
    // index replaces the edit text with that item's name. Setting it last lets the core's own text
    // win.
    m_groups->setCurrentIndex(m_core.comboIndex() ? static_cast<int>(*m_core.comboIndex()) : -1);
    m_groups->setEditText(QString::fromStdString(m_core.comboText()));
    m_wildcards->clear();
    for (const std::string& wildcard : m_core.listItems())
        m_wildcards->addItem(QString::fromStdString(wildcard));
    // -1 clears the current row when the core has no selection.
    m_wildcards->setCurrentRow(m_core.listSelected() ? static_cast<int>(*m_core.listSelected()) : -1);
    m_refreshing = false;
}

} // namespace tw

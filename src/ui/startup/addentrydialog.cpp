/*
 * Wraps a TfrmAddEntry form in a Qt dialog. The widgets hold the user's edits and are copied into
 * the form's fields just before each form handler runs, and copied back after handlers that change
 * a field. The locations are added in AddEntryLocations order, so a combo-box index is the form's
 * location index. The browse and OK handlers run through runHandler with the host.
 */
#include "ui/startup/addentrydialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPalette>
#include <QPushButton>
#include <QVBoxLayout>

#include "common/tool/handlerguard.h"

namespace tw {
namespace {

// Two overloads convert between the form's std::string fields and Qt text, one in each direction.
QString text(const std::string& value) { return QString::fromStdString(value); }
std::string text(const QString& value) { return value.toStdString(); }

} // namespace

AddEntryDialog::AddEntryDialog(Environment& env, Host& host, QWidget* parent)
    : QDialog(parent), m_form(env, host), m_host(host)
{
    setObjectName("frmAddEntry");
    setWindowTitle("Add new entry");
    // The dialog is created on the caller's stack for one exec, so it must not delete itself when
    // closed.
    setAttribute(Qt::WA_DeleteOnClose, false);

    m_command = new QLineEdit(this);
    m_command->setObjectName("commandEdit");
    // Choosing the program from a file dialog is not offered: the command is typed.
    auto* commandButton = new QPushButton("...", this);
    commandButton->setObjectName("commandBtn");
    commandButton->setToolTip("Select program to startup");
    commandButton->setEnabled(false);
    auto* commandRow = new QHBoxLayout;
    commandRow->addWidget(m_command, 1);
    commandRow->addWidget(commandButton);

    m_name = new QLineEdit(this);
    m_name->setObjectName("nameEdit");
    m_location = new QComboBox(this);
    m_location->setObjectName("locationCB");
    for (const std::string_view location : AddEntryLocations)
        m_location->addItem(QString::fromUtf8(location.data(), static_cast<int>(location.size())));
    m_parameters = new QLineEdit(this);
    m_parameters->setObjectName("paramEdit");
    m_workingDirectory = new QLineEdit(this);
    m_workingDirectory->setObjectName("wdEdit");
    m_workingDirectoryButton = new QPushButton("...", this);
    m_workingDirectoryButton->setObjectName("wdBtn");
    m_workingDirectoryButton->setToolTip("Select working directory");
    auto* wdRow = new QHBoxLayout;
    wdRow->addWidget(m_workingDirectory, 1);
    wdRow->addWidget(m_workingDirectoryButton);
    m_active = new QCheckBox("Active", this);
    m_active->setObjectName("activeCB");

    auto* form = new QFormLayout;
    form->addRow("Command:", commandRow);
    form->addRow("Name:", m_name);
    form->addRow("Location:", m_location);
    form->addRow("Parameters:", m_parameters);
    form->addRow("Working directory:", wdRow);
    form->addRow("", m_active);

    auto* ok = new QPushButton("OK", this);
    ok->setObjectName("okBtn");
    ok->setDefault(true);
    auto* cancel = new QPushButton("Cancel", this);
    cancel->setObjectName("cancelBtn");
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addWidget(cancel);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addLayout(buttons);
    // SetFixedSize locks the dialog to its layout's size hint, so the window cannot be resized.
    layout->setSizeConstraint(QLayout::SetFixedSize);

    // Each user change of location passes the new index to the form and updates the
    // working-directory controls.
    connect(m_location, &QComboBox::currentIndexChanged, this, [this](int index) { locationChanged(index); });
    connect(m_workingDirectoryButton, &QPushButton::clicked, this, [this] {
        // The typed directory goes into the form before browsing and is read back after, so the
        // form's handler sees the current text and its result appears in the edit.
        m_form.wdEdit = text(m_workingDirectory->text());
        runHandler(m_host, [this] { m_form.wdBrowseClick(); });
        m_workingDirectory->setText(text(m_form.wdEdit));
    });
    connect(ok, &QPushButton::clicked, this, [this] { okClicked(); });
    connect(cancel, &QPushButton::clicked, this, [this] {
        // The form is told about Cancel before the dialog closes. Escape goes to reject directly
        // and does not pass through here.
        m_form.cancelBtnClick();
        reject();
    });

    // FormCreate sets the form's starting values, and the lines below copy them into the check box
    // and combo box.
    m_form.FormCreate();
    m_active->setChecked(m_form.activeCB);
    m_location->setCurrentIndex(m_form.locationCB);
    // Called explicitly because setCurrentIndex emits nothing when the index is already current,
    // which is 0 right after the items are added. The working-directory state must be set either
    // way.
    locationChanged(m_form.locationCB);
}

void AddEntryDialog::locationChanged(int index)
{
    m_form.locationCBChange(index);
    // The form decides, from the chosen location, whether the working-directory edit and its
    // button can be used.
    const bool enabled = m_form.wdEnabled();
    m_workingDirectory->setEnabled(enabled);
    m_workingDirectoryButton->setEnabled(enabled);
    // A working directory that a registry entry cannot use shows in the button-face colour.
    QPalette palette = m_workingDirectory->palette();
    palette.setColor(QPalette::Base, enabled ? QColor(Qt::white) : palette.color(QPalette::Button));
    m_workingDirectory->setPalette(palette);
}

void AddEntryDialog::okClicked()
{
    // Every field is copied before okBtnClick runs, so the handler sees the current edits,
    // including the check box.
    m_form.commandEdit = text(m_command->text());
    m_form.nameEdit = text(m_name->text());
    m_form.paramEdit = text(m_parameters->text());
    m_form.wdEdit = text(m_workingDirectory->text());
    m_form.activeCB = m_active->isChecked();
    runHandler(m_host, [this] { m_form.okBtnClick(); });
    // The dialog closes in every case, also after an error box.
    accept();
}

} // namespace tw

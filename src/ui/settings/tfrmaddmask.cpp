/*
 * Builds a fixed-size modal form for one wildcard entry, seeded from a WildcardFields that the
 * caller owns and that the dialog holds only by reference. The constructor copies the three fields
 * into two line edits and a check box. Only accept writes them back, so the caller's struct
 * changes only when the user confirms with OK or Enter.
 */
#include "ui/settings/tfrmaddmask.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "config/settingseditor.h"

namespace tw {

TfrmAddMask::TfrmAddMask(WildcardFields& fields, QWidget* parent) : QDialog(parent), m_fields(fields)
{
    setObjectName("frmAddMask");
    setWindowTitle("frmAddMask");
    // The title-and-close-only flags plus setFixedSize at the end pin the window: 320 pixels wide,
    // and as tall as the grid layout's size hint asks.
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint);

    m_wildcard = new QLineEdit(QString::fromStdString(fields.WildcardText), this);
    m_wildcard->setObjectName("sEdit1");
    m_description = new QLineEdit(QString::fromStdString(fields.WildcardDescription), this);
    m_description->setObjectName("sEdit2");
    m_active = new QCheckBox("Active", this);
    m_active->setObjectName("sCheckBox1");
    m_active->setChecked(fields.WildcardActive);

    auto* ok = new QPushButton("OK", this);
    ok->setObjectName("sBitBtn1");
    // As the default button, OK also fires on Enter in either line edit, which runs the copy-back
    // in accept.
    ok->setDefault(true);
    auto* cancel = new QPushButton("Cancel", this);
    cancel->setObjectName("sBitBtn2");
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);

    auto* layout = new QGridLayout(this);
    layout->addWidget(new QLabel("Enter new wildcard:", this), 0, 0);
    layout->addWidget(m_wildcard, 1, 0);
    layout->addWidget(new QLabel("Enter description:", this), 2, 0);
    layout->addWidget(m_description, 3, 0);
    layout->addWidget(m_active, 4, 0);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    layout->addLayout(buttons, 5, 0);
    setFixedSize(320, sizeHint().height());
}

void TfrmAddMask::accept()
{
    // The edits go back through std::string, and QString::toStdString converts them to UTF-8.
    m_fields.WildcardText = m_wildcard->text().toStdString();
    m_fields.WildcardDescription = m_description->text().toStdString();
    m_fields.WildcardActive = m_active->isChecked();
    // The base accept runs only after all three fields are written, so a caller reading them once
    // exec returns sees the edits.
    QDialog::accept();
}

} // namespace tw

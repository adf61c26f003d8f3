/*
 * A modal dialog for picking one host file or folder from a tree of the whole file system, rooted
 * at the file system root and opening on the home folder. The OK button is enabled only while the
 * tree has a current entry. After the dialog is accepted, chosenPath turns that entry into a host
 * path.
 */
#include "ui/kit/fileorfolderdialog.h"

#include <QDialogButtonBox>
#include <QDir>
#include <QFileSystemModel>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTreeView>
#include <QVBoxLayout>

namespace tw {

FileOrFolderDialog::FileOrFolderDialog(const QString& prompt, QWidget* parent)
    : QDialog(parent), m_model(new QFileSystemModel(this)), m_tree(new QTreeView(this))
{
    setObjectName("StBrowser1");
    setWindowTitle(prompt);
    resize(480, 420);

    // Hidden and system entries are listed too, while "." and ".." are left out so that each row
    // is a real file or folder.
    m_model->setFilter(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System);
    m_model->setRootPath(QDir::rootPath());
    m_tree->setModel(m_model);
    m_tree->setRootIndex(m_model->index(QDir::rootPath()));
    m_tree->header()->setSectionResizeMode(0, QHeaderView::Stretch);
    m_tree->header()->setStretchLastSection(false);
    // The home folder's index is looked up in the model so the tree opens with it current and
    // scrolled into view.
    const QModelIndex home = m_model->index(QDir::homePath());
    m_tree->setCurrentIndex(home);
    m_tree->scrollTo(home);

    auto* label = new QLabel(prompt, this);
    label->setTextFormat(Qt::PlainText);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    // This runs once right away and again on every change of the current index, so OK reflects
    // from the start whether anything is chosen.
    auto updateOk = [this, buttons] { buttons->button(QDialogButtonBox::Ok)->setEnabled(m_tree->currentIndex().isValid()); };
    connect(m_tree->selectionModel(), &QItemSelectionModel::currentChanged, this, updateOk);
    updateOk();

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(label);
    layout->addWidget(m_tree, 1);
    layout->addWidget(buttons);
}

std::optional<std::filesystem::path> FileOrFolderDialog::chosenPath() const
{
    const QModelIndex current = m_tree->currentIndex();
    if (!current.isValid())
        return std::nullopt;
    // filePath gives the entry's full path, and toStdString hands it over as UTF-8 bytes.
    return std::filesystem::path(m_model->filePath(current).toStdString());
}

} // namespace tw

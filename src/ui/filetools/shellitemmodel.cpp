/*
 * Lists the entries of one folder as a five-column table (name, size, type, modified, attributes)
 * for item views. setFolder stores the folder, and reload rereads it inside one model reset. The
 * empty folder stands for My Computer and lists the drives instead. The row accessors read the
 * cached entries. Renaming in place goes through the m_rename callback, after which the folder is
 * reread so the renamed item moves to its sorted place.
 */
#include "ui/filetools/shellitemmodel.h"

#include <QApplication>
#include <QDateTime>
#include <QStyle>

#include <algorithm>

#include "common/base/sizetext.h"
#include "common/base/text.h"
#include "common/base/winpath.h"
#include "common/machine/environment.h"
#include "filetools/localtime.h"

namespace tw {

ShellItemModel::ShellItemModel(Environment& env, QObject* parent) : QAbstractTableModel(parent), m_env(env) {}

void ShellItemModel::setFolder(const std::string& windowsPath)
{
    m_folder = windowsPath;
    reload();
}

void ShellItemModel::reload()
{
    beginResetModel();
    m_items.clear();
    const FileSystem& fileSystem = m_env.fileSystem();
    if (m_folder.empty()) {
        // Each drive becomes a directory entry named by its root, such as "C:\". Only the name and
        // the directory flag are set, and drives keep the order in which they are returned.
        for (const std::string& root : fileSystem.GetLogicalDriveStrings()) {
            FindData drive;
            drive.name = root;
            drive.attributes = FileAttribute::Directory;
            m_items.push_back(drive);
        }
    } else {
        FindData entry;
        uint32_t error = 0;
        // A failed search leaves the list empty.
        auto find = fileSystem.FindFirstFile(IncludeTrailingBackslash(m_folder) + "*", entry, error);
        if (find) {
            do {
                if (entry.name != "." && entry.name != "..")
                    m_items.push_back(entry);
            } while (find->next(entry));
        }
        // Folders sort before files, and each group is ordered by upper-cased name. For example,
        // the folder "zeta" comes before the file "alpha.txt", and "a.txt" comes before "B.txt".
        std::sort(m_items.begin(), m_items.end(), [](const FindData& a, const FindData& b) {
            const bool aFolder = a.attributes & FileAttribute::Directory;
            const bool bFolder = b.attributes & FileAttribute::Directory;
            if (aFolder != bFolder)
                return aFolder;
            return upperCase(a.name) < upperCase(b.name);
        });
    }
    endResetModel();
}

std::string ShellItemModel::itemPath(int row) const
{
    // at throws std::out_of_range for a bad row; data checks the row instead.
    const FindData& item = m_items.at(static_cast<size_t>(row));
    // For a drive the name already is the full root. Otherwise folder "C:\Data" and name "a.txt"
    // give "C:\Data\a.txt".
    return m_folder.empty() ? item.name : IncludeTrailingBackslash(m_folder) + item.name;
}

uint64_t ShellItemModel::itemSize(int row) const
{
    return m_items.at(static_cast<size_t>(row)).size;
}

bool ShellItemModel::isFolder(int row) const
{
    return m_items.at(static_cast<size_t>(row)).attributes & FileAttribute::Directory;
}

int ShellItemModel::rowCount(const QModelIndex& parent) const
{
    // The table is flat: only the invisible root has rows.
    return parent.isValid() ? 0 : static_cast<int>(m_items.size());
}

int ShellItemModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

namespace {

QString attributeLetters(uint32_t attributes)
{
    QString letters;
    if (attributes & FileAttribute::ReadOnly)
        letters += 'R';
    if (attributes & FileAttribute::Hidden)
        letters += 'H';
    if (attributes & FileAttribute::System)
        letters += 'S';
    if (attributes & FileAttribute::Archive)
        letters += 'A';
    return letters;
}

QString momentText(FileTime time)
{
    const std::optional<LocalDateTime> local = FileTimeToLocal(time);
    // A time that cannot be converted to local time gives an empty cell.
    if (!local)
        return {};
    const QDateTime moment(QDate(local->year, local->month, local->day),
                           QTime(local->hour, local->minute, local->second));
    // The text uses the current locale's short date and time format.
    return QLocale().toString(moment, QLocale::ShortFormat);
}

} // namespace

QVariant ShellItemModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= static_cast<int>(m_items.size()))
        return {};
    const FindData& item = m_items[static_cast<size_t>(index.row())];
    const bool folder = item.attributes & FileAttribute::Directory;
    if (role == Qt::DecorationRole && index.column() == NameColumn) {
        const QStyle::StandardPixmap icon =
            m_folder.empty() ? QStyle::SP_DriveHDIcon : folder ? QStyle::SP_DirIcon : QStyle::SP_FileIcon;
        return QApplication::style()->standardIcon(icon);
    }
    if (role == Qt::TextAlignmentRole && index.column() == SizeColumn)
        return QVariant::fromValue(Qt::AlignRight | Qt::AlignVCenter);
    // EditRole yields the bare name, so the in-place editor starts from it.
    if (role == Qt::EditRole && index.column() == NameColumn)
        return QString::fromStdString(item.name);
    if (role != Qt::DisplayRole)
        return {};
    switch (index.column()) {
    case NameColumn:
        return QString::fromStdString(item.name);
    case SizeColumn:
        // Folders show no size, and files show SizeText of their byte count.
        return folder ? QString() : QString::fromStdString(SizeText(static_cast<int64_t>(item.size)));
    case TypeColumn:
        if (m_folder.empty())
            return QStringLiteral("Local Disk");
        return folder ? QStringLiteral("File Folder") : QStringLiteral("File");
    case ModifiedColumn:
        return m_folder.empty() ? QString() : momentText(item.lastWriteTime);
    case AttributesColumn:
        return m_folder.empty() ? QString() : attributeLetters(item.attributes);
    }
    return {};
}

Qt::ItemFlags ShellItemModel::flags(const QModelIndex& index) const
{
    Qt::ItemFlags flags = QAbstractTableModel::flags(index);
    // Items of a folder can be renamed in place; drives cannot.
    if (index.isValid() && index.column() == NameColumn && !m_folder.empty() && m_rename)
        flags |= Qt::ItemIsEditable;
    return flags;
}

bool ShellItemModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    // Refuses drives, other columns and roles, and the case where no rename callback is set.
    if (role != Qt::EditRole || !index.isValid() || index.column() != NameColumn || m_folder.empty() || !m_rename)
        return false;
    const std::string path = itemPath(index.row());
    // If the callback returns false, the list stays as it was and the view keeps the old name.
    if (!m_rename(path, value.toString().toStdString()))
        return false;
    // Renamed: the new name takes its place in the folder's order.
    QMetaObject::invokeMethod(this, [this] { reload(); }, Qt::QueuedConnection);
    return true;
}

QVariant ShellItemModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return {};
    // The titles follow the column order; a section outside 0 to ColumnCount-1 gets no title.
    static const char* const titles[] = {"Name", "Size", "Type", "Modified", "Attributes"};
    return section >= 0 && section < ColumnCount ? QString(titles[section]) : QVariant();
}

} // namespace tw

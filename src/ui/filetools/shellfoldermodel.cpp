/*
 * Supplies a lazily read folder tree to Qt views. Each Node owns its children through unique_ptr
 * and stores its parent and row, so index and parent can build model indexes from the node pointer
 * alone. An invisible root holds the single Desktop node. A node's subfolders are read by load,
 * either directly while the model is built or, once views are attached, through fetchMore, which
 * reads into a staging node and moves the children in between beginInsertRows and endInsertRows.
 * indexForPath walks down from My Computer and fetches each folder it passes through.
 */
#include "ui/filetools/shellfoldermodel.h"

#include <QStyle>
#include <QApplication>

#include <algorithm>

#include "common/base/text.h"
#include "common/base/winpath.h"
#include "common/fs/filesystem.h"
#include "common/machine/environment.h"
#include "common/shell/shell.h"

namespace tw {

struct ShellFolderModel::Node {
    QString name;
    std::string path;
    Node* parent = nullptr;
    std::vector<std::unique_ptr<Node>> children;
    bool loaded = false;
    int row = 0;

    // row must equal the child's position in children, because index and parent trust it.
    Node* add(QString childName, std::string childPath)
    {
        auto child = std::make_unique<Node>();
        child->name = std::move(childName);
        child->path = std::move(childPath);
        child->parent = this;
        child->row = static_cast<int>(children.size());
        children.push_back(std::move(child));
        return children.back().get();
    }
};

ShellFolderModel::ShellFolderModel(Environment& env, QObject* parent)
    : QAbstractItemModel(parent), m_env(env), m_root(std::make_unique<Node>())
{
    m_root->loaded = true;
    Node* desktop = m_root->add("Desktop", m_env.shell().SpecialFolderPath(Csidl::Desktop));
    // The desktop node holds "My Computer" first, then the desktop folder's own folders.
    desktop->loaded = true;
    Node* computer = desktop->add("My Computer", "");
    computer->loaded = true;
    // A drive such as "C:\" is shown by its first two characters, "C:", and keeps the full root as
    // its path.
    for (const std::string& root : m_env.fileSystem().GetLogicalDriveStrings())
        computer->add(QString::fromStdString(root.substr(0, 2)), root);
    // With an empty desktop path, Desktop holds only My Computer. Otherwise loaded is cleared only
    // so that load runs and appends the desktop's folders after My Computer, from row 1 on.
    if (!desktop->path.empty()) {
        desktop->loaded = false;
        load(*desktop);
    }
}

ShellFolderModel::~ShellFolderModel() = default;

ShellFolderModel::Node* ShellFolderModel::node(const QModelIndex& index) const
{
    // An invalid index stands for the invisible root.
    return index.isValid() ? static_cast<Node*>(index.internalPointer()) : m_root.get();
}

// Lists the subfolders of the node's path, skipping files and the "." and ".." entries, then sorts
// them by upper-cased name and appends them. It appends rows without notifying views, which is why
// fetchMore calls it on a staging node. If the search fails, the node stays marked loaded with no
// children, so it loses its expander and is not read again.
void ShellFolderModel::load(Node& target) const
{
    if (target.loaded)
        return;
    target.loaded = true;
    std::vector<std::string> names;
    FindData entry;
    uint32_t error = 0;
    auto find = m_env.fileSystem().FindFirstFile(IncludeTrailingBackslash(target.path) + "*", entry, error);
    if (find) {
        do {
            if ((entry.attributes & FileAttribute::Directory) && entry.name != "." && entry.name != "..")
                names.push_back(entry.name);
        } while (find->next(entry));
    }
    std::sort(names.begin(), names.end(), [](const std::string& a, const std::string& b) {
        return upperCase(a) < upperCase(b);
    });
    for (const std::string& name : names)
        target.add(QString::fromStdString(name), IncludeTrailingBackslash(target.path) + name);
}

QString ShellFolderModel::path(const QModelIndex& index) const
{
    return QString::fromStdString(node(index)->path);
}

QModelIndex ShellFolderModel::desktopIndex() const
{
    // Desktop is the root's first and only child, added in the constructor.
    return createIndex(0, 0, m_root->children.front().get());
}

QModelIndex ShellFolderModel::indexForPath(const QString& windowsPath)
{
    // Trailing backslashes are stripped on both sides, so "C:\" and "C:" name the same drive. An
    // empty path gives My Computer. The search runs only under My Computer, never under Desktop's
    // own folders.
    const std::string wanted = ExcludeTrailingBackslash(windowsPath.toStdString());
    Node* computer = m_root->children.front()->children.front().get();
    if (wanted.empty())
        return createIndex(computer->row, 0, computer);
    Node* current = computer;
    while (true) {
        Node* next = nullptr;
        for (const auto& child : current->children) {
            const std::string childPath = ExcludeTrailingBackslash(child->path);
            if (equalsIgnoreCase(childPath, wanted))
                return createIndex(child->row, 0, child.get());
            // A child counts as a prefix only at a path boundary. For wanted "C:\Data\Logs", the
            // drive "C:" qualifies because a backslash follows it, and so does "C:\Data". A
            // sibling "C:\Dat" is rejected because "a" follows it.
            if (wanted.size() > childPath.size() && equalsIgnoreCase(wanted.substr(0, childPath.size()), childPath) &&
                (childPath.back() == '\\' || wanted[childPath.size()] == '\\')) {
                next = child.get();
                break;
            }
        }
        // No child leads toward the path, so the walk ends with an invalid index.
        if (!next)
            return {};
        if (!next->loaded) {
            const QModelIndex nextIndex = createIndex(next->row, 0, next);
            // fetchMore rather than load, so that attached views are told about the new rows
            // before the walk reads them.
            fetchMore(nextIndex);
        }
        current = next;
    }
}

QModelIndex ShellFolderModel::index(int row, int column, const QModelIndex& parent) const
{
    Node* owner = node(parent);
    // Only column 0 exists, and out-of-range rows give an invalid index.
    if (column != 0 || row < 0 || row >= static_cast<int>(owner->children.size()))
        return {};
    return createIndex(row, 0, owner->children[static_cast<size_t>(row)].get());
}

QModelIndex ShellFolderModel::parent(const QModelIndex& child) const
{
    Node* item = node(child);
    // Desktop sits directly under the invisible root, so it has no parent index.
    if (!child.isValid() || !item->parent || item->parent == m_root.get())
        return {};
    return createIndex(item->parent->row, 0, item->parent);
}

int ShellFolderModel::rowCount(const QModelIndex& parent) const
{
    return static_cast<int>(node(parent)->children.size());
}

int ShellFolderModel::columnCount(const QModelIndex&) const
{
    return 1;
}

QVariant ShellFolderModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid())
        return {};
    const Node* item = node(index);
    if (role == Qt::DisplayRole)
        return item->name;
    if (role == Qt::DecorationRole) {
        // A drive is a child of My Computer: its parent has an empty path and is not a child of
        // the root. The second test keeps Desktop's children from counting as drives when the
        // desktop path is empty.
        const bool drive = item->parent && item->parent->path.empty() && item->parent->parent != m_root.get();
        return QApplication::style()->standardIcon(drive ? QStyle::SP_DriveHDIcon : QStyle::SP_DirIcon);
    }
    if (role == Qt::ToolTipRole)
        return QString::fromStdString(item->path);
    return {};
}

bool ShellFolderModel::hasChildren(const QModelIndex& parent) const
{
    const Node* item = node(parent);
    // An unread node claims children so that the view draws an expander and later calls
    // canFetchMore and fetchMore. Once read, a folder without subfolders loses the expander.
    return !item->loaded || !item->children.empty();
}

bool ShellFolderModel::canFetchMore(const QModelIndex& parent) const
{
    return !node(parent)->loaded;
}

void ShellFolderModel::fetchMore(const QModelIndex& parent)
{
    Node* item = node(parent);
    if (item->loaded)
        return;
    // An unread node has no children yet. Reading into a staging node lets the rows appear only
    // after beginInsertRows, numbered 0 to n-1. Each child is then reparented and given its row.
    Node staging;
    staging.path = item->path;
    load(staging);
    item->loaded = true;
    // An empty folder is still marked loaded, so hasChildren now reports false and nothing is
    // inserted.
    if (staging.children.empty())
        return;
    beginInsertRows(parent, 0, static_cast<int>(staging.children.size()) - 1);
    for (auto& child : staging.children) {
        child->parent = item;
        child->row = static_cast<int>(item->children.size());
        item->children.push_back(std::move(child));
    }
    endInsertRows();
}

} // namespace tw

#pragma once

#include <QAbstractItemModel>

#include <memory>
#include <string>
#include <vector>

namespace tw {

class Environment;

// The folder tree of the attribute manager over the machine's file system:
// "Desktop" (the user's desktop folder) at the top, "My Computer" below it with
// one node per drive, and the folders of each drive, read when a node is first
// expanded. Paths are Windows paths; "My Computer" has the empty path.
class ShellFolderModel : public QAbstractItemModel {
    Q_OBJECT
public:
    explicit ShellFolderModel(Environment& env, QObject* parent = nullptr);
    ~ShellFolderModel() override;

    // The Windows path of a node ("" for "My Computer").
    QString path(const QModelIndex& index) const;
    // The node of a folder path, reading the folders on the way; invalid when none.
    QModelIndex indexForPath(const QString& windowsPath);
    // The "Desktop" node.
    QModelIndex desktopIndex() const;

    QModelIndex index(int row, int column, const QModelIndex& parent = {}) const override;
    QModelIndex parent(const QModelIndex& child) const override;
    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    bool hasChildren(const QModelIndex& parent = {}) const override;
    bool canFetchMore(const QModelIndex& parent) const override;
    void fetchMore(const QModelIndex& parent) override;

private:
    struct Node;
    Node* node(const QModelIndex& index) const;
    void load(Node& node) const;

    Environment& m_env;
    std::unique_ptr<Node> m_root;
};

} // namespace tw

#pragma once

#include <QAbstractTableModel>

#include <functional>
#include <string>
#include <vector>

#include "common/fs/filesystem.h"

namespace tw {

class Environment;

// The items of one folder for the attribute manager's list: folders first, then
// files, each by name; for "My Computer" (the empty path) the drives. Columns:
// name, size, type, modified, attributes.
class ShellItemModel : public QAbstractTableModel {
    Q_OBJECT
public:
    enum Column { NameColumn, SizeColumn, TypeColumn, ModifiedColumn, AttributesColumn, ColumnCount };

    explicit ShellItemModel(Environment& env, QObject* parent = nullptr);

    // Reads the items of a folder (a Windows path; "" for the drives).
    void setFolder(const std::string& windowsPath);
    // Reads the folder again.
    void reload();
    const std::string& folder() const { return m_folder; }

    // The full Windows path, size and kind of the item in a row.
    std::string itemPath(int row) const;
    uint64_t itemSize(int row) const;
    bool isFolder(int row) const;

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    // A new name typed into the name cell goes to the rename function (full path,
    // new name); the folder is read again when it renamed the item.
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;
    void setRenameFunction(std::function<bool(const std::string&, const std::string&)> rename)
    {
        m_rename = std::move(rename);
    }

private:
    Environment& m_env;
    std::string m_folder;
    std::vector<FindData> m_items;
    std::function<bool(const std::string&, const std::string&)> m_rename;
};

} // namespace tw

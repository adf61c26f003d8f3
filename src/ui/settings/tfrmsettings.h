#pragma once

#include <QDialog>

#include <string>

#include "config/settingseditor.h"

class QCheckBox;
class QLineEdit;
class QListWidget;
class QLabel;
class QRadioButton;
class QTabWidget;
class QToolButton;

namespace tw {

class CheckListModel;
class Environment;
class Host;
class SkinCatalog;
class WildcardListView;

// The settings dialog (caption "Settings"), opened modally by the window's
// "Settings" button and created afresh on every opening: the tabs "Wildcards",
// "Exceptions", "Removal settings" (the one it opens on) and "Program". It lays
// out the controls, forwards every action to its SettingsEditor and redraws
// from the editor's state. Creating it fills every tab; a settings key that
// cannot be read throws the registry's PlatformError, and no dialog is shown.
class TfrmSettings : public QDialog {
    Q_OBJECT
public:
    TfrmSettings(Environment& env, Host& host, SkinCatalog& skins, std::string programFolder,
                 QWidget* parent = nullptr);
    ~TfrmSettings() override;

    SettingsEditor& editor() { return m_editor; }
    // Shows the editor's state in the controls.
    void refresh();

private:
    QWidget* buildWildcards();
    QWidget* buildExceptions();
    QWidget* buildRemoval();
    QWidget* buildProgram();
    QToolButton* addButton(QWidget* parent, const char* name, const QString& caption, const QString& hint,
                           void (SettingsEditor::*handler)());
    // Cuts every tie of the controls to the editor before it goes.
    void detachFromEditor();
    // Runs a handler of the editor through the error-box wrapper.
    void run(const std::function<void()>& handler);

    SettingsEditor m_editor;
    QTabWidget* m_pages = nullptr;
    CheckListModel* m_wildcardModel = nullptr;
    WildcardListView* m_wildcards = nullptr;
    QListWidget* m_fileExceptions = nullptr;
    QListWidget* m_folderExceptions = nullptr;
    QRadioButton* m_recycle = nullptr;
    QRadioButton* m_delete = nullptr;
    QRadioButton* m_folder = nullptr;
    QLineEdit* m_folderEdit = nullptr;
    QToolButton* m_folderBrowse = nullptr;
    QCheckBox* m_scan = nullptr;
    QLineEdit* m_skinsFolder = nullptr;
    QListWidget* m_skinsList = nullptr;
    QLabel* m_currentSkin = nullptr;
    bool m_refreshing = false;
};

} // namespace tw

/*
 * Builds the four-tab settings dialog as a view over a SettingsEditor it owns. Each control signal
 * goes through run, which calls one editor handler and then redraws every tab in refresh from the
 * editor's state. run, refresh and the list-selection slots share the m_refreshing flag, so
 * signals fired while refresh writes to the controls do not feed back into the editor. The
 * constructor sets the wildcard-dialog and change callbacks before FormCreate loads the settings.
 * detachFromEditor cuts these ties before the editor member is destroyed, which happens ahead of
 * the QDialog base and its child widgets.
 */
#include "ui/settings/tfrmsettings.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include "common/tool/handlerguard.h"
#include "ui/kit/checklistmodel.h"
#include "ui/kit/checklistview.h"
#include "ui/kit/panelheader.h"
#include "ui/settings/tfrmaddmask.h"
#include "ui/settings/wildcardlistview.h"

namespace tw {
namespace {

// The longest text the removal-folder and skins-folder edits accept, applied with setMaxLength.
constexpr int EditLimit = 255;
// The index of "Removal settings" in the order the tabs are added below; the constructor opens the
// dialog on it.
constexpr int RemovalTab = 2;

QString toQString(const std::string& text)
{
    return QString::fromStdString(text);
}

// Fills a list box with items and a selection, keeping its scroll position when nothing changed.
void showItems(QListWidget& list, const std::vector<std::string>& items, std::optional<size_t> selected)
{
    QStringList texts;
    for (const std::string& item : items)
        texts << toQString(item);
    // The list is compared row by row, so a refresh that changes nothing leaves it alone. For
    // example, items {a,b} over rows {a,b} skip the clear, but {a,c} rebuilds the whole list.
    bool same = list.count() == texts.size();
    for (int row = 0; same && row < list.count(); ++row)
        same = list.item(row)->text() == texts[row];
    if (!same) {
        list.clear();
        list.addItems(texts);
    }
    // No selection becomes row -1, which clears the current row. The selection is reapplied even
    // when the rows were kept.
    list.setCurrentRow(selected ? static_cast<int>(*selected) : -1);
}

std::optional<size_t> rowOf(int row)
{
    // Turns a Qt row into an optional index. -1, which Qt reports when there is no current row (as
    // after clear), becomes nullopt.
    return row < 0 ? std::nullopt : std::optional<size_t>(static_cast<size_t>(row));
}

} // namespace

TfrmSettings::TfrmSettings(Environment& env, Host& host, SkinCatalog& skins, std::string programFolder,
                           QWidget* parent)
    : QDialog(parent), m_editor(env, host, skins, std::move(programFolder))
{
    setObjectName("frmSettings");
    setWindowTitle("Settings");
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint);

    m_pages = new QTabWidget(this);
    m_pages->setObjectName("sPageControl1");
    m_pages->addTab(buildWildcards(), "Wildcards");
    m_pages->addTab(buildExceptions(), "Exceptions");
    m_pages->addTab(buildRemoval(), "Removal settings");
    m_pages->addTab(buildProgram(), "Program");

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new PanelHeader("Settings", "Program settings", this));
    layout->addWidget(m_pages, 1);
    setFixedSize(480, 420);

    // The editor opens the wildcard form through this callback. The form runs modally on the
    // stack, and the fields change only if OK was chosen before exec returns.
    m_editor.setWildcardDialog([this](WildcardFields& fields) {
        TfrmAddMask dialog(fields, this);
        dialog.exec();
    });
    // Any change the editor reports redraws the dialog. refresh ignores the call while it is
    // already redrawing.
    m_editor.setChangeCallback([this] { refresh(); });
    try {
        // Both callbacks are set before FormCreate, so any change it reports already reaches
        // refresh.
        m_editor.FormCreate();
    } catch (...) {
        // No dialog comes of it: nothing may reach the editor while the base
        // class takes the controls down after it.
        detachFromEditor();
        // Rethrown after detaching, so the creator gets the error and the partly built dialog is
        // unwound without touching the editor.
        throw;
    }
    m_pages->setCurrentIndex(RemovalTab);
}

TfrmSettings::~TfrmSettings()
{
    // The dialog is hidden while the editor member still exists, so any signal that hiding raises
    // still reaches a live editor. Only then are the ties cut.
    hide();
    detachFromEditor();
}

void TfrmSettings::detachFromEditor()
{
    // Hiding the controls as the dialog goes (the folder edit losing focus) must
    // not reach the editor, which is gone before the base class takes them down.
    m_refreshing = true;
    m_editor.setChangeCallback(nullptr);
    // This removes every connection from a child to this dialog. That covers each lambda the build
    // methods connected, since all of them used this as their context object.
    for (QObject* child : findChildren<QObject*>())
        QObject::disconnect(child, nullptr, this, nullptr);
    // The list model shows the editor's wildcard rows: it goes while they exist.
    delete m_wildcardModel;
    // Cleared so the member never points at the freed model.
    m_wildcardModel = nullptr;
}

void TfrmSettings::run(const std::function<void()>& handler)
{
    // Skips handlers while refresh is writing to the controls. Otherwise programmatic setText or
    // setChecked calls would come back to the editor as user actions.
    if (m_refreshing)
        return;
    runHandler(m_editor.host(), handler);
    // Redraws after each handler so the controls match whatever it changed in the editor.
    refresh();
}

QToolButton* TfrmSettings::addButton(QWidget* parent, const char* name, const QString& caption, const QString& hint,
                                     void (SettingsEditor::*handler)())
{
    auto* button = new QToolButton(parent);
    button->setObjectName(name);
    button->setText(caption);
    button->setToolTip(hint);
    // The member-function pointer is captured by value and applied to the editor on each click;
    // for example, the Add button calls addWCClick.
    connect(button, &QToolButton::clicked, this, [this, handler] { run([&editor = m_editor, handler] { (editor.*handler)(); }); });
    return button;
}

QWidget* TfrmSettings::buildWildcards()
{
    auto* page = new QWidget(this);
    page->setObjectName("tsWildcards");
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(addButton(page, "addWC", "Add", "Add wildcard", &SettingsEditor::addWCClick));
    buttons->addWidget(addButton(page, "editWC", "Edit", "Edit wildcard", &SettingsEditor::editWCClick));
    buttons->addWidget(addButton(page, "delWC", "Delete", "Delete wildcard", &SettingsEditor::delWCClick));
    buttons->addStretch();

    // The model reads the editor's sListView1 rows directly, which is why detachFromEditor deletes
    // it while the editor still exists.
    m_wildcardModel = new CheckListModel(m_editor.sListView1(), this);
    m_wildcards = new WildcardListView(page);
    m_wildcards->setObjectName("sListView1");
    configureCheckListView(*m_wildcards, *m_wildcardModel);
    connect(m_wildcards, &WildcardListView::mouseReleased, this, [this](bool overCheckBox) {
        m_wildcardModel->flush();
        run([this, overCheckBox] {
            // The view's result is passed on as ReleasedOver::CheckBox or ReleasedOver::Elsewhere.
            m_editor.sListView1MouseUp(overCheckBox ? ReleasedOver::CheckBox : ReleasedOver::Elsewhere);
        });
    });

    auto* layout = new QVBoxLayout(page);
    layout->addLayout(buttons);
    layout->addWidget(m_wildcards, 1);
    return page;
}

QWidget* TfrmSettings::buildExceptions()
{
    auto* page = new QWidget(this);
    page->setObjectName("tsExceptions");
    // Describes one exception group box: its object names, where to store its list widget, the
    // editor accessor for its ExceptionList, and its Add, Edit and Delete buttons.
    struct Group {
        const char* title;
        const char* boxName;
        const char* listName;
        QListWidget** list;
        ExceptionList& (SettingsEditor::*state)();
        struct {
            const char* name;
            const char* caption;
            const char* hint;
            void (SettingsEditor::*handler)();
        } buttons[3];
    };
    using E = SettingsEditor;
    // Two groups, files and folders, each bound to its own editor list and its own three handlers.
    const Group groups[] = {
        {"Files", "gbFiles", "sListBox1", &m_fileExceptions, &E::sListBox1,
         {{"sSpeedButton4", "Add", "Add file exception", &E::sSpeedButton4Click},
          {"sSpeedButton5", "Edit", "Edit file exception", &E::sSpeedButton5Click},
          {"sSpeedButton6", "Delete", "Delete file exception", &E::sSpeedButton6Click}}},
        {"Folders", "gbFolders", "sListBox2", &m_folderExceptions, &E::sListBox2,
         {{"sSpeedButton7", "Add", "Addfolder exception", &E::sSpeedButton7Click},
          {"sSpeedButton8", "Edit", "Edit folder exception", &E::sSpeedButton8Click},
          {"sSpeedButton9", "Delete", "Delete folderexception", &E::sSpeedButton9Click}}},
    };
    auto* layout = new QVBoxLayout(page);
    for (const Group& group : groups) {
        auto* box = new QGroupBox(group.title, page);
        box->setObjectName(group.boxName);
        auto* buttons = new QHBoxLayout;
        for (const auto& entry : group.buttons)
            buttons->addWidget(addButton(box, entry.name, entry.caption, entry.hint, entry.handler));
        buttons->addStretch();
        auto* list = new QListWidget(box);
        list->setObjectName(group.listName);
        *group.list = list;
        // The member pointer is copied out because group refers to the local table, which is gone
        // once this method returns.
        const auto state = group.state;
        // A selection change writes straight into the editor's ExceptionList without run, so it
        // causes no redraw. During refresh, the flag keeps the row changes that showItems makes
        // from being written back.
        connect(list, &QListWidget::currentRowChanged, this, [this, &editor = m_editor, state](int row) {
            if (!m_refreshing)
                (editor.*state)().selected = rowOf(row);
        });
        auto* column = new QVBoxLayout(box);
        column->addLayout(buttons);
        column->addWidget(list, 1);
        layout->addWidget(box, 1);
    }
    return page;
}

QWidget* TfrmSettings::buildRemoval()
{
    auto* page = new QWidget(this);
    page->setObjectName("tsRemoval");
    auto* box = new QGroupBox("Removal method", page);
    box->setObjectName("gbRemovalMethod");
    m_recycle = new QRadioButton("Remove to the Recycle Bin", box);
    m_recycle->setObjectName("recRB");
    m_delete = new QRadioButton("Permanently delete", box);
    m_delete->setObjectName("delRB");
    m_folder = new QRadioButton("Remove to the specific folder", box);
    m_folder->setObjectName("fRB");
    const std::pair<QRadioButton*, void (SettingsEditor::*)()> radios[] = {
        {m_recycle, &SettingsEditor::recRBClick},
        {m_delete, &SettingsEditor::delRBClick},
        {m_folder, &SettingsEditor::fRBClick},
    };
    for (const auto& [radio, handler] : radios) {
        const auto h = handler;
        // toggled fires both for the button turned off and for the one turned on. Only the one
        // becoming selected calls its handler, so one choice runs exactly one handler.
        connect(radio, &QRadioButton::toggled, this, [this, h](bool selected) {
            if (selected)
                run([&editor = m_editor, h] { (editor.*h)(); });
        });
    }

    m_folderEdit = new QLineEdit(box);
    m_folderEdit->setObjectName("fEdit");
    m_folderEdit->setMaxLength(EditLimit);
    // Every keystroke reaches the editor and triggers a full refresh. refresh rewrites this edit
    // only when its text differs, so typing is not disturbed.
    connect(m_folderEdit, &QLineEdit::textChanged, this,
            [this](const QString& text) { run([this, text] { m_editor.fEditChange(text.toStdString()); }); });
    // Leaving the edit, or pressing Enter in it, reports the end of editing separately from the
    // per-keystroke changes.
    connect(m_folderEdit, &QLineEdit::editingFinished, this, [this] { run([this] { m_editor.fEditExit(); }); });
    m_folderBrowse = new QToolButton(box);
    m_folderBrowse->setObjectName("fEditBrowse");
    m_folderBrowse->setText("...");
    connect(m_folderBrowse, &QToolButton::clicked, this, [this] { run([this] { m_editor.fEditBrowse(); }); });
    m_scan = new QCheckBox("Do not scan this folder", box);
    m_scan->setObjectName("scanCB");
    connect(m_scan, &QCheckBox::toggled, this,
            [this](bool checked) { run([this, checked] { m_editor.scanCBClick(checked); }); });

    auto* folderRow = new QHBoxLayout;
    folderRow->addWidget(m_folderEdit, 1);
    folderRow->addWidget(m_folderBrowse);
    auto* layout = new QVBoxLayout(box);
    layout->addWidget(m_recycle);
    layout->addWidget(m_delete);
    layout->addWidget(m_folder);
    auto* label = new QLabel("Select folder:", box);
    label->setBuddy(m_folderEdit);
    layout->addWidget(label);
    layout->addLayout(folderRow);
    layout->addWidget(m_scan);
    layout->addStretch();

    auto* column = new QVBoxLayout(page);
    column->addWidget(box);
    column->addStretch();
    return page;
}

QWidget* TfrmSettings::buildProgram()
{
    auto* page = new QWidget(this);
    page->setObjectName("tsProgram");
    m_skinsFolder = new QLineEdit(page);
    m_skinsFolder->setObjectName("SkinsDirectoryEdit");
    m_skinsFolder->setMaxLength(EditLimit);
    connect(m_skinsFolder, &QLineEdit::textChanged, this, [this](const QString& text) {
        run([this, text] { m_editor.SkinsDirectoryEditChange(text.toStdString()); });
    });
    auto* browse = new QToolButton(page);
    browse->setObjectName("SkinsDirectoryBrowse");
    browse->setText("...");
    connect(browse, &QToolButton::clicked, this, [this] { run([this] { m_editor.SkinsDirectoryBrowse(); }); });

    m_skinsList = new QListWidget(page);
    m_skinsList->setObjectName("SkinsListBox");
    // As with the exception lists, choosing a skin calls selectSkin directly, with no run and no
    // redraw.
    connect(m_skinsList, &QListWidget::currentRowChanged, this, [this](int row) {
        if (!m_refreshing)
            m_editor.selectSkin(rowOf(row));
    });
    m_currentSkin = new QLabel(page);
    m_currentSkin->setObjectName("lblCurrentSkin");
    QFont bold = m_currentSkin->font();
    bold.setBold(true);
    m_currentSkin->setFont(bold);
    auto* apply = new QPushButton("Apply", page);
    apply->setObjectName("sButton1");
    apply->setToolTip("Apply skin");
    connect(apply, &QPushButton::clicked, this, [this] { run([this] { m_editor.sButton1Click(); }); });

    auto* folderRow = new QHBoxLayout;
    folderRow->addWidget(m_skinsFolder, 1);
    folderRow->addWidget(browse);
    auto* side = new QVBoxLayout;
    side->addWidget(new QLabel("Current skin:", page));
    side->addWidget(m_currentSkin);
    side->addStretch();
    side->addWidget(apply);
    auto* listRow = new QHBoxLayout;
    listRow->addWidget(m_skinsList, 1);
    listRow->addLayout(side);
    auto* layout = new QVBoxLayout(page);
    layout->addLayout(folderRow);
    layout->addLayout(listRow, 1);
    return page;
}

void TfrmSettings::refresh()
{
    if (m_refreshing)
        return;
    m_refreshing = true;
    // The editor's control state is read once and then applied to all the widgets below.
    const SettingsControls& controls = m_editor.controls();
    // A few dozen rows: shown at once rather than on the model's next tick.
    m_wildcardModel->flush();
    showItems(*m_fileExceptions, m_editor.sListBox1().items, m_editor.sListBox1().selected);
    showItems(*m_folderExceptions, m_editor.sListBox2().items, m_editor.sListBox2().selected);

    // Checking one radio unchecks the others, because radio buttons sharing a parent are
    // auto-exclusive. Their toggled signals stop in run while the flag is set.
    switch (controls.removal) {
    case RemovalChoice::RecycleBin:
        m_recycle->setChecked(true);
        break;
    case RemovalChoice::Delete:
        m_delete->setChecked(true);
        break;
    case RemovalChoice::Folder:
        m_folder->setChecked(true);
        break;
    }
    // Compared before setText, so an unchanged edit keeps its cursor and does not raise
    // textChanged.
    if (m_folderEdit->text().toStdString() != controls.fEdit)
        m_folderEdit->setText(toQString(controls.fEdit));
    m_folderEdit->setEnabled(controls.fEditEnabled);
    m_folderBrowse->setEnabled(controls.fEditEnabled);
    // The check state and enabled state come from separate editor fields. The toggled signal this
    // may raise is dropped by run.
    m_scan->setChecked(controls.scanCBChecked);
    m_scan->setEnabled(controls.scanCBEnabled);

    if (m_skinsFolder->text().toStdString() != controls.SkinsDirectoryEdit)
        m_skinsFolder->setText(toQString(controls.SkinsDirectoryEdit));
    // The skin list is refilled from the editor with the editor's selection, keeping its scroll
    // position when the names are unchanged.
    showItems(*m_skinsList, controls.SkinsListBox, controls.skinSelected);
    m_currentSkin->setText(toQString(controls.currentSkin));
    // Cleared only after every control is written, so none of the signals raised above reach the
    // editor.
    m_refreshing = false;
}

} // namespace tw

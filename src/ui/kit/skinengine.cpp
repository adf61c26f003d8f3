#include "ui/kit/skinengine.h"

#include <QApplication>
#include <QWidget>

#include <algorithm>

#include "common/base/text.h"
#include "common/base/winpath.h"
#include "common/fs/filesystem.h"
#include "ui/kit/focusframestyle.h"

namespace tw {
namespace {

constexpr std::string_view SkinExtension = ".qss";
// A style sheet larger than this is not a skin; it is not read into memory.
constexpr uint64_t MaxSkinFileSize = 1024 * 1024;

struct BuiltInSkin {
    const char* name;
    const char* styleSheet;
};

// "Neutral" is the platform's own look; "Harbour" a light blue-grey one;
// "Midnight" a dark one whose texts keep a contrast of at least 4.5:1 against
// their backgrounds in lists, headers, buttons and edits.
constexpr BuiltInSkin BuiltInSkins[] = {
    {"Neutral", ""},
    {"Harbour", R"(
QMainWindow, QDialog { background: #eef3f7; }
#pnlHeader { background: qlineargradient(x1:0, y1:0, x2:1, y2:0, stop:0 #2f5d7c, stop:1 #3b7396); }
#pnlHeader QLabel { color: white; }
#pnlHeader QToolButton { color: white; border: none; padding: 4px 8px; }
#pnlHeader QToolButton:hover { background: rgba(255, 255, 255, 40); border-radius: 3px; }
#barMenu { background: #dde7ef; }
#barMenu QToolButton { border: none; padding: 4px; }
#barMenu QToolButton:checked { background: #b9d1e2; border-radius: 4px; }
#barMenu QToolButton:hover { background: #cadceb; border-radius: 4px; }
QTreeView, QListWidget { background: white; alternate-background-color: #f4f8fb; selection-background-color: #2f6f94; selection-color: white; }
QHeaderView::section { background: #dde7ef; color: #1d2a33; border: none; border-right: 1px solid #c3d3df; padding: 3px; }
QPushButton { background: #f7fafc; color: #1d2a33; border: 1px solid #a9bfd0; border-radius: 3px; padding: 3px 10px; }
QPushButton:hover { background: #e3eef6; }
QPushButton:disabled { color: #9aa7b1; border-color: #ccd7df; }
QStatusBar { background: #dde7ef; }
#pnlHeader QToolButton:focus { border: 1px dotted white; border-radius: 3px; }
QToolBox::tab { background: #c9dbe8; border: 1px solid #c9dbe8; border-radius: 3px; color: #1d3b50; }
QToolBox::tab:selected { font-weight: bold; }
QToolBox::tab:focus { border: 1px dotted #2f5d7c; }
#barMenu QToolButton:focus { border: 1px dotted #2f5d7c; border-radius: 4px; }
QPushButton:focus { border: 1px solid #2f5d7c; }
QTreeView:focus { border: 1px solid #2f5d7c; }
)"},
    {"Midnight", R"(
QWidget { background: #1e252b; color: #e6edf3; }
QWidget:disabled { color: #9aa7b4; }
QToolTip { background: #2d3740; color: #e6edf3; border: 1px solid #56636f; }
#pnlHeader { background: #141a1f; }
#pnlHeader QLabel { color: #e6edf3; background: transparent; }
#pnlHeader QToolButton { color: #e6edf3; background: transparent; border: none; padding: 4px 8px; }
#pnlHeader QToolButton:hover { background: #2d3740; border-radius: 3px; }
#barMenu, #barMenu QWidget { background: #182026; }
#barMenu QToolButton { color: #e6edf3; border: none; padding: 4px; }
#barMenu QToolButton:checked { background: #2f4a5e; border-radius: 4px; }
#barMenu QToolButton:hover { background: #26343f; border-radius: 4px; }
QToolBox::tab { background: #2a333b; color: #e6edf3; border-radius: 3px; }
QTreeView, QListWidget, QListView { background: #161b20; alternate-background-color: #1c2228; color: #e6edf3;
    selection-background-color: #2f6f9f; selection-color: #ffffff; border: 1px solid #39444e; }
QTreeView::item:selected, QListWidget::item:selected { background: #2f6f9f; color: #ffffff; }
QHeaderView { background: #2a333b; }
QHeaderView::section { background: #2a333b; color: #e6edf3; border: none; border-right: 1px solid #3d4852; padding: 1px 1px; }
QTreeView::indicator:unchecked, QListWidget::indicator:unchecked, QCheckBox::indicator:unchecked {
    width: 11px; height: 11px; border: 1px solid #9aa7b4; border-radius: 2px; background: #161b20; }
QPushButton, QToolButton { background: #2d3740; color: #e6edf3; border: 1px solid #56636f; border-radius: 3px; padding: 3px 10px; }
QPushButton:hover, QToolButton:hover { background: #37434e; }
QPushButton:pressed, QToolButton:pressed, QToolButton:checked { background: #2f4a5e; }
QPushButton:disabled, QToolButton:disabled { color: #9aa7b4; border-color: #3d4852; }
QLineEdit { background: #161b20; color: #e6edf3; border: 1px solid #56636f; border-radius: 2px; padding: 2px;
    selection-background-color: #2f6f9f; selection-color: #ffffff; }
QTabWidget::pane { border: 1px solid #39444e; }
QTabBar::tab { background: #2a333b; color: #e6edf3; padding: 4px 10px; border: 1px solid #39444e; }
QTabBar::tab:selected { background: #1e252b; }
QGroupBox { border: 1px solid #39444e; margin-top: 1.2em; padding-top: 4px; }
QGroupBox::title { subcontrol-origin: margin; left: 8px; color: #e6edf3; }
QStatusBar, QStatusBar QWidget { background: #141a1f; color: #e6edf3; }
QMenu { background: #2a333b; color: #e6edf3; }
QMenu::item:selected { background: #2f6f9f; color: #ffffff; }
QScrollBar { background: #1e252b; }
QToolBox::tab:selected { font-weight: bold; }
#pnlHeader QToolButton:focus { border: 1px dotted #e6edf3; border-radius: 3px; }
QToolBox::tab:focus { border: 1px dotted #6cb6e8; }
#barMenu QToolButton:focus { border: 1px dotted #6cb6e8; border-radius: 4px; }
QPushButton:focus, QToolButton:focus { border: 1px solid #6cb6e8; }
QTreeView:focus, QListWidget:focus, QLineEdit:focus { border: 1px solid #6cb6e8; }
)"},
};

const BuiltInSkin* findBuiltIn(std::string_view name)
{
    for (const BuiltInSkin& skin : BuiltInSkins)
        if (equalsIgnoreCase(skin.name, name))
            return &skin;
    return nullptr;
}

bool endsWithIgnoreCase(std::string_view text, std::string_view end)
{
    return text.size() >= end.size() && equalsIgnoreCase(text.substr(text.size() - end.size()), end);
}

// Collects the warnings Qt gives while it parses the application's style sheet.
std::vector<QString>* g_styleSheetWarnings = nullptr;
QtMessageHandler g_previousHandler = nullptr;

void collectStyleSheetWarnings(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    if (g_styleSheetWarnings && type == QtWarningMsg && message.contains(QLatin1String("stylesheet"), Qt::CaseInsensitive))
        g_styleSheetWarnings->push_back(message);
    else if (g_previousHandler)
        g_previousHandler(type, context, message);
}

// Sets the application's style sheet and has it parsed at once (by polishing a
// widget); when Qt cannot parse it, the former sheet is put back. Qt only says
// so by a warning, which is caught here.
bool setApplicationStyleSheet(QApplication& app, const QString& styleSheet)
{
    const QString former = app.styleSheet();
    std::vector<QString> warnings;
    g_styleSheetWarnings = &warnings;
    g_previousHandler = qInstallMessageHandler(collectStyleSheetWarnings);
    app.setStyleSheet(styleSheet);
    {
        QWidget probe;
        probe.ensurePolished();
    }
    qInstallMessageHandler(g_previousHandler);
    g_styleSheetWarnings = nullptr;
    g_previousHandler = nullptr;
    if (warnings.empty())
        return true;
    app.setStyleSheet(former);
    return false;
}

} // namespace

SkinEngine::SkinEngine(const FileSystem& fileSystem) : m_fileSystem(fileSystem) {}

std::vector<SkinEngine::SkinFile> SkinEngine::skinFiles() const
{
    std::vector<SkinFile> files;
    std::vector<std::string> folders{m_folder};
    folders.insert(folders.end(), m_installedFolders.begin(), m_installedFolders.end());
    for (const std::string& folder : folders) {
        if (folder.empty())
            continue;
        FindData entry;
        uint32_t error = 0;
        auto find = m_fileSystem.FindFirstFile(IncludeTrailingBackslash(folder) + "*" + std::string(SkinExtension), entry,
                                               error);
        if (!find)
            continue;
        do {
            if (entry.attributes & FileAttribute::Directory)
                continue;
            // The pattern rules of the platform also match longer extensions (".qssx").
            if (!endsWithIgnoreCase(entry.name, SkinExtension) || entry.name.size() == SkinExtension.size())
                continue;
            std::string name = entry.name.substr(0, entry.name.size() - SkinExtension.size());
            // A built-in skin, and a skin of an earlier folder, hide one of the same name.
            const bool taken = findBuiltIn(name) || std::any_of(files.begin(), files.end(), [&](const SkinFile& file) {
                                   return equalsIgnoreCase(file.name, name);
                               });
            if (!taken)
                files.push_back({std::move(name), IncludeTrailingBackslash(folder) + entry.name});
        } while (find->next(entry));
    }
    return files;
}

std::vector<std::string> SkinEngine::skinNames() const
{
    std::vector<std::string> names;
    for (const BuiltInSkin& skin : BuiltInSkins)
        names.emplace_back(skin.name);
    for (SkinFile& file : skinFiles())
        names.push_back(std::move(file.name));
    std::stable_sort(names.begin(), names.end(),
                     [](const std::string& a, const std::string& b) { return compareIgnoreCase(a, b) < 0; });
    return names;
}

std::optional<QString> SkinEngine::readSkinFile(const std::string& path) const
{
    const std::optional<uint64_t> size = m_fileSystem.GetFileSize(path);
    if (!size || *size > MaxSkinFileSize)
        return std::nullopt;
    const auto lines = m_fileSystem.ReadLines(path);
    if (!lines)
        return std::nullopt;
    QString styleSheet;
    for (const std::string& line : *lines) {
        styleSheet += QString::fromUtf8(line.data(), static_cast<qsizetype>(line.size()));
        styleSheet += QLatin1Char('\n');
    }
    return styleSheet;
}

bool SkinEngine::applySkin(const std::string& name)
{
    QString styleSheet;
    std::string listedName;
    if (const BuiltInSkin* skin = findBuiltIn(name)) {
        styleSheet = QString::fromUtf8(skin->styleSheet);
        listedName = skin->name;
    } else {
        const std::vector<SkinFile> files = skinFiles();
        const auto found = std::find_if(files.begin(), files.end(),
                                        [&](const SkinFile& file) { return equalsIgnoreCase(file.name, name); });
        if (found == files.end())
            return false;
        std::optional<QString> text = readSkinFile(found->path);
        if (!text)
            return false;
        styleSheet = std::move(*text);
        listedName = found->name;
    }
    if (auto* app = qobject_cast<QApplication*>(QCoreApplication::instance())) {
        FocusFrameStyle::install();
        if (!setApplicationStyleSheet(*app, styleSheet))
            return false;
    }
    m_active = std::move(listedName);
    return true;
}

} // namespace tw

/*
 * Lists and applies skins: two built-in style sheets from a table, plus ".qss" files found through
 * FileSystem in one folder given as a Windows path. fileSkinNames scans that folder, and skinNames
 * merges the result with the built-ins in case-insensitive order. applySkin looks a name up among
 * the built-ins first, then among the files, joining a file's lines into one style sheet. It then
 * installs the focus-frame style and sets the sheet on the whole QApplication. m_active changes
 * only when applySkin returns true.
 */
#include "ui/kit/skinengine.h"

#include <QApplication>

#include <algorithm>

#include "common/base/text.h"
#include "common/base/winpath.h"
#include "common/fs/filesystem.h"
#include "ui/kit/focusframestyle.h"

namespace tw {
namespace {

// This serves both as the tail of the search pattern and as the suffix stripped from file names to
// get skin names.
constexpr std::string_view SkinExtension = ".qss";
// A style sheet larger than this is not a skin; it is not read into memory.
constexpr uint64_t MaxSkinFileSize = 1024 * 1024;

struct BuiltInSkin {
    const char* name;
    const char* styleSheet;
};

// "Neutral" is the platform's own look; "Harbour" a light blue-grey one.
constexpr BuiltInSkin BuiltInSkins[] = {
    {"Neutral", ""},
    {"Harbour", R"(
QMainWindow, QDialog { background: #eef3f7; }
#pnlHeader { background: qlineargradient(x1:0, y1:0, x2:1, y2:0, stop:0 #2f5d7c, stop:1 #4f8fb3); }
#pnlHeader QLabel { color: white; }
#pnlHeader QToolButton { color: white; border: none; padding: 4px 8px; }
#pnlHeader QToolButton:hover { background: rgba(255, 255, 255, 40); border-radius: 3px; }
#barMenu { background: #dde7ef; }
#barMenu QToolButton { border: none; padding: 4px; }
#barMenu QToolButton:checked { background: #b9d1e2; border-radius: 4px; }
#barMenu QToolButton:hover { background: #cadceb; border-radius: 4px; }
QTreeView { background: white; alternate-background-color: #f4f8fb; selection-background-color: #4f8fb3; }
QHeaderView::section { background: #dde7ef; border: none; border-right: 1px solid #c3d3df; padding: 3px; }
QPushButton { background: #f7fafc; border: 1px solid #a9bfd0; border-radius: 3px; padding: 3px 10px; }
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
};

// A case-insensitive linear search, so "harbour" finds "Harbour". The returned pointer points into
// the static table and is never freed.
const BuiltInSkin* findBuiltIn(std::string_view name)
{
    for (const BuiltInSkin& skin : BuiltInSkins)
        if (equalsIgnoreCase(skin.name, name))
            return &skin;
    return nullptr;
}

// The size check guards substr: "a.QSS" ends with ".qss", while ".qs" is too short and fails
// before substr is reached.
bool endsWithIgnoreCase(std::string_view text, std::string_view end)
{
    return text.size() >= end.size() && equalsIgnoreCase(text.substr(text.size() - end.size()), end);
}

} // namespace

SkinEngine::SkinEngine(const FileSystem& fileSystem) : m_fileSystem(fileSystem) {}

std::vector<std::string> SkinEngine::fileSkinNames() const
{
    std::vector<std::string> names;
    // With no folder set, only the built-in skins exist.
    if (m_folder.empty())
        return names;
    FindData entry;
    uint32_t error = 0;
    // The pattern is "<folder>\*.qss", and IncludeTrailingBackslash puts exactly one separator
    // before the star. A failed search, such as a missing folder or no match, just yields an empty
    // list.
    auto find = m_fileSystem.FindFirstFile(IncludeTrailingBackslash(m_folder) + "*" + std::string(SkinExtension), entry, error);
    if (!find)
        return names;
    do {
        // A directory whose name happens to end in ".qss" is skipped.
        if (entry.attributes & FileAttribute::Directory)
            continue;
        // The pattern rules of the platform also match longer extensions (".qssx").
        if (!endsWithIgnoreCase(entry.name, SkinExtension) || entry.name.size() == SkinExtension.size())
            continue;
        // For example, "Dusk.qss" gives "Dusk". A bare ".qss" was skipped above because its name
        // would be empty.
        std::string name = entry.name.substr(0, entry.name.size() - SkinExtension.size());
        // A file named like a built-in, such as "neutral.qss", is left out, so lookups by that
        // name always reach the built-in.
        if (!findBuiltIn(name))
            names.push_back(std::move(name));
    } while (find->next(entry));
    return names;
}

std::vector<std::string> SkinEngine::skinNames() const
{
    std::vector<std::string> names;
    for (const BuiltInSkin& skin : BuiltInSkins)
        names.emplace_back(skin.name);
    for (std::string& name : fileSkinNames())
        names.push_back(std::move(name));
    // stable_sort keeps names that are equal apart from case in insertion order: built-ins before
    // files, and files in the order the search returned them.
    std::stable_sort(names.begin(), names.end(),
                     [](const std::string& a, const std::string& b) { return compareIgnoreCase(a, b) < 0; });
    return names;
}

bool SkinEngine::applySkin(const std::string& name)
{
    QString styleSheet;
    std::string listedName;
    // listedName takes the table's spelling, so applying "harbour" records "Harbour".
    if (const BuiltInSkin* skin = findBuiltIn(name)) {
        styleSheet = QString::fromUtf8(skin->styleSheet);
        listedName = skin->name;
    } else {
        // The folder is scanned again, so a file removed since the list was shown counts as no
        // such skin. The match ignores case here as well.
        const std::vector<std::string> files = fileSkinNames();
        const auto found = std::find_if(files.begin(), files.end(),
                                        [&](const std::string& file) { return equalsIgnoreCase(file, name); });
        if (found == files.end())
            return false;
        // The path is rebuilt from the folder, the file's own spelling of the name, and the
        // extension.
        const std::string path = IncludeTrailingBackslash(m_folder) + *found + std::string(SkinExtension);
        const std::optional<uint64_t> size = m_fileSystem.GetFileSize(path);
        // The size is checked before reading, so an oversized file is refused without being
        // loaded; a size that cannot be read refuses too.
        if (!size || *size > MaxSkinFileSize)
            return false;
        const auto lines = m_fileSystem.ReadLines(path);
        if (!lines)
            return false;
        // Each line is decoded as UTF-8 and followed by a newline to rebuild the sheet.
        for (const std::string& line : *lines) {
            styleSheet += QString::fromUtf8(line.data(), static_cast<qsizetype>(line.size()));
            styleSheet += QLatin1Char('\n');
        }
        listedName = *found;
    }
    // Without a QApplication, as in a core-only process, nothing is restyled, yet the skin still
    // counts as applied.
    if (auto* app = qobject_cast<QApplication*>(QCoreApplication::instance())) {
        // The focus-frame proxy goes in before the sheet is set; after the first call, install
        // returns at once.
        FocusFrameStyle::install();
        app->setStyleSheet(styleSheet);
    }
    // This is reached only on success; every failure returned earlier and left m_active untouched.
    m_active = std::move(listedName);
    return true;
}

} // namespace tw

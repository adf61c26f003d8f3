#include "app/tfrmmain.h"

#include <QApplication>
#include <QCloseEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QScreen>
#include <QStackedWidget>
#include <QToolBox>
#include <QToolButton>
#include <QVBoxLayout>

#include "app/tfrmabout1.h"
#include "common/base/platformerror.h"
#include "common/machine/environment.h"
#include "common/registry/registry.h"
#include "common/shell/shell.h"
#include "common/tool/drivelist.h"
#include "common/tool/handlerguard.h"
#include "common/tool/knownfolders.h"
#include "config/checksettings.h"
#include "ui/kit/artwork.h"
#include "ui/kit/mainstatusbar.h"
#include "ui/kit/navigationsection.h"
#include "ui/settings/tfrmsettings.h"

namespace tw {
namespace {

constexpr int HeaderHeight = 41;
constexpr int NavigationWidth = 131;
// The skin asked for when the settings key does not exist yet (first start).
constexpr const char* FirstStartSkin = "opus.asz";
constexpr const char* HelpFile = "\\Tidewick.chm";
constexpr int CloseRetryMilliseconds = 25;

QString versionText()
{
    return QString::fromStdString(Shell::FileVersion());
}

} // namespace

TfrmMain::TfrmMain(Environment& env, std::string programFolder, QWidget* parent)
    : QMainWindow(parent),
      m_env(env),
      m_state(env.fileSystem()),
      m_host(*this, env.fileSystem()),
      m_skins(env.fileSystem()),
      m_openDocument([this](std::string_view path) { return m_env.shell().ShellExecuteOpen(path); })
{
    setObjectName("frmMain");
    m_state.ProgramFolder = std::move(programFolder);
    m_closeRetry.setSingleShot(true);
    m_closeRetry.setInterval(CloseRetryMilliseconds);
    connect(&m_closeRetry, &QTimer::timeout, this, &TfrmMain::retryClose);

    setWindowIcon(programIcon());
    setWindowTitle("Brindlewharf Tidewick");
    // The design's font; dialogs opened from the window take it too.
    setFont(QFont("Tahoma", 8));
    setAttribute(Qt::WA_WindowPropagation);

    auto* client = new QWidget(this);
    auto* column = new QVBoxLayout(client);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(buildHeader());
    auto* row = new QHBoxLayout;
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    m_panels = buildPanels();
    m_barMenu = buildNavigation();
    addTools();
    enableKeyboardNavigation(*m_barMenu);
    // The button shown down is always the one of the panel shown.
    connect(m_panels, &QStackedWidget::currentChanged, this, &TfrmMain::showChosenTool);
    row->addWidget(m_barMenu);
    row->addWidget(m_panels, 1);
    column->addLayout(row, 1);
    setCentralWidget(client);

    m_statusBar = new MainStatusBar(this);
    setStatusBar(m_statusBar);
    m_host.setStatusBar(m_statusBar);
    m_host.setNavigationBar(m_barMenu);

    FormCreate();
}

TfrmMain::~TfrmMain()
{
    // The panels show lists of the tools, which the window owns: the panels go first.
    delete takeCentralWidget();
}

void TfrmMain::FormCreate()
{
    LoadKnownFolders(m_env, m_state.knownFolders);
    // ProgramFolder was fixed by the caller from the executable's folder.
    applyStoredSkin();
    try {
        EnsureSettingsKey(m_env, m_state.ProgramFolder);
    } catch (const PlatformError& error) {
        // The window comes up all the same; the reason is shown once it is visible.
        m_creationError = error.message();
    }
    m_state.SearchStopped = false;
    fitMinimumSize();
    resize(700, 600);
    if (QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
    setWindowTitle("Brindlewharf Tidewick " + versionText());
}

void TfrmMain::fitMinimumSize()
{
    // Below its layout's minimum the window would cut button captions off: a
    // wider font or a skin with roomier buttons raises the minimum.
    const QSize minimum = QSize(600, 545).expandedTo(minimumSizeHint());
    if (minimumSize() != minimum)
        setMinimumSize(minimum);
}

bool TfrmMain::event(QEvent* event)
{
    const bool handled = QMainWindow::event(event);
    // Sent when a font, a skin or a text changed what the controls need.
    if (event->type() == QEvent::LayoutRequest)
        fitMinimumSize();
    return handled;
}

void TfrmMain::applyStoredSkin()
{
    std::string skin = FirstStartSkin;
    if (const std::optional<RegKey> key = m_env.registry().openKey(RegRoot::CurrentUser, SettingsKey)) {
        try {
            skin = key->readString("Skin name");
        } catch (const PlatformError&) {
            // A value of another type names no skin; the plain look is used.
            skin.clear();
        }
    }
    m_skins.setSkinFolder(m_state.ProgramFolder + "\\Skins");
    // An unknown skin (such as the first start's) leaves the plain look.
    if (!m_skins.applySkin(skin))
        m_skins.applySkin(SkinEngine::DefaultSkin);
}

QWidget* TfrmMain::buildHeader()
{
    auto* header = new QFrame(this);
    header->setObjectName("pnlHeader");
    header->setFixedHeight(HeaderHeight);
    header->setAutoFillBackground(true);
    header->setBackgroundRole(QPalette::Base);

    auto* icon = new QLabel(header);
    icon->setObjectName("imgIcon");
    icon->setPixmap(programIcon().pixmap(32, 32));
    auto* title = new QLabel("Brindlewharf Tidewick", header);
    title->setObjectName("lblTitle");
    QFont bold = title->font();
    bold.setBold(true);
    bold.setPointSizeF(bold.pointSizeF() * 1.3);
    title->setFont(bold);

    auto* layout = new QHBoxLayout(header);
    layout->setContentsMargins(6, 2, 6, 2);
    layout->addWidget(icon);
    layout->addWidget(title);
    layout->addStretch(1);

    struct HeaderButton {
        const char* name;
        const char* caption;
        void (TfrmMain::*handler)();
    };
    const HeaderButton buttons[] = {
        {"btnSettings", "Settings", &TfrmMain::btnSettingsClick},
        {"btnAbout", "About", &TfrmMain::btnAboutClick},
        {"btnHelp", "Help", &TfrmMain::btnHelpClick},
        {"btnExit", "Exit", &TfrmMain::btnExitClick},
    };
    for (const HeaderButton& entry : buttons) {
        auto* button = new QToolButton(header);
        button->setObjectName(entry.name);
        button->setText(entry.caption);
        button->setAutoRaise(true);
        const auto handler = entry.handler;
        connect(button, &QToolButton::clicked, this, [this, handler] { runHandler(m_host, [this, handler] { (this->*handler)(); }); });
        layout->addWidget(button);
    }
    return header;
}

QStackedWidget* TfrmMain::buildPanels()
{
    auto* panels = new QStackedWidget(this);
    panels->setObjectName("pnlClient");
    return panels;
}

QToolBox* TfrmMain::buildNavigation()
{
    auto* bar = new QToolBox(this);
    bar->setObjectName("barMenu");
    bar->setFixedWidth(NavigationWidth);

    m_cleaners = new NavigationSection("frmCleaners", bar);
    m_system = new NavigationSection("frmSystem", bar);
    m_files = new NavigationSection("frmFile", bar);
    bar->addItem(m_cleaners, "Cleaners");
    bar->addItem(m_system, "System");
    // The doubled ampersand shows as one.
    bar->addItem(m_files, "Files&&Folders");

    return bar;
}

void TfrmMain::addTools()
{
    const ToolContext context{m_env, m_host, m_state};
    for (ToolEntry& entry : ToolTable()) {
        Slot slot;
        slot.tool = entry.createTool(context);
        slot.section = sectionOf(entry.group);
        slot.panel = entry.createPanel(*slot.tool, m_panels);
        m_panels->addWidget(slot.panel);
        slot.button = slot.section->addButton(entry.buttonName, entry.caption, toolIcon(entry.glyph));
        const size_t index = m_tools.size();
        connect(slot.button, &QToolButton::clicked, this,
                [this, index] { runHandler(m_host, [&] { chooseTool(m_tools[index]); }); });
        m_tools.push_back(std::move(slot));
    }
}

NavigationSection* TfrmMain::sectionOf(NavigationGroup group) const
{
    switch (group) {
    case NavigationGroup::Cleaners:
        return m_cleaners;
    case NavigationGroup::System:
        return m_system;
    case NavigationGroup::Files:
        return m_files;
    }
    return m_cleaners;
}

void TfrmMain::chooseTool(const Slot& slot)
{
    // Also when the opening work fails before the panel is shown: the clicked
    // button goes up again, since its panel is not the one shown.
    struct Agree {
        TfrmMain& window;
        ~Agree() { window.showChosenTool(); }
    } agree{*this};
    slot.tool->open([this, &slot] { m_panels->setCurrentWidget(slot.panel); });
}

void TfrmMain::showChosenTool()
{
    // One button down in the whole bar, the shown panel's; opening another
    // section shows its buttons up and leaves the panel as it is.
    QWidget* shown = m_panels->currentWidget();
    for (NavigationSection* section : {m_cleaners, m_system, m_files}) {
        QToolButton* down = nullptr;
        for (const Slot& slot : m_tools)
            if (slot.section == section && slot.panel == shown)
                down = slot.button;
        section->setDown(down);
    }
}

void TfrmMain::showEvent(QShowEvent* event)
{
    QMainWindow::showEvent(event);
    if (m_shownOnce)
        return;
    m_shownOnce = true;
    FormShow();
}

void TfrmMain::FormShow()
{
    BuildDriveList(m_env.fileSystem(), m_state.drives);
    const Slot& first = m_tools.front();
    runHandler(m_host, [&] { chooseTool(first); });
    m_barMenu->setCurrentWidget(first.section);
    if (!m_creationError.empty()) {
        const std::string text = std::exchange(m_creationError, {});
        m_host.messageBox(MessageKind::Error, text, MessageButtons::Ok);
    }
}

bool TfrmMain::busy() const
{
    if (runningHandlers() > 0)
        return true;
    for (const Slot& slot : m_tools)
        if (slot.tool->busy())
            return true;
    return false;
}

void TfrmMain::closeEvent(QCloseEvent* event)
{
    // Closing in the middle of a handler would pull the window from under it:
    // the running search is stopped, and the window closes once the handler
    // has returned (a deletion runs to its end first, so nothing is half done).
    if (busy()) {
        event->ignore();
        m_closeRequested = true;
        for (Slot& slot : m_tools)
            if (slot.tool->busy())
                slot.tool->stop();
        m_closeRetry.start();
        return;
    }
    m_closeRequested = false;
    FormClose();
    QMainWindow::closeEvent(event);
}

void TfrmMain::retryClose()
{
    if (!m_closeRequested)
        return;
    if (busy()) {
        m_closeRetry.start();
        return;
    }
    close();
}

void TfrmMain::FormClose()
{
    m_state.drives.clear();
    m_state.drives.shrink_to_fit();
}

void TfrmMain::btnSettingsClick()
{
    TfrmSettings dialog(this);
    dialog.exec();
}

void TfrmMain::btnAboutClick()
{
    TfrmAbout1 dialog(versionText(), this);
    dialog.exec();
}

void TfrmMain::btnHelpClick()
{
    const std::string help = m_state.ProgramFolder + HelpFile;
    if (m_env.fileSystem().FileExists(help))
        m_openDocument(help);
}

void TfrmMain::btnExitClick()
{
    // Queued, so that the click's own handler has ended when the window closes.
    QMetaObject::invokeMethod(this, &TfrmMain::close, Qt::QueuedConnection);
}

} // namespace tw

// Help on Qt: a help window that shows the panels of the resources, with
// the index, links between panels and a way back.
#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QImage>
#include <QRegularExpression>
#include <QPushButton>
#include <QTextBrowser>
#include <QUrl>
#include <QVBoxLayout>
#include <QWidget>
#include <QPointer>
#include <map>
#include <vector>

#include "platform/qt/qt_platform.h"
#include "resources/ids.h"
#include "resources/resources.h"

namespace {

// The folder of the help's pictures: help/ beside the program in the build
// tree, share/lumy/help in an installed tree; LUMY_HELP_DIR overrides both.
QString PictureFolder()
{
    // Candidates are tried in this order, so the environment folder wins whenever it holds the
    // marker picture. A folder counts only if it contains source.bmp, and the result is its
    // canonical path. When no candidate qualifies the result is empty, and the help's pictures
    // then have no folder to load from.
    QStringList candidates;
    const QString fromEnvironment = qEnvironmentVariable("LUMY_HELP_DIR");
    if (!fromEnvironment.isEmpty())
        candidates << fromEnvironment;
    const QString programDir = QCoreApplication::applicationDirPath();
    candidates << programDir + QStringLiteral("/help") << programDir + QStringLiteral("/../help")
               << programDir + QStringLiteral("/../share/lumy/help");
    for (const QString& folder : candidates)
        if (QFileInfo(folder + QStringLiteral("/source.bmp")).isFile())
            return QDir(folder).canonicalPath();
    return {};
}

QString PanelTitle(std::uint16_t panel)
{
    const res::HelpPanel* entry = res::FindHelpPanel(panel);
    // An unknown panel falls back to its number as text, so a link to a missing panel 1234 reads
    // "1234".
    return entry ? QString::fromUtf8(entry->title) : QString::number(panel);
}

// One line of a panel's text as HTML: escaped, with its links made.
QString LineHtml(const QString& line)
{
    // Only exactly four digits inside double brackets make a link. For "See [[1020]] now", the
    // text before and after is escaped on its own and the marker becomes a panel:1020 anchor
    // titled with that panel's title. No markup in the text itself can ever reach the HTML.
    static const QRegularExpression link(QStringLiteral("\\[\\[(\\d{4})\\]\\]"));
    QString html;
    qsizetype at = 0;
    for (auto match = link.globalMatch(line); match.hasNext();) {
        const QRegularExpressionMatch found = match.next();
        html += line.mid(at, found.capturedStart() - at).toHtmlEscaped();
        // Four decimal digits are at most 9999, so the number always fits the 16-bit panel id.
        const std::uint16_t panel = static_cast<std::uint16_t>(found.captured(1).toUInt());
        html += QStringLiteral("<a href=\"panel:%1\">%2</a>").arg(panel).arg(PanelTitle(panel).toHtmlEscaped());
        at = found.capturedEnd();
    }
    return html + line.mid(at).toHtmlEscaped();
}

}  // namespace

QString QtHelpTextHtml(const char* text)
{
    QString html;
    // Blank lines split the text into paragraphs. Within a paragraph, lines starting "- " become
    // list items and the other lines join with single spaces into one <p>. For example, "a\nb\n-
    // c" gives "<p>a b</p><ul><li>c</li></ul>".
    const QStringList paragraphs = QString::fromUtf8(text).split(QStringLiteral("\n\n"));
    for (const QString& paragraph : paragraphs) {
        bool inList = false;
        QString plain;
        // Pending plain text is written out before a list begins and at the paragraph's end; an
        // empty run produces no <p> at all.
        auto flushPlain = [&] {
            if (!plain.isEmpty())
                html += QStringLiteral("<p>%1</p>").arg(plain);
            plain.clear();
        };
        for (const QString& line : paragraph.split(QLatin1Char('\n'))) {
            if (line.startsWith(QLatin1String("- "))) {
                flushPlain();
                if (!inList)
                    html += QStringLiteral("<ul>");
                inList = true;
                html += QStringLiteral("<li>%1</li>").arg(LineHtml(line.mid(2)));
                continue;
            }
            // A plain line after list items closes the list first, so a list never swallows the
            // text that follows it.
            if (inList)
                html += QStringLiteral("</ul>");
            inList = false;
            plain += (plain.isEmpty() ? QString() : QStringLiteral(" ")) + LineHtml(line);
        }
        flushPlain();
        // A list still open at the paragraph's end is closed here, so each paragraph's tags
        // balance before the next one starts.
        if (inList)
            html += QStringLiteral("</ul>");
    }
    return html;
}

namespace {

class HelpWindow : public QWidget {
public:
    HelpWindow(const QString& title, std::uint16_t helpTableId)
        : QWidget(nullptr, Qt::Window), helpTableId_(helpTableId), text_(new QTextBrowser(this))
    {
        setWindowTitle(title);
        // The browser must not follow links itself. The handler below acts only on panel: links
        // whose path is a number, such as panel:1020 with path "1020", and ignores every other
        // link.
        text_->setOpenLinks(false);
        const QString pictures = PictureFolder();
        if (!pictures.isEmpty())
            text_->setSearchPaths({pictures});
        connect(text_, &QTextBrowser::anchorClicked, this, [this](const QUrl& link) {
            bool ok = false;
            const uint panel = link.path().toUInt(&ok);
            if (ok && link.scheme() == QLatin1String("panel"))
                Show(static_cast<std::uint16_t>(panel));
        });
        auto* index = new QPushButton(QStringLiteral("&Index"), this);
        back_ = new QPushButton(QStringLiteral("&Back"), this);
        auto* close = new QPushButton(QStringLiteral("&Close"), this);
        connect(index, &QPushButton::clicked, this, [this] { Show(HELP_PANEL_INDEX); });
        connect(back_, &QPushButton::clicked, this, [this] { Back(); });
        connect(close, &QPushButton::clicked, this, &QWidget::close);
        auto* buttons = new QHBoxLayout;
        buttons->addWidget(index);
        buttons->addWidget(back_);
        buttons->addStretch();
        buttons->addWidget(close);
        auto* layout = new QVBoxLayout(this);
        layout->addWidget(text_);
        layout->addLayout(buttons);
        resize(680, 560);  // room for the example pictures, three across
    }

    std::uint16_t helpTableId() const { return helpTableId_; }
    // The top of the history is the current panel; 0 means nothing has been shown yet.
    std::uint16_t Shown() const { return history_.empty() ? 0 : history_.back(); }

    // Shows a panel; false when the library has no such panel.
    bool Show(std::uint16_t panel)
    {
        const res::HelpPanel* entry = res::FindHelpPanel(panel);
        if (!entry)
            return false;
        // Showing the current panel again adds no duplicate, so Back always moves to a different
        // panel. Returning to an earlier panel through a link pushes it again.
        if (Shown() != panel)
            history_.push_back(panel);
        Render(*entry);
        show();
        raise();
        activateWindow();
        return true;
    }

private:
    void Back()
    {
        // The first panel shown stays as the floor of the history; Back needs at least two entries
        // to act.
        if (history_.size() < 2)
            return;
        history_.pop_back();
        if (const res::HelpPanel* entry = res::FindHelpPanel(history_.back()))
            Render(*entry);
    }

    void Render(const res::HelpPanel& entry)
    {
        QString html = QStringLiteral("<h2>%1</h2>").arg(QString::fromUtf8(entry.title).toHtmlEscaped()) +
                       QtHelpTextHtml(entry.text) + PicturesHtml(entry.panel);
        // The index links every panel; every other panel links back to the index and the overview.
        if (entry.panel == HELP_PANEL_INDEX) {
            html += QStringLiteral("<ul>");
            for (const res::HelpPanel& other : res::HelpPanels())
                if (other.panel != HELP_PANEL_INDEX)
                    html += QStringLiteral("<li><a href=\"panel:%1\">%2</a></li>")
                                .arg(other.panel)
                                .arg(QString::fromUtf8(other.title).toHtmlEscaped());
            html += QStringLiteral("</ul>");
        } else {
            html += QStringLiteral("<p><a href=\"panel:%1\">Help index</a></p>").arg(HELP_PANEL_INDEX);
        }
        text_->setHtml(html);
        // Render always runs after the history has changed, in both Show and Back, so the button's
        // state matches what Back can do.
        back_->setEnabled(history_.size() > 1);
    }

    // The panel's example pictures in a table, three to a row, each at twice
    // its size with its caption below.
    static QString PicturesHtml(std::uint16_t panel)
    {
        constexpr int perRow = 3;
        constexpr int scale = 2;
        const QString folder = PictureFolder();
        QString cells;
        int count = 0;
        for (const res::HelpPicture& picture : res::HelpPictures()) {
            if (picture.panel != panel)
                continue;
            // Every third picture starts a new row. With five pictures this gives <tr> 1 2 3
            // </tr><tr> 4 5, and the final </tr> is added when the table is closed.
            if (count % perRow == 0)
                cells += count ? QStringLiteral("</tr><tr>") : QStringLiteral("<tr>");
            const QString file = QString::fromUtf8(picture.file);
            int width = 0;
            // The width comes from the file itself, doubled, so a 120-pixel picture is drawn 240
            // wide. An unreadable file gets no width attribute and shows at whatever size the
            // browser chooses.
            if (const QImage image(folder + QLatin1Char('/') + file); !image.isNull())
                width = image.width() * scale;
            cells += QStringLiteral("<td align=\"center\"><img src=\"%1\"%2><br>%3</td>")
                         .arg(file.toHtmlEscaped(), width ? QStringLiteral(" width=\"%1\"").arg(width) : QString(),
                              QString::fromUtf8(picture.caption).toHtmlEscaped());
            ++count;
        }
        // A panel without pictures gets no table at all.
        if (!count)
            return {};
        return QStringLiteral("<table cellspacing=\"8\">%1</tr></table>").arg(cells);
    }

    std::uint16_t helpTableId_;
    QTextBrowser* text_;
    QPushButton* back_ = nullptr;
    std::vector<std::uint16_t> history_;
};

// Help instances live as long as the frame they serve, which owns them.
std::map<pf::Window, QPointer<HelpWindow>> instances;

HelpWindow* FindInstance(pf::Window help)
{
    const auto found = instances.find(help);
    // The QPointer turns null once its window is destroyed, so a stale handle yields nullptr even
    // though its map entry remains.
    return found == instances.end() ? nullptr : found->second.data();
}

}  // namespace

QWidget* QtHelpWindow(pf::Window help)
{
    return FindInstance(help);
}

namespace {

// The help instance tied to the frame that holds `owner`.
HelpWindow* InstanceFor(QWidget* owner)
{
    if (!owner)
        return nullptr;
    // Matching is on the owner's top-level window against the parent set by AssociateHelpInstance.
    // An instance that was never associated has no parent and serves no frame.
    QWidget* frame = owner->window();
    for (const auto& [handle, window] : instances)
        if (window && window->parentWidget() == frame)
            return window.data();
    return nullptr;
}

}  // namespace

bool QtHasDialogHelp(QWidget* owner, std::uint16_t dialogId)
{
    const HelpWindow* window = InstanceFor(owner);
    // Item 0 asks for the dialog's own panel; a nonzero panel means the dialog gets its Help
    // button and F1.
    return window && res::HelpPanelFor(window->helpTableId(), dialogId, 0) != 0;
}

bool QtShowDialogHelp(QWidget* owner, std::uint16_t dialogId, std::uint16_t itemId)
{
    HelpWindow* window = InstanceFor(owner);
    if (!window)
        return false;
    // Panel 0 means there is no help for the field, and the && then keeps Show from running.
    const std::uint16_t panel = res::HelpPanelFor(window->helpTableId(), dialogId, itemId);
    return panel && window->Show(panel);
}

std::uint16_t QtHelpPanelShown(pf::Window help)
{
    const HelpWindow* window = FindInstance(help);
    // A hidden or closed help window reports 0, whatever its history holds.
    return window && window->isVisible() ? window->Shown() : 0;
}

namespace pf {

Window CreateHelpInstance(const HelpInit& init, std::uint32_t* returnCode)
{
    *returnCode = 0;
    // The panels are part of the program; a help table is all the instance needs.
    if (!qApp || res::HelpTable(init.helpTableId).empty())
        return 0;
    // The window starts with no parent and stays hidden until the first Show.
    auto* window = new HelpWindow(QString::fromStdString(init.windowTitle), init.helpTableId);
    const Window handle = QtWindowHandle(window);
    instances[handle] = window;
    return handle;
}

bool AssociateHelpInstance(Window help, Window frame)
{
    HelpWindow* window = FindInstance(help);
    QWidget* frameWidget = QtWindowWidget(frame);
    if (!window || !frameWidget)
        return false;
    // A window of its own, owned by the frame and gone with it.
    window->setParent(frameWidget, Qt::Window);
    return true;
}

bool ShowHelpPanel(Window help, std::uint16_t panel)
{
    HelpWindow* window = FindInstance(help);
    // False when the handle is unknown, its window has been destroyed, or the panel does not
    // exist.
    return window && window->Show(panel);
}

}  // namespace pf

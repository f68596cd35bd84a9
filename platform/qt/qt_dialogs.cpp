// Modal dialogs built from the templates of the resources and driven by
// their dialog procedures.
#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QDialog>
#include <QFontMetricsF>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QKeyEvent>
#include <QRadioButton>
#include <QTimer>
#include <algorithm>
#include <map>
#include <vector>

#include "platform/qt/qt_platform.h"
#include "platform/qt/qt_window_internal.h"
#include "resources/resources.h"

namespace {

QString ControlText(const char* text)
{
    QString label = QString::fromUtf8(text);
    label.replace(QLatin1Char('&'), QLatin1String("&&"));
    label.replace(QLatin1Char('~'), QLatin1Char('&'));
    return label;
}

// A running dialog: its controls by id, and what its procedure decided.
class TemplateDialog : public QDialog {
public:
    TemplateDialog(QWidget* parent, const res::DialogTemplate& dialogTemplate, pf::WindowProc proc, bool withHelp)
        : QDialog(parent), proc_(proc), dialogId_(dialogTemplate.id)
    {
        setWindowTitle(QString::fromUtf8(dialogTemplate.title));
        Build(dialogTemplate, withHelp);
    }

    pf::Window Handle() { return QtWindowHandle(this); }
    QWidget* Item(std::uint16_t id) const
    {
        const auto found = items_.find(id);
        return found == items_.end() ? nullptr : found->second;
    }
    void Dismiss(std::uint32_t result)
    {
        dismissed_ = true;
        result_ = result;
        if (isVisible())
            done(static_cast<int>(result));
    }
    bool Dismissed() const { return dismissed_; }
    std::uint32_t Result() const { return result_; }
    void Send(pf::Message msg, pf::Param mp1) { proc_(Handle(), msg, mp1, 0); }

    // Help on the field that has the focus, else on the dialog: F1 and the Help button.
    void ShowHelp()
    {
        std::uint16_t focused = 0;
        for (const auto& [id, widget] : items_)
            if (widget == focusWidget())
                focused = id;
        QtShowDialogHelp(parentWidget(), dialogId_, focused);
    }

protected:
    // F1 reaches the dialog from whichever field has the focus (none of them takes it).
    void keyPressEvent(QKeyEvent* event) override
    {
        if (withHelp_ && event->key() == Qt::Key_F1 && event->modifiers() == Qt::NoModifier) {
            ShowHelp();
            return;
        }
        QDialog::keyPressEvent(event);
    }

    // Escape and the close button: the procedure hears Cancel and decides.
    void reject() override { Send(pf::WM_COMMAND, pf::MakeParam(pf::DID_CANCEL, 0)); }

private:
    void Build(const res::DialogTemplate& dialogTemplate, bool withHelp);
    void AddHelpButton(int x, int y, double unitX, double unitY, int height);
    QWidget* MakeControl(const res::DialogControl& control, QButtonGroup*& radioGroup);

    pf::WindowProc proc_;
    std::uint16_t dialogId_;
    bool withHelp_ = false;
    std::map<std::uint16_t, QWidget*> items_;
    bool dismissed_ = false;
    std::uint32_t result_ = 0;
};

QWidget* TemplateDialog::MakeControl(const res::DialogControl& control, QButtonGroup*& radioGroup)
{
    const QString text = ControlText(control.text);
    const std::uint16_t id = control.id;
    switch (control.kind) {
    case res::ControlKind::GroupBox:
        return new QGroupBox(QString::fromUtf8(control.text), this);
    case res::ControlKind::Text:
    case res::ControlKind::CenteredText: {
        auto* label = new QLabel(text, this);
        label->setAlignment((control.kind == res::ControlKind::CenteredText ? Qt::AlignHCenter : Qt::AlignLeft) |
                            Qt::AlignVCenter);
        return label;
    }
    case res::ControlKind::EntryField: {
        auto* edit = new QLineEdit(this);
        edit->setReadOnly(control.flags & res::CTL_READONLY);
        // Only the user's typing is a change the procedure hears of.
        connect(edit, &QLineEdit::textEdited, this,
                [this, id] { Send(pf::WM_CONTROL, pf::MakeParam(id, pf::EN_CHANGE)); });
        return edit;
    }
    case res::ControlKind::AutoCheckBox: {
        auto* box = new QCheckBox(text, this);
        connect(box, &QCheckBox::clicked, this,
                [this, id] { Send(pf::WM_CONTROL, pf::MakeParam(id, pf::BN_CLICKED)); });
        return box;
    }
    case res::ControlKind::AutoRadioButton: {
        auto* radio = new QRadioButton(text, this);
        if (!radioGroup) {
            radioGroup = new QButtonGroup(this);
            radioGroup->setExclusive(true);
        }
        radioGroup->addButton(radio);
        connect(radio, &QRadioButton::clicked, this,
                [this, id] { Send(pf::WM_CONTROL, pf::MakeParam(id, pf::BN_CLICKED)); });
        return radio;
    }
    case res::ControlKind::PushButton:
    case res::ControlKind::DefaultPushButton: {
        auto* button = new QPushButton(text, this);
        button->setAutoDefault(false);
        button->setDefault(control.kind == res::ControlKind::DefaultPushButton);
        connect(button, &QPushButton::clicked, this, [this, id] { Send(pf::WM_COMMAND, pf::MakeParam(id, 0)); });
        return button;
    }
    case res::ControlKind::Bitmap: {
        auto* label = new QLabel(this);
        label->setPixmap(QPixmap::fromImage(QtProgramPicture()));
        return label;
    }
    }
    return nullptr;
}

// The Help button lies outside the template, right of its push buttons; it
// never takes the focus, so the field the user was in is the one explained.
void TemplateDialog::AddHelpButton(int x, int y, double unitX, double unitY, int height)
{
    constexpr int HELP_CX = 38, HELP_CY = 14;
    auto* help = new QPushButton(QStringLiteral("Help"), this);
    help->setObjectName(QStringLiteral("help"));
    help->setAutoDefault(false);
    help->setFocusPolicy(Qt::NoFocus);
    help->setGeometry(qRound(x * unitX), height - qRound((y + HELP_CY) * unitY), qRound(HELP_CX * unitX),
                      qRound(HELP_CY * unitY));
    connect(help, &QPushButton::clicked, this, [this] { ShowHelp(); });
}

void TemplateDialog::Build(const res::DialogTemplate& dialogTemplate, bool withHelp)
{
    withHelp_ = withHelp;
    QButtonGroup* radioGroup = nullptr;
    std::vector<std::pair<QWidget*, const res::DialogControl*>> made;
    for (const res::DialogControl& control : dialogTemplate.controls) {
        if (control.flags & res::CTL_GROUP)
            radioGroup = nullptr;
        if (QWidget* widget = MakeControl(control, radioGroup))
            made.emplace_back(widget, &control);
    }

    // Dialog units: a quarter of the average character width across, an
    // eighth of the character height up; the origin is the bottom-left
    // corner. Where this font's labels are wider than the template allows,
    // the whole dialog grows in proportion, so nothing is cut.
    const QFontMetricsF metrics(font());
    const double baseX = metrics.averageCharWidth() / 4.0;
    double unitX = baseX;
    for (const auto& [widget, control] : made) {
        const bool labelled =
            control->kind == res::ControlKind::Text || control->kind == res::ControlKind::CenteredText ||
            control->kind == res::ControlKind::AutoCheckBox || control->kind == res::ControlKind::AutoRadioButton;
        if (labelled && control->cx > 0)
            unitX = std::max(unitX, (widget->sizeHint().width() + 2.0) / control->cx);
    }
    unitX = std::min(unitX, 2.0 * baseX);
    const double unitY = metrics.height() / 8.0;
    const int height = qRound(dialogTemplate.cy * unitY);
    // Room for the Help button beside the template's buttons: the dialog grows when there is none.
    int dialogCx = dialogTemplate.cx;
    int helpX = 0, helpY = 0;
    if (withHelp) {
        int buttonsRight = 0;
        for (const auto& [widget, control] : made)
            if (control->kind == res::ControlKind::PushButton || control->kind == res::ControlKind::DefaultPushButton) {
                buttonsRight = std::max(buttonsRight, control->x + control->cx);
                helpY = control->y;
            }
        helpX = std::max(dialogTemplate.cx - 44, buttonsRight + 6);
        dialogCx = std::max(dialogCx, helpX + 44);
    }
    setFixedSize(qRound(dialogCx * unitX), height);
    if (withHelp)
        AddHelpButton(helpX, helpY, unitX, unitY, height);

    const QSize pictureSize = QtProgramPicture().size();
    for (const auto& [widget, control] : made) {
        QRect rect(qRound(control->x * unitX), height - qRound((control->y + control->cy) * unitY),
                   qRound(control->cx * unitX), qRound(control->cy * unitY));
        if (control->kind == res::ControlKind::EntryField)
            rect.adjust(-3, -4, 3, 4);  // the frame lies around the text, as the margin style draws it
        if (control->kind == res::ControlKind::Bitmap)
            // A static bitmap shows at its own size from its lower-left corner.
            rect = QRect(QPoint(rect.left(), rect.bottom() + 1 - pictureSize.height()), pictureSize);
        widget->setGeometry(rect);
        widget->setEnabled(!(control->flags & res::CTL_DISABLED));
        if (control->id != res::NO_ID) {
            widget->setObjectName(QStringLiteral("item%1").arg(control->id));
            items_[control->id] = widget;
        }
    }
    // Frames lie behind what they enclose and never take its clicks.
    for (const auto& [widget, control] : made)
        if (control->kind == res::ControlKind::GroupBox)
            widget->lower();
}

std::vector<TemplateDialog*> running;

TemplateDialog* FindDialog(pf::Window dialog)
{
    for (TemplateDialog* open : running)
        if (open->Handle() == dialog)
            return open;
    return nullptr;
}

}  // namespace

QWidget* QtDialogItem(pf::Window dialog, std::uint16_t itemId)
{
    TemplateDialog* open = FindDialog(dialog);
    return open ? open->Item(itemId) : nullptr;
}

pf::Window QtRunningDialog()
{
    return running.empty() ? 0 : running.back()->Handle();
}

namespace pf {

std::uint32_t DialogBox(Window owner, std::uint16_t dialogId, WindowProc proc)
{
    const res::DialogTemplate* dialogTemplate = res::FindDialog(dialogId);
    if (!dialogTemplate || !qApp)
        return 0;
    if (!proc)
        proc = DefDialogProc;
    QWidget* ownerWidget = QtWindowWidget(owner);
    QWidget* parent = ownerWidget ? ownerWidget->window() : nullptr;
    TemplateDialog dialog(parent, *dialogTemplate, proc, QtHasDialogHelp(parent, dialogId));
    running.push_back(&dialog);
    dialog.Send(WM_INITDLG, 0);
    if (!dialog.Dismissed()) {
        const ArrowWhileModal arrow;
        dialog.exec();
    }
    running.pop_back();
    // A dialog closed by the system without its procedure's say counts as Cancel.
    return dialog.Dismissed() ? dialog.Result() : DID_CANCEL;
}

Param DefDialogProc(Window dialog, Message msg, Param mp1, Param)
{
    if (msg == WM_COMMAND)
        DismissDialog(dialog, LowWord(mp1));
    return 0;
}

void DismissDialog(Window dialog, std::uint32_t result)
{
    if (TemplateDialog* open = FindDialog(dialog))
        open->Dismiss(result);
}

void SetDialogItemText(Window dialog, std::uint16_t itemId, const std::string& text)
{
    QWidget* item = QtDialogItem(dialog, itemId);
    const QString value = QString::fromStdString(text);
    if (auto* edit = qobject_cast<QLineEdit*>(item))
        edit->setText(value);
    else if (auto* label = qobject_cast<QLabel*>(item))
        label->setText(value);
    else if (auto* button = qobject_cast<QAbstractButton*>(item))
        button->setText(ControlText(text.c_str()));
    else if (auto* box = qobject_cast<QGroupBox*>(item))
        box->setTitle(value);
}

std::string QueryDialogItemText(Window dialog, std::uint16_t itemId, std::size_t maxChars)
{
    QWidget* item = QtDialogItem(dialog, itemId);
    QString value;
    if (auto* edit = qobject_cast<QLineEdit*>(item))
        value = edit->text();
    else if (auto* label = qobject_cast<QLabel*>(item))
        value = label->text();
    else if (auto* button = qobject_cast<QAbstractButton*>(item))
        value = button->text()
                    .replace(QLatin1String("&&"), QLatin1String("\x01"))
                    .remove(QLatin1Char('&'))
                    .replace(QLatin1Char('\x01'), QLatin1Char('&'));
    else if (auto* box = qobject_cast<QGroupBox*>(item))
        value = box->title();
    return value.toStdString().substr(0, maxChars);
}

void SetDialogItemChecked(Window dialog, std::uint16_t itemId, bool checked)
{
    auto* button = qobject_cast<QAbstractButton*>(QtDialogItem(dialog, itemId));
    if (!button)
        return;
    // An exclusive group will not let its checked button go; clearing it is
    // allowed here, as the procedure asked for it.
    QButtonGroup* group = button->group();
    const bool exclusive = group && group->exclusive();
    if (exclusive && !checked)
        group->setExclusive(false);
    button->setChecked(checked);
    if (exclusive && !checked)
        group->setExclusive(true);
}

bool QueryDialogItemChecked(Window dialog, std::uint16_t itemId)
{
    auto* button = qobject_cast<QAbstractButton*>(QtDialogItem(dialog, itemId));
    return button && button->isChecked();
}

void EnableDialogItem(Window dialog, std::uint16_t itemId, bool enable)
{
    if (QWidget* item = QtDialogItem(dialog, itemId))
        item->setEnabled(enable);
}

void SetDialogFocus(Window dialog, std::uint16_t itemId)
{
    QWidget* item = QtDialogItem(dialog, itemId);
    if (!item)
        return;
    if (item->window()->isVisible()) {
        item->setFocus();
        return;
    }
    // Still being set up: take the focus once the dialog shows.
    QPointer<QWidget> later(item);
    QTimer::singleShot(0, item, [later] {
        if (later)
            later->setFocus();
    });
}

}  // namespace pf

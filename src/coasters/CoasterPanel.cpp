/*
 * Shows a tool window with up to five picture buttons: four latched switches whose states are kept
 * in the settings store, and Locate. Toggling a switch stores its state and restarts a single-shot
 * settle timer. When that timer fires, or on close while it is still pending, sendMode turns the
 * beep, flash and vibrate switches into an alert code and the Range switch into a range code, and
 * queues them as pages to the group capcode. Locate queues a page to the locate capcode at once.
 * The window's height follows the shown rows, and its position is restored from the settings and
 * saved back to them.
 */
#include "CoasterPanel.h"

#include "ConfigurationImage.h"
#include "PictureButton.h"
#include "Pictures.h"
#include "SettingsStore.h"
#include "UnitSession.h"
#include "WindowPlacement.h"

#include <QCloseEvent>
#include <QCursor>
#include <QEnterEvent>
#include <QIcon>

#include <algorithm>

#include <optional>

namespace {

// Narrower than this, the buttons look squeezed.
constexpr int MinimumWidth = 120;

struct ButtonSpec {
    const char* caption;
    const char* icon;                        // picture name in the resources
    std::optional<SettingsStore::Key> state; // where a switch keeps its state
};

// The index here is cast to Button in the constructor, so the order must follow that enum; toggle
// dereferences state, so only the Locate entry, which clicks route elsewhere, may leave it empty.
const std::array<ButtonSpec, CoasterPanel::ButtonCount> Buttons{{
    {QT_TRANSLATE_NOOP("CoasterPanel", "&Beep"), "beep", SettingsStore::BeepState},
    {QT_TRANSLATE_NOOP("CoasterPanel", "&Flash"), "flash", SettingsStore::FlashState},
    {QT_TRANSLATE_NOOP("CoasterPanel", "&Vibrate"), "vibrate", SettingsStore::VibeState},
    {QT_TRANSLATE_NOOP("CoasterPanel", "&Range"), "antitheft", SettingsStore::RangeState},
    {QT_TRANSLATE_NOOP("CoasterPanel", "L&ocate"), "locate", std::nullopt},
}};

// A key never stored reads as 0, off.
bool isOn(SettingsStore::Key state)
{
    return SettingsStore::integer(state, 0) != 0;
}

} // namespace

// Worked: beep off, flash on and vibrate on give "9696"; all three off give an empty code, and
// sendMode then sends no alert page.
QByteArray CoasterPanel::alertCode(bool beep, bool flash, bool vibrate)
{
    // Beep outranks Flash: with Beep on, Flash adds nothing the coasters can show.
    if (beep)
        return vibrate ? "9898" : "9595";
    if (flash)
        return vibrate ? "9696" : "9797";
    return vibrate ? "9292" : QByteArray();
}

// Worked: capcode 1234 and field "9595" give 1234, 9595, 1, 1 and N, each followed by the record
// separator, so the page ends with a separator.
QByteArray CoasterPanel::coasterPage(uint32_t capcode, const QByteArray& field)
{
    const char separator = UnitSession::RecordSeparator;
    QByteArray page = QByteArray::number(capcode);
    for (const QByteArray& next : {field, QByteArray("1"), QByteArray("1"), QByteArray("N")})
        page += separator + next;
    return page + separator;
}

CoasterPanel::CoasterPanel(UnitSession& session, const ConfigurationImage& image,
                           QWidget* mainWindow)
    : QWidget(mainWindow, Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint)
    , session_(session)
    , image_(image)
{
    setWindowTitle(tr("Coasters"));
    setAttribute(Qt::WA_DeleteOnClose);
    setAttribute(Qt::WA_ShowWithoutActivating);

    const bool alert = SettingsStore::integer(SettingsStore::Alert, 1) != 0;
    const bool range = SettingsStore::integer(SettingsStore::Range, 1) != 0;
    const bool locateRow = SettingsStore::integer(SettingsStore::Locate, 1) != 0;
    // Each row defaults to shown; the Alert setting shows or hides the first three buttons
    // together.
    const std::array<bool, ButtonCount> shown{alert, alert, alert, range, locateRow};

    int width = 0;
    for (int i = 0; i < ButtonCount; ++i) {
        const ButtonSpec& spec = Buttons[i];
        auto* button = new PictureButton(this);
        button->Configure(tr(spec.caption), Pictures::buttonIcon(spec.icon, true),
                          Pictures::buttonIcon(spec.icon, false), PictureButton::IconLeft, false);
        button->setFocusPolicy(Qt::NoFocus);
        if (spec.state)
            button->SetLatched(isOn(*spec.state));
        const auto which = static_cast<Button>(i);
        connect(button, &PictureButton::clicked, this,
                [this, which] { which == Locate ? locate() : toggle(which); });
        button->setVisible(shown[i]);
        buttons_[i] = button;
        // The width is the widest size hint among all buttons, hidden ones included, so showing a
        // row later needs no resize.
        width = std::max(width, button->sizeHint().width());
        if (shown[i])
            ++rows_;
    }
    width = std::max({width, MinimumWidth, WindowPlacement::titleWidth(*this)});

    int top = 0;
    // The shown buttons are stacked from the top with no gaps; hidden ones take no row.
    for (PictureButton* button : buttons_)
        if (!button->isHidden()) {
            button->setGeometry(0, top, width, ButtonHeight);
            top += ButtonHeight;
        }

    // With no row shown the height is zero, and the destructor then keeps no position.
    const QSize size(width, rows_ * ButtonHeight);
    setFixedSize(size);
    const QSize frameSize = size.grownBy(WindowPlacement::frameMargins(*this));
    const QList<QRect> areas = WindowPlacement::availableAreas();
    QRect frame = WindowPlacement::beside(frameSize, {WindowPlacement::frame(*mainWindow)}, areas);
    // Only the stored top-left is used; the size is always the one computed here.
    if (const auto stored =
            SettingsStore::windowFrame(SettingsStore::binary(SettingsStore::PatronWndPos)))
        frame = QRect(stored->topLeft(), frameSize);
    WindowPlacement::place(*this, frame);

    settle_.setSingleShot(true);
    settle_.setInterval(SettleMs);
    settle_.setTimerType(Qt::PreciseTimer);
    connect(&settle_, &QTimer::timeout, this, &CoasterPanel::sendMode);
    hoverPoll_.setInterval(HoverPollMs);
    connect(&hoverPoll_, &QTimer::timeout, this, &CoasterPanel::pollHover);
}

CoasterPanel::~CoasterPanel()
{
    // A panel that never showed a row has no place worth keeping.
    if (rows_ > 0)
        SettingsStore::setBinary(SettingsStore::PatronWndPos,
                                 SettingsStore::windowFrameValue(WindowPlacement::frame(*this)));
}

void CoasterPanel::toggle(Button which)
{
    // Stopping and then starting restarts the full interval, so quick toggles go out as one mode
    // after the last of them.
    settle_.stop();
    const SettingsStore::Key state = *Buttons[which].state;
    const bool on = !isOn(state);
    buttons_[which]->SetLatched(on);
    SettingsStore::setInteger(state, on ? 1 : 0);
    settle_.start();
}

void CoasterPanel::sendWaitingMode()
{
    // Only a mode still waiting for the timer is sent; with nothing pending, closing sends
    // nothing.
    if (settle_.isActive())
        sendMode();
}

void CoasterPanel::sendMode()
{
    // Stopped here too, so a call from sendWaitingMode is not followed by a second send when the
    // timer fires.
    settle_.stop();
    // The mode is refused as a whole, before any of its pages is offered to the queue.
    if (session_.refusedWhileOffline())
        return;
    const ConstUnitSettings settings = image_.settings();
    const uint32_t group = settings.value(UnitSettings::groupCapCode);
    const QByteArray code =
        alertCode(isOn(SettingsStore::BeepState), isOn(SettingsStore::FlashState),
                  isOn(SettingsStore::VibeState));
    // With no alert switch on, only the range page is queued.
    if (!code.isEmpty()) {
        session_.QueuePage(coasterPage(group, code), {PageOrigin::Source::CoasterAlert, {}, {}});
        // The line may have gone with that page, and the queue has said so; the range page
        // would only say it again.
        if (!session_.isOnline())
            return;
    }
    // The range page always follows when the line is still up, even if only an alert switch
    // changed.
    session_.QueuePage(coasterPage(group, isOn(SettingsStore::RangeState) ? "9494" : "9393"),
                       {PageOrigin::Source::CoasterRange, {}, {}});
}

void CoasterPanel::locate()
{
    // The page goes at once, without the settle timer, with a single space as its field.
    session_.QueuePage(coasterPage(image_.settings().value(UnitSettings::locateCapCode), " "),
                       {PageOrigin::Source::CoasterLocate, {}, {}});
}

void CoasterPanel::closeEvent(QCloseEvent* event)
{
    // WA_DeleteOnClose destroys the panel and its timer, so a waiting mode has to be sent before
    // the close goes on.
    sendWaitingMode();
    QWidget::closeEvent(event);
}

void CoasterPanel::enterEvent(QEnterEvent* event)
{
    // Polling starts when the pointer enters and stops itself in pollHover once nothing is
    // hovered.
    if (!hoverPoll_.isActive())
        hoverPoll_.start();
    QWidget::enterEvent(event);
}

// A pointer that left quickly, onto another window, may not have said so; once it is off the
// panel and no button shows it, there is nothing left to watch.
void CoasterPanel::pollHover()
{
    bool hovered = false;
    for (PictureButton* button : buttons_) {
        // Each button is polled on every tick; the loop does not stop at the first hovered one.
        button->pollHover();
        hovered = hovered || button->isHover();
    }
    if (!hovered && !rect().contains(mapFromGlobal(QCursor::pos())))
        hoverPoll_.stop();
}

/*
 * Drives a play/stop button and a length label from one optional sound and a player. The look is
 * not stored: refresh() asks state(), which works it out from sound_ and the player. Changing the
 * sound, pressing the button and the player's finished() signal therefore end in refresh(), which
 * keeps the action and the label in step with playback.
 */
#include "app/sound_panel.h"

#include "app/sound_player.h"
#include "platform/language.h"
#include "platform/log.h"
#include "platform/notifier.h"

#include <QAction>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QToolButton>
#include <QVBoxLayout>

namespace tessary {

namespace {

// A loudspeaker with a play triangle, or a stop square while playing.
QIcon sound_icon(bool playing)
{
    // Both signs share the speaker's middle line at y = 20: the speaker spans 7 to 33, the square
    // 12 to 28, the triangle 10 to 30. They start at x = 23, clear of the speaker's edge at 18.
    QPixmap pixmap(40, 40);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(60, 60, 60));
    QPainterPath speaker;
    speaker.moveTo(4, 15);
    speaker.lineTo(10, 15);
    speaker.lineTo(18, 7);
    speaker.lineTo(18, 33);
    speaker.lineTo(10, 25);
    speaker.lineTo(4, 25);
    speaker.closeSubpath();
    painter.drawPath(speaker);
    if (playing) {
        painter.setBrush(QColor(200, 30, 30));
        painter.drawRect(QRectF(23, 12, 14, 16));
    } else {
        painter.setBrush(QColor(20, 150, 40));
        QPainterPath triangle;
        triangle.moveTo(23, 10);
        triangle.lineTo(38, 20);
        triangle.lineTo(23, 30);
        triangle.closeSubpath();
        painter.drawPath(triangle);
    }
    return QIcon(pixmap);
}

} // namespace

SoundPanel::SoundPanel(std::unique_ptr<SoundPlayer> player, Notifier& notifier, QWidget* parent)
    : QWidget(parent)
    , player_(std::move(player))
    , notifier_(notifier)
    , play_action_(new QAction(this))
    , button_(new QToolButton(this))
    , length_(new QLabel(this))
    , ready_icon_(sound_icon(false))
    , playing_icon_(sound_icon(true))
{
    setObjectName(QStringLiteral("sound_panel"));
    play_action_->setObjectName(QStringLiteral("play_sound"));
    play_action_->setShortcut(QKeySequence(Qt::Key_F5));
    connect(play_action_, &QAction::triggered, this, &SoundPanel::play);
    // The button takes its icon, tool tip and enabled state from the action, so refresh() has only
    // the action to update.
    button_->setDefaultAction(play_action_);
    button_->setIconSize(QSize(32, 32));
    button_->setAutoRaise(true);
    length_->setAlignment(Qt::AlignHCenter);
    length_->setTextFormat(Qt::PlainText);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->addWidget(button_, 0, Qt::AlignHCenter);
    layout->addWidget(length_);
    layout->addStretch();
    connect(player_.get(), &SoundPlayer::finished, this, &SoundPanel::refresh);
    refresh();
}

SoundPanel::~SoundPanel()
{
    // Disconnect first: stopping a sound that plays emits finished(), which would run refresh() in
    // the middle of destruction.
    player_->disconnect(this);
    player_->stop();
}

void SoundPanel::set_sound(WaveSound sound)
{
    // The old sound stops before it is replaced. A finished() sent from here refreshes with the
    // old length, so the refresh below is still needed.
    player_->stop();
    sound_ = std::move(sound);
    refresh();
}

void SoundPanel::clear_sound()
{
    player_->stop();
    sound_.reset();
    refresh();
}

void SoundPanel::play()
{
    if (!sound_) {
        refresh();
        return;
    }
    // The same call toggles: a second press during playback stops the sound. If the player refuses
    // to start, the user is told and the state stays Ready, so another try is possible.
    if (player_->is_playing()) {
        player_->stop();
    } else if (!player_->play(*sound_)) {
        notifier_.show(text(QStringLiteral("Themes"), QStringLiteral("NoSoundDevice")), text(QStringLiteral("Error")),
            Notifier::Buttons::Ok, Notifier::Icon::Error);
    }
    refresh();
}

SoundPanel::State SoundPanel::state() const
{
    if (!sound_)
        return State::NoSound;
    return player_->is_playing() ? State::Playing : State::Ready;
}

void SoundPanel::refresh()
{
    const State now = state();
    play_action_->setEnabled(now != State::NoSound);
    play_action_->setIcon(now == State::Playing ? playing_icon_ : ready_icon_);
    play_action_->setText(text(QStringLiteral("Themes"), QStringLiteral("Sound")));
    play_action_->setToolTip(now == State::NoSound ? text(QStringLiteral("Themes"), QStringLiteral("No sound"))
                                                   : text(QStringLiteral("Themes"), QStringLiteral("Sound")));
    // One decimal is shown, so 3.47 seconds reads "3.5 s"; without a sound the label is empty.
    length_->setText(sound_ ? QStringLiteral("%1 s").arg(sound_->seconds(), 0, 'f', 1) : QString());
}

} // namespace tessary

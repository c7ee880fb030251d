#pragma once
// The sound of a theme: one play/stop button with three looks (ready, no
// sound, playing) and the length of the sound. The play action is shared
// with the theme window's tool bar.

#include "documents/wave_sound.h"

#include <QWidget>

#include <memory>
#include <optional>

class QAction;
class QLabel;
class QToolButton;

namespace tessary {

class Notifier;
class SoundPlayer;

class SoundPanel : public QWidget {
    Q_OBJECT
public:
    enum class State { NoSound, Ready, Playing };

    SoundPanel(std::unique_ptr<SoundPlayer> player, Notifier& notifier, QWidget* parent = nullptr);
    ~SoundPanel() override;

    // Replaces the sound (stopping the one playing).
    void set_sound(WaveSound sound);
    void clear_sound();
    const std::optional<WaveSound>& sound() const { return sound_; }

    // Plays the sound, or stops it while it plays.
    void play();
    State state() const;
    QAction* play_action() const { return play_action_; }
    QToolButton* button() const { return button_; }

private:
    void refresh();

    std::unique_ptr<SoundPlayer> player_;
    Notifier& notifier_;
    std::optional<WaveSound> sound_;
    QAction* play_action_;
    QToolButton* button_;
    QLabel* length_;
    QIcon ready_icon_;
    QIcon playing_icon_;
};

} // namespace tessary

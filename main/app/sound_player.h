#pragma once
// Plays one sound at a time. The theme window talks to this interface so
// that tests can put a recorder in place of the sound card.

#include "documents/wave_sound.h"

#include <QObject>

#include <memory>

class QAudioSink;
class QBuffer;

namespace tessary {

class SoundPlayer : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    // Starts playing `sound` from its beginning; false when no output device
    // takes its format.
    virtual bool play(const WaveSound& sound) = 0;
    virtual void stop() = 0;
    virtual bool is_playing() const = 0;

signals:
    // Played to the end or stopped.
    void finished();
};

// The default output device through Qt Multimedia.
class AudioSinkPlayer final : public SoundPlayer {
    Q_OBJECT
public:
    explicit AudioSinkPlayer(QObject* parent = nullptr);
    ~AudioSinkPlayer() override;

    bool play(const WaveSound& sound) override;
    void stop() override;
    bool is_playing() const override;

private:
    void release();

    std::unique_ptr<QAudioSink> sink_;
    std::unique_ptr<QBuffer> buffer_;
    QByteArray samples_;
};

} // namespace tessary

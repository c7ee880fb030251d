#pragma once
// Plays one sound at a time. The theme window talks to this interface so
// that tests can put a recorder in place of the sound card.

#include "documents/wave_sound.h"

#include <QObject>

#include <memory>
#include <optional>

class QAudioSink;
class QAudioSource;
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

// Records one sound at a time from a microphone.
class SoundRecorder : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    // Whether there is a microphone at all.
    virtual bool available() const = 0;
    virtual bool start() = 0;
    // The sound recorded since start(); nothing when nothing was recorded.
    virtual std::optional<WaveSound> stop() = 0;
    virtual bool is_recording() const = 0;
};

// The default input device through Qt Multimedia, as 16-bit mono PCM (or
// what the device offers of 8 or 16 bits), at most max_sound_bytes long.
class AudioSourceRecorder final : public SoundRecorder {
    Q_OBJECT
public:
    explicit AudioSourceRecorder(QObject* parent = nullptr);
    ~AudioSourceRecorder() override;

    bool available() const override;
    bool start() override;
    std::optional<WaveSound> stop() override;
    bool is_recording() const override;

private:
    std::unique_ptr<QAudioSource> source_;
    std::unique_ptr<QBuffer> buffer_;
    QByteArray samples_;
    WaveFormat format_;
};

} // namespace tessary

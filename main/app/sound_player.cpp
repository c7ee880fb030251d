/*
 * Plays a sound on the default audio output and records one from the default input, each through a
 * QBuffer laid over a samples_ member. Whether sink_ or source_ exists is itself the playing or
 * recording state, so no separate flag is kept. Playback ends through stop() or through the sink's
 * state change, and both release the sink before emitting finished(). A recording is collected
 * between start() and stop(), which returns it.
 */
#include "app/sound_player.h"

#include "platform/log.h"

#include <QAudioFormat>
#include <QAudioSink>
#include <QAudioSource>
#include <QBuffer>
#include <QMediaDevices>
#include <QTimer>

namespace tessary {

namespace {

// Qt has no 24-bit samples: they are widened to 32 bits for playing only.
QByteArray widen_24_bit(const QByteArray& samples)
{
    QByteArray out;
    out.reserve(samples.size() / 3 * 4);
    for (qsizetype i = 0; i + 2 < samples.size(); i += 3) {
        // The zero goes in front because it is the lowest byte in little-endian order: 01 02 03
        // becomes 00 01 02 03, the old value times 256, which keeps the loudness. One or two
        // leftover bytes at the end are dropped.
        out += '\0';
        out += samples.mid(i, 3);
    }
    return out;
}

} // namespace

AudioSinkPlayer::AudioSinkPlayer(QObject* parent)
    : SoundPlayer(parent)
{
}

AudioSinkPlayer::~AudioSinkPlayer()
{
    release();
}

bool AudioSinkPlayer::play(const WaveSound& sound)
{
    stop();
    QAudioFormat format;
    format.setSampleRate(static_cast<int>(sound.format.samples_per_second));
    format.setChannelCount(sound.format.channels);
    // The buffer reads from this member during playback, so the caller's sound need not outlive
    // the call. The stop() above has already removed any buffer still using it.
    samples_ = sound.samples;
    switch (sound.format.bits_per_sample) {
    case 8:
        format.setSampleFormat(QAudioFormat::UInt8);
        break;
    case 16:
        format.setSampleFormat(QAudioFormat::Int16);
        break;
    case 24:
        format.setSampleFormat(QAudioFormat::Int32);
        samples_ = widen_24_bit(sound.samples);
        break;
    default:
        format.setSampleFormat(QAudioFormat::Int32);
        break;
    }
    const QAudioDevice device = QMediaDevices::defaultAudioOutput();
    if (device.isNull() || !device.isFormatSupported(format)) {
        trace(1, 0, "ERROR OPENING Wave Device");
        return false;
    }
    sink_ = std::make_unique<QAudioSink>(device, format);
    buffer_ = std::make_unique<QBuffer>(&samples_);
    buffer_->open(QIODevice::ReadOnly);
    connect(sink_.get(), &QAudioSink::stateChanged, this, [this](QAudio::State state) {
        // Idle: every sample has been played. Release outside the signal.
        if (state == QAudio::IdleState || state == QAudio::StoppedState)
            QTimer::singleShot(0, this, [this] {
                // Checked again because stop() may have removed the sink, or a new sound may have
                // become active, before this timer ran.
                if (sink_ && sink_->state() != QAudio::ActiveState) {
                    release();
                    emit finished();
                }
            });
    });
    sink_->start(buffer_.get());
    if (sink_->error() != QAudio::NoError) {
        trace(1, 0, "ERROR OPENING Wave Device");
        // A failed start is reported by the return value alone, without finished().
        release();
        return false;
    }
    return true;
}

void AudioSinkPlayer::stop()
{
    if (!sink_)
        return;
    // Release comes first, so that a listener asking is_playing() during finished() already gets
    // false.
    release();
    emit finished();
}

bool AudioSinkPlayer::is_playing() const
{
    return sink_ != nullptr;
}

void AudioSinkPlayer::release()
{
    if (sink_) {
        // Stopping changes the sink's state, which would otherwise queue another end of playback.
        sink_->disconnect(this);
        sink_->stop();
    }
    // The sink goes before the buffer it reads from.
    sink_.reset();
    buffer_.reset();
}

AudioSourceRecorder::AudioSourceRecorder(QObject* parent)
    : SoundRecorder(parent)
{
}

AudioSourceRecorder::~AudioSourceRecorder()
{
    if (source_)
        source_->stop();
}

bool AudioSourceRecorder::available() const
{
    return !QMediaDevices::audioInputs().isEmpty();
}

bool AudioSourceRecorder::start()
{
    const QAudioDevice device = QMediaDevices::defaultAudioInput();
    if (device.isNull())
        return false;
    QAudioFormat format;
    format.setSampleRate(22050);
    format.setChannelCount(1);
    format.setSampleFormat(QAudioFormat::Int16);
    if (!device.isFormatSupported(format)) {
        // If 22050 Hz mono 16-bit is not supported, the device's own format is used, but only with
        // 8-bit or 16-bit integer samples.
        format = device.preferredFormat();
        if (format.sampleFormat() != QAudioFormat::Int16 && format.sampleFormat() != QAudioFormat::UInt8)
            return false;
    }
    format_ = WaveFormat::pcm(
        format.channelCount(), format.sampleRate(), format.sampleFormat() == QAudioFormat::UInt8 ? 8 : 16);
    if (!format_.check())
        return false;
    samples_.clear();
    buffer_ = std::make_unique<QBuffer>(&samples_);
    buffer_->open(QIODevice::WriteOnly);
    source_ = std::make_unique<QAudioSource>(device, format);
    source_->start(buffer_.get());
    if (source_->error() != QAudio::NoError) {
        source_.reset();
        buffer_.reset();
        return false;
    }
    return true;
}

std::optional<WaveSound> AudioSourceRecorder::stop()
{
    if (!source_)
        return std::nullopt;
    source_->stop();
    source_.reset();
    buffer_.reset();
    // Whole sample frames only, and no more than a theme may hold.
    qsizetype length = std::min<qsizetype>(samples_.size(), max_sound_bytes);
    // With 16-bit mono a frame is 2 bytes, so 1001 bytes are cut to 1000. Less than one frame
    // counts as no recording.
    length -= length % format_.block_align;
    if (length <= 0)
        return std::nullopt;
    WaveSound sound;
    sound.format = format_;
    sound.samples = samples_.left(length);
    samples_.clear();
    return sound;
}

bool AudioSourceRecorder::is_recording() const
{
    return source_ != nullptr;
}

} // namespace tessary

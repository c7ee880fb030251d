#include "app/sound_player.h"

#include "platform/log.h"

#include <QAudioFormat>
#include <QAudioSink>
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
                if (sink_ && sink_->state() != QAudio::ActiveState) {
                    release();
                    emit finished();
                }
            });
    });
    sink_->start(buffer_.get());
    if (sink_->error() != QAudio::NoError) {
        trace(1, 0, "ERROR OPENING Wave Device");
        release();
        return false;
    }
    return true;
}

void AudioSinkPlayer::stop()
{
    if (!sink_)
        return;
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
        sink_->disconnect(this);
        sink_->stop();
    }
    sink_.reset();
    buffer_.reset();
}

} // namespace tessary

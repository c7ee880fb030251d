#pragma once
// The image converter: decodes the pictures of entities (BMP, PNG, JPEG, GIF),
// tells animated GIFs apart and splits them into frames. Pictures come from
// entity files that teachers exchange, so every decode is bounded by an
// allocation limit and a frame cap.

#include <QImage>
#include <QString>

#include <vector>

namespace tessary {

class ImageConverter {
public:
    static constexpr int allocation_limit_mb = 128;
    static constexpr int max_frames = 500;

    // Results kept in last_result(): 0 success, negative failure.
    static constexpr int result_ok = 0;
    static constexpr int result_unreadable = -1;
    static constexpr int result_too_many_frames = -2;
    static constexpr int result_write_failed = -3;

    ImageConverter();
    ~ImageConverter();
    ImageConverter(const ImageConverter&) = delete;
    ImageConverter& operator=(const ImageConverter&) = delete;

    // True when `path` ends in ".gif" (any case) and the file holds more than
    // one frame. Other files are never opened.
    bool is_animated_gif(const QString& path);

    // The decoded picture (the first frame of a GIF); a null image when the
    // file cannot be decoded within the limits.
    QImage load_image(const QString& path);
    QImage load_image_from_bytes(const QByteArray& bytes);

    // Every frame of a picture, at most max_frames; empty on failure.
    std::vector<QImage> frames(const QString& path);

    // Writes one BMP per frame of `gif_path` into the existing `folder`,
    // named frame0001.bmp, frame0002.bmp... so that a sorted listing gives
    // frame order. Returns the number of frames written, or -1.
    int gif_to_bitmaps(const QString& gif_path, const QString& folder);

    int last_result() const { return last_result_; }

private:
    int last_result_ = result_ok;
};

} // namespace tessary

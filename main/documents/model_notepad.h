#pragma once
// The model's notepad: nine texts (three long ones, then six short ones)
// that the model file carries, and the notepad window's title. The notepad
// window edits these texts; the model file only stores them.

#include "documents/model_records.h"

#include <QString>

#include <array>

namespace tessary {

class ModelNotepad {
public:
    static constexpr int long_text_count = 3;
    static constexpr int short_text_count = 6;
    static_assert(long_text_count + short_text_count == notepad_text_count);

    const std::array<QString, notepad_text_count>& texts() const { return texts_; }
    void set_texts(const std::array<QString, notepad_text_count>& texts) { texts_ = texts; }
    QString& text(int i) { return texts_.at(static_cast<size_t>(i)); }
    void clear() { texts_ = {}; }

    // "Σημειωματάριο μοντέλου <title>", or "… [χωρίς τίτλο]" for an
    // untitled model.
    static QString title_for(const QString& model_title);
    void set_model_title(const QString& model_title)
    {
        model_title_ = model_title;
        title_ = title_for(model_title);
    }
    const QString& title() const { return title_; }
    // The model's own title, for a window that words the notepad's title in
    // the user's language.
    const QString& model_title() const { return model_title_; }

private:
    std::array<QString, notepad_text_count> texts_{};
    QString model_title_;
    QString title_ = title_for({});
};

} // namespace tessary

// Readers of history and theme files: the first byte chooses the reader, the
// rest is its input. 0: RTF; 1: a ".his" compound file and what the history
// window makes of its stream; 2: an XML history loaded with a model; 3: a
// ".prb" theme file; 4: a theme's SOUND stream; 5: a WAVE file to import.

#include "documents/his_file.h"
#include "documents/history_writer.h"
#include "documents/rtf_reader.h"
#include "documents/rtf_writer.h"
#include "documents/theme_file.h"
#include "documents/wave_sound.h"

#include <QXmlStreamReader>

#include <cstdint>
#include <cstdlib>

namespace {

void check_well_formed(const QString& document)
{
    QXmlStreamReader reader(document);
    while (!reader.atEnd())
        reader.readNext();
    if (reader.hasError())
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 1 || size > 1 << 20)
        return 0;
    const QByteArray input(reinterpret_cast<const char*>(data) + 1, static_cast<qsizetype>(size - 1));
    switch (data[0] % 6) {
    case 0:
        if (const auto doc = tessary::read_rtf(input)) {
            // What we write we must read back the same.
            const QByteArray rtf = tessary::write_rtf(*doc);
            const auto again = tessary::read_rtf(rtf);
            if (!again || tessary::write_rtf(*again) != rtf)
                std::abort();
        }
        break;
    case 1:
        if (const auto stream = tessary::his_stream_of(input))
            (void)tessary::his_document_of(*stream);
        break;
    case 3:
        if (const auto theme = tessary::parse_theme_file(input)) {
            // A theme we accept we must write and read back the same.
            const auto file = tessary::build_theme_file(theme->rtf, theme->sound);
            if (!file)
                std::abort();
            const auto again = tessary::parse_theme_file(*file);
            if (!again || again->rtf != theme->rtf || again->sound != theme->sound)
                std::abort();
        }
        break;
    case 4:
        if (const auto sound = tessary::decode_sound_stream(input)) {
            const auto again = tessary::decode_sound_stream(tessary::encode_sound_stream(*sound));
            if (!again || again->samples != sound->samples || again->format != sound->format)
                std::abort();
        }
        break;
    case 5:
        if (const auto sound = tessary::read_wav(input)) {
            const auto again = tessary::read_wav(tessary::write_wav(*sound));
            if (!again || again->samples != sound->samples || again->format != sound->format)
                std::abort();
        }
        break;
    case 2:
        if (const auto body = tessary::history_xml_to_continue(QString::fromUtf8(input)))
            check_well_formed(*body + QStringLiteral("</java>"));
        break;
    default:
        break;
    }
    return 0;
}

// Readers of history files: the first byte chooses the reader, the rest is
// its input. 0: RTF; 1: a ".his" compound file and what the history window
// makes of its stream; 2: an XML history loaded with a model.

#include "documents/his_file.h"
#include "documents/history_writer.h"
#include "documents/rtf_reader.h"
#include "documents/rtf_writer.h"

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
    switch (data[0] % 3) {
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
    default:
        if (const auto body = tessary::history_xml_to_continue(QString::fromUtf8(input)))
            check_well_formed(*body + QStringLiteral("</java>"));
        break;
    }
    return 0;
}

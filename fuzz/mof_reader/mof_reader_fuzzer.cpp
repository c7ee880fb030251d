// Fuzzes the entity-file reader: compound files (when the input starts like
// one), bare "Objects" streams, and the XML form. Whatever parses must write
// back to the same record, and turn into an entity without touching disk.

#include "entities/entity_files.h"
#include "entities/mof_document.h"

#include <QByteArray>
#include <QRandomGenerator>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace {

void check(const formwright::MofParse& parse)
{
    if (!parse.ok())
        return;
    const QByteArray again = formwright::write_mof_stream(parse.document);
    const formwright::MofParse reparsed = formwright::parse_mof_stream(again);
    if (!reparsed.ok() || !(reparsed.document == parse.document))
        std::abort();
    QRandomGenerator random(1);
    const formwright::PictureStore nowhere = [](const QString& name, const QByteArray&) -> std::optional<QString> {
        return QStringLiteral("/nonexistent/") + name;
    };
    formwright::entity_from_document(parse.document, nowhere, random);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    static const QByteArray ole_magic("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8);
    if (bytes.startsWith(ole_magic)) {
        check(formwright::read_mof_bytes(bytes));
    } else if (bytes.startsWith('<')) {
        const formwright::XmlParse parse = formwright::document_from_xml(bytes);
        if (parse.document) {
            QRandomGenerator random(1);
            const formwright::PictureStore nowhere = [](const QString&, const QByteArray&) -> std::optional<QString> {
                return QStringLiteral("/nonexistent/x");
            };
            formwright::entity_from_document(*parse.document, nowhere, random);
        }
    } else {
        check(formwright::parse_mof_stream(bytes));
    }
    return 0;
}

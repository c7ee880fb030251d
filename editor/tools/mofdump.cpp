// mofdump FILE.mof [PICTURE_FOLDER]: prints every field of an entity file,
// one per line; with a folder, also writes the pictures the file carries
// into it (combination pictures as combination<N>-<name>).
// Exit status 0 for a sound file, 1 when the file is damaged or unreadable.

#include "entities/mof_document.h"
#include "entities/safe_names.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QTextStream>

namespace {

using namespace formwright;

// The quotes make an empty value show as "" and keep leading or trailing spaces visible in the
// listing.
QString quoted(const QString& text)
{
    return QLatin1Char('"') + text + QLatin1Char('"');
}

// Stands in for binary data in the text output: the size and the first 16 hex digits (8 bytes) of
// the SHA-256, enough to tell whether two dumps hold the same picture.
QString blob(const QByteArray& bytes)
{
    return QStringLiteral("%1 bytes, sha256 %2")
        .arg(bytes.size())
        .arg(QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex().left(16)));
}

// The switch has no default, so a compiler that checks enum switches can point out a problem kind
// added later; the "?" covers a value outside the listed ones.
const char* problem_name(MofProblem problem)
{
    switch (problem) {
    case MofProblem::None:
        return "none";
    case MofProblem::Unreadable:
        return "unreadable";
    case MofProblem::UnknownKind:
        return "unknown kind";
    case MofProblem::OldVersion:
        return "old version";
    case MofProblem::Damaged:
        return "damaged";
    case MofProblem::MissingEndMark:
        return "missing end mark";
    }
    return "?";
}

// Also called for files with a problem, so it prints whatever the document holds and takes its
// layout from is_plain, is_logical and stores_integers.
void dump(QTextStream& out, const MofDocument& d)
{
    out << "kind: " << quoted(d.kind) << "\n";
    out << "version: " << quoted(d.version) << "\n";
    out << "guid: " << quoted(d.guid) << "\n";
    out << "name: " << quoted(d.name) << "\n";
    out << "description: " << quoted(d.description) << "\n";
    out << "picture name: " << quoted(d.picture_name) << "\n";
    out << "picture: " << blob(d.picture) << "\n";
    if (!d.is_plain()) {
        out << "attribute count: " << d.attributes.size() << "\n";
        for (const MofAttribute& a : d.attributes) {
            out << "attribute " << a.id << ": type " << quoted(a.type) << ", name " << quoted(a.name)
                << ", description " << quoted(a.description) << "\n";
            if (!d.is_logical()) {
                // The integer and the text bounds are separate fields, and stores_integers picks
                // the pair to print. The entries below use the same test for start and end, so
                // keep the two in step.
                if (d.stores_integers(a))
                    out << "  minimum " << a.int_minimum << ", maximum " << a.int_maximum;
                else
                    out << "  minimum " << quoted(a.minimum) << ", maximum " << quoted(a.maximum);
                out << ", initial " << quoted(a.initial) << ", unit " << quoted(a.unit) << "\n";
            }
            out << "  value count: " << a.entries.size() << "\n";
            for (const MofEntry& e : a.entries) {
                out << "  entry " << e.index << ": ";
                if (d.is_logical()) {
                    out << "colour " << quoted(e.colour) << ", name " << quoted(e.name) << ", value " << quoted(e.value)
                        << ", ranges";
                    for (const MofRange& r : e.ranges)
                        out << " (" << r.index << ", " << quoted(r.low) << ", " << quoted(r.high) << ")";
                } else if (d.stores_integers(a)) {
                    out << "start " << e.int_start << ", end " << e.int_end;
                } else {
                    out << "start " << quoted(e.start) << ", end " << quoted(e.end);
                }
                out << "\n";
            }
        }
        // This count is a field of its own, unlike the attribute and value counts, which are the
        // sizes of the lists printed.
        out << "combination count: " << d.combination_count << "\n";
        int n = 1;
        for (const MofCombination& c : d.combinations) {
            out << "combination " << n++ << ":";
            for (const MofCoordinate& k : c.coordinates)
                out << " (" << k.attribute_id << ", " << k.state_index << ")";
            out << " picture " << quoted(c.picture_name) << ", " << blob(c.picture) << "\n";
        }
    }
    out << "end mark: " << d.end_mark << "\n";
}

bool write_picture(const QString& folder, const QString& name, const QByteArray& bytes, QTextStream& err)
{
    const std::optional<QString> path = confined_path(folder, name);
    // Without a confined path the file gets an empty name, but the test of path comes first in the
    // condition below, so open is not reached. A short write counts as a failure too.
    QFile file(path.value_or(QString()));
    if (!path || !file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size()) {
        err << "cannot write picture \"" << name << "\"\n";
        return false;
    }
    return true;
}

bool extract(const MofDocument& d, const QString& folder, QTextStream& err)
{
    if (!QDir().mkpath(folder))
        return false;
    // An empty picture name means there is nothing to write and counts as success.
    bool ok = d.picture_name.isEmpty() || write_picture(folder, d.picture_name, d.picture, err);
    int n = 1;
    for (const MofCombination& c : d.combinations) {
        // The number keeps equal picture names apart: two combinations naming a.bmp give
        // combination1-a.bmp and combination2-a.bmp. It also advances for combinations without a
        // picture name, so it matches the numbering in dump.
        const QString name = QStringLiteral("combination%1-%2").arg(n++).arg(c.picture_name);
        // The write stands before "&& ok" so that the remaining pictures are still tried after one
        // has failed.
        ok = (c.picture_name.isEmpty() || write_picture(folder, name, c.picture, err)) && ok;
    }
    return ok;
}

} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    QTextStream out(stdout);
    QTextStream err(stderr);
    const QStringList arguments = app.arguments();
    // The program name is the first argument, so 2 means a file alone and 3 a file with a folder.
    // Wrong usage exits with 2, apart from the 1 for a bad file.
    if (arguments.size() != 2 && arguments.size() != 3) {
        err << "usage: mofdump FILE.mof [PICTURE_FOLDER]\n";
        return 2;
    }
    const MofParse parse = read_mof_file(arguments.at(1));
    if (parse.problem != MofProblem::Unreadable)
        dump(out, parse.document);
    // Pictures are written only when the whole file parsed without a problem, whereas the dump
    // above needs only a readable one.
    if (parse.ok() && arguments.size() == 3 && !extract(parse.document, arguments.at(2), err))
        return 1;
    if (!parse.ok()) {
        // Both streams buffer, so flushing the dump first puts the problem line after it when they
        // share a terminal.
        out.flush();
        err << "problem: " << problem_name(parse.problem) << " (" << parse.detail << ")\n";
        return 1;
    }
    return 0;
}

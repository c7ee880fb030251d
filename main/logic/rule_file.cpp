/*
 * Turns a sheet of sliders and relations into the Prolog text of one rule and stores it for the
 * reasoning program. build_rule_text counts the IF, THEN and ELSE relations, then lets
 * RuleTextBuilder follow members from each of them down to the sliders, all appending to one
 * string. A problem found on the way is thrown as Refused and comes back as a refusal with no
 * text. save_rule_file adds the reference text, calls build_rule_text and writes the file only
 * when nothing was refused. The builder keeps a mark for each relation, which serves both to
 * detect loops and to list the relations left out.
 */
#include "logic/rule_file.h"

#include "platform/atomic_file.h"
#include "platform/language.h"
#include "platform/log.h"
#include "platform/text_codec.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

#include <charconv>
#include <cmath>

namespace tessary {

namespace {

constexpr QLatin1String crlf("\r\n");

// A refusal raised while the text is built; caught in build_rule_text.
struct Refused {
    RuleRefusal refusal;
};

// The key names a message that refusal_message looks up; the detail is shown as it is. Since this
// does not return, the code after a failed check may rely on the check having held.
[[noreturn]] void refuse(const QString& key, const QString& detail = {})
{
    throw Refused{{key, detail}};
}

// Type "car", serial 3 and attribute "speed" give "car 3: speed", which tells apart two sliders of
// the same type.
QString slider_label(const RuleSlider& slider)
{
    return slider.type_name + QStringLiteral(" ") + QString::number(slider.serial) + QStringLiteral(": ")
        + slider.attribute_name;
}

// How the user sees a relation, for the message that refuses it.
QString owner_label(const RuleRelation& relation)
{
    return relation.label.isEmpty() ? relation.keyword : relation.label;
}

// Serves one build: the marks and the text are not reset. It keeps a reference to the sheet, which
// must stay alive and unchanged meanwhile, because state_ and parts_ are indexed like
// sheet.relations.
class RuleTextBuilder {
public:
    explicit RuleTextBuilder(const RuleSheet& sheet)
        : sheet_(sheet)
        , state_(sheet.relations.size(), State::Unwritten)
        , parts_(sheet.relations.size(), false)
    {
    }

    // The IF, THEN or ELSE relation's one part.
    void write_part(const RuleRelation& relation)
    {
        // The index comes from the address, so the argument must be an element of sheet_.relations
        // itself; a copy would give a meaningless index.
        parts_[static_cast<std::size_t>(&relation - sheet_.relations.data())] = true;
        if (relation.members.empty())
            refuse(QStringLiteral("RuleUnattached"), owner_label(relation));
        const RuleMember& member = relation.members.front();
        if (member.kind == RuleMember::Kind::Result) {
            trace(2, 1, "IF is connected with a result");
            write_logic_term(logic_relation(member, relation));
        } else {
            trace(2, 1, "IF is connected with an attribute");
            // With the brackets of write_entity_term a lone slider gets two pairs, as in
            // ((entity(3,'car','speed','low',-1))).
            out_ += QStringLiteral("(");
            write_entity_term(rule_slider(member, relation));
            out_ += QStringLiteral(")");
        }
    }

    // Hands out the string being built, so that build_rule_text can put its own words between the
    // parts in the right order.
    QString& text() { return out_; }
    bool reached(std::size_t relation) const { return state_[relation] != State::Unwritten || parts_[relation]; }

private:
    // Writing marks the relations on the path from the current part down to the current term.
    // Written does not stop a relation from being written again elsewhere.
    enum class State { Unwritten, Writing, Written };

    // Checks the kind, the index range and that the slider has a discrete attribute. The position
    // is left to write_entity_term, which can name the slider in its message.
    const RuleSlider& rule_slider(const RuleMember& member, const RuleRelation& owner) const
    {
        if (member.kind != RuleMember::Kind::Slider || member.index < 0
            || static_cast<std::size_t>(member.index) >= sheet_.sliders.size())
            refuse(QStringLiteral("RuleUnattached"), owner_label(owner));
        const RuleSlider& slider = sheet_.sliders[static_cast<std::size_t>(member.index)];
        if (!slider.has_attribute || !slider.discrete)
            refuse(QStringLiteral("RuleUnattached"), owner_label(owner));
        return slider;
    }

    // Only and, or and not can stand inside a term, so a member that points at an IF, THEN or ELSE
    // relation is refused. The index returned is valid for sheet_.relations and state_.
    int logic_relation(const RuleMember& member, const RuleRelation& owner) const
    {
        if (member.kind != RuleMember::Kind::Result || member.index < 0
            || static_cast<std::size_t>(member.index) >= sheet_.relations.size())
            refuse(QStringLiteral("RuleUnattached"), owner_label(owner));
        const QString& keyword = sheet_.relations[static_cast<std::size_t>(member.index)].keyword;
        if (keyword != QLatin1String("and") && keyword != QLatin1String("or") && keyword != QLatin1String("not"))
            refuse(QStringLiteral("RuleUnattached"), owner_label(owner));
        return member.index;
    }

    // Recurses through the members. If relation 0 uses relation 1 and relation 1 uses relation 0,
    // both are Writing when 0 is reached the second time, and the rule is refused. This also keeps
    // the recursion no deeper than the number of relations.
    void write_logic_term(int index)
    {
        const auto slot = static_cast<std::size_t>(index);
        // A relation reached again while it is being written closes a loop,
        // which has no finite text.
        if (state_[slot] == State::Writing)
            refuse(QStringLiteral("RuleCycle"));
        state_[slot] = State::Writing;
        const RuleRelation& relation = sheet_.relations[slot];
        const auto n = relation.members.size();
        const bool is_not = relation.keyword == QLatin1String("not");
        // not takes exactly one member, and and or exactly two; the indices 0 and 1 used below
        // depend on this.
        if (n != (is_not ? 1U : 2U)) {
            trace(0, 1, "NumOFAssignedMemebrs prop(not)=%d", static_cast<int>(n));
            refuse(QStringLiteral("RuleUnattached"), owner_label(relation));
        }
        // The operator goes before the single member of not and between the two of and or or. A
        // not over one slider gives (not((entity(3,'car','speed','low',-1)))) and a line end.
        out_ += QStringLiteral("(");
        if (is_not) {
            out_ += relation.keyword;
            write_member(relation, 0);
        } else {
            write_member(relation, 0);
            out_ += relation.keyword;
            write_member(relation, 1);
        }
        out_ += QStringLiteral(")") + crlf;
        state_[slot] = State::Written;
        // Checked after every term, not just at the end, because shared terms multiply: in a chain
        // of 20 and relations that each use the next one twice, the last is written over 500,000
        // times.
        if (out_.size() > max_rule_text_length)
            refuse(QStringLiteral("RuleTooLong"));
    }

    void write_member(const RuleRelation& relation, std::size_t i)
    {
        const RuleMember& member = relation.members[i];
        if (member.kind == RuleMember::Kind::Slider) {
            out_ += QStringLiteral("(");
            write_entity_term(rule_slider(member, relation));
            out_ += QStringLiteral(")");
        } else {
            // A term shared by two relations is written at each place it is
            // used, so that both read as complete terms.
            write_logic_term(logic_relation(member, relation));
        }
    }

    // The value must already be a valid index into value_texts; both callers check it. The
    // probability comes as finished text, and -1 stands in that place for a slider that is not
    // eventual.
    void write_entity(const RuleSlider& slider, qsizetype value, const QString& probability)
    {
        out_ += QStringLiteral("entity(") + QString::number(slider.serial) + QStringLiteral(",'")
            + quote_atom_body(slider.type_name) + QStringLiteral("','") + quote_atom_body(slider.attribute_name)
            + QStringLiteral("','") + quote_atom_body(slider.value_texts[value]) + QStringLiteral("',") + probability
            + QStringLiteral(")");
    }

    // A slider that is not eventual gives one entity for its current position. An eventual one
    // gives an entity for each value from 0 to its maximum, joined by " and ", each with its own
    // probability.
    void write_entity_term(const RuleSlider& slider)
    {
        if (slider.serial < 0)
            refuse(QStringLiteral("RuleBadValue"), slider_label(slider));
        out_ += QStringLiteral("(");
        if (!slider.eventual) {
            if (slider.position < 0 || slider.position >= slider.value_texts.size())
                refuse(QStringLiteral("RuleBadValue"), slider_label(slider));
            write_entity(slider, slider.position, QStringLiteral("-1"));
        } else {
            if (!std::isfinite(slider.maximum) || slider.maximum < 0)
                refuse(QStringLiteral("RuleBadValue"), slider_label(slider));
            // The maximum is the index of the last value: 2.7 is cut to 2 and gives three
            // entities. The comparison is made in double before the cast, since casting a double
            // too large for the integer type is undefined. Empty lists are refused too, as 0 >= 0.
            const double last = std::trunc(slider.maximum);
            if (last >= static_cast<double>(slider.value_texts.size())
                || last >= static_cast<double>(slider.probabilities.size()))
                refuse(QStringLiteral("RuleBadValue"), slider_label(slider));
            const auto count = static_cast<qsizetype>(last) + 1;
            for (qsizetype v = 0; v < count; ++v) {
                const double p = slider.probabilities[static_cast<std::size_t>(v)];
                if (!std::isfinite(p))
                    refuse(QStringLiteral("RuleBadValue"), slider_label(slider));
                if (v > 0)
                    out_ += QStringLiteral(" and ");
                write_entity(slider, v, probability_text(p));
            }
        }
        out_ += QStringLiteral(")");
    }

    const RuleSheet& sheet_;
    std::vector<State> state_;
    std::vector<bool> parts_; // the IF, THEN and ELSE written
    QString out_;
};

int count_keyword(const RuleSheet& sheet, QLatin1String keyword)
{
    return static_cast<int>(std::count_if(
        sheet.relations.begin(), sheet.relations.end(), [&](const RuleRelation& r) { return r.keyword == keyword; }));
}

// Dereferences the result without a test, so the keyword must occur; build_rule_text counts first.
// It returns the element itself, whose address write_part needs.
const RuleRelation& find_keyword(const RuleSheet& sheet, QLatin1String keyword)
{
    return *std::find_if(
        sheet.relations.begin(), sheet.relations.end(), [&](const RuleRelation& r) { return r.keyword == keyword; });
}

} // namespace

// Doubles quotes and backslashes: d'or becomes d''or. Otherwise a quote in a name would end the
// atom early and a backslash would start an escape. The caller adds the outer quotes.
QString quote_atom_body(const QString& name)
{
    QString quoted;
    quoted.reserve(name.size() + 2);
    for (const QChar c : name) {
        if (c == QLatin1Char('\'') || c == QLatin1Char('\\'))
            quoted += c;
        quoted += c;
    }
    return quoted;
}

// Leaves car bare but quotes Car, which Prolog would read as a variable, as well as names with
// spaces or letters beyond a to z, and the empty name, which becomes ''.
QString prolog_atom(const QString& name)
{
    const auto lower = [](QChar c) { return c >= QLatin1Char('a') && c <= QLatin1Char('z'); };
    const auto word = [&](QChar c) {
        return lower(c) || (c >= QLatin1Char('A') && c <= QLatin1Char('Z'))
            || (c >= QLatin1Char('0') && c <= QLatin1Char('9')) || c == QLatin1Char('_');
    };
    const bool plain = !name.isEmpty() && lower(name.front()) && std::all_of(name.begin(), name.end(), word);
    return plain ? name : QStringLiteral("'") + quote_atom_body(name) + QStringLiteral("'");
}

// Five significant digits, with a point whatever the locale: 0.5 stays 0.5, 1 becomes 1.0, and
// 0.00001 comes out as 1e-05 and becomes 1.0e-05.
QString probability_text(double probability)
{
    char buffer[64];
    const auto result = std::to_chars(std::begin(buffer), std::end(buffer), probability, std::chars_format::general, 5);
    std::string text(buffer, result.ptr);
    // Prolog reads a float only with digits on both sides of the point.
    const auto exponent = text.find('e');
    // Without an exponent, find gives npos and substr takes the whole text, so the ".0" goes at
    // the end; with one it goes before the e.
    std::string mantissa = text.substr(0, exponent);
    if (mantissa.find('.') == std::string::npos)
        mantissa += ".0";
    if (exponent != std::string::npos)
        mantissa += text.substr(exponent);
    return QString::fromStdString(mantissa);
}

QString reference_text_for_student(const QByteArray& bytes)
{
    // A teacher's editor often leaves the last line without a line feed; the
    // line is part of the reference all the same.
    QString kept = decode_stored_text(bytes);
    if (!kept.isEmpty() && !kept.endsWith(QLatin1Char('\n')))
        kept += QLatin1Char('\n');
    return kept;
}

// Looks for the opening that build_rule_text writes for a teacher's rule, at the start of a line.
// Trimming allows for indentation and a carriage return, but teacher( 1, with a space does not
// match.
bool is_reference_rule_text(const QByteArray& bytes)
{
    const QString text = decode_stored_text(bytes);
    const QStringList lines = text.split(QLatin1Char('\n'));
    return std::any_of(lines.begin(), lines.end(),
        [](const QString& line) { return line.trimmed().startsWith(QLatin1String("teacher(1,")); });
}

RuleTextResult build_rule_text(const RuleSheet& sheet, const RuleTextRequest& request)
{
    const int ifs = count_keyword(sheet, QLatin1String("IF"));
    const int thens = count_keyword(sheet, QLatin1String("THEN"));
    const int elses = count_keyword(sheet, QLatin1String("ELSE"));
    // The first failed check decides the message, so a sheet with neither IF nor THEN reports
    // Msg42. ELSE may be missing, but not doubled.
    const std::pair<bool, const char*> checks[] = {
        {ifs == 0, "Msg42"},
        {ifs > 1, "Msg43"},
        {thens == 0, "Msg44"},
        {thens > 1, "Msg45"},
        {elses > 1, "Msg46"},
    };
    for (const auto& [failed, key] : checks) {
        if (failed)
            return {{}, RuleRefusal{QString::fromLatin1(key), {}}, {}};
    }
    RuleTextBuilder builder(sheet);
    QString& out = builder.text();
    try {
        if (request.student) {
            out += request.test_counter == 2 ? QStringLiteral("continue.") : QStringLiteral("start.");
            out += crlf + request.reference_text + crlf + crlf + crlf;
        }
        // The clause reads student(1, IF part then THEN part else ELSE part). with the else left
        // out when the sheet has none.
        out += crlf + (request.student ? QStringLiteral("student") : QStringLiteral("teacher")) + QStringLiteral("(1,");
        builder.write_part(find_keyword(sheet, QLatin1String("IF")));
        out += crlf;
        if (thens == 1) {
            out += crlf + QStringLiteral(" then ") + crlf;
            builder.write_part(find_keyword(sheet, QLatin1String("THEN")));
        }
        if (elses == 1) {
            out += crlf + QStringLiteral(" else ") + crlf;
            builder.write_part(find_keyword(sheet, QLatin1String("ELSE")));
        }
        out += QStringLiteral(").") + crlf + crlf;
        if (request.student) {
            // Goes through the whole sheet, not just the sliders the rule uses, so a bad position
            // on an unused slider refuses the rule as well. A line looks like
            // entity_description(car,'low',-1).
            for (const RuleSlider& slider : sheet.sliders) {
                if (!slider.has_attribute || !slider.discrete || slider.eventual)
                    continue;
                if (slider.position < 0 || slider.position >= slider.value_texts.size())
                    refuse(QStringLiteral("RuleBadValue"), slider_label(slider));
                out += QStringLiteral("entity_description(") + prolog_atom(slider.type_name) + QStringLiteral(",'")
                    + quote_atom_body(slider.value_texts[slider.position]) + QStringLiteral("',-1).") + crlf;
            }
        }
        // The check in write_logic_term runs only for logic terms; this one also covers the
        // reference text, lone sliders and the descriptions.
        if (out.size() > max_rule_text_length)
            refuse(QStringLiteral("RuleTooLong"));
    } catch (const Refused& refused) {
        // The half-built text is dropped, so a refusal comes with an empty text.
        return {{}, refused.refusal, {}};
    }
    // Relations the rule does not reach (a half-built AND standing apart)
    // are left out; the user is told which.
    RuleTextResult result{out, std::nullopt, {}};
    for (std::size_t i = 0; i < sheet.relations.size(); ++i) {
        if (!builder.reached(i))
            result.ignored.push_back(owner_label(sheet.relations[i]));
    }
    return result;
}

QString refusal_message(const RuleRefusal& refusal)
{
    QString message = text(refusal.key);
    if (!refusal.detail.isEmpty())
        message += QStringLiteral("\n") + refusal.detail;
    return message;
}

RuleFileOutcome save_rule_file(
    const RuleSheet& sheet, const QString& path, bool student, int test_counter, const QString& reference_file)
{
    using Status = RuleFileOutcome::Status;
    trace(0, 0, "Constructor Chistorytxt");
    // A local object whose destructor logs the end on each return path below.
    struct Destructor {
        ~Destructor() { trace(0, 0, "Destructor CPrologtxt"); }
    } const destructor;
    RuleTextRequest request{student, test_counter, {}};
    if (student && !reference_file.isEmpty()) {
        // A missing reference leaves the teacher part empty; the reasoning
        // program says so. It is not created: an empty file would show up
        // as a reference in the chooser.
        QFile reference(reference_file);
        if (reference.open(QIODevice::ReadOnly)) {
            trace(0, 0, "Read CPrologtxt");
            // Tested before readAll, so that an oversized file is not loaded into memory.
            if (reference.size() > max_rule_text_length)
                return {Status::Refused, refusal_message({QStringLiteral("RuleTooLong"), reference_file}), {}};
            request.reference_text = reference_text_for_student(reference.readAll());
        }
    }
    // Built before the target is opened: a refusal leaves a file from an earlier call in place, so
    // the caller must check the outcome before using the path, as LogicTest::run does.
    const RuleTextResult result = build_rule_text(sheet, request);
    if (result.refusal)
        return {Status::Refused, refusal_message(*result.refusal), {}};

    trace(0, 0, "Create file CPrologtxt");
    AtomicFileWriter file;
    // Qualified because the using line above makes plain Status mean the outcome's enum here. Each
    // step runs only if the one before succeeded, and commit comes last.
    tessary::Status written = file.open(path);
    if (written) {
        trace(0, 0, "Write CPrologtxt");
        written = file.write(result.text.toUtf8());
        if (written)
            written = file.commit();
    }
    if (!written) {
        // An older file must not be judged as if it were this rule.
        QFile::remove(path);
        return {Status::NotWritten,
            refusal_message({QStringLiteral("RuleNotWritten"), path + QStringLiteral("\n") + written.message()}), {}};
    }
    trace(0, 0, "Closed CPrologtxt");
    RuleFileOutcome outcome;
    outcome.ignored = result.ignored;
    return outcome;
}

// Creates the folder if needed and limits it to its owner on every call, also when it already
// exists. An empty result means that there is no location, or that creating the folder or setting
// its permissions failed.
QString private_rule_folder()
{
    const QString base = QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation);
    if (base.isEmpty())
        return {};
    const QString folder = base + QStringLiteral("/pl");
    if (!QDir().mkpath(folder)
        || !QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner))
        return {};
    return folder;
}

QString private_rule_file_path()
{
    const QString folder = private_rule_folder();
    // Passes the failure on as an empty path, which would otherwise become /prolog.txt in the root
    // folder.
    return folder.isEmpty() ? QString() : folder + QStringLiteral("/prolog.txt");
}

} // namespace tessary

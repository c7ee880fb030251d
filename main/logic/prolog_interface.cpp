/*
 * Carries text, integers and errors between C++ and Prolog terms. When a query raises an error,
 * next_solution hands the exception term to throw_exception, which has message_text ask Prolog for
 * the wording and then throws the matching C++ class. Term references belong to the innermost open
 * frame, so text is copied into a QString before that frame or query closes.
 */
#include "logic/prolog_interface.h"

#include <memory>

namespace tessary::pl {

namespace {

QString no_message()
{
    return QStringLiteral("[ERROR: Failed to generate message.  Internal error]\n");
}

// Matches error(Formal, _) by the name of Formal, whatever its arity: error(type_error(integer,
// a), _) fits "type_error". Equal atoms share one handle, so comparing handles is enough.
bool has_formal(term_t exception, const char* name)
{
    if (!PL_is_functor(exception, PL_new_functor(PL_new_atom("error"), 2)))
        return false;
    const term_t formal = PL_new_term_ref();
    if (!PL_get_arg(1, exception, formal))
        return false;
    atom_t formal_name = 0;
    size_t arity = 0;
    return PL_get_name_arity(formal, &formal_name, &arity) && formal_name == PL_new_atom(name);
}

struct PlFree {
    void operator()(char* p) const { PL_free(p); }
};

} // namespace

QString message_text(term_t exception)
{
    Frame frame;
    frame.discard_at_end();
    const TermRefs args(2);
    if (!PL_put_term(args[0], exception))
        return no_message();
    const predicate_t to_string = PL_predicate("message_to_string", 2, "$messages");
    // An error inside the message predicate is caught in this call, so it leads to the fallback
    // text and not to a second exception.
    if (!PL_call_predicate(nullptr, PL_Q_NODEBUG | PL_Q_CATCH_EXCEPTION, to_string, args.base()))
        return no_message();
    try {
        return term_text(args[1]);
    } catch (const PlException&) {
        return no_message();
    }
}

void throw_exception(term_t exception)
{
    const QString message = message_text(exception);
    if (has_formal(exception, "type_error"))
        throw PlTypeError(message);
    if (has_formal(exception, "domain_error"))
        throw PlDomainError(message);
    throw PlException(message);
}

void put_atom(term_t t, const QString& text)
{
    const QByteArray utf8 = text.toUtf8();
    // The reference is emptied first, since unifying with an old value would compare instead of
    // assign.
    PL_put_variable(t);
    if (!PL_unify_chars(t, PL_ATOM | REP_UTF8, static_cast<size_t>(utf8.size()), utf8.constData()))
        throw PlException(QStringLiteral("cannot make an atom of ") + text);
}

void put_integer(term_t t, long value)
{
    if (!PL_put_integer(t, value))
        throw PlException(QStringLiteral("cannot make an integer"));
}

QString term_text(term_t t)
{
    char* chars = nullptr;
    size_t length = 0;
    if (!PL_get_nchars(t, &length, &chars, CVT_ALL | CVT_WRITE | BUF_MALLOC | REP_UTF8)) {
        PL_clear_exception();
        throw PlTypeError(QStringLiteral("Type error: `text' expected"));
    }
    // BUF_MALLOC hands the buffer to the caller, who must release it with PL_free.
    const std::unique_ptr<char, PlFree> owned(chars);
    return QString::fromUtf8(chars, static_cast<qsizetype>(length));
}

Query::Query(const char* module, const char* name, const TermRefs& args, int arity)
    : id_(PL_open_query(nullptr, PL_Q_CATCH_EXCEPTION | PL_Q_NODEBUG, PL_predicate(name, arity, module), args.base()))
{
    // A constructor that throws gets no destructor call, so a null id is never cut.
    if (!id_)
        throw PlException(QStringLiteral("cannot open a query of ") + QString::fromUtf8(name));
}

Query::~Query()
{
    PL_cut_query(id_);
}

bool Query::next_solution()
{
    if (PL_next_solution(id_))
        return true;
    // The exception term belongs to the open query, so its message is made before the caller's
    // Query is destroyed.
    if (const term_t exception = PL_exception(id_))
        throw_exception(exception);
    return false;
}

} // namespace tessary::pl

#pragma once
// A small RAII layer over SWI-Prolog's C interface: term references, foreign
// frames, queries, and the exceptions that carry Prolog errors into C++.
// Every call must come from the thread that started the engine.
#include <SWI-Prolog.h>

#include <QString>
#include <stdexcept>

namespace tessary::pl {

// A Prolog error; `message()` holds the text Prolog gives for it.
class PlException : public std::runtime_error {
public:
    explicit PlException(const QString& message)
        : std::runtime_error(message.toStdString())
        , message_(message)
    {
    }
    const QString& message() const { return message_; }

private:
    QString message_;
};

// error(type_error(...), _)
class PlTypeError : public PlException {
public:
    using PlException::PlException;
};

// error(domain_error(...), _)
class PlDomainError : public PlException {
public:
    using PlException::PlException;
};

// The text Prolog's message system gives for `exception`, or the fixed
// fallback when no message can be made.
QString message_text(term_t exception);

// Throws the exception class that fits `exception`, with its message text.
[[noreturn]] void throw_exception(term_t exception);

// A foreign frame: term references made inside it are released, and
// bindings undone when `rewind` or `discard` says so, at its end.
class Frame {
public:
    Frame()
        : id_(PL_open_foreign_frame())
    {
    }
    ~Frame()
    {
        if (discard_)
            PL_discard_foreign_frame(id_);
        else
            PL_close_foreign_frame(id_);
    }
    Frame(const Frame&) = delete;
    Frame& operator=(const Frame&) = delete;

    // Undo bindings at the end (for a look that must leave no trace).
    void discard_at_end() { discard_ = true; }

private:
    fid_t id_;
    bool discard_ = false;
};

// `count` consecutive fresh term references, as PL_open_query expects them.
class TermRefs {
public:
    explicit TermRefs(int count)
        : base_(PL_new_term_refs(count))
        , count_(count)
    {
    }
    term_t base() const { return base_; }
    term_t operator[](int i) const
    {
        if (i < 0 || i >= count_)
            throw std::out_of_range("term reference index");
        return base_ + static_cast<term_t>(i);
    }

private:
    term_t base_;
    int count_;
};

// Puts the atom of UTF-8 `text` into `t`.
void put_atom(term_t t, const QString& text);
// Puts the integer `value` into `t`.
void put_integer(term_t t, long value);
// Atoms, strings, numbers and code lists as they are, any other term in its
// written form. Throws PlTypeError when the term cannot become text.
QString term_text(term_t t);

// One open query of module:name/arity that catches exceptions; closed (cut)
// when it goes out of scope.
class Query {
public:
    Query(const char* module, const char* name, const TermRefs& args, int arity);
    ~Query();
    Query(const Query&) = delete;
    Query& operator=(const Query&) = delete;

    // The next solution; a Prolog exception is thrown as a PlException.
    bool next_solution();

private:
    qid_t id_;
};

} // namespace tessary::pl
